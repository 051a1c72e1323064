/*
 * Builds the discount-choice dialog: a touch-scrollable column of buttons, one per record of the
 * data module's shop discounts table, created the first time the dialog is shown. Each button
 * hands its record's ticket type id to the data module and then closes the dialog. The global
 * FormDiscounts pointer is reset to null when the dialog object is destroyed.
 */
#include "hospitality/uFormHorecaRetailDiscounts.h"

#include "core/uDataHelper.h"
#include "ui/TLComponents.h"
#include "hospitality/uDmHorecaRetail.h"
#include "platform/MemTable.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

TFormDiscounts *FormDiscounts = nullptr;

TFormDiscounts::TFormDiscounts(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FormDiscounts"));
    btnYes->hide();
    // One column of named buttons: narrow enough to stand over the products beside the bill.
    setMinimumWidth(300);
    auto *scroll = new QScrollArea(LayoutContent);
    scroll->setObjectName(QStringLiteral("VertScrollBox1"));
    scroll->setWidgetResizable(true);
    // Dragging the viewport with the left mouse button or a finger scrolls the list instead of
    // pressing the button under it.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    auto *content = new QWidget();
    fList = new QVBoxLayout(content);
    fList->setSpacing(5);
    // The trailing stretch keeps the buttons packed at the top; Bind inserts each new button just
    // before it, so the buttons keep the records' order.
    fList->addStretch();
    scroll->setWidget(content);
    auto *layout = LayoutContent->layout() ? LayoutContent->layout() : new QVBoxLayout(LayoutContent);
    layout->addWidget(scroll);
    connect(this, &QObject::destroyed, [] { FormDiscounts = nullptr; });
}

void TFormDiscounts::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    // Binding waits for the first show and runs only once, so showing the dialog again does not
    // add a second set of buttons.
    if (!fBound) {
        fBound = true;
        Bind();
    }
}

void TFormDiscounts::Bind()
{
    if (!dmHorecaAndRetail || !dmHorecaAndRetail->TableShopDiscounts->isActive())
        return;
    MemTable &discounts = *dmHorecaAndRetail->TableShopDiscounts;
    ForEachRecord(discounts, [&] {
        auto *button = new QPushButton(discounts.asString(QStringLiteral("name")), this);
        button->setMinimumHeight(50);
        // The id is read now and captured by value, because ForEachRecord moves the table's cursor
        // on before any button is clicked.
        const int ticketTypeId = discounts.asInteger(QStringLiteral("ticketTypeId"));
        connect(button, &QPushButton::clicked, this, [this, ticketTypeId] {
            // The dialog closes whether or not the rules accepted the discount; they tell why.
            if (dmHorecaAndRetail)
                dmHorecaAndRetail->TryAddDiscountToOrder(ticketTypeId);
            close();
        });
        fList->insertWidget(fList->count() - 1, button);
        fButtons.append(button);
    });
}
