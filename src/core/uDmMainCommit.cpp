// The order side of TdmMain that finishes orders: the commit with its payments and print
// options, booking lines or a reservation back, ticket status changes, and the lists of
// checked lines and payment rows these requests carry.

#include "core/uDmMain.h"

#include "core/CommitOutcome.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <memory>

namespace {

// Turns a flag into the text True or False, the form in which the commit request carries its
// yes/no parameters.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The lists travel as bare JSON arrays, cut out of a list object whose last member they are.
template<class T>
QString listToJsonArray(const QList<T> &items)
{
    OrderedJson array = OrderedJson::array();
    for (const T &item : items)
        array.push_back(item.ToJson());
    // Count goes in first and items last, because JsonConvertListToArray takes the array from the
    // end of the list text; this relies on OrderedJson keeping members in insertion order. An
    // empty list gives count 0 and an empty array.
    OrderedJson list = OrderedJson::object();
    list["count"] = items.size();
    list["items"] = std::move(array);
    return JsonConvertListToArray(QString::fromUtf8(toJsonBody(list)));
}

// Reads a whole-number setting from the current record of the helper's settings table. It gives 0
// when the helper is absent or the table is empty, so a missing printer setting reaches
// CommitPrinterChoice as type 0.
int localSetting(const char *name)
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return 0;
    return dmHelper->TableSettings->asInteger(QString::fromLatin1(name));
}

// What the commit log may show: ids, counts and amounts. Card numbers, the visitor's name and
// whole bodies stay out of the log file.
QString maskedText(const QString &value)
{
    // An empty value stays empty, so the log still shows which references were filled in without
    // showing what they hold.
    return value.isEmpty() ? value : QStringLiteral("***");
}

QString linesSummary(const QList<TOrderDetail> &lines)
{
    QStringList ids;
    Currency total;
    for (const TOrderDetail &line : lines) {
        ids << QString::number(line.OrderItemId);
        total += line.SalePrice;
    }
    return QStringLiteral("%1 lines [%2], total %3").arg(lines.size()).arg(ids.join(u',')).arg(total.toInvariantText());
}

// Gives one brace group per payment row. Both external references pass through maskedText, so card
// data never reaches the log.
QString paymentsSummary(const QList<TOrderPayment> &payments)
{
    QStringList rows;
    for (const TOrderPayment &payment : payments) {
        rows << QStringLiteral("{type %1, amount %2, externalType %3, refs %4/%5}")
                    .arg(payment.PaymentTypeId)
                    .arg(payment.Amount.toInvariantText())
                    .arg(payment.ExternalTypeId)
                    .arg(maskedText(payment.ExternalRef1), maskedText(payment.ExternalRef2));
    }
    return QStringLiteral("%1 payments [%2]").arg(payments.size()).arg(rows.join(QStringLiteral(", ")));
}

// Builds the commit log text from the lists themselves rather than from the JSON already in the
// parameters, so it stays short.
QString commitParamsText(const TRestParams &params, const QList<TOrderDetail> &lines,
                         const QList<TOrderPayment> &payments)
{
    QString text = QStringLiteral("Commit params: ");
    // Parameters are walked in the order they were set, one per CRLF line. Only the three names
    // matched below are replaced; every other value is logged as sent.
    for (const TRestParam &param : params.Items()) {
        QString value = param.Value;
        if (param.Name == QLatin1String("visitorName"))
            value = maskedText(value);
        else if (param.Name == QLatin1String("orderPayments"))
            value = paymentsSummary(payments);
        else if (param.Name == QLatin1String("includedOrderDetails"))
            value = linesSummary(lines);
        text += param.Name + u':' + value + QStringLiteral("\r\n");
    }
    return text;
}

// Logs the HTTP status and the order ids. For print lines and documents it logs only their
// lengths, never their content.
QString commitResponseText(const TVXRestFDMemTable &answer)
{
    const TRestResponse &response = answer.RestResponse();
    QString text = QStringLiteral("Commit response: HTTP %1").arg(response.StatusCode);
    // When the answer holds no record, only the status is logged; no field is read from the empty
    // set.
    if (DataSetIsEmpty(&answer))
        return text + QStringLiteral(", no order data");
    auto length = [&answer](const char *name) { return answer.asString(QString::fromLatin1(name)).size(); };
    return text
         + QStringLiteral(", OrderId %1, ReservationId %2, PassId %3, TransactieStatus %4, print data %5/%6 chars, "
                          "documents %7/%8 chars")
               .arg(answer.asInteger(QStringLiteral("OrderId")))
               .arg(answer.asInteger(QStringLiteral("ReservationId")))
               .arg(answer.asInteger(QStringLiteral("PassId")))
               .arg(answer.asInteger(QStringLiteral("TransactieStatus")))
               .arg(length("ClientPrintLineA"))
               .arg(length("ClientPrintLineB"))
               .arg(length("ClientDoc"))
               .arg(length("ClientProcessByteArray"));
}

} // namespace

// ------------------------------------------------------------------------------ lists

QList<TOrderDetail> TdmMain::GetSelectedOrderItems() const
{
    QList<TOrderDetail> items;
    // When the order-details table is empty, the result is an empty list.
    if (DataSetIsEmpty(TableOrderDetails))
        return items;
    const MemTable &lines = *TableOrderDetails;
    // The IsChecked field index is looked up once, because it is tested on every row. Other fields
    // are looked up by name inside the lambda below.
    const int checkedField = lines.fieldIndex(QStringLiteral("IsChecked"));
    // Rows are visited in table order, so the returned lines keep the on-screen order. Unchecked
    // rows are skipped before any other field is read.
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (!lines.valueAt(row, checkedField).toBool())
            continue;
        auto v = [&lines, row](const char *name) { return lines.valueAt(row, QString::fromLatin1(name)); };
        TOrderDetail d;
        d.PriceIsEditable = v("PriceIsEditable").toBool();
        d.WalletTypeId = v("WalletTypeId").toInt();
        d.Location = v("Location").toString();
        d.TicketId = v("TicketId").toInt();
        d.ShowDateTimeStart = v("ShowDateTimeStart").toDateTime();
        d.VAT = v("VAT").value<Currency>();
        d.RoommapSection = v("RoommapSection").toString();
        d.OrderDateTime = v("OrderDateTime").toDateTime();
        d.RoommapRow = v("RoommapRow").toString();
        d.RankName = v("RankName").toString();
        d.BookedBackIn = v("BookedBackIn").toInt();
        d.ShowTitle = v("ShowTitle").toString();
        d.ShowId = v("ShowId").toInt();
        d.ExternalType = v("ExternalType").toInt();
        d.TicketTypeName = v("TicketTypeName").toString();
        d.Count = v("Count").toInt();
        d.TicketTaken = v("TicketTaken").toBool();
        d.MinutesBlockagePrinting = v("MinutesBlockagePrinting").toInt();
        d.VisitorHouseNumber = v("VisitorHouseNumber").toString();
        d.Barcode = v("Barcode").toString();
        d.OrderItemId = v("OrderItemId").toInt();
        d.VisitorName = v("VisitorName").toString();
        d.ExtraInfo = v("ExtraInfo").toString();
        d.HasRoommap = v("HasRoommap").toBool();
        d.TicketScanStatus = v("TicketScanStatus").toString();
        d.Note = v("Note").toString();
        d.RankId = v("RankId").toInt();
        d.IsShopProduct = v("IsShopProduct").toBool();
        d.VisitorEmail = v("VisitorEmail").toString();
        d.OrderIsPayed = v("OrderIsPayed").toBool();
        d.TicketTypeId = v("TicketTypeId").toInt();
        d.VisitorPhone1 = v("VisitorPhone1").toString();
        d.VisitorZip = v("VisitorZip").toString();
        d.ExternalRef2 = v("ExternalRef2").toString();
        d.RoommapSeat = v("RoommapSeat").toString();
        d.VistorId = v("VistorId").toInt();
        d.OrderId = v("OrderId").toInt();
        d.ExternalRef1 = v("ExternalRef1").toString();
        d.SalePrice = v("SalePrice").value<Currency>();
        d.IsProduct = v("IsProduct").toBool();
        d.PackageId = v("PackageId").toInt();
        d.OrderStatus = quint8(v("orderStatus").toInt());
        d.IsRebook = v("IsRebook").toBool();
        d.CancelExternalType = v("CancelExternalType").toBool();
        items.append(d);
    }
    return items;
}

QList<TOrderPayment> TdmMain::GetSelectedPaymentTypes() const
{
    QList<TOrderPayment> payments;
    // A missing or closed payment table gives an empty list. An open but empty one gives an empty
    // list through the loop.
    if (!TableOrderPaymentTypes || !TableOrderPaymentTypes->isActive())
        return payments;
    // Every row counts, whatever filter the payment screen put on the table.
    MemTable all;
    // The rows are read through a local clone, so the loop does not move the cursor of the table
    // the payment screen uses.
    all.cloneCursor(*TableOrderPaymentTypes);
    for (int row = 0; row < all.recordCount(); ++row) {
        TOrderPayment payment;
        payment.PaymentTypeId = all.valueAt(row, QStringLiteral("PaymentTypeId")).toInt();
        payment.Amount = all.valueAt(row, QStringLiteral("Amount")).value<Currency>();
        payment.ExternalTypeId = all.valueAt(row, QStringLiteral("ExternalTypeId")).toInt();
        payment.ExternalRef1 = all.valueAt(row, QStringLiteral("ExternalRef1")).toString();
        payment.ExternalRef2 = all.valueAt(row, QStringLiteral("ExternalRef2")).toString();
        payments.append(payment);
    }
    return payments;
}

// ------------------------------------------------------------------------------ commit

void TdmMain::OrderCommit(bool printTickets, bool printAddress, bool sendMail, bool testOrder, TOnResult completion)
{
    // Also with nothing on the till: a lost add may have opened an order on the server.
    if (RefuseWhileOrderOutcomeUnknown()) {
        // Every early exit calls completion at most once and sends no request. The completion may
        // be empty, so each call is guarded.
        if (completion)
            completion(TServerResult::MakeError(OrderOutcomeBlocksText()));
        return;
    }
    // With no order id and no lines there is nothing to commit. The caller gets a default result
    // and no request goes out.
    if (CurrentOrderId() == 0 && DataSetIsEmpty(TableOrderDetails)) {
        if (completion)
            completion(TServerResult());
        return;
    }
    // A card charge whose cancel lost its answer may be back on the card: the server would
    // record a payment, or a strip, that is not there.
    if (BookBackOutcomeUnknownIn(TableOrderPaymentTypes, TableOrderDetails)) {
        // This refusal both shows a popup and returns the same text as an error to the caller.
        SendNotification(BookBackUnknownBlocksCommitText(), TNotificationType::ErrorPopup);
        if (completion)
            completion(TServerResult::MakeError(BookBackUnknownBlocksCommitText()));
        return;
    }
    // The answer of an earlier commit must not pass for this one's.
    ReqCommitOrder->close();

    // The till type comes from the current record of the tills table, or 0 when there is none.
    const int tilloraType = DataSetIsEmpty(TableTilloras) ? 0 : TableTilloras->asInteger(QStringLiteral("tilloraType"));
    // printTickets and sendMail are never sent as such for printing. They reach the server only
    // through NeedHardcopy and TicketManagerType, which this choice derives together with the till
    // type and the two printer settings.
    const TCommitPrinterChoice printer = CommitPrinterChoice(
        tilloraType, localSetting("PrinterTicketTypeId"), localSetting("PrinterHorecaTypeId"), printTickets, sendMail);
    // Both lists are built once. The same copies feed the request parameters, the log and the
    // snapshot ids, so all three describe one set of rows.
    const QList<TOrderDetail> lines = GetSelectedOrderItems();
    const QList<TOrderPayment> payments = GetSelectedPaymentTypes();

    TRestParams &params = ReqCommitOrder->RestRequestParams();
    params.SetValue(QStringLiteral("tilloraMode"), TilloraModeName(CurrentTilloraMode));
    params.SetValue(QStringLiteral("orderId"), CurrentOrderId());
    params.SetValue(QStringLiteral("VisitorId"), LoadedVisitorId());
    params.SetValue(QStringLiteral("visitorName"),
                    DataSetIsEmpty(TableVisitor) ? QString() : TableVisitor->asString(QStringLiteral("Lastname")));
    params.SetValue(QStringLiteral("tilloraName"),
                    DataSetIsEmpty(TableTilloras) ? QString() : TableTilloras->asString(QStringLiteral("name")));
    params.SetValue(QStringLiteral("needHardcopy"), trueFalse(printer.NeedHardcopy));
    params.SetValue(QStringLiteral("needAddressHardCopy"), trueFalse(printAddress));
    params.SetValue(QStringLiteral("sendMail"), trueFalse(sendMail));
    params.SetValue(QStringLiteral("isTestOrder"), trueFalse(testOrder));
    params.SetValue(QStringLiteral("activeShowId"), CurrentShowId);
    params.SetValue(QStringLiteral("accountName"),
                    DataSetIsEmpty(TableAccount) ? QString() : TableAccount->asString(QStringLiteral("name")));
    params.SetValue(QStringLiteral("sourceIPAddress"), QString());
    params.SetValue(QStringLiteral("orderPayments"), listToJsonArray(payments));
    params.SetValue(QStringLiteral("ticketManagerType"), TicketManagerTypeName(printer.TicketManagerType));
    params.SetValue(QStringLiteral("includedOrderDetails"), listToJsonArray(lines));
    params.SetValue(QStringLiteral("eTicketCulture"), EmailCultureTemplate);
    // Logged after every parameter is set, so the log shows the full request as sent.
    Log(commitParamsText(params, lines, payments));

    // The ids are taken from the lines actually sent, so the snapshot names exactly the rows this
    // commit carries.
    QList<int> lineIds;
    for (const TOrderDetail &line : lines)
        lineIds.append(line.OrderItemId);
    // A lost answer is judged against the order as it stood before the commit went out.
    fCommitSnapshot = TakeCommitSnapshot(TableOrder, TableOrderDetails, TableOrderPaymentTypes, CurrentOrderId(),
                                         lineIds);

    // Paired with enableControls at the top of the callback, which runs before anything else on
    // every answer.
    TableOrderDetails->disableControls();
    BindOrderRequest(ReqCommitOrder);
    // The completion is moved into the callback. Because the callback uses this, the data module
    // must outlive the request.
    ReqCommitOrder->RestRequestExecuteAsync([this, completion = std::move(completion)](const TServerResult &result) {
        TableOrderDetails->enableControls();
        // Logged on every answer, error or not, before any state changes.
        Log(commitResponseText(*ReqCommitOrder));
        // The server took the order with the rows the commit carried: from here on it holds
        // their record, and the till lets go of exactly those rows.
        if (!result.HasError()) {
            // LastCommitedOrderId changes only on success. MarkHandedToServer uses the snapshot's
            // row ids, not the table's current rows, so rows added while the request was out stay
            // on the till.
            LastCommitedOrderId = CurrentOrderId();
            MarkHandedToServer(TableOrderPaymentTypes, fCommitSnapshot.PaymentRowIds, TableOrderDetails,
                               fCommitSnapshot.LineIds);
        }
        if (completion)
            completion(result);
        // The commit message goes out after the completion, on failures as well as successes.
        TMsg::Send(TOrderIsCommitedMessage{});
        // Perhaps sold, perhaps not: the server's order decides before any money moves again.
        if (result.OutcomeUnknown)
            OrderNeedsReload(QStringLiteral("CommitOrder"), true);
    });
}

// ------------------------------------------------------------------------------ book-back

void TdmMain::OrderBookback(int bookbackTilloraId, int paymentTypeId, TOnBookedBack completion, bool removeOrder)
{
    // Reports "nothing sent" with a default result and -1 as the booked-back order id. It captures
    // completion by reference, so it is valid only before completion is moved into the request
    // callback.
    auto nothingSent = [&completion] {
        if (completion)
            completion(TServerResult(), -1);
    };
    if (RefuseWhileOrderOutcomeUnknown()) {
        if (completion)
            completion(TServerResult::MakeError(OrderOutcomeBlocksText()), -1);
        return;
    }
    // Both this function and nothingSent return void, so returning its call ends the function
    // after reporting.
    if (CurrentOrderId() == 0 && DataSetIsEmpty(TableOrderDetails))
        return nothingSent();

    const QList<TOrderDetail> lines = GetSelectedOrderItems();
    // An empty selection may go on only when OrderStatus() returns 2; otherwise nothing is sent.
    if (lines.isEmpty() && OrderStatus() != 2)
        return nothingSent();
    // A checked line that was booked back before (or a rebook line) would be booked back twice.
    OrderCalcTotals();
    // OrderCalcTotals refreshes CurrentCountSelectedOrderDetails. If three lines are checked but
    // the totals count two, nothing is sent and the user must select again.
    if (lines.size() != CurrentCountSelectedOrderDetails) {
        // The caller hears "nothing sent" before the popup appears.
        nothingSent();
        SendNotification(QStringLiteral("Het aantal geselecteerde items klopt niet met het totaal. Maak een nieuwe "
                                        "selectie."),
                         TNotificationType::ErrorPopup);
        return;
    }

    TRestParams &params = ReqBookbackOrderItems->RestRequestParams();
    params.SetValue(QStringLiteral("tilloraMode"), TilloraModeName(CurrentTilloraMode));
    params.SetValue(QStringLiteral("orderId"), CurrentOrderId());
    params.SetValue(QStringLiteral("paymentTypeId"), paymentTypeId);
    params.SetValue(QStringLiteral("bookbackTilloraId"), bookbackTilloraId);
    params.SetValue(QStringLiteral("includedOrderDetails"), listToJsonArray(lines));
    // Both values are captured before the request, because the success path may clear the order.
    // BookbackForcesReload needs the state as it was when the request left.
    const bool hadHorecaTables = !DataSetIsEmpty(tblHorecaTablesInOrder);
    const int statusBefore = OrderStatus();
    // Its id is read after the answer; an old one must not stand in for a refused book-back.
    ReqBookbackOrderItems->close();

    TableOrderDetails->disableControls();
    BindOrderRequest(ReqBookbackOrderItems);
    ReqBookbackOrderItems->RestRequestExecuteAsync(
        [this, completion = std::move(completion), removeOrder, hadHorecaTables, statusBefore](const TServerResult &result) {
            // The order details are refilled from the answer on every outcome, before controls
            // come back and before the id is read.
            RefillFromRoot(m_bookbackOrderDetails);
            TableOrderDetails->enableControls();
            // When the answer has no record, the booked-back order id is 0.
            const int bookbackedOrderId = DataSetIsEmpty(ReqBookbackOrderItems)
                                              ? 0
                                              : ReqBookbackOrderItems->asInteger(QStringLiteral("BookbackedOrderId"));
            // A refused book-back changed nothing: the order, the mode and the check marks stay
            // as they are on screen. It is announced as refused, so no listener clears the screen.
            if (result.HasError()) {
                // Whether the refund is due depends on what the server did: it is asked first,
                // while the lines sent are still the checked ones.
                if (result.OutcomeUnknown)
                    OrderNeedsReload(QStringLiteral("BookbackOrderItems"), true);
                if (completion)
                    completion(result, bookbackedOrderId);
                // On failure, completion runs first and the message goes out marked as refused.
                // The function returns before the mode or the check marks change.
                TMsg::Send(TBookbackMessage{false, true});
                return;
            }
            // On success the steps run in this order: set the mode, optionally remove the order
            // info, clear every check mark, call completion, and finally send the message. That
            // way, listeners see the cleared state.
            CurrentTilloraMode = TTilloraMode::IsTeruggeboektAndNietAfgehaald;
            if (removeOrder)
                OrderRemoveAllOrderInfo(false);
            SetAllCheckedToFalse();
            if (completion)
                completion(result, bookbackedOrderId);
            TMsg::Send(TBookbackMessage{BookbackForcesReload(statusBefore, hadHorecaTables, removeOrder)});
        });
}

void TdmMain::OrderBookbackReservation(TOnResult completion)
{
    // Uses the main REST client when there is one, otherwise RESTClientMain.
    RestClient *client = mainRestClient() ? mainRestClient() : RESTClientMain;
    // The order id travels only as a header; the GET has no body.
    const QList<QPair<QString, QString>> headers = {{QStringLiteral("OrderId"), QString::number(CurrentOrderId())}};
    RestPlainRequestAsync(
        *client, "GET", client->resourceUrl(QStringLiteral("DeleteOrderFromHorecaTableOrders")), headers, {},
        [this, completion = std::move(completion)](const TPlainResponse &response) {
            TServerResult released;
            // Status 0 means no HTTP answer came back. The transport's error text becomes the
            // error.
            if (response.StatusCode == 0) {
                released = TServerResult::MakeError(response.ErrorText);
            } else {
                // Any HTTP answer is judged by BuildServerResult from its status and body, so a
                // non-success status can still come out as an error.
                TResponseFacts facts;
                facts.HttpStatus = response.StatusCode;
                facts.Body = response.Body;
                released = BuildServerResult(facts);
            }
            // The table is still booked: booking the reservation back now would leave it so.
            if (released.HasError()) {
                SendNotification(released.Message, released.NotificationType);
                if (completion)
                    completion(released);
                return;
            }
            // The book-back is credited to the current till, or to id 0 when the tills table is
            // empty.
            const int tillId = DataSetIsEmpty(TableTilloras) ? 0 : TableTilloras->asInteger(QStringLiteral("id"));
            // Called with payment type 1 and removeOrder set, so a successful book-back also
            // clears the order info. The outer completion is handed on and reaches the caller only
            // through this inner callback.
            OrderBookback(
                tillId, 1,
                [completion](const TServerResult &result, int) {
                    if (completion)
                        completion(result);
                    // The table-released notice appears only when the book-back itself succeeded,
                    // after the caller has been told.
                    if (!result.HasError())
                        SendNotification(QStringLiteral("Tafel vrijgegeven."), TNotificationType::Information);
                },
                true);
        },
        this);
}

// ------------------------------------------------------------------------------ ticket status

void TdmMain::UpdateTicketStatus(TTicketSetStatusType statusType, std::function<void(bool done)> completion)
{
    // With no checked lines, the caller gets false and no request is made.
    const QList<int> ids = CheckedOrderItemIds();
    if (ids.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    TRestParams &params = ReqTicketStatusUpdate->RestRequestParams();
    // The ids go as one comma-separated text, for example "11,12".
    params.SetValue(QStringLiteral("includedOrderDetailIds"), idTexts.join(u','));
    // The status type is sent as its integer value.
    params.SetValue(QStringLiteral("ticketSetStatusType"), int(statusType));
    params.SetValue(QStringLiteral("orderId"), CurrentOrderId());

    TableOrderDetails->disableControls();
    BindOrderRequest(ReqTicketStatusUpdate);
    ReqTicketStatusUpdate->RestRequestExecuteAsync(
        [this, completion = std::move(completion)](const TServerResult &result) {
            // The details are refilled from the answer before controls return, whether or not the
            // update succeeded.
            RefillFromRoot(m_ticketUpdateOrderDetails);
            TableOrderDetails->enableControls();
            // Only a change the server made is reported as done.
            if (completion)
                completion(!result.HasError());
            // An unknown outcome asks for a reload after the caller has already been told the
            // change is not done.
            if (result.OutcomeUnknown)
                OrderNeedsReload(QStringLiteral("TicketUpdate"), true);
        });
}
