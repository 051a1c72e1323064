#include "ui/PopupKeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TPopupKeys::TPopupKeys(QWidget *popup, std::function<void()> close)
    : QObject(popup)
    , fPopup(popup)
    , fClose(std::move(close))
{
    setObjectName(QStringLiteral("PopupKeys"));
}

TPopupKeys *TPopupKeys::Install(QWidget *popup, std::function<void()> close)
{
    if (!popup)
        return nullptr;
    if (auto *installed = popup->findChild<TPopupKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    auto *keys = new TPopupKeys(popup, std::move(close));
    popup->installEventFilter(keys);
    return keys;
}

QWidget *TPopupKeys::OpenPopupAround(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isVisible() && w->findChild<TPopupKeys *>(QString(), Qt::FindDirectChildrenOnly))
            return const_cast<QWidget *>(w);
    }
    return nullptr;
}

bool TPopupKeys::HoldsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == fPopup || fPopup->isAncestorOf(focus));
}

void TPopupKeys::Opened()
{
    if (HoldsFocus())
        return;
    fFocusBefore = QApplication::focusWidget();
    // The popup itself: its controls are for the finger, and a text box behind it must not
    // keep the keys (a scan, an Escape) while it stands over it.
    fPopup->setFocus(Qt::PopupFocusReason);
}

void TPopupKeys::Closed()
{
    // Only a focus the popup still holds (or that nothing holds) goes back: a choice in it may
    // have put it elsewhere.
    QPointer<QWidget> before = fFocusBefore;
    fFocusBefore = nullptr;
    const bool elsewhere = QApplication::focusWidget() && !HoldsFocus();
    if (!elsewhere && before && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::PopupFocusReason);
}

bool TPopupKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != fPopup)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        Opened();
        break;
    case QEvent::Hide:
        Closed();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // A key a control in the popup does not take travels up to the popup and is seen here.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            break;
        key->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (fClose)
            fClose();
        else if (fPopup->isWindow())
            fPopup->close();
        else
            fPopup->hide();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
