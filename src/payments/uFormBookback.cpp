/*
 * Confirms a book-back of order lines and collects where the refund goes. For a reservation it
 * only asks for confirmation. For any other order it fetches the order's payment types from the
 * server. It then fills two exclusive toggle lists, one of offered payment types and one of tills,
 * and enables Yes once a payment type is chosen. DoOk passes the chosen till and payment type to
 * dmMain->OrderBookback, masks the dialog until the answer arrives, then closes it and calls
 * OnBookedBack. Both server callbacks hold a QPointer, so an answer that arrives after the dialog
 * is destroyed is ignored.
 */
#include "payments/uFormBookback.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "payments/PaymentDialogRules.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The order status for which LoadData hides both lists and only asks for confirmation.
constexpr int ReservationStatus = 2;

// Adds a bold caption and a scroll area to `into`, the scroll area with stretch 1, and returns the
// scrolled widget. Its layout is handed back through `rows` and ends in a stretch, so AddToggle
// inserts each button before that stretch and the buttons stay packed at the top.
QWidget *ToggleList(QWidget *parent, const QString &caption, const char *name, QVBoxLayout **rows, QVBoxLayout *into)
{
    auto *title = new QLabel(caption, parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    into->addWidget(title);
    auto *scroll = NewVerticalScrollArea(parent);
    auto *box = new QWidget(scroll);
    box->setObjectName(QString::fromLatin1(name));
    *rows = new QVBoxLayout(box);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(0);
    (*rows)->addStretch();
    scroll->setWidget(box);
    into->addWidget(scroll, 1);
    return box;
}

} // namespace

TfrmBookback::TfrmBookback(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmBookback"));
    SetCaption(QStringLiteral("Terugboeken"));
    resize(520, 520);

    auto *column = new QVBoxLayout(LayoutContent);
    column->setContentsMargins(10, 10, 10, 10);
    pnlSelection = new QWidget(LayoutContent);
    pnlSelection->setObjectName(QStringLiteral("pnlSelection"));
    auto *lists = new QHBoxLayout(pnlSelection);
    lists->setContentsMargins(0, 0, 0, 0);
    auto *types = new QVBoxLayout();
    auto *tills = new QVBoxLayout();
    lists->addLayout(types, 1);
    lists->addLayout(tills, 1);
    // Each call stores its list's layout in the member passed by address, and AddToggle later adds
    // buttons to that layout.
    VertScrollBoxPaymentTypes =
        ToggleList(pnlSelection, QStringLiteral("Betaalwijze"), "VertScrollBoxPaymentTypes", &fPaymentTypesLayout, types);
    VertScrollBoxTills = ToggleList(pnlSelection, QStringLiteral("Kassa"), "VertScrollBoxTills", &fTillsLayout, tills);
    column->addWidget(pnlSelection, 1);
    lblMessage = new QLabel(LayoutContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->hide();
    column->addWidget(lblMessage);

    // An exclusive group unchecks the other toggles when one is checked, so each list holds at
    // most one choice.
    fPaymentTypeGroup = new QButtonGroup(this);
    fPaymentTypeGroup->setExclusive(true);
    fTillGroup = new QButtonGroup(this);
    fTillGroup->setExclusive(true);
    // Gives DoOk a till even when LoadBookbackTills never runs; that method sets it again after a
    // successful load.
    BookbackTilloraId = TillInUse();
}

void TfrmBookback::showEvent(QShowEvent *event)
{
    // Resets only on the first show, so hiding and showing the dialog again keeps the cashier's
    // choice.
    if (!fShown) {
        fShown = true;
        OrginalBookedBackId = -1;
        BookbackPaymentTypeId = -1;
    }
    TDialogBase::showEvent(event);
}

int TfrmBookback::TillInUse() const
{
    // The id of the current record of dmMain's tills table, or 0 when dmMain is missing or that
    // table is empty.
    return dmMain && !DataSetIsEmpty(dmMain->TableTilloras) ? dmMain->TableTilloras->asInteger(QStringLiteral("id")) : 0;
}

void TfrmBookback::LoadData()
{
    // Without dmMain nothing can be offered: the load is finished and Yes stays off.
    if (!dmMain) {
        TDialogBase::LoadData();
        btnYes->setEnabled(false);
        return;
    }
    // A reservation has nothing to choose: the lists are hidden, the dialog shrinks to 200 pixels
    // high and Yes is enabled at once.
    if (dmMain->OrderStatus() == ReservationStatus) {
        pnlSelection->hide();
        SetCaption(QStringLiteral("Geselecteerde items van deze reservering verwijderen?"));
        setMinimumHeight(200);
        resize(width(), 200);
        TDialogBase::LoadData();
        btnYes->setEnabled(true);
        return;
    }
    const MemTable *lines = dmMain->TableOrderDetails;
    // The order id comes from the current order-detail line, falling back to CurrentOrderId when
    // there are no lines.
    const int orderId = DataSetIsEmpty(lines) ? dmMain->CurrentOrderId() : lines->asInteger(QStringLiteral("OrderId"));
    // The server may answer after the dialog is gone; the guarded pointer then reads null and the
    // callback returns.
    QPointer<TfrmBookback> self(this);
    dmMain->GetPaymenttypesForOrder(orderId, [self](const TServerResult &result) {
        if (!self)
            return;
        if (result.HasError()) {
            // Without the order's payments nothing can be chosen, but the dialog must still
            // close: the result itself reaches the cashier through the broadcast.
            self->TDialogBase::LoadData();
            self->btnYes->setEnabled(false);
            return;
        }
        const MemTable *payments = dmMain->TableGetOrderPaymentTypes;
        // The first payment row's type becomes the preset. It must be set before
        // LoadBookbackPaymentTypes, which checks the toggle with that id.
        if (!DataSetIsEmpty(payments))
            self->OrginalBookedBackId = payments->valueAt(0, QStringLiteral("PaymentTypeId")).toInt();
        self->LoadBookbackPaymentTypes();
        self->LoadBookbackTills();
        self->TDialogBase::LoadData();
        // Yes is enabled only when the preset matched an offered type; otherwise the cashier must
        // click a payment type first.
        self->btnYes->setEnabled(self->BookbackPaymentTypeId >= 0);
    });
}

// Makes a checkable button that stores `id` in its "Tag" property, which the click handlers read
// back. The button goes just before the layout's trailing stretch and joins the exclusive group.
TTLButton *TfrmBookback::AddToggle(QWidget *box, QVBoxLayout *layout, QButtonGroup *group, int id, const QString &text)
{
    auto *button = new TTLButton(text, TTLButtonType::btNormalButton, box);
    button->setCheckable(true);
    button->setProperty("Tag", id);
    // As wide as its column, never narrower than its whole name.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setTLButtonType(TTLButtonType::btNormalButton);
    layout->insertWidget(layout->count() - 1, button);
    group->addButton(button);
    return button;
}

void TfrmBookback::LoadBookbackPaymentTypes()
{
    MemTable *types = dmMain->TablePaymentTypes;
    // With no payment types, no toggles are made and BookbackPaymentTypeId stays -1, so Yes stays
    // off.
    if (DataSetIsEmpty(types)) {
        lblMessage->setText(QStringLiteral("Geen betaalwijzen gevonden."));
        lblMessage->show();
        return;
    }
    QList<int> ids;
    QStringList names;
    // Ids and names are collected as parallel lists, so index i of one matches index i of the
    // other.
    for (int row = 0; row < types->recordCount(); ++row) {
        ids << types->valueAt(row, QStringLiteral("id")).toInt();
        names << types->valueAt(row, QStringLiteral("name")).toString();
    }
    const bool hasWaitingList =
        !DataSetIsEmpty(dmMain->TableMember) && dmMain->TableMember->asBoolean(QStringLiteral("HasWaitingList"));
    // Only ids returned by OfferedPaymentTypeIds get a toggle. The name is looked up by the id's
    // position: for ids [1, 4, 7], id 4 takes names[1]. With duplicate ids, indexOf picks the
    // first name.
    for (int id : OfferedPaymentTypeIds(ids, hasWaitingList)) {
        TTLButton *button =
            AddToggle(VertScrollBoxPaymentTypes, fPaymentTypesLayout, fPaymentTypeGroup, id, names.at(ids.indexOf(id)));
        button->setObjectName(QStringLiteral("btnBookbackPaymentType%1").arg(id));
        connect(button, &QAbstractButton::clicked, this, [this, button] { PaymentTypeButtonClick(button); });
        fPaymentTypeButtons.append(button);
        // Checking the preset here also records it as the chosen type, because setChecked does not
        // emit clicked.
        if (id == OrginalBookedBackId) {
            button->setChecked(true);
            BookbackPaymentTypeId = id;
        }
    }
}

void TfrmBookback::LoadBookbackTills()
{
    const MemTable *tills = dmMain->TableTilloras;
    const int inUse = TillInUse();
    // The refund's till is reset to the till in use, and that till's toggle is the only one
    // checked.
    BookbackTilloraId = inUse;
    for (int row = 0; !DataSetIsEmpty(tills) && row < tills->recordCount(); ++row) {
        const int id = tills->valueAt(row, QStringLiteral("id")).toInt();
        TTLButton *button = AddToggle(VertScrollBoxTills, fTillsLayout, fTillGroup, id,
                                      tills->valueAt(row, QStringLiteral("name")).toString());
        button->setObjectName(QStringLiteral("btnBookbackTill%1").arg(id));
        connect(button, &QAbstractButton::clicked, this, [this, button] { TillButtonClick(button); });
        fTillButtons.append(button);
        button->setChecked(id == inUse);
    }
    // Without the right to book at another till the whole list is disabled, so the preset till
    // cannot be changed.
    VertScrollBoxTills->setEnabled(IsInRole(TRolls::TerugboekenAndereKassa));
}

void TfrmBookback::PaymentTypeButtonClick(TTLButton *button)
{
    // The id stored by AddToggle becomes the chosen type, which is enough to enable Yes.
    BookbackPaymentTypeId = button->property("Tag").toInt();
    btnYes->setEnabled(true);
}

void TfrmBookback::TillButtonClick(TTLButton *button)
{
    BookbackTilloraId = button->property("Tag").toInt();
}

void TfrmBookback::DoOk()
{
    if (!dmMain)
        return;
    // The list of tills is off without the right, but the right may have gone since: the
    // refund of such a user is always booked at the till in use.
    if (!IsInRole(TRolls::TerugboekenAndereKassa))
        BookbackTilloraId = TillInUse();
    // Every button and Escape are switched off, so the dialog cannot be confirmed again or closed
    // while the request runs.
    btnYes->setEnabled(false);
    btnNo->setEnabled(false);
    btnClose->setEnabled(false);
    EscapeKeyCanClose = false;
    ShowBusyMask(true, QString());
    QPointer<TfrmBookback> self(this);
    dmMain->OrderBookback(
        BookbackTilloraId, BookbackPaymentTypeId,
        [self](const TServerResult &, int) {
            if (!self)
                return;
            self->HideBusyMask();
            self->TDialogBase::DoOk();
            if (self->OnBookedBack)
                self->OnBookedBack();
        },
        false);
}
