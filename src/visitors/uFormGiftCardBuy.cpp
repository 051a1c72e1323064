/*
 * A cashier dialog for selling, topping up and editing gift cards and wallets. A typed or scanned
 * number goes through GetCardInfo to dmCards, and CardInfoArrived then lays out the card panel for
 * the card kind. For wallet kinds it also loads the products of the card's type and applies the
 * first one to the card row. DoActionAddProductToOrder checks the amount and builds a
 * TGiftCardSaleItem, which AddProductToOrder sends as an order item message. Wallet sales first
 * save the card, and museum sales first fetch the product's tax. The current record of
 * dmCards->TableCardInfo is the state every step reads and edits, together with fIsBusy,
 * fProductApplied and CardShowId.
 */
#include "visitors/uFormGiftCardBuy.h"

#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFormGiftCardCreate.h"
#include "platform/ServerDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using namespace tabledesign;

// Each helper returns null while dmCards is not set. The tables belong to dmCards, so their
// current record is shared with whatever else moves it.
MemTable *cardInfo() { return dmCards ? dmCards->TableCardInfo : nullptr; }
MemTable *cardTypes() { return dmCards ? dmCards->TableAvailableCardTypes : nullptr; }
MemTable *walletProducts() { return dmCards ? dmCards->TableProductsOnWalletType : nullptr; }

// Enter in the number box looks the card up (and goes no further); a click selects the text
// with the caret at its end, ready for the next scan.
class TNumberBoxEvents : public QObject {
public:
    TNumberBoxEvents(TfrmGiftCardBuy *dialog, QLineEdit *box)
        : QObject(box)
        , m_dialog(dialog)
        , m_box(box)
    {
    }

protected:
    // Returning true for Enter keeps the key from reaching the box and the dialog's own key
    // handling, so Enter only starts the look-up. The mouse release is passed on (false) after the
    // text has been selected.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_dialog->GetCardInfo();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_box->setSelection(0, m_box->text().size());
            // Setting the cursor clears the selection made just before; selectAll then selects
            // everything again with the caret left at the end.
            m_box->setCursorPosition(m_box->text().size());
            m_box->selectAll();
        }
        return false;
    }

private:
    TfrmGiftCardBuy *m_dialog;
    QLineEdit *m_box;
};

// Shown in three places: after a wallet look-up, when a product is applied, and just before a
// wallet sale, each time because CardTypeRow found no type.
QString UnknownCardTypeText()
{
    return QStringLiteral("Het kaarttype van deze kaart is niet bekend; de kaart kan hier niet worden opgewaardeerd.");
}

// The text stays empty until ShowCardValues fills it from the card row.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TfrmGiftCardBuy::TfrmGiftCardBuy(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmGiftCardBuy"));
    // btnYes is hidden after the layout is built: the dialog ends by closing itself once an item
    // was added to the order, not through OK.
    setFixedHeight(650);
    setMinimumWidth(560);
    BuildLayout();
    btnYes->hide();

    // This TicketTypes request is used only by SellMuseumCard, to find the tax of the museum
    // card's product among the ticket types of a show.
    TRestTableDesign d;
    d.Resource = QStringLiteral("TicketTypes");
    d.Params = {header("ShowId"), header("VisitorId"), header("ForcedKenmerkIds")};
    d.RootElement = QStringLiteral("ticketTypes");
    d.Fields = {field("Name", FieldType::String, 250), field("Tax", FieldType::Currency),
                field("TicketTypeId", FieldType::Integer)};
    RestProductTypes = new TVXRestFDMemTable(QStringLiteral("RestProductTypes"), this);
    RestProductTypes->setObjectName(QStringLiteral("RestProductTypes"));
    RestProductTypes->Configure(d, mainRestClient());
    // All three header parameters start at 0; only ShowId is changed later, in SellMuseumCard, so
    // VisitorId and ForcedKenmerkIds are sent as 0.
    for (const char *name : {"ShowId", "VisitorId", "ForcedKenmerkIds"})
        RestProductTypes->RestRequestParams().SetValue(QString::fromLatin1(name), 0);

    // The callback may run after the dialog is gone, so it checks the guarded pointer; the
    // destructor also unsubscribes. An announced wallet code replaces the number and is looked up
    // at once.
    QPointer<TfrmGiftCardBuy> self(this);
    fNewWalletSubscriberId = TMsg::Subscribe<TNewVXWalletMessage>([self](const TNewVXWalletMessage &m) {
        if (!self)
            return;
        self->tbCardNumber->setText(m.Code);
        self->GetCardInfo();
    });
}

TfrmGiftCardBuy::~TfrmGiftCardBuy()
{
    TMsg::Unsubscribe<TNewVXWalletMessage>(fNewWalletSubscriberId);
}

// The value and its optional caption share one row widget, and fRows maps the value to that row so
// ApplyLayout can hide caption and value together. An empty caption gives a row holding only the
// value, as for btnChange.
QWidget *TfrmGiftCardBuy::AddRow(const QString &caption, QWidget *value)
{
    auto *row = new QWidget(LayoutCard);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, row);
        label->setMinimumWidth(220);
        layout->addWidget(label);
    }
    value->setParent(row);
    layout->addWidget(value, 1);
    LayoutCard->layout()->addWidget(row);
    fRows.insert(value, row);
    return row;
}

void TfrmGiftCardBuy::BuildLayout()
{
    // From top to bottom: the error banner, the number row, the action row and the card panel,
    // which stays hidden until a card has arrived.
    auto *content = new QVBoxLayout(LayoutContent);
    content->setContentsMargins(12, 8, 12, 8);

    lblError = new QLabel(LayoutContent);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setAlignment(Qt::AlignCenter);
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("background-color: #c62828; color: white; padding: 6px;"));
    lblError->hide();
    content->addWidget(lblError);

    auto *numberRow = new QHBoxLayout;
    tbCardNumber = new QLineEdit(LayoutContent);
    tbCardNumber->setObjectName(QStringLiteral("tbCardNumber"));
    tbCardNumber->setPlaceholderText(QStringLiteral("Kaartnummer"));
    tbCardNumber->installEventFilter(new TNumberBoxEvents(this, tbCardNumber));
    btnClearNumber = new TTLButton(QStringLiteral("\u2715"), TTLButtonType::btToolButtonSmall, LayoutContent);
    btnClearNumber->setObjectName(QStringLiteral("btnClearNumber"));
    btnSearch = new TTLButton(QStringLiteral("Zoek"), TTLButtonType::btNormalButton, LayoutContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnCreateCard = new TTLButton(QStringLiteral("Nieuwe kaart"), TTLButtonType::btNormalButton, LayoutContent);
    btnCreateCard->setObjectName(QStringLiteral("btnCreateCard"));
    numberRow->addWidget(tbCardNumber, 1);
    numberRow->addWidget(btnClearNumber);
    numberRow->addWidget(btnSearch);
    numberRow->addWidget(btnCreateCard);
    content->addLayout(numberRow);

    auto *actionRow = new QHBoxLayout;
    btnAction = new TTLButton(QStringLiteral("Opwaarderen"), TTLButtonType::btNormalButton, LayoutContent);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    FitButtonToText(btnAction);
    auto *prompt = new QLabel(QStringLiteral("Het opwaardeerbedrag voor de kaart:"), LayoutContent);
    // The symbol comes from the Dutch locale, whatever locale the system runs.
    auto *symbol = new QLabel(QLocale(QLocale::Dutch, QLocale::Netherlands).currencySymbol(), LayoutContent);
    // The validator below accepts "1234567,89" but refuses an eighth whole digit or a third
    // decimal. It also lets an empty text and "12," through, so the amount is still read through
    // GiftCardAmountFromText and checked by CheckAmount.
    tbAmount = new QLineEdit(LayoutContent);
    tbAmount->setObjectName(QStringLiteral("tbAmount"));
    // Digits and one decimal comma; cents at most, and no amount beyond what a card holds.
    tbAmount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,7}(,[0-9]{0,2})?$")), tbAmount));
    tbAmount->setMaximumWidth(120);
    cbProducts = new QComboBox(LayoutContent);
    cbProducts->setObjectName(QStringLiteral("cbProducts"));
    cbProducts->setMinimumWidth(200);
    actionRow->addWidget(btnAction);
    actionRow->addWidget(prompt);
    actionRow->addWidget(symbol);
    actionRow->addWidget(tbAmount);
    actionRow->addWidget(cbProducts, 1);
    content->addLayout(actionRow);

    LayoutCard = new QWidget(LayoutContent);
    LayoutCard->setObjectName(QStringLiteral("LayoutCard"));
    new QVBoxLayout(LayoutCard);
    lblStatus = valueLabel("lblStatus", LayoutCard);
    lblStatus->setWordWrap(true);
    AddRow(QStringLiteral("Huidige status:"), lblStatus);
    deValidUntil = new QDateEdit(LayoutCard);
    deValidUntil->setObjectName(QStringLiteral("deValidUntil"));
    deValidUntil->setCalendarPopup(true);
    deValidUntil->setDisplayFormat(QStringLiteral("d-M-yyyy"));
    AddRow(QStringLiteral("Datum t/m geldig:"), deValidUntil);
    // The card's limits and state: each a read-only line under its caption.
    const struct {
        QLabel *TfrmGiftCardBuy::*label;
        const char *name;
        const char *caption;
    } cardFacts[] = {
        {&TfrmGiftCardBuy::lblMaxReload, "lblMaxReload", "Maximaal opwaardeerbedrag:"},
        {&TfrmGiftCardBuy::lblMinReload, "lblMinReload", "Minimaal opwaardeerbedrag:"},
        {&TfrmGiftCardBuy::lblRechargeable, "lblRechargeable", "Is herlaadbaar:"},
        {&TfrmGiftCardBuy::lblMaxActivation, "lblMaxActivation", "Maximaal activeringsbedrag:"},
        {&TfrmGiftCardBuy::lblMinActivation, "lblMinActivation", "Minimaal activeringsbedrag:"},
        {&TfrmGiftCardBuy::lblUsable, "lblUsable", "Is bruikbaar:"},
        {&TfrmGiftCardBuy::lblActivated, "lblActivated", "Is geactiveerd:"},
        {&TfrmGiftCardBuy::lblUnits, "lblUnits", "Huidige aantal strippen:"},
        {&TfrmGiftCardBuy::lblBalance, "lblBalance", "Huidige balans:"},
    };
    // Each entry writes its member through the member pointer, so all nine labels exist before
    // ApplyLayout and ShowCardValues use them. Their rows follow the array order, below the
    // validity date.
    for (const auto &fact : cardFacts) {
        this->*fact.label = valueLabel(fact.name, LayoutCard);
        AddRow(QString::fromUtf8(fact.caption), this->*fact.label);
    }
    btnChange = new TTLButton(QStringLiteral("Wijzigen"), TTLButtonType::btNormalButton, LayoutCard);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    AddRow(QString(), btnChange);
    SwitchActivate = new QCheckBox(LayoutCard);
    SwitchActivate->setObjectName(QStringLiteral("SwitchActivate"));
    AddRow(QStringLiteral("Activeren:"), SwitchActivate);
    // The stretch after the last row keeps the rows packed at the top of the panel.
    static_cast<QVBoxLayout *>(LayoutCard->layout())->addStretch(1);
    content->addWidget(LayoutCard, 1);
    LayoutCard->hide();
    content->addStretch();

    connect(btnSearch, &QAbstractButton::clicked, this, &TfrmGiftCardBuy::GetCardInfo);
    connect(btnClearNumber, &QAbstractButton::clicked, this, &TfrmGiftCardBuy::ClearNumber);
    connect(btnCreateCard, &QAbstractButton::clicked, this, &TfrmGiftCardBuy::OpenCreateCard);
    connect(btnAction, &QAbstractButton::clicked, this, &TfrmGiftCardBuy::DoActionAddProductToOrder);
    // Wijzigen calls SaveCard without a follow-up, so a successful save only refreshes the shown
    // values.
    connect(btnChange, &QAbstractButton::clicked, this, [this] {
        // Only a user who may change wallets writes the card, whatever enabled the button.
        if (IsInRole(TRolls::DeActivateWallet))
            SaveCard();
    });
    connect(SwitchActivate, &QAbstractButton::clicked, this, &TfrmGiftCardBuy::SwitchActivateClick);
    // The edited date goes only into the local card row; the server gets it with the next
    // SaveCard.
    connect(deValidUntil, &QDateEdit::editingFinished, this, &TfrmGiftCardBuy::ValidUntilEdited);
    // activated fires only on a user's choice, not when code sets the index, which is why
    // LoadTableProductsOnWalletType applies its first product itself.
    connect(cbProducts, qOverload<int>(&QComboBox::activated), this, [this] { ApplyChosenProduct(); });
}

void TfrmGiftCardBuy::LoadData()
{
    TDialogBase::LoadData();
}

QString TfrmGiftCardBuy::Number() const
{
    // The trimmed text is written as the card's code and used as the sale's references.
    return tbCardNumber->text().trimmed();
}

QString TfrmGiftCardBuy::ErrorText() const
{
    // Returns an empty string while the banner is hidden, even if an older text is still set on
    // it.
    return lblError->isHidden() ? QString() : lblError->text();
}

// An empty text hides the banner.
void TfrmGiftCardBuy::ShowError(const QString &text)
{
    lblError->setText(text);
    lblError->setVisible(!text.isEmpty());
}

// Resets everything kept from an earlier opening. The card table is closed first, so the following
// ApplyLayout sees no card and shows the empty layout. A barcode passed in is looked up straight
// away.
void TfrmGiftCardBuy::CustomShow(TGiftCardKind kind, int cardShowId, const QString &title, const QString &barcode)
{
    GiftCardKind = kind;
    CardShowId = cardShowId;
    fBusyConnectingString = GiftCardBusyText(kind);
    SetCaption(title);
    btnCreateCard->setVisible(IsWalletCardKind(kind));
    fIsBusy = false;
    fProductApplied = false;
    tbCardNumber->clear();
    LayoutCard->hide();
    if (MemTable *card = cardInfo())
        card->close();
    ApplyLayout();
    lblError->hide();
    show();
    tbCardNumber->setFocus();
    // The products panel loads the member's wallet types; a sale opened from elsewhere
    // before that must still know them (the queue answers them before the look-up).
    if (dmCards && IsWalletCardKind(kind) && !dmCards->TableAvailableCardTypes->isActive())
        dmCards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, {});
    if (!barcode.trimmed().isEmpty()) {
        tbCardNumber->setText(barcode);
        GetCardInfo();
    }
}

// Applies the same reset as CustomShow, but keeps the kind and show id.
void TfrmGiftCardBuy::ClearNumber()
{
    tbCardNumber->clear();
    fProductApplied = false;
    if (MemTable *card = cardInfo())
        card->close();
    ApplyLayout();
    tbCardNumber->setFocus();
}

void TfrmGiftCardBuy::OpenCreateCard()
{
    // The sub-form is created modal over this dialog and told the current kind.
    auto *create = TFormBase::CreateModalSubForm<TformGiftCardCreate>(this);
    create->CustomShow(GiftCardKind);
}

void TfrmGiftCardBuy::ApplyLayout()
{
    // GiftCardLayoutFor decides every row's visibility from the kind, whether a card is loaded and
    // the user's role.
    const bool hasCard = !DataSetIsEmpty(cardInfo());
    const TGiftCardLayout l = GiftCardLayoutFor(GiftCardKind, hasCard, IsInRole(TRolls::DeActivateWallet));
    // The banner and the card panel are always hidden here, so callers show them again afterwards;
    // CardInfoArrived shows the panel and any error only after this call.
    lblError->hide();
    LayoutCard->hide();
    // Every widget passed here got its row in BuildLayout through AddRow.
    auto row = [this](QWidget *value, bool visible) { fRows.value(value)->setVisible(visible); };
    row(lblStatus, l.Status);
    row(deValidUntil, l.ValidUntil);
    row(lblMaxReload, l.MaxReload);
    row(lblMinReload, l.MinReload);
    row(lblRechargeable, l.Rechargeable);
    row(lblMaxActivation, l.MaxActivation);
    row(lblMinActivation, l.MinActivation);
    row(lblUsable, l.Usable);
    row(lblActivated, l.Activated);
    row(lblUnits, l.Units);
    row(lblBalance, l.Balance);
    row(btnChange, l.Change);
    row(SwitchActivate, l.ActivationSwitch);
    cbProducts->setVisible(l.Products);
    tbAmount->setEnabled(l.AmountEnabled);
    deValidUntil->setReadOnly(l.ValidUntilReadOnly);
    // A read-only date stays enabled so it reads normally; otherwise it is enabled only when edits
    // are allowed.
    deValidUntil->setEnabled(l.ValidUntilReadOnly || l.EditsEnabled);
    SwitchActivate->setEnabled(l.EditsEnabled);
    btnChange->setEnabled(l.EditsEnabled);
    // The text is reset only for a wallet with a card; CardInfoArrived may replace it right after
    // with the kind's own action text.
    if (IsWalletCardKind(GiftCardKind) && hasCard)
        btnAction->setText(QStringLiteral("Opwaarderen"));
    FitButtonToText(btnAction);
}

void TfrmGiftCardBuy::ShowCardValues()
{
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(card))
        return;
    // Every value comes from the current record. An invalid validUntil gives a null date, and both
    // "Is geactiveerd" and the switch show the negation of needsActivation.
    lblStatus->setText(card->asString(QStringLiteral("cardStatusDescription")));
    const QDateTime validUntil = card->asDateTime(QStringLiteral("validUntil"));
    deValidUntil->setDate(validUntil.isValid() ? validUntil.date() : QDate());
    lblMaxReload->setText(card->asCurrency(QStringLiteral("maxReloadValue")).toDisplayText());
    lblMinReload->setText(card->asCurrency(QStringLiteral("minReloadValue")).toDisplayText());
    lblMaxActivation->setText(card->asCurrency(QStringLiteral("maxActivationValue")).toDisplayText());
    lblMinActivation->setText(card->asCurrency(QStringLiteral("minActivationValue")).toDisplayText());
    lblRechargeable->setText(BoolToYesNo(card->asBoolean(QStringLiteral("isRechargable"))));
    lblUsable->setText(BoolToYesNo(card->asBoolean(QStringLiteral("cardIsUsable"))));
    lblActivated->setText(BoolToYesNo(!card->asBoolean(QStringLiteral("needsActivation"))));
    lblUnits->setText(QString::number(card->asInteger(QStringLiteral("TotalUnitsLeft"))));
    lblBalance->setText(card->asCurrency(QStringLiteral("currentBalance")).toDisplayText());
    SwitchActivate->setChecked(!card->asBoolean(QStringLiteral("needsActivation")));
}

void TfrmGiftCardBuy::GetCardInfo()
{
    // fIsBusy drops a second look-up, for example a double Enter, while one is still pending.
    if (fIsBusy || !dmCards)
        return;
    lblError->hide();
    // The number is normalised for the kind. An empty result stops silently, and a changed one is
    // written back into the box so the saved code and the sale use it.
    const QString number = GiftCardLookupNumber(GiftCardKind, tbCardNumber->text());
    if (number.isEmpty())
        return;
    if (number != tbCardNumber->text())
        tbCardNumber->setText(number);
    fIsBusy = true;
    // A wallet sale waits until a product of this new card has been applied again.
    fProductApplied = false;
    ShowBusyMask(true, fBusyConnectingString);
    QPointer<TfrmGiftCardBuy> self(this);
    dmCards->GetGiftCardInfo(GiftCardKind, number, false, [self](const TServerResult &result) {
        if (self)
            self->CardInfoArrived(result);
    });
}

// The busy state ends first, whatever the outcome, so another look-up can start.
void TfrmGiftCardBuy::CardInfoArrived(const TServerResult &result)
{
    HideBusyMask();
    fIsBusy = false;
    MemTable *card = cardInfo();
    if (result.HasError()) {
        // On an error the card table is closed, so the next ApplyLayout and every later check
        // treat the dialog as having no card.
        LayoutCard->hide();
        card->close();
        ShowError(result.Message);
        return;
    }
    // A successful answer without a card leaves the panel as it was.
    if (DataSetIsEmpty(card))
        return;
    ApplyLayout();
    ShowCardValues();
    LayoutCard->show();
    const bool needsActivation = card->asBoolean(QStringLiteral("needsActivation"));
    const QString actionText = GiftCardActionText(GiftCardKind, true, needsActivation);
    if (!actionText.isEmpty())
        btnAction->setText(actionText);
    FitButtonToText(btnAction);

    switch (GiftCardKind) {
    // A cinema voucher starts at its minimum activation value, and the focus moves to the amount;
    // a museum card shows its current balance.
    case TGiftCardKind::BioscoopBon:
        tbAmount->setText(GiftCardAmountText(card->asCurrency(QStringLiteral("minActivationValue"))));
        tbAmount->setFocus();
        return;
    case TGiftCardKind::InterSolveGiftCardMusea:
        tbAmount->setText(GiftCardAmountText(card->asCurrency(QStringLiteral("currentBalance"))));
        return;
    case TGiftCardKind::VeltrixWalletAsUnit:
    case TGiftCardKind::VeltrixWalletAsWallet: {
        // A negative typeRow means the type table is empty or does not hold the card's typeId; the
        // amount per unit is then 0 for the mismatch check.
        const int typeRow = CardTypeRow();
        const int amountPerUnit = typeRow >= 0 ? cardTypes()->valueAt(typeRow, QStringLiteral("amountPerUnit")).toInt() : 0;
        const QString mismatch = GiftCardKindMismatchText(GiftCardKind, typeRow >= 0, amountPerUnit);
        if (!mismatch.isEmpty()) {
            ShowSimpleMessage(mismatch);
            LayoutCard->hide();
            return;
        }
        // An unknown type still loads the products. ApplyChosenProduct then shows the same text
        // and leaves fProductApplied false, so no wallet sale can go on.
        if (typeRow < 0)
            ShowError(UnknownCardTypeText());
        QPointer<TfrmGiftCardBuy> self(this);
        LoadTableProductsOnWalletType([self] {
            if (self)
                self->ShowCardOwner();
        });
        return;
    }
    default:
        return;
    }
}

// Callers treat any negative result as an unknown type. The row is looked up by the card's typeId
// and never taken from the type table's current record.
int TfrmGiftCardBuy::CardTypeRow() const
{
    MemTable *types = cardTypes();
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(types) || DataSetIsEmpty(card))
        return -1;
    return types->findRow({QStringLiteral("Id")}, {card->asInteger(QStringLiteral("typeId"))});
}

// Without a card neither the products are loaded nor `then` is run.
void TfrmGiftCardBuy::LoadTableProductsOnWalletType(std::function<void()> then)
{
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(card))
        return;
    QPointer<TfrmGiftCardBuy> self(this);
    dmCards->GetProductsOnWalletType(card->asInteger(QStringLiteral("typeId")),
                                     [self, then = std::move(then)](const TServerResult &) {
                                         // The server result is ignored: the combo is rebuilt from
                                         // whatever the products table now holds, and `then` runs
                                         // even when it holds no product.
                                         if (!self)
                                             return;
                                         self->cbProducts->clear();
                                         MemTable *products = walletProducts();
                                         if (!DataSetIsEmpty(products)) {
                                             for (int row = 0; row < products->recordCount(); ++row)
                                                 self->cbProducts->addItem(
                                                     products->valueAt(row, QStringLiteral("name")).toString());
                                             // Setting the index from code does not fire
                                             // activated, so the first product is applied here
                                             // explicitly.
                                             self->cbProducts->setCurrentIndex(0);
                                             self->ApplyChosenProduct();
                                         }
                                         if (then)
                                             then();
                                     });
}

// Moves the products table's current record to the chosen name; callers then read that product's
// fields through the table. Two products with the same name cannot be told apart this way.
bool TfrmGiftCardBuy::LocateChosenProduct() const
{
    MemTable *products = walletProducts();
    return !DataSetIsEmpty(products) && products->locate(QStringLiteral("name"), cbProducts->currentText());
}

void TfrmGiftCardBuy::ApplyChosenProduct()
{
    MemTable *card = cardInfo();
    MemTable *types = cardTypes();
    if (DataSetIsEmpty(types) || DataSetIsEmpty(walletProducts()) || DataSetIsEmpty(card))
        return;
    if (!LocateChosenProduct())
        return;
    // The card keeps its own type: the limits and the type written back are those of the
    // type the card has, never of whichever type another screen left current.
    const int typeRow = CardTypeRow();
    // fProductApplied is true only when the card's type was found; both wallet sale paths check
    // it.
    fProductApplied = typeRow >= 0;
    if (!fProductApplied) {
        ShowError(UnknownCardTypeText());
        return;
    }
    MemTable *products = walletProducts();
    // The type keeps its limit in cents: 5000 becomes 50,00, and that value is written as both the
    // maximum reload and the maximum activation.
    const Currency maxRevalue =
        Currency::fromCents(types->valueAt(typeRow, QStringLiteral("maxRevalueAmount")).toLongLong());
    // The amount box starts with the chosen product's sales price.
    tbAmount->setText(GiftCardAmountText(products->asCurrency(QStringLiteral("salesAmount"))));
    card->disableControls();
    card->edit();
    card->setValue(QStringLiteral("code"), Number());
    card->setValue(QStringLiteral("maxReloadValue"), QVariant::fromValue(maxRevalue));
    card->setValue(QStringLiteral("maxActivationValue"), QVariant::fromValue(maxRevalue));
    card->setValue(QStringLiteral("isRechargable"),
                   types->valueAt(typeRow, QStringLiteral("additionalPaymentAllowed")).toBool());
    card->setValue(QStringLiteral("typeId"), types->valueAt(typeRow, QStringLiteral("Id")).toInt());
    card->setValue(QStringLiteral("vxProductId"), products->asInteger(QStringLiteral("productId")));
    card->post();
    card->enableControls();
    // The sale is later looked up by this show id in AddProductToOrder, so the product decides
    // which show the card is sold for.
    CardShowId = products->asInteger(QStringLiteral("showId"));
    ShowCardValues();
}

void TfrmGiftCardBuy::ShowCardOwner()
{
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(card))
        return;
    // A visitor message is sent only for a known owner who is not already loaded, so the same
    // visitor is not loaded again.
    const int owner = card->asInteger(QStringLiteral("vxVisitorId"));
    if (owner > 0 && (!dmMain || dmMain->LoadedVisitorId() != owner))
        TMsg::Send(TVisitorMessage{owner});
}

bool TfrmGiftCardBuy::CheckAmount()
{
    MemTable *card = cardInfo();
    TGiftCardAmountInput input;
    input.Kind = GiftCardKind;
    input.HasCard = !DataSetIsEmpty(card);
    input.Number = Number();
    input.Amount = GiftCardAmountFromText(tbAmount->text());
    // Without a card every limit keeps its default, and CheckGiftCardAmount judges the amount on
    // kind, number and amount alone.
    if (input.HasCard) {
        input.NeedsActivation = card->asBoolean(QStringLiteral("needsActivation"));
        input.IsRechargable = card->asBoolean(QStringLiteral("isRechargable"));
        input.MinActivation = card->asCurrency(QStringLiteral("minActivationValue"));
        input.MaxActivation = card->asCurrency(QStringLiteral("maxActivationValue"));
        input.MinReload = card->asCurrency(QStringLiteral("minReloadValue"));
        input.MaxReload = card->asCurrency(QStringLiteral("maxReloadValue"));
    }
    const TGiftCardAmountCheck check = CheckGiftCardAmount(input);
    // When the check asks for it, the box is set back to the card's minimum activation value.
    if (check.ResetToMinimum)
        tbAmount->setText(GiftCardAmountText(input.MinActivation));
    if (!check.Error.isEmpty())
        ShowError(check.Error);
    return check.Ok;
}

void TfrmGiftCardBuy::DoActionAddProductToOrder()
{
    MemTable *card = cardInfo();
    // The current number becomes the card's code before the checks, so a number typed over after
    // the look-up is the one sold and saved.
    if (!DataSetIsEmpty(card)) {
        card->edit();
        card->setValue(QStringLiteral("code"), Number());
        card->post();
    }
    if (!CheckAmount())
        return;
    lblError->hide();
    const QString number = Number();
    const Currency amount = GiftCardAmountFromText(tbAmount->text());
    TGiftCardSaleItem sale;
    sale.ExternalRef1 = number;
    sale.ExternalType = GiftCardExternalType(GiftCardKind);
    sale.ShowId = CardShowId;

    switch (GiftCardKind) {
    case TGiftCardKind::BioscoopBon:
        // Amounts below MinimumCardSaleAmount end the sale without a message.
        if (amount < MinimumCardSaleAmount)
            return;
        sale.ProductId = card->asInteger(QStringLiteral("vxProductId"));
        sale.Name = CardNameWithAmount(card->asString(QStringLiteral("name")), amount);
        sale.ExternalRef2 = CardSaleReference(Clock::now());
        sale.ExtraInfo = number;
        sale.BookPrice = sale.SalePrice = amount;
        if (AddProductToOrder(sale))
            close();
        return;
    case TGiftCardKind::VeltrixWalletAsUnit:
    case TGiftCardKind::VeltrixWalletAsWallet: {
        // A card whose type the till does not know would be written with another type.
        if (CardTypeRow() < 0) {
            ShowError(UnknownCardTypeText());
            return;
        }
        if (!LocateChosenProduct() || !fProductApplied)
            return;
        MemTable *products = walletProducts();
        const bool unit = GiftCardKind == TGiftCardKind::VeltrixWalletAsUnit;
        const Currency salesAmount = products->asCurrency(QStringLiteral("salesAmount"));
        // A unit card sells at the product's sales price whatever was typed; a wallet sells the
        // typed amount.
        const Currency saleAmount = unit ? salesAmount : amount;
        if (!unit && saleAmount < MinimumCardSaleAmount)
            return;
        sale.ProductId = products->asInteger(QStringLiteral("productId"));
        sale.Name = card->asString(QStringLiteral("name"));
        sale.SalePrice = saleAmount;
        if (unit) {
            // CardTypeRow was checked to be non-negative above, and nothing in between changes
            // either table.
            const int amountPerUnit = cardTypes()->valueAt(CardTypeRow(), QStringLiteral("amountPerUnit")).toInt();
            sale.ExtraInfo = UnitCardLogText(number, amountPerUnit);
            sale.BookPrice = products->asCurrency(QStringLiteral("bookingAmount"));
        } else {
            sale.ExtraInfo = number;
            // The booking price is the typed amount only when the product says so; otherwise it is
            // the product's booking amount.
            sale.BookPrice = products->asBoolean(QStringLiteral("variablePriceAsBookPrice"))
                                 ? amount
                                 : products->asCurrency(QStringLiteral("bookingAmount"));
        }
        // The chosen product is written into the card before SaveCard, and the item is added only
        // after the server accepted the save.
        card->edit();
        card->setValue(QStringLiteral("vxProductId"), sale.ProductId);
        card->post();
        QPointer<TfrmGiftCardBuy> self(this);
        SaveCard([self, sale] {
            if (self && self->AddProductToOrder(sale))
                self->close();
        });
        return;
    }
    case TGiftCardKind::InterSolveGiftCardMusea:
        if (amount < MinimumCardSaleAmount)
            return;
        SellMuseumCard(amount, CardSaleReference(Clock::now()));
        return;
    default:
        return;
    }
}

// The sale is built before the request; its tax is filled in only when the request succeeds and
// the show's ticket types hold the product. Otherwise the item is still added, with the tax it
// started with.
void TfrmGiftCardBuy::SellMuseumCard(Currency amount, const QString &reference)
{
    MemTable *card = cardInfo();
    TGiftCardSaleItem sale;
    sale.ProductId = card->asInteger(QStringLiteral("vxProductId"));
    sale.Name = CardNameWithAmount(card->asString(QStringLiteral("name")), amount);
    sale.ExternalRef1 = Number();
    sale.ExternalRef2 = reference;
    sale.ExternalType = GiftCardExternalType(GiftCardKind);
    sale.ShowId = CardShowId;
    sale.ExtraInfo = Number();
    sale.BookPrice = sale.SalePrice = amount;
    // Only ShowId changes between requests; the client is refreshed in case the main client has
    // changed since construction.
    RestProductTypes->RestRequestParams().SetValue(QStringLiteral("ShowId"), CardShowId);
    if (RestClient *client = mainRestClient())
        RestProductTypes->RestRequest().Client = client;
    ShowBusyMask(true, fBusyConnectingString);
    QPointer<TfrmGiftCardBuy> self(this);
    RestProductTypes->RestRequestExecuteAsync([self, sale](const TServerResult &result) mutable {
        if (!self)
            return;
        self->HideBusyMask();
        MemTable *types = self->RestProductTypes;
        if (!result.HasError() && !DataSetIsEmpty(types)
            && types->locate(QStringLiteral("TicketTypeId"), sale.ProductId))
            sale.Tax = types->asCurrency(QStringLiteral("Tax"));
        if (self->AddProductToOrder(sale))
            self->close();
    });
}

bool TfrmGiftCardBuy::AddProductToOrder(const TGiftCardSaleItem &sale)
{
    MemTable *products = dmMain ? dmMain->TableProducts() : nullptr;
    // The order needs the item's show among the loaded products, and its title names the order
    // item.
    const int row = DataSetIsEmpty(products) ? -1 : products->findRow({QStringLiteral("id")}, {sale.ShowId});
    if (row < 0) {
        ShowSimpleMessage(QStringLiteral(
            "Product voor pas niet actief. Mogelijke oorzaken: de opvoering van dit product is niet gekoppeld aan "
            "deze kassa. De show Id van dit product is niet juist in de member ingevuld."));
        // Returning false keeps the dialog open after the message.
        return false;
    }
    TMsg::Send(GiftCardOrderItem(sale, products->valueAt(row, QStringLiteral("title")).toString()));
    return true;
}

void TfrmGiftCardBuy::SaveCard(std::function<void()> then)
{
    // Both early returns skip `then`, so a waiting sale is not added.
    if (Number().isEmpty()) {
        ShowSimpleMessage(QStringLiteral("Geen kaartnummer ingevuld/gescanned."));
        return;
    }
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(card)) {
        ShowSimpleMessage(QStringLiteral("Kaart is fout."));
        return;
    }
    // Posts any pending edit of the card row before dmCards sends it.
    card->post();
    ShowBusyMask(true, fBusyConnectingString);
    QPointer<TfrmGiftCardBuy> self(this);
    // The result reaches the cashier as a notification through the result broadcast; a save
    // the server refused stops the waiting sale, so nothing is added for it.
    dmCards->SaveCard(GiftCardKind, Number(), [self, then = std::move(then)](const TServerResult &result) {
        if (!self)
            return;
        self->ShowCardValues();
        self->HideBusyMask();
        // ShowCardValues runs for every answer, and `then` only after a save without error.
        if (!result.HasError() && then)
            then();
    });
}

void TfrmGiftCardBuy::SwitchActivateClick(bool checked)
{
    MemTable *card = cardInfo();
    // Without a card or the role, the checkbox is set back from the card row.
    if (DataSetIsEmpty(card) || !IsInRole(TRolls::DeActivateWallet)) {
        ShowCardValues();
        return;
    }
    card->edit();
    // Checked means activated, so it is stored as needsActivation = !checked; it stays local until
    // the next SaveCard.
    card->setValue(QStringLiteral("needsActivation"), !checked);
    card->post();
    ShowCardValues();
}

void TfrmGiftCardBuy::ValidUntilEdited()
{
    MemTable *card = cardInfo();
    if (DataSetIsEmpty(card) || deValidUntil->isReadOnly() || !IsInRole(TRolls::DeActivateWallet))
        return;
    const QDateTime old = card->asDateTime(QStringLiteral("validUntil"));
    // An unchanged date writes nothing.
    if (old.isValid() && old.date() == deValidUntil->date())
        return;
    card->edit();
    // The old time of day is kept, or midnight when there was none: a validUntil of 31-12 23:59
    // changed to 30-6 becomes 30-6 23:59 through serverWallClock.
    card->setValue(QStringLiteral("validUntil"), serverWallClock(deValidUntil->date(), old.isValid() ? old.time() : QTime(0, 0)));
    card->post();
}
