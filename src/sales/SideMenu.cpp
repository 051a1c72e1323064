/*
 * Builds a popup frame of wide buttons stacked top to bottom, each of which hides the frame when
 * clicked, and places the frame under an anchor widget.
 */
#include "sales/SideMenu.h"

#include "ui/TLComponents.h"
#include "ui/PopupKeys.h"

#include <QScreen>
#include <QVBoxLayout>

TSideMenu::TSideMenu(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("MenuMainMultiView"));
    setFrameShape(QFrame::StyledPanel);
    fLayout = new QVBoxLayout(this);
    fLayout->setContentsMargins(8, 8, 8, 8);
    fLayout->setSpacing(4);
    TPopupKeys::Install(this);
}

TTLButton *TSideMenu::AddEntry(const QString &objectName, const QString &text)
{
    auto *button = new TTLButton(text, TTLButtonType::btLargeButton, this);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumWidth(220);
    fLayout->addWidget(button);
    // The popover closes on every choice, before the entry does its work.
    connect(button, &QAbstractButton::clicked, this, &QWidget::hide);
    return button;
}

void TSideMenu::Popup(QWidget *anchor)
{
    // The frame must be sized to its buttons before width() is read: with the anchor's bottom
    // right at (800, 60) and a width of 240, the frame's top left lands at (560, 60).
    adjustSize();
    QPoint topRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    move(topRight.x() - width(), topRight.y());
    show();
    raise();
}
