/*
 * Creates a wallet card. CustomShow fills the card type combo from the shared available-types
 * table, filtered by amountPerUnit for the two wallet kinds, and generates a code. On OK, DoOk
 * asks the card data module to create the card with the current type's Id and defaultValidity.
 * CustomShow must run first, because it sets the kind, applies the filter and places the table
 * cursor that DoOk reads as the chosen type. After a create the server took, the filter is
 * removed, the new code is broadcast with TNewVXWalletMessage and the dialog closes through the
 * base OK. The destructor also removes the filter.
 */
#include "visitors/uFormGiftCardCreate.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Null when the card data module does not exist; every caller either checks for null or goes
// through DataSetIsEmpty.
MemTable *availableCardTypes() { return dmCards ? dmCards->TableAvailableCardTypes : nullptr; }

} // namespace

TformGiftCardCreate::TformGiftCardCreate(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("formGiftCardCreate"));
    SetCaption(QStringLiteral("Nieuwe kaart"));
    auto *form = new QFormLayout(LayoutContent);
    form->setContentsMargins(12, 12, 12, 12);
    cbCardTypes = new QComboBox(LayoutContent);
    cbCardTypes->setObjectName(QStringLiteral("cbCardTypes"));
    form->addRow(QStringLiteral("Kaarttype:"), cbCardTypes);
    auto *codeRow = new QHBoxLayout;
    tbCode = new QLineEdit(LayoutContent);
    tbCode->setObjectName(QStringLiteral("tbCode"));
    tbCode->setReadOnly(true);
    tbCode->setMinimumWidth(330);
    btnRefresh = new TTLButton(QStringLiteral("\u21bb"), TTLButtonType::btToolButtonSmall, LayoutContent);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    codeRow->addWidget(tbCode, 1);
    codeRow->addWidget(btnRefresh);
    form->addRow(QStringLiteral("Code:"), codeRow);
    lblHint = new QLabel(QStringLiteral("Minimaal 12 karakters"), LayoutContent);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    form->addRow(QString(), lblHint);

    connect(btnRefresh, &QAbstractButton::clicked, this, &TformGiftCardCreate::GenerateCode);
    // QComboBox::activated fires only on a user choice, so filling the combo in CustomShow does
    // not move the table cursor through this slot.
    connect(cbCardTypes, qOverload<int>(&QComboBox::activated), this, &TformGiftCardCreate::CardTypeChosen);
}

TformGiftCardCreate::~TformGiftCardCreate()
{
    RemoveTypeFilter();
}

void TformGiftCardCreate::RemoveTypeFilter()
{
    // The card types serve the other screens unfiltered again.
    if (MemTable *types = availableCardTypes(); types && types->filtered()) {
        types->setFiltered(false);
        types->setFilterText(QString());
    }
}

void TformGiftCardCreate::LoadData()
{
    TDialogBase::LoadData();
    // OK only for a code long enough to be a card's.
    btnYes->setEnabled(LengthCodeOk() && !fCreating);
}

void TformGiftCardCreate::CustomShow(TGiftCardKind kind)
{
    fGiftcardKind = kind;
    // OK stays off until GenerateCode has put in a code of at least 12 characters.
    btnYes->setEnabled(false);
    show();
    MemTable *types = availableCardTypes();
    // With no types the filter is not applied and the combo keeps whatever it held; OK stays off,
    // and DoOk refuses an empty type table anyway.
    if (DataSetIsEmpty(types)) {
        ShowTextMessage(QStringLiteral("Geen kaart types gevonden."), QStringLiteral("Fout in het aanmaken."));
        btnYes->setEnabled(false);
        return;
    }
    // Only the two wallet kinds filter: amountPerUnit > 0 keeps the unit card types, amountPerUnit
    // = 0 keeps the plain wallet types, and any other kind lists every type.
    if (kind == TGiftCardKind::VeltrixWalletAsUnit) {
        types->setFilterText(QStringLiteral("amountPerUnit > 0"));
        types->setFiltered(true);
    } else if (kind == TGiftCardKind::VeltrixWalletAsWallet) {
        types->setFilterText(QStringLiteral("amountPerUnit = 0"));
        types->setFiltered(true);
    }
    cbCardTypes->clear();
    for (int row = 0; row < types->recordCount(); ++row)
        cbCardTypes->addItem(types->valueAt(row, QStringLiteral("Name")).toString());
    // Combo index i mirrors record i+1 of the filtered table; first() puts the cursor on the type
    // shown at index 0, which DoOk uses if the cashier never picks another.
    types->first();
    cbCardTypes->setCurrentIndex(types->isEmpty() ? -1 : 0);
    GenerateCode();
}

void TformGiftCardCreate::CardTypeChosen(int index)
{
    if (MemTable *types = availableCardTypes(); !DataSetIsEmpty(types))
        types->setRecNo(index + 1);
    GenerateCode();
}

void TformGiftCardCreate::GenerateCode()
{
    // Without the data module the code is empty, which fails the 12-character check and keeps OK
    // off.
    tbCode->setText(dmCards ? dmCards->GenerateCode() : QString());
    // Not while loading: the dialog's load decides afterwards.
    btnYes->setEnabled(LengthCodeOk() && !IsLoadDataBusy() && !fCreating);
}

bool TformGiftCardCreate::LengthCodeOk() const
{
    // Counted after trimming: "  ABCDEFGHIJK " holds 11 characters and is refused.
    return tbCode->text().trimmed().size() >= 12;
}

void TformGiftCardCreate::DoOk()
{
    MemTable *types = availableCardTypes();
    // Refuses a second OK while a create is pending, a code that is too short and an empty type
    // table.
    if (fCreating || !LengthCodeOk() || DataSetIsEmpty(types))
        return;
    fCreating = true;
    btnYes->setEnabled(false);
    const QString code = tbCode->text().trimmed();
    ShowBusyMask(true, QString());
    // The QPointer lets the callback notice that the dialog was destroyed while the request ran,
    // and then do nothing.
    QPointer<TformGiftCardCreate> self(this);
    // Id and defaultValidity come from the type table's current record, placed by CustomShow or
    // CardTypeChosen.
    dmCards->CreateCard(fGiftcardKind, code, types->asInteger(QStringLiteral("Id")),
                        types->asDateTime(QStringLiteral("defaultValidity")), [self, code](const TServerResult &result) {
                            if (!self)
                                return;
                            self->HideBusyMask();
                            self->fCreating = false;
                            if (result.HasError()) {
                                // After an error the cashier can retry with the same code; OK
                                // comes back only if the code is still long enough.
                                self->btnYes->setEnabled(self->LengthCodeOk());
                                self->ShowTextMessage(result.Message, QStringLiteral("Fout in het aanmaken."));
                                return;
                            }
                            // The sale looks the new card up among all the types.
                            self->RemoveTypeFilter();
                            TMsg::Send(TNewVXWalletMessage{code});
                            // The base OK is called by name so that this override is not entered
                            // again.
                            self->TDialogBase::DoOk();
                            if (self->OnOk)
                                self->OnOk();
                        });
}
