/*
 * Lets the cashier split an order's payment over payment types. Each type button appends a row for
 * the amount still open to dmMain's TableOrderPaymentTypes, and the grid shows those rows through
 * TPaymentRowsModel. A wallet or cinema-voucher row then needs a scanned card, which is looked up
 * and judged before the row keeps its barcode; a row left without one is deleted when the scan
 * closes. Rows whose money a terminal or card took, or may have taken, cannot be wiped or changed,
 * only booked back, and an unknown outcome is settled with the cashier first. SetTotalAndValidate
 * recomputes the open amount after each change and sets whether OK and commit are allowed; closing
 * sends a commit or a bind-card message.
 */
#include "payments/uFormPaymentTypes.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/MovedMoney.h"
#include "core/MovedMoneyBookBack.h"
#include "core/PaymentRules.h"
#include "core/uDataHelper.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "payments/PaymentDialogRules.h"
#include "payments/PinCtap.h"
#include "payments/PinPaymentRow.h"
#include "platform/Clock.h"
#include "platform/DutchDates.h"
#include "platform/MemTableModel.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "ui/uFormBarcode.h"
#include "ui/uFormNumberPad.h"

#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int GridRowHeight = 36;
// Rows store these values in ExternalTypeId; UpdateCardTotals shows the card panel only for these
// two, and CardLookedUp writes them back on an accepted card.
constexpr int WalletCardExternalType = 2;
constexpr int CinemaVoucherExternalType = 10;

QString YesNo(bool value)
{
    return value ? QStringLiteral("Ja") : QStringLiteral("Nee");
}

QString BookBackCaption()
{
    return QStringLiteral("Terugboeken");
}

bool RowHasInvalidCard(const MemTable &rows, int row)
{
    // A row is flagged only when it carries an external type above 0 and its ExternalIsOK is
    // false; rows without a card are never flagged.
    return rows.valueAt(row, QStringLiteral("ExternalTypeId")).toInt() > 0
        && !rows.valueAt(row, QStringLiteral("ExternalIsOK")).toBool();
}

} // namespace

// The payment rows as the grid shows them: a "Wissen" cell, the type, the card's barcode and
// the amount; a row with a card that may not pay stands in the alert colour.
class TPaymentRowsModel : public MemTableModel {
public:
    explicit TPaymentRowsModel(MemTable *table, QObject *parent) : MemTableModel(table, parent)
    {
        // Every field except these four is hidden. The names are matched without regard to case,
        // so a field spelled "id" still counts as Id.
        const QStringList shown = {QStringLiteral("Id"), QStringLiteral("PaymentName"), QStringLiteral("ExternalRef1"),
                                   QStringLiteral("Amount")};
        for (const FieldDef &field : table->fieldDefs()) {
            if (!shown.contains(field.name, Qt::CaseInsensitive))
                setFieldHidden(field.name, true);
        }
        // The Id column gets no header, and data() shows an action caption in it in place of the
        // id.
        setColumnLabel(QStringLiteral("Id"), QString());
        setColumnLabel(QStringLiteral("PaymentName"), QStringLiteral("Betaalwijze"));
        setColumnLabel(QStringLiteral("ExternalRef1"), QStringLiteral("Barcode"));
        setColumnLabel(QStringLiteral("Amount"), QStringLiteral("Bedrag"));
    }

    int DeleteColumn() const { return columnOfField(QStringLiteral("Id")); }
    int AmountColumn() const { return columnOfField(QStringLiteral("Amount")); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The Id column serves as the row action: "Wissen" wipes the row, and the book-back
        // caption marks a row whose money has moved; GridClicked follows the same test.
        if (index.column() == DeleteColumn()) {
            // A row whose money moved is not wiped: it is booked back.
            if (role == Qt::DisplayRole)
                return table() && PaymentRowHoldsMovedMoney(*table(), index.row()) ? BookBackCaption()
                                                                                     : QStringLiteral("Wissen");
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        // A flagged row is drawn in the alert colour in every column; all other roles go to the
        // base model.
        if (role == Qt::ForegroundRole && table() && RowHasInvalidCard(*table(), index.row()))
            return QColor::fromRgba(GetAlertColor());
        return MemTableModel::data(index, role);
    }
};

TfrmPaymentTypes::TfrmPaymentTypes(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmPaymentTypes"));
    SetCaption(QStringLiteral("Kies betaalwijze(n)"));
    setMinimumSize(640, 480);
    resize(780, 560);
    // No button is used; OK is btnYes, and btnCommitOrder is added beside it.
    btnNo->hide();

    auto *columns = new QHBoxLayout(LayoutContent);
    columns->setContentsMargins(10, 10, 10, 10);
    auto *left = new QVBoxLayout();
    columns->addLayout(left, 1);

    auto *toolbar = new QHBoxLayout();
    btnClear = new TTLButton(QStringLiteral("Alles wissen"), TTLButtonType::btNormalButton, LayoutContent);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    lblTotal = new QLabel(LayoutContent);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignCenter);
    QFont totalFont = lblTotal->font();
    totalFont.setBold(true);
    lblTotal->setFont(totalFont);
    btnEditAmount = new TTLButton(QStringLiteral("Bedrag wijzigen"), TTLButtonType::btNormalButton, LayoutContent);
    btnEditAmount->setObjectName(QStringLiteral("btnEditAmount"));
    // The buttons keep their captions whole; in a narrow dialog the total takes two lines.
    FitButtonToText(btnClear);
    FitButtonToText(btnEditAmount);
    lblTotal->setWordWrap(true);
    toolbar->addWidget(btnClear);
    toolbar->addWidget(lblTotal, 1);
    toolbar->addWidget(btnEditAmount);
    left->addLayout(toolbar);

    DataGridOrderPayments = new QTableView(LayoutContent);
    DataGridOrderPayments->setObjectName(QStringLiteral("DataGridOrderPayments"));
    DataGridOrderPayments->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGridOrderPayments->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGridOrderPayments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGridOrderPayments->verticalHeader()->hide();
    DataGridOrderPayments->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    DataGridOrderPayments->horizontalHeader()->setMinimumHeight(GridRowHeight);
    left->addWidget(DataGridOrderPayments, 1);

    lblMessage = new QLabel(LayoutContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(GetAlertColor()).name()));
    left->addWidget(lblMessage);

    pnlCard = new QWidget(LayoutContent);
    pnlCard->setObjectName(QStringLiteral("pnlCard"));
    auto *card = new QFormLayout(pnlCard);
    card->setContentsMargins(0, 4, 0, 0);
    auto addLine = [this, card](const QString &caption, const char *name) {
        auto *value = new QLabel(pnlCard);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->addRow(caption, value);
        return value;
    };
    lblCardBalance = addLine(QStringLiteral("Huidige balans:"), "lblCardBalance");
    lblCardActivated = addLine(QStringLiteral("Is geactiveerd:"), "lblCardActivated");
    lblCardReloadable = addLine(QStringLiteral("Herlaadbaar:"), "lblCardReloadable");
    lblCardRemarks = addLine(QStringLiteral("Opmerkingen:"), "lblCardRemarks");
    lblCardRemarks->setWordWrap(true);
    lblCardExpiration = addLine(QStringLiteral("Expiratie datum:"), "lblCardExpiration");
    lblCardBarcode = addLine(QStringLiteral("Barcode:"), "lblCardBarcode");
    left->addWidget(pnlCard);

    auto *scroll = NewVerticalScrollArea(LayoutContent, QStringLiteral("ScrollBoxPaymentTypes"));
    scroll->setFixedWidth(200);
    VertScrollBoxPaymentTypes = new QWidget(scroll);
    VertScrollBoxPaymentTypes->setObjectName(QStringLiteral("VertScrollBoxPaymentTypes"));
    fButtonsLayout = new QVBoxLayout(VertScrollBoxPaymentTypes);
    fButtonsLayout->setContentsMargins(0, 0, 0, 0);
    fButtonsLayout->setSpacing(10);
    // The stretch stays last; LoadPaymentTypeButtons inserts each button before it, so the buttons
    // gather at the top.
    fButtonsLayout->addStretch();
    scroll->setWidget(VertScrollBoxPaymentTypes);
    columns->addWidget(scroll);

    btnCommitOrder = new TTLButton(QStringLiteral("OK + Betalen"), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnCommitOrder->setObjectName(QStringLiteral("btnCommitOrder"));
    FitButtonToText(btnCommitOrder);
    QHBoxLayout *bottom = TLButtonBottomBar1->ContentLayout();
    // The commit button goes just before btnYes in the bottom bar.
    bottom->insertWidget(bottom->indexOf(btnYes), btnCommitOrder);

    // Without dmMain the grid gets no model and fModel stays null, so GridClicked does nothing.
    if (dmMain) {
        fModel = new TPaymentRowsModel(dmMain->TableOrderPaymentTypes, this);
        DataGridOrderPayments->setModel(fModel);
        fModel->bindSelectionModel(DataGridOrderPayments->selectionModel());
        QHeaderView *header = DataGridOrderPayments->horizontalHeader();
        // "Wissen", "Betaalwijze", "Barcode", "Bedrag", whatever the table's field order.
        const QList<int> order = {fModel->DeleteColumn(), fModel->columnOfField(QStringLiteral("PaymentName")),
                                  fModel->columnOfField(QStringLiteral("ExternalRef1")), fModel->AmountColumn()};
        for (int visual = 0; visual < order.size(); ++visual)
            header->moveSection(header->visualIndex(order[visual]), visual);
        header->setSectionResizeMode(QHeaderView::Interactive);
        // The action column is made wide enough for the longer "Terugboeken" caption plus 24
        // pixels, and never narrower than 80.
        header->resizeSection(fModel->DeleteColumn(),
                              std::max(80, DataGridOrderPayments->fontMetrics().horizontalAdvance(BookBackCaption()) + 24));
        header->resizeSection(order[1], 170);
        header->resizeSection(order[2], 150);
        header->setStretchLastSection(true);

        // These dmMain callbacks capture this; the destructor clears them, so dmMain never calls
        // into a destroyed dialog.
        dmMain->OnOrderPaymentAddedError = [this](const QString &message) {
            lblMessage->hide();
            if (!message.isEmpty())
                ShowMessage(message);
        };
        dmMain->OnOrderPaymentAdded = [this] { SetTotalAndValidate(); };
        // Each cursor move in the rows refreshes the card panel, which always shows the current
        // row.
        connect(dmMain->TableOrderPaymentTypes, &MemTable::cursorMoved, this, [this](int) { UpdateCardTotals(); });
    }

    // Closed another way (Escape, the title bar): the rows stay for the commit, so the order
    // panel must show them all the same.
    OnBeforeClose = [this] {
        // fMessageSent is set by CloseAndSend, so the close through OK or commit does not send a
        // second message here.
        if (!fMessageSent)
            TMsg::Send(TBindCardMessage{});
    };

    connect(DataGridOrderPayments, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { GridClicked(index.row(), index.column()); });
    connect(btnClear, &QAbstractButton::clicked, this, &TfrmPaymentTypes::btnClearClick);
    connect(btnEditAmount, &QAbstractButton::clicked, this, &TfrmPaymentTypes::ManualChangeAmount);
    connect(btnCommitOrder, &QAbstractButton::clicked, this, &TfrmPaymentTypes::btnCommitOrderClick);
}

TfrmPaymentTypes::~TfrmPaymentTypes()
{
    if (dmMain) {
        dmMain->OnOrderPaymentAddedError = nullptr;
        dmMain->OnOrderPaymentAdded = nullptr;
    }
}

MemTable &TfrmPaymentTypes::Rows() const
{
    // dmMain must be set; every caller checks it, or runs only after such a check.
    return *dmMain->TableOrderPaymentTypes;
}

void TfrmPaymentTypes::CustomShow(int InitialPaymentTypeId, const QString &InitialPaymentTypeName)
{
    fInitialPaymentTypeId = InitialPaymentTypeId;
    fInitialPaymentTypeName = InitialPaymentTypeName;
    // LoadData adds a row for the stored type when its id is above 0.
    show();
}

void TfrmPaymentTypes::LoadData()
{
    if (dmMain) {
        LoadPaymentTypeButtons();
        SetTotalAndValidate();
        UpdateCardTotals();
        lblMessage->hide();
        if (fInitialPaymentTypeId > 0)
            AddPaymentRow(fInitialPaymentTypeId, fInitialPaymentTypeName);
    }
    // The rows and totals are prepared before the base load, and validated again after it because
    // the base switches OK on.
    TDialogBase::LoadData();
    // The base enables OK; the rows decide.
    if (dmMain)
        SetTotalAndValidate();
}

void TfrmPaymentTypes::LoadPaymentTypeButtons()
{
    // Buttons from an earlier load are deleted before new ones are made, so a reload never doubles
    // them.
    qDeleteAll(fButtons);
    fButtons.clear();
    MemTable *types = dmMain->TablePaymentTypes;
    if (DataSetIsEmpty(types))
        return;
    QList<int> ids;
    QStringList names;
    // ids and names are parallel lists, so a type's name is found at the position of its id.
    for (int row = 0; row < types->recordCount(); ++row) {
        ids << types->valueAt(row, QStringLiteral("id")).toInt();
        names << types->valueAt(row, QStringLiteral("name")).toString();
    }
    const bool hasWaitingList =
        !DataSetIsEmpty(dmMain->TableMember) && dmMain->TableMember->asBoolean(QStringLiteral("HasWaitingList"));
    // OfferedPaymentTypeIds decides which types get a button; each offered id must be one of ids,
    // since its name is looked up by indexOf.
    const QList<int> offered = OfferedPaymentTypeIds(ids, hasWaitingList);
    for (int id : offered) {
        auto *button = new TTLButton(names.at(ids.indexOf(id)), TTLButtonType::btNormalButton, VertScrollBoxPaymentTypes);
        button->setObjectName(QStringLiteral("btnPaymentType%1").arg(id));
        // The Tag property holds the payment type id; ButtonTemplateClick and PaymentTypeButton
        // read it back.
        button->setProperty("Tag", id);
        button->setMinimumWidth(180);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fButtonsLayout->insertWidget(fButtonsLayout->count() - 1, button);
        connect(button, &QAbstractButton::clicked, this, [this, button] { ButtonTemplateClick(button); });
        fButtons.append(button);
    }
}

void TfrmPaymentTypes::ButtonTemplateClick(TTLButton *button)
{
    // Any pending row is posted and the totals are recomputed first, so the new row's amount is
    // what is still open after it.
    PostPaymentRow();
    SetTotalAndValidate();
    AddPaymentRow(button->property("Tag").toInt(), button->text());
}

Currency TfrmPaymentTypes::GetRemainingAmount() const
{
    // Example: with selected order details summing to 25.00 and payment rows to 10.00, 15.00 is
    // still open; a negative value means more was paid than is owed.
    return dmMain->CurrentSumSelectedOrderDetails - dmMain->CurrentSumOrderPaymenTypes;
}

bool TfrmPaymentTypes::SetTotalAndValidate()
{
    if (!dmMain)
        return false;
    dmMain->OrderCalcTotals();
    const Currency remaining = GetRemainingAmount();
    const MemTable &rows = Rows();
    bool invalidCard = false;
    // One flagged card row anywhere among the rows is enough for PaymentTotalState to see an
    // invalid card.
    for (int row = 0; rows.isActive() && row < rows.recordCount(); ++row)
        invalidCard = invalidCard || RowHasInvalidCard(rows, row);
    const TPaymentTotalState state = PaymentTotalState(remaining, IsInRole(TRolls::CanWithdrawExtraCash), invalidCard);
    lblTotal->setText(state.Text);
    const QColor positive = IsDarkStyle ? QColor(0x90, 0xEE, 0x90) : QColor(0x00, 0x64, 0x00);
    const QColor colour = state.Positive ? positive : QColor::fromRgba(GetAlertColor());
    lblTotal->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    if (!state.Message.isEmpty())
        ShowMessage(state.Message);
    // While the dialog loads its buttons stay off; the base's load turns them on.
    if (!IsLoadDataBusy()) {
        btnYes->setEnabled(state.OkEnabled);
        btnCommitOrder->setEnabled(state.OkEnabled);
    } else {
        btnCommitOrder->setEnabled(false);
    }
    UpdateRowButtons();
    // True only when nothing is left open.
    return remaining == Currency();
}

void TfrmPaymentTypes::UpdateRowButtons()
{
    const bool hasRows = !DataSetIsEmpty(&Rows());
    btnClear->setEnabled(hasRows);
    btnEditAmount->setEnabled(hasRows);
}

void TfrmPaymentTypes::UpdateCardTotals()
{
    if (!dmMain)
        return;
    const MemTable &rows = Rows();
    // The panel follows the current row; with no rows the type is 0, and the panel is hidden.
    const int externalType = DataSetIsEmpty(&rows) ? 0 : rows.asInteger(QStringLiteral("ExternalTypeId"));
    const bool card = externalType == WalletCardExternalType || externalType == CinemaVoucherExternalType;
    pnlCard->setVisible(card);
    if (!card)
        return;
    lblCardBalance->setText(rows.asCurrency(QStringLiteral("CardCurrentBalance")).toDisplayText());
    lblCardActivated->setText(YesNo(rows.asBoolean(QStringLiteral("CardIsActivated"))));
    lblCardReloadable->setText(YesNo(rows.asBoolean(QStringLiteral("CardIsReloadable"))));
    lblCardRemarks->setText(rows.asString(QStringLiteral("ExtraInfo")));
    const QDateTime expiration = rows.asDateTime(QStringLiteral("CardExpiration"));
    lblCardExpiration->setText(expiration.isValid() ? dutchDateTimeText(expiration, QStringLiteral("ddd dd-MM-yyyy HH:mm"))
                                                    : QString());
    lblCardBarcode->setText(rows.asString(QStringLiteral("ExternalRef1")));
}

void TfrmPaymentTypes::AddPaymentRow(int PaymentTypeId, const QString &Name)
{
    if (!dmMain)
        return;
    dmMain->OrderCalcTotals();
    // The new row takes all that is still open: with 25.00 owed and 10.00 already in rows, it is
    // given 15.00.
    const Currency amount = GetRemainingAmount();
    MemTable &rows = Rows();
    if (!rows.isActive())
        rows.open();
    rows.append();
    rows.setValue(QStringLiteral("PaymentTypeId"), PaymentTypeId);
    rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(amount));
    TGiftCardKind kind = TGiftCardKind::None;
    // A member without a cinema card type gives 0 here, and an id of 0 never selects the voucher
    // branch.
    const int cardCinemaPaymentTypeId =
        DataSetIsEmpty(dmMain->TableMember) ? 0 : dmMain->TableMember->asInteger(QStringLiteral("CardCinemaPaymentTypeId"));
    if (dmMain->PaymenTypeIsOfWalletType(PaymentTypeId)) {
        rows.setValue(QStringLiteral("ExternalTypeId"), WalletCardExternalType);
        kind = TGiftCardKind::VeltrixWalletAsWallet;
    } else if (cardCinemaPaymentTypeId != 0 && PaymentTypeId == cardCinemaPaymentTypeId) {
        rows.setValue(QStringLiteral("ExternalTypeId"), CinemaVoucherExternalType);
        kind = TGiftCardKind::BioscoopBon;
    }
    // If the post fails, the row gets neither the hot type nor a barcode scan.
    if (!dmMain->PostOrderPayment())
        return;
    dmMain->SetHotPaymentTypeId(PaymentTypeId);
    lblMessage->hide();
    if (kind != TGiftCardKind::None)
        GetBarcode(kind, Name);
}

void TfrmPaymentTypes::GetBarcode(TGiftCardKind GiftCardKind, const QString &CardName)
{
    // The bookmark keeps hold of the new row while the scan is open, even if rows are added,
    // deleted or moved before then.
    const Bookmark row = Rows().bookmark();
    auto *scan = CreateModalSubForm<TformGetBarcode>(this);
    fCardScan = scan;
    scan->GiftCardKind = GiftCardKind;
    scan->SetTitle(CardName);
    lblMessage->hide();
    pnlCard->hide();
    QPointer<TfrmPaymentTypes> self(this);
    // A row without a card never stays, however the scan ends.
    scan->OnBeforeClose = [self, row] {
        if (!self || !dmMain)
            return;
        MemTable &rows = self->Rows();
        // When the scan closes, the row still there with an empty ExternalRef1 (scan cancelled or
        // card refused) is deleted; an accepted card has its barcode written first.
        const int at = rows.rowOfBookmark(row);
        if (at >= 0 && rows.valueAt(at, QStringLiteral("ExternalRef1")).toString().isEmpty())
            self->DeletePaymentRow(row);
        self->UpdateCardTotals();
    };
    scan->OnGetBarcode = [self, scan = QPointer<TformGetBarcode>(scan), GiftCardKind, row](const QString &barcode) {
        if (!self || !scan)
            return;
        const QString code = barcode.trimmed();
        scan->ShowBusyMask(true, QStringLiteral("Contact maken met externe server."));
        // The callback hides the mask, passes the answer to CardLookedUp and only then closes the
        // scan, so OnBeforeClose sees whether the barcode was written.
        CardsLookup(GiftCardKind, code, [self, scan, GiftCardKind, row, code](const TCardLookupAnswer &answer) {
            if (scan)
                scan->HideBusyMask();
            if (self)
                self->CardLookedUp(GiftCardKind, row, code, answer);
            if (scan)
                scan->close();
        });
    };
    scan->show();
}

bool TfrmPaymentTypes::HasSameWalletCardElsewhere(Bookmark row, const QString &code) const
{
    const MemTable &rows = Rows();
    const int own = rows.rowOfBookmark(row);
    for (int at = 0; at < rows.recordCount(); ++at) {
        // Only wallet rows other than the row being scanned are compared, each by its trimmed
        // barcode.
        if (at == own || rows.valueAt(at, QStringLiteral("ExternalTypeId")).toInt() != WalletCardExternalType)
            continue;
        if (rows.valueAt(at, QStringLiteral("ExternalRef1")).toString().trimmed() == code)
            return true;
    }
    return false;
}

void TfrmPaymentTypes::CardLookedUp(TGiftCardKind kind, Bookmark row, const QString &code,
                                    const TCardLookupAnswer &answer)
{
    UpdateCardTotals();
    MemTable &rows = Rows();
    const int at = rows.rowOfBookmark(row);
    if (at < 0)
        return;
    const QString paymentName = rows.valueAt(at, QStringLiteral("PaymentName")).toString();
    // JudgeScannedCard decides the message, whether the row goes and whether the card is accepted;
    // a duplicate wallet card on another row is one of its inputs.
    const TCardScanVerdict verdict = JudgeScannedCard(kind, answer, paymentName, HasSameWalletCardElsewhere(row, code),
                                                      Clock::now());
    if (!verdict.Message.isEmpty())
        ShowMessage(verdict.Message);
    if (verdict.DeleteRow)
        DeletePaymentRow(row);
    if (verdict.Verdict != TCardScanVerdict::Kind::Accepted)
        return;
    // Not accepted: the row keeps an empty barcode, so the scan's close removes it if DeleteRow
    // did not already.
    if (!rows.gotoBookmark(row) || !rows.edit())
        return;
    rows.setValue(QStringLiteral("ExternalTypeId"),
                  kind == TGiftCardKind::BioscoopBon ? CinemaVoucherExternalType : WalletCardExternalType);
    rows.setValue(QStringLiteral("ExternalRef1"), code);
    rows.setValue(QStringLiteral("CardCurrentBalance"), QVariant::fromValue(answer.CurrentBalance));
    rows.setValue(QStringLiteral("CardIsActivated"), !answer.NeedsActivation);
    rows.setValue(QStringLiteral("ExternalIsOK"), answer.CardIsUsable);
    rows.setValue(QStringLiteral("CardExpiration"), answer.ValidUntil);
    rows.setValue(QStringLiteral("CardIsReloadable"), answer.IsRechargable);
    rows.setValue(QStringLiteral("CardText"), answer.Message);
    dmMain->PostOrderPayment();
    UpdateCardTotals();
    if (verdict.WarnUnusable)
        ShowSimpleMessage(QStringLiteral("Let op: deze kaart is niet (meer) bruikbaar."));
}

void TfrmPaymentTypes::DeletePaymentRow(Bookmark row)
{
    MemTable &rows = Rows();
    // A pending edit or insert is cancelled first, so the delete acts on a posted row.
    if (rows.state() == DataSetState::Edit || rows.state() == DataSetState::Insert)
        rows.cancel();
    if (!rows.bookmarkValid(row))
        return;
    // Controls are disabled while the cursor moves and the row is deleted, so the grid does not
    // follow each step, and are enabled again afterwards.
    rows.disableControls();
    if (rows.gotoBookmark(row))
        rows.deleteRecord();
    rows.enableControls();
    SetTotalAndValidate();
    UpdateCardTotals();
}

void TfrmPaymentTypes::PostPaymentRow()
{
    if (dmMain)
        dmMain->PostOrderPayment();
}

void TfrmPaymentTypes::GridClicked(int viewRow, int viewColumn)
{
    // The view row is used as the table row: the model shows the rows in table order.
    if (!fModel || viewRow < 0)
        return;
    MemTable &rows = Rows();
    if (viewColumn == fModel->DeleteColumn()) {
        // A row whose money has moved is booked back, never deleted.
        if (PaymentRowHoldsMovedMoney(rows, viewRow)) {
            BookBackRow(viewRow);
            return;
        }
        DeletePaymentRow(rows.bookmarkAt(viewRow));
        return;
    }
    if (viewColumn == fModel->AmountColumn()) {
        // setRecNo counts from 1, so view row 0 becomes record 1; ManualChangeAmount then edits
        // that row.
        rows.setRecNo(viewRow + 1);
        ManualChangeAmount();
    }
}

bool TfrmPaymentTypes::RefuseChangeOfTakenPayment(int row)
{
    const MemTable &rows = Rows();
    if (!PaymentRowHoldsMovedMoney(rows, row))
        return false;
    // The terminal or a card has taken this money (or may have): the row is its record.
    ShowMessage(QStringLiteral("Deze betaling is al voldaan of de uitkomst is nog niet bekend: "
                               "de regel kan niet worden gewist of gewijzigd."));
    return true;
}

void TfrmPaymentTypes::BookBackRow(int row)
{
    // A card book-back in progress blocks a second one until its answer arrives.
    if (fBookBackRunning)
        return;
    const std::optional<TMovedMoneyRow> moved = MovedMoneyPaymentRow(Rows(), row);
    if (!moved)
        return;
    // Any cashier takes this road: the money goes back where it came from, and the log records
    // who did. Not while a commit may have handed the row to the server: the reload decides.
    if (dmMain->RefuseWhileOrderOutcomeUnknown())
        return;
    // A known outcome goes straight to the book-back question; an unknown one is settled with the
    // cashier first.
    if (!moved->OutcomeUnknown) {
        ConfirmBookBack(*moved);
        return;
    }
    // Whether the money was taken at all is settled first, as before any other step.
    QString question;
    if (moved->Road == TBookBackRoad::Terminal) {
        question = PinOutcomeQuestionText();
        // For a terminal row, the amount the terminal reported, if any, is added to the question.
        if (const std::optional<Currency> answered = PinRowTerminalAmount(Rows(), row))
            question += QStringLiteral("\n\n") + PinReportedAmountText(*answered, moved->Amount);
    } else {
        question = ChargeUnknownQuestion(moved->Reference, moved->Amount.toDisplayText());
    }
    // The row is kept by bookmark, as the answer may come after the rows have changed.
    const Bookmark mark = Rows().bookmarkAt(row);
    QPointer<TfrmPaymentTypes> self(this);
    AskPlatformQuestion(this, QStringLiteral("Uitkomst van de betaling"), question,
                        [self, moved = *moved, mark](bool taken) {
                            if (!self || !dmMain)
                                return;
                            self->UnknownRowAnswered(moved, mark, taken);
                        });
}

void TfrmPaymentTypes::UnknownRowAnswered(const TMovedMoneyRow &moved, Bookmark mark, bool taken)
{
    MemTable &rows = Rows();
    // For a terminal row the cashier's answer is logged with the amount the terminal reported, or
    // the row's amount when it reported none.
    if (moved.Road == TBookBackRoad::Terminal)
        LogPinOutcomeOnCashiersWord(PinRowTerminalAmount(rows, rows.rowOfBookmark(mark)).value_or(moved.Amount),
                                    dmMain->CurrentOrderId(), taken);
    const bool settled = moved.Road == TBookBackRoad::Terminal
                             ? RecordPinRowOutcome(rows, mark, taken ? TPinRowOutcome::Paid : TPinRowOutcome::NotPaid)
                             : SettleUnknownRow(rows, moved, taken);
    SetTotalAndValidate();
    UpdateCardTotals();
    if (!settled) {
        ShowMessage(QStringLiteral("De betaling kon niet worden bijgewerkt."));
        return;
    }
    // Not taken: the row is no longer treated as moved money and can be wiped.
    if (!taken) {
        ShowMessage(QStringLiteral("De betaling is niet voldaan: de regel kan worden gewist."));
        return;
    }
    // Taken: the row is read again, as the terminal's amount may now stand on it.
    if (const std::optional<TMovedMoneyRow> paid = MovedMoneyPaymentRow(rows, rows.rowOfBookmark(mark)))
        ConfirmBookBack(*paid);
}

void TfrmPaymentTypes::ConfirmBookBack(const TMovedMoneyRow &moved)
{
    const bool terminal = moved.Road == TBookBackRoad::Terminal;
    QString question;
    if (terminal) {
        question = TerminalBookBackQuestion(moved);
    } else {
        // The card service gives back every charge of the order on the card at once.
        const TCardCancelScope scope = CardCancelScopeOf(moved, &Rows(), dmMain->TableOrderDetails);
        // When the server holds the charge, the cashier gets a message and no question.
        if (scope.HeldByServer) {
            ShowMessage(CardBookBackHeldByServerText(moved));
            return;
        }
        question = CardBookBackQuestion(moved, scope);
    }
    QPointer<TfrmPaymentTypes> self(this);
    AskPlatformQuestion(this, terminal ? QStringLiteral("Pinbetaling terugboeken") : QStringLiteral("Kaartbetaling terugboeken"),
                        question,
                        [self, moved](bool yes) {
                            if (!self || !dmMain || !yes)
                                return;
                            self->RunBookBack(moved);
                        });
}

void TfrmPaymentTypes::RunBookBack(const TMovedMoneyRow &moved)
{
    // Checked again, since the order's outcome may have become unknown while the question was
    // open.
    if (dmMain->RefuseWhileOrderOutcomeUnknown())
        return;
    const TBookBackContext context = dmMain->BookBackContext();
    if (moved.Road == TBookBackRoad::Terminal) {
        // The terminal road completes here without waiting; the card road below waits for the
        // service.
        const bool removed = BookBackTerminalRow(Rows(), moved, context);
        SetTotalAndValidate();
        UpdateCardTotals();
        ShowMessage(removed ? QStringLiteral("De pinbetaling is teruggeboekt.")
                            : QStringLiteral("De betaling is niet meer gevonden."));
        return;
    }
    fBookBackRunning = true;
    ShowBusyMask(true, QStringLiteral("Contact maken met externe server."));
    QPointer<TfrmPaymentTypes> self(this);
    BookBackCardCharge(&Rows(), dmMain->TableOrderDetails, moved, context, [self](bool, const QString &text) {
        if (!self)
            return;
        // The flag and the busy mask are cleared only when the service answers, whatever its
        // result.
        self->fBookBackRunning = false;
        self->HideBusyMask();
        self->SetTotalAndValidate();
        self->UpdateCardTotals();
        self->ShowMessage(text);
    });
}

TTLButton *TfrmPaymentTypes::PaymentTypeButton(int paymentTypeId) const
{
    // Linear search on each button's Tag; nullptr when no button carries that id.
    for (TTLButton *button : fButtons) {
        if (button->property("Tag").toInt() == paymentTypeId)
            return button;
    }
    return nullptr;
}

void TfrmPaymentTypes::ManualChangeAmount()
{
    if (!dmMain || DataSetIsEmpty(&Rows()))
        return;
    // A pending row is posted first, so the amount shown on the pad is the stored one.
    PostPaymentRow();
    MemTable &rows = Rows();
    // recNo counts from 1, while the taken-money check works on 0-based rows.
    if (RefuseChangeOfTakenPayment(rows.recNo() - 1))
        return;
    const Bookmark row = rows.bookmark();
    const QString name = rows.asString(QStringLiteral("PaymentName"));
    auto *pad = CreateModalSubForm<TfrmEditNumber>(this);
    pad->SetCaption(QStringLiteral("Verander het bedrag van betaalwijze: ") + name);
    pad->InitCurrencyInput(name, rows.asCurrency(QStringLiteral("Amount")));
    QPointer<TfrmPaymentTypes> self(this);
    // The new amount is written to the bookmarked row, whatever row is current when the pad
    // commits.
    pad->OnCommitAmount = [self, row](Currency value) {
        if (!self || !dmMain)
            return;
        MemTable &rows = self->Rows();
        if (!rows.gotoBookmark(row) || !rows.edit())
            return;
        rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(value));
        dmMain->PostOrderPayment();
        self->UpdateCardTotals();
    };
    pad->show();
}

void TfrmPaymentTypes::btnClearClick()
{
    lblMessage->hide();
    // A row whose money the terminal or a card took (or may have taken) is that money's record.
    const bool kept = dmMain->DiscardPaymentsNotTaken() > 0;
    SetTotalAndValidate();
    UpdateCardTotals();
    if (kept)
        ShowMessage(QStringLiteral("Betalingen die al voldaan zijn, blijven bij de bestelling staan."));
}

void TfrmPaymentTypes::ShowMessage(const QString &text)
{
    lblMessage->setText(text);
    lblMessage->show();
}

bool TfrmPaymentTypes::MayClose()
{
    PostPaymentRow();
    SetTotalAndValidate();
    // The dialog may close only when validation leaves OK enabled.
    return btnYes->isEnabled();
}

void TfrmPaymentTypes::CloseAndSend(bool commit)
{
    // Closed before the message goes out: the commit may open a dialog over the main window,
    // and that dialog needs the main window's mask, which this dialog's close would lower.
    fMessageSent = true;
    TDialogBase::DoOk();
    if (commit)
        TMsg::Send(TCommitCurrentOrderMessage{});
    else
        TMsg::Send(TBindCardMessage{});
}

void TfrmPaymentTypes::DoOk()
{
    if (!dmMain || !MayClose())
        return;
    CloseAndSend(false);
}

void TfrmPaymentTypes::btnCommitOrderClick()
{
    if (!dmMain || !MayClose())
        return;
    CloseAndSend(true);
    // OnOk runs only when the close actually went ahead.
    if (IsClosing() && OnOk)
        OnOk();
}
