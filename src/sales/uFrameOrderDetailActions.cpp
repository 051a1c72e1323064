/*
 * Lays out a ticket count with its select button above a column of action buttons, and sends each
 * click to dmMain or to the callbacks the owner sets (DoClose, DoAfterMutate,
 * DoUpdateOrderDetailSelection). Init runs at construction and again on each show, so the count
 * and the rebook button match the order at the moment the menu opens. Status changes are
 * asynchronous: the menu closes only after dmMain reports them done, and only if the menu still
 * exists then.
 */
#include "sales/uFrameOrderDetailActions.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QPushButton *actionButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TframeOrderDetailActions::TframeOrderDetailActions(QWidget *parent) : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameOrderDetailActions"));
    auto *column = new QVBoxLayout(this);

    auto *count = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Selecteer aantal kaarten:"), this);
    caption->setObjectName(QStringLiteral("lblNumberTickets"));
    spNumberTickets = new QSpinBox(this);
    spNumberTickets->setObjectName(QStringLiteral("spNumberTickets"));
    // Counts run from 1 to 500; Init puts the value back to 1 each time the menu opens.
    spNumberTickets->setRange(1, 500);
    spNumberTickets->setValue(1);
    btnSelect = actionButton(QStringLiteral("btnSelect"), QStringLiteral("Selecteer"), this);
    count->addWidget(caption);
    count->addWidget(spNumberTickets);
    count->addWidget(btnSelect);
    column->addLayout(count);

    btnSetScanned = actionButton(QStringLiteral("btnSetScanned"), QStringLiteral("Zet geselecteerde kaarten op gescand"), this);
    btnClearScanned = actionButton(QStringLiteral("btnClearScanned"),
                                   QStringLiteral("Geselecteerde kaarten weer scanbaar maken"), this);
    btnClearTaken = actionButton(QStringLiteral("btnClearTaken"),
                                 QStringLiteral("Zet geselecteerde kaarten weer op af te halen"), this);
    btnRebook = actionButton(QStringLiteral("btnRebook"), QStringLiteral("Geselecteerde kaarten omboeken"), this);
    btnCloseActions = actionButton(QStringLiteral("btnCloseActions"), QStringLiteral("Sluiten"), this);
    for (QPushButton *button : {btnSetScanned, btnClearScanned, btnClearTaken, btnRebook, btnCloseActions})
        column->addWidget(button);

    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(btnSetScanned, &QPushButton::clicked, this, [this] { SetStatus(TTicketSetStatusType::SetScannedStatus); });
    connect(btnClearScanned, &QPushButton::clicked, this,
            [this] { SetStatus(TTicketSetStatusType::ClearScannedStatus); });
    connect(btnClearTaken, &QPushButton::clicked, this, [this] { SetStatus(TTicketSetStatusType::ClearTakenStatus); });
    connect(btnRebook, &QPushButton::clicked, this, [this] { RebookClick(); });
    connect(btnCloseActions, &QPushButton::clicked, this, [this] {
        // With no DoClose set, the close button does nothing.
        if (DoClose)
            DoClose();
    });
    Init();
}

void TframeOrderDetailActions::showEvent(QShowEvent *event)
{
    // Init runs before the base show handling, so the widgets already hold their fresh state when
    // they appear.
    Init();
    TframeBase::showEvent(event);
}

void TframeOrderDetailActions::Init()
{
    spNumberTickets->setValue(1);
    bool canRebook = false;
    bool isReservation = false;
    if (dmMain) {
        canRebook = dmMain->AccountCanRebook();
        isReservation = dmMain->OrderIsReservation();
    }
    // Shown only with the account's rebook right; disabled (but still shown) when the order is a
    // reservation.
    btnRebook->setVisible(canRebook);
    btnRebook->setEnabled(!isReservation);
}

void TframeOrderDetailActions::SelectClick()
{
    // Checks that many lines of the order; the callback then lets the owner refresh its view of
    // the selection.
    if (dmMain)
        dmMain->OrderSelectAllItems(true, spNumberTickets->value());
    if (DoUpdateOrderDetailSelection)
        DoUpdateOrderDetailSelection();
}

void TframeOrderDetailActions::SetStatus(TTicketSetStatusType type)
{
    if (!dmMain)
        return;
    // The status update finishes later, possibly after this menu has been deleted; the guard tells
    // the callback.
    QPointer<TframeOrderDetailActions> self(this);
    dmMain->UpdateTicketStatus(type, [self](bool done) {
        // On failure, or when the menu is gone, nothing happens and the menu stays open.
        if (!self || !done)
            return;
        SendNotification(QStringLiteral("Mutatie uitgevoerd."), TNotificationType::Information);
        if (self->DoAfterMutate)
            self->DoAfterMutate();
        // Checked again, since DoAfterMutate may have deleted the menu.
        if (self && self->DoClose)
            self->DoClose();
    });
}

void TframeOrderDetailActions::RebookClick()
{
    // The rebook is started by a message, and the menu closes at once without waiting for it.
    TMsg::Send(TAddRebook{});
    if (DoClose)
        DoClose();
}
