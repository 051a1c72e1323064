#include "ui/WidgetHelpers.h"

#include "ui/TLComponents.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

#include <algorithm>

void ForEachControl(QWidget *control, const std::function<void(QWidget *)> &proc)
{
    if (!control)
        return;
    for (QWidget *child : control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        ForEachControl(child, proc);
    proc(control);
}

void FreeWidth(QWidget *widget)
{
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
}

int ButtonTextWidth(const QAbstractButton *button)
{
    // The style's frame and margins around a tool button's caption.
    constexpr int Padding = 24;
    int width = button->fontMetrics().horizontalAdvance(button->text()) + Padding;
    if (!button->icon().isNull() && !button->text().isEmpty())
        width += button->iconSize().width() + 4;
    return width;
}

void FitButtonToText(TTLButton *button)
{
    const int needed = ButtonTextWidth(button);
    if (needed <= button->width())
        return;
    for (TTLButtonType type : {TTLButtonType::btNormalButton, TTLButtonType::btLargeButton, TTLButtonType::btExtraLargeButton}) {
        if (TTLButton::SizeForType(type, button->size()).width() >= needed) {
            button->setTLButtonType(type);
            return;
        }
    }
    button->setTLButtonType(TTLButtonType::tlPlainType);
    button->setFixedWidth(needed);
}

TElidedLabel::TElidedLabel(QWidget *parent)
    : TElidedLabel(QString(), parent)
{
}

TElidedLabel::TElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    SetFullText(text);
}

void TElidedLabel::SetFullText(const QString &text)
{
    fFullText = text;
    UpdateShown();
    updateGeometry();
}

QSize TElidedLabel::minimumSizeHint() const
{
    if (wordWrap())
        return QLabel::minimumSizeHint();
    return {0, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(fFullText) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateShown();
}

void TElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateShown();
}

void TElidedLabel::UpdateShown()
{
    if (wordWrap()) {
        fElided = false;
        setText(fFullText);
        setToolTip(QString());
        return;
    }
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(fFullText, Qt::ElideRight, std::max(0, room));
    fElided = shown != fFullText;
    setText(shown);
    setToolTip(fElided ? fFullText : QString());
}
