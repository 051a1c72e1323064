// The payments side of TdmMain: the payment rows entered for the order with their card-balance
// cap, the PIN checks, the payments registered for an order and the pass products in the cart.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/MovedMoney.h"
#include "core/PaymentRules.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"

// Counts the payment type as wallet money only when the member has the HasVeltrixWallet option and
// the wallet payment-type table lists this id. With the option off or the table empty, every id
// gives false. OrderPaymentMayPost uses the answer to decide whether the card-balance cap applies.
bool TdmMain::PaymenTypeIsOfWalletType(int paymentTypeId) const
{
    if (!MemberOption(QStringLiteral("HasVeltrixWallet")) || DataSetIsEmpty(TablePaytypesWallet))
        return false;
    return TablePaytypesWallet->findRow({QStringLiteral("paymentTypeId")}, {paymentTypeId}) >= 0;
}

// With no row in edit or insert there is nothing to post, and the answer only says whether the
// table is open. A pending row is cancelled while an earlier order step is unsettled; that call
// has already shown the block notice and started the reload. Otherwise the result of post decides.
bool TdmMain::PostOrderPayment()
{
    MemTable &rows = *TableOrderPaymentTypes;
    if (rows.state() != DataSetState::Edit && rows.state() != DataSetState::Insert)
        return rows.isActive();
    // No payment against an order whose state on the server is not known.
    if (RefuseWhileOrderOutcomeUnknown()) {
        rows.cancel();
        return false;
    }
    if (rows.post())
        return true;
    // A refused row is not left half entered: the cashier was told why and enters another.
    rows.cancel();
    return false;
}

// A row without an id takes the next local id, and the counter then grows by one. For example,
// with the counter at 7 the new row gets 7 and the counter becomes 8. A row that already has an id
// keeps it, so posting an edited row again does not renumber it.
void TdmMain::BeforeOrderPaymentPost(MemTable &rows)
{
    if (rows.isNull(QStringLiteral("Id")))
        rows.setValue(QStringLiteral("Id"), m_nextOrderPaymentId++);
}

// Rows that do not pay with a card pass untouched. For a card row, Amount is measured against
// CardCurrentBalance. A row that fits passes. A capped row gets the verdict's amount and a
// warning, and still posts. A refused row gets a warning and is blocked. The warnings reach the
// cashier only when OnOrderPaymentAddedError is set.
bool TdmMain::OrderPaymentMayPost(MemTable &rows)
{
    // The cap holds for every row, the first one included: money a card does not hold must
    // be paid some other way.
    const int paymentTypeId = rows.asInteger(QStringLiteral("PaymentTypeId"));
    // With no member row loaded, the card cinema payment type counts as 0.
    const int cardCinemaPaymentTypeId =
        DataSetIsEmpty(TableMember) ? 0 : TableMember->asInteger(QStringLiteral("CardCinemaPaymentTypeId"));
    if (!PaymentPaysWithCard(paymentTypeId, PaymenTypeIsOfWalletType(paymentTypeId), cardCinemaPaymentTypeId,
                             rows.asString(QStringLiteral("ExternalRef1"))))
        return true;
    const TCardBalanceVerdict verdict = CardBalanceCap(rows.asCurrency(QStringLiteral("Amount")),
                                                       rows.asCurrency(QStringLiteral("CardCurrentBalance")));
    switch (verdict.Verdict) {
    case TCardBalanceVerdict::Kind::Fits:
        return true;
    case TCardBalanceVerdict::Kind::Capped:
        rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(verdict.Amount));
        if (OnOrderPaymentAddedError)
            OnOrderPaymentAddedError(CardBalanceCapText());
        return true;
    case TCardBalanceVerdict::Kind::Refused:
        if (OnOrderPaymentAddedError)
            OnOrderPaymentAddedError(CardWithoutBalanceText());
        return false;
    }
    // A verdict outside the three listed kinds lets the row post.
    return true;
}

// Keeps only the rows that PaymentRowHoldsMovedMoney says hold moved money, and returns how many
// rows remain. A row being entered is cancelled first, so its unposted values are neither judged
// nor left pending.
int TdmMain::DiscardPaymentsNotTaken()
{
    MemTable &rows = *TableOrderPaymentTypes;
    if (!rows.isActive())
        return 0;
    if (rows.state() == DataSetState::Edit || rows.state() == DataSetState::Insert)
        rows.cancel();
    // Bookmarks are gathered first and deleted afterwards, because deleting by row index during
    // the walk would shift the rows. For example, if rows 0 and 1 must both go, deleting row 0
    // makes the old row 1 the new row 0, and index 1 would then skip it.
    QList<Bookmark> discard;
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (!PaymentRowHoldsMovedMoney(rows, row))
            discard << rows.bookmarkAt(row);
    }
    if (!discard.isEmpty()) {
        rows.disableControls();
        for (const Bookmark mark : std::as_const(discard)) {
            // A bookmark that can no longer be reached is skipped, not treated as an error.
            if (rows.gotoBookmark(mark))
                rows.deleteRecord();
        }
        rows.first();
        rows.enableControls();
    }
    return rows.recordCount();
}

// Rows whose money has not moved are dropped. When some rows stay, they are logged, and the
// cashier gets a warning that settled payments remain with the order. A closed table is left
// alone.
void TdmMain::DiscardOpenOrderPayments()
{
    if (!TableOrderPaymentTypes->isActive())
        return;
    const int kept = DiscardPaymentsNotTaken();
    if (kept > 0) {
        Log(QStringLiteral("Reservation chosen: %1 completed external payment(s) kept").arg(kept),
            LogLevel::Warning);
        SendNotification(QStringLiteral("Betalingen die al voldaan zijn, blijven bij de bestelling staan."),
                         TNotificationType::Warning);
    }
}

TMovedMoney TdmMain::OrderMovedMoney() const
{
    // Rows a commit handed to the server are the server's; every other row is the till's.
    return MovedMoneyIn(TableOrderPaymentTypes, TableOrderDetails);
}

// Returns true, and shows a warning box naming what moved, whenever the order holds moved money of
// any kind; the caller must then keep the order. With nothing moved it returns false and shows
// nothing.
bool TdmMain::RefuseDropOfMovedMoney()
{
    const TMovedMoney moved = OrderMovedMoney();
    if (moved == TMovedMoney::None)
        return false;
    Log(QStringLiteral("Order %1 holds money that moved: it is not thrown away").arg(CurrentOrderId()), LogLevel::Warning);
    ShowPlatformMessage(nullptr, TMessageBoxKind::Warning, QStringLiteral("Niet mogelijk"), MovedMoneyBlocksDropText(moved));
    return true;
}

TBookBackContext TdmMain::BookBackContext() const
{
    TBookBackContext context;
    context.OrderId = CurrentOrderId();
    // With no account row loaded, User stays empty.
    context.User = DataSetIsEmpty(TableAccount) ? QString() : TableAccount->asString(QStringLiteral("name"));
    return context;
}

// Loading the current order again is never blocked. Any other id, including 0 or a negative one,
// is blocked only while the current order holds moved money. For example, with current order 12:
// next 12 gives false, and next 13 with money moved gives true.
bool TdmMain::MovedMoneyBlocksLoadOf(int nextOrderId) const
{
    return !(nextOrderId > 0 && nextOrderId == CurrentOrderId()) && OrderHoldsMovedMoney();
}

bool TdmMain::MemberHasPinAnPaymenttypesHasAPinPayment()
{
    if (!TilloraHasPinTerminal() || DataSetIsEmpty(TableOrderPaymentTypes))
        return false;
    // Worked out from the row's own values: the names of the payment types may have arrived
    // after the row was entered.
    for (int row = 0; row < TableOrderPaymentTypes->recordCount(); ++row) {
        const int paymentTypeId = TableOrderPaymentTypes->valueAt(row, QStringLiteral("PaymentTypeId")).toInt();
        // With the lookup closed, the name is empty, so only the PinByHotButton flag can mark the
        // row as a PIN payment.
        const QString name =
            m_paymentTypesLookup->isActive()
                ? m_paymentTypesLookup->lookup({QStringLiteral("id")}, {paymentTypeId}, QStringLiteral("name")).toString()
                : QString();
        const bool complete = TableOrderPaymentTypes->valueAt(row, QStringLiteral("ExtenalIsComplete")).toBool();
        const Currency amount = TableOrderPaymentTypes->valueAt(row, QStringLiteral("Amount")).value<Currency>();
        const bool byHotButton = TableOrderPaymentTypes->valueAt(row, QStringLiteral("PinByHotButton")).toBool();
        if (PaymentIsForPinTerminal(PaymentNameIsPin(name) || byHotButton, amount, complete))
            return true;
    }
    return false;
}

// The request goes through the application's main client when there is one; otherwise it keeps the
// client it already has. OnFinished, when set, gets the result whether it carries an error or not.
void TdmMain::GetPaymenttypesForOrder(int orderId, TOnResult OnFinished)
{
    TableGetOrderPaymentTypes->RestRequestParams().SetValue(QStringLiteral("orderId"), orderId);
    if (RestClient *client = mainRestClient())
        TableGetOrderPaymentTypes->RestRequest().Client = client;
    TableGetOrderPaymentTypes->RestRequestExecuteAsync([OnFinished = std::move(OnFinished)](const TServerResult &result) {
        if (OnFinished)
            OnFinished(result);
    });
}

bool TdmMain::TilloraHasPinTerminal() const
{
    if (DataSetIsEmpty(TableTilloras))
        return false;
    return TableTilloras->asBoolean(QStringLiteral("hasPinTerminal"));
}

// Needs a key in the member row that is not blank after trimming, so whitespace alone counts as no
// key. It also needs at least one row in the external terminal table.
bool TdmMain::HasExternalPinTerminal() const
{
    if (DataSetIsEmpty(TableMember))
        return false;
    return !TableMember->asString(QStringLiteral("AdyenApiKey")).trimmed().isEmpty()
        && !DataSetIsEmpty(TableExtPinTerminals);
}

// Counts the cart's product lines whose TicketTypeId is among the pass products, using SQL over
// the in-memory tables. coalesce makes a null IsProduct count as no product. A failed query is
// logged and reads as no pass product.
bool TdmMain::HasPassProductInCart()
{
    if (!TableOrderDetails)
        return false;
    // The order side may replace its table; the query always reads the one of the moment.
    if (m_passProductsLines != TableOrderDetails) {
        // Registering again only when the table pointer changed keeps the name
        // PassProductsCartLines bound to the live table without redoing it on every call.
        FDConnSqLite.registerTable(QStringLiteral("PassProductsCartLines"), TableOrderDetails);
        m_passProductsLines = TableOrderDetails;
    }
    QString error;
    if (!FDConnSqLite.open(QStringLiteral("select count(*) as \"CountPassProducts::INT\" from PassProductsCartLines "
                                          "where coalesce(IsProduct, 0) <> 0 and TicketTypeId in "
                                          "(select productId from TablePassProducts)"),
                           *qryGetPassProductsInCart, {}, &error)) {
        Log(QStringLiteral("Pass products in cart: ") + error, LogLevel::Error);
        return false;
    }
    return qryGetPassProductsInCart->asInteger(QStringLiteral("CountPassProducts")) > 0;
}

// The names query is reopened with the controls of both tables off, then switched back on in
// reverse order, so bound grids redraw once.
void TdmMain::GetCurrentCapacityGroupNames()
{
    TableCapacitiesAvailable->disableControls();
    QryCapgroupNamesInLoadedShow->disableControls();
    QryCapgroupNamesInLoadedShow->close();
    OpenCapgroupNamesInLoadedShow();
    QryCapgroupNamesInLoadedShow->enableControls();
    TableCapacitiesAvailable->enableControls();
}

QString TdmMain::CardCurrentBalanceText(Currency balance)
{
    return balance.toDutchNumberText();
}
