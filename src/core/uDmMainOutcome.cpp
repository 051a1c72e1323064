// Lost answers of order steps. When an order step ends without a clear answer (the connection
// broke, the answer came too late, the server failed after doing its work) nobody knows whether
// the server did it. The till then says so, refuses every step that moves money and every add,
// and reloads the order from the server; only what the server holds decides what comes next.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/ServerDateTime.h"

namespace {

QString stepName(const QString &resource)
{
    if (resource == QLatin1String("AddOrderItem"))
        return QStringLiteral("het toevoegen aan de bestelling");
    if (resource == QLatin1String("DiscardOrderItems"))
        return QStringLiteral("het verwijderen van regels");
    if (resource == QLatin1String("DiscardOrder"))
        return QStringLiteral("het verwijderen van de bestelling");
    if (resource == QLatin1String("CommitOrder"))
        return QStringLiteral("het afrekenen");
    if (resource == QLatin1String("BookbackOrderItems"))
        return QStringLiteral("het terugboeken");
    if (resource == QLatin1String("OrderItemUpdateTicketType"))
        return QStringLiteral("het wijzigen van de kaartsoort");
    if (resource == QLatin1String("SetNoteOrder"))
        return QStringLiteral("het opslaan van de notitie");
    if (resource == QLatin1String("TicketUpdate"))
        return QStringLiteral("het wijzigen van de kaartstatus");
    return resource;
}

// The order's lines booked back on the server among the given ones.
bool allBookedBack(const MemTable *lines, const QList<int> &ids)
{
    if (ids.isEmpty() || DataSetIsEmpty(lines))
        return false;
    for (int id : ids) {
        const int row = lines->findRow({QStringLiteral("OrderItemId")}, {id});
        if (row < 0 || lines->valueAt(row, QStringLiteral("BookedBackIn")).toInt() <= 0)
            return false;
    }
    return true;
}

} // namespace

QString TdmMain::OrderOutcomeUnknownText(const QString &resource)
{
    return QStringLiteral("Het is niet bekend of de server %1 heeft verwerkt: het antwoord kwam niet (goed) aan. "
                          "De bestelling wordt opnieuw van de server geladen.")
        .arg(stepName(resource));
}

QString TdmMain::OrderOutcomeBlocksText()
{
    return QStringLiteral("De uitkomst van de vorige handeling is nog niet bekend. De bestelling wordt eerst opnieuw "
                          "van de server geladen; probeer het daarna opnieuw.");
}

QString TdmMain::DiscardRefusedText()
{
    return QStringLiteral("De transactie kon niet worden verwijderd en staat nog open. Probeer het opnieuw.");
}

QString TdmMain::CommitFoundFinishedText()
{
    return QStringLiteral("De betaling is wel verwerkt: de bestelling is afgerond. De kaarten zijn niet geprint. "
                          "Print ze opnieuw met de knop Afhalen van deze bestelling.");
}

void TdmMain::OrderNeedsReload(const QString &resource, bool outcomeUnknown)
{
    // The first unsettled step decides what the reload tells the cashier.
    if (!fOrderOutcomeUnknown) {
        fUnknownResource = resource;
        fUnknownOrderId = CurrentOrderId();
        fUnknownLineIds = resource == QLatin1String("BookbackOrderItems") ? CheckedOrderItemIds() : QList<int>();
        fUnknownAddSent = resource == QLatin1String("AddOrderItem");
        fUnknownWasRefusal = !outcomeUnknown;
    }
    fOrderOutcomeUnknown = true;
    Log(QStringLiteral("Order: outcome of ") + resource + QStringLiteral(" unknown or refused, order ")
            + QString::number(CurrentOrderId()) + QStringLiteral(" is reloaded"),
        LogLevel::Warning);
    if (outcomeUnknown)
        SendNotification(OrderOutcomeUnknownText(resource), TNotificationType::ErrorPopup);
    ReloadOrderFromServer();
}

bool TdmMain::RefuseWhileOrderOutcomeUnknown()
{
    if (!fOrderOutcomeUnknown)
        return false;
    SendNotification(OrderOutcomeBlocksText(), TNotificationType::ErrorPopup);
    ReloadOrderFromServer();
    return true;
}

void TdmMain::ReloadOrderFromServer()
{
    if (fOrderReloadRunning)
        return;
    fOrderReloadRunning = true;
    const int orderId = fUnknownOrderId > 0 ? fUnknownOrderId : CurrentOrderId();
    if (orderId > 0) {
        LoadOrderAfterUnknownOutcome(orderId);
        return;
    }
    // Without an order only an add can have opened one; any other step had nothing to change.
    if (!fUnknownAddSent) {
        fOrderReloadRunning = false;
        ClearOrderOutcome();
        return;
    }
    // The till had no order yet: a lost first add may have opened one on the server, which
    // then holds seats in this till's name. The till's own open orders show it.
    FindOpenOrderOfTill([this](bool answered, int foundId) {
        if (!answered) {
            fOrderReloadRunning = false;
            return;
        }
        if (foundId > 0) {
            fUnknownOrderId = foundId;
            LoadOrderAfterUnknownOutcome(foundId);
            return;
        }
        fOrderReloadRunning = false;
        SettleOrderOutcome(0, false);
    });
}

void TdmMain::FindOpenOrderOfTill(std::function<void(bool answered, int orderId)> found)
{
    const QDateTime now = Clock::now();
    TRestParams &params = ReqTillOrderHistory->RestRequestParams();
    params.SetValue(QStringLiteral("fromDateTime"), formatServerDateTime(now.addDays(-1)));
    params.SetValue(QStringLiteral("toDateTime"), formatServerDateTime(now.addDays(1)));
    params.SetValue(QStringLiteral("visitorId"), QStringLiteral("0"));
    params.SetValue(QStringLiteral("searchstring"), QString());
    ReqTillOrderHistory->close();
    BindOrderRequest(ReqTillOrderHistory);
    ReqTillOrderHistory->RestRequestExecuteAsync([this, found = std::move(found)](const TServerResult &result) {
        if (result.HasError()) {
            found(false, 0);
            return;
        }
        // The newest open transaction of this till is the one the lost add opened.
        int newestId = 0;
        QDateTime newest;
        MemTable &rows = *ReqTillOrderHistory;
        for (int row = 0; rows.isActive() && row < rows.recordCount(); ++row) {
            if (rows.valueAt(row, QStringLiteral("Status")).toInt() != 3)
                continue;
            const int id = rows.valueAt(row, QStringLiteral("OrderId")).toInt();
            const QDateTime at = rows.valueAt(row, QStringLiteral("OrderDateTime")).toDateTime();
            if (id > 0 && (newestId == 0 || at > newest || (at == newest && id > newestId))) {
                newestId = id;
                newest = at;
            }
        }
        found(true, newestId);
    });
}

void TdmMain::ForgetOutcomeOfOrder(int orderId)
{
    if (!fOrderOutcomeUnknown || orderId <= 0 || (fUnknownOrderId > 0 && fUnknownOrderId != orderId))
        return;
    Log(QStringLiteral("Order: order %1 was discarded; its unsettled %2 needs no reload").arg(orderId).arg(fUnknownResource),
        LogLevel::Info);
    ++fOutcomeGeneration;
    fOrderReloadRunning = false;
    ClearOrderOutcome();
}

void TdmMain::ClearOrderOutcome()
{
    fOrderOutcomeUnknown = false;
    fUnknownResource.clear();
    fUnknownOrderId = 0;
    fUnknownLineIds.clear();
    fUnknownAddSent = false;
    fUnknownWasRefusal = false;
}

void TdmMain::LoadOrderAfterUnknownOutcome(int orderId)
{
    OrderLoad(orderId, [this, orderId, generation = fOutcomeGeneration](const TServerResult &result) {
        // The order was discarded meanwhile: this answer has nothing left to settle.
        if (generation != fOutcomeGeneration)
            return;
        fOrderReloadRunning = false;
        // Still no clear answer: the block stays, and the next refused step tries again.
        if (result.HasError() || result.OutcomeUnknown)
            return;
        const bool known = !DataSetIsEmpty(ReqOrderDetails) && ReqOrderDetails->asInteger(QStringLiteral("orderId")) > 0;
        if (!known) {
            // The server holds no such order (a discard that went through): neither does the till.
            OrderRemoveAllOrderInfo(false);
            AutomaticallyDetermineTilloraMode();
        } else if (IsRebookActive()) {
            // The lines given back in a running rebook are the till's own, not the server's.
            AddRebookTableToOrderDetail();
        }
        SettleOrderOutcome(known ? orderId : 0, known);
    });
}

void TdmMain::SettleOrderOutcome(int orderId, bool orderExists)
{
    TOrderReloaded reloaded;
    reloaded.Resource = fUnknownResource;
    reloaded.OrderId = orderId;
    const int status = orderExists ? OrderStatus() : -1;
    QString text;
    // What decides money (sold or not, booked back or not, added or not) is a popup to confirm;
    // a plain reload is a notice.
    TNotificationType shownAs = TNotificationType::InformationPopUp;
    // The commit did its work only when the order changed the way a commit changes it: an
    // open order that is no longer open, a reservation now paid, lines newly handed over.
    const bool commitDone = fUnknownResource == QLatin1String("CommitOrder") && orderExists
                            && fCommitSnapshot.OrderId == orderId
                            && CommitChangedOrder(fCommitSnapshot, status,
                                                  TableOrder->value(QStringLiteral("IsPayed")).toBool(),
                                                  TableOrderDetails);
    if (commitDone) {
        reloaded.CommitFoundFinished = true;
        // The payments went with the commit: the server holds their record, and entered again
        // they would be taken twice.
        MarkHandedToServer(TableOrderPaymentTypes, fCommitSnapshot.PaymentRowIds, TableOrderDetails,
                           fCommitSnapshot.LineIds);
        if (TableOrderPaymentTypes->isActive())
            TableOrderPaymentTypes->emptyDataSet();
        LastCommitedOrderId = orderId;
        text = CommitFoundFinishedText();
    } else if (fUnknownResource == QLatin1String("CommitOrder") && orderExists) {
        text = QStringLiteral("De betaling is niet verwerkt: de bestelling staat nog open. U kunt opnieuw afrekenen.");
    } else if (fUnknownResource == QLatin1String("BookbackOrderItems")) {
        reloaded.BookbackFoundDone = allBookedBack(TableOrderDetails, fUnknownLineIds);
        text = reloaded.BookbackFoundDone
                   ? QStringLiteral("De terugboeking is wel verwerkt: de regels staan als teruggeboekt.")
                   : QStringLiteral("De terugboeking is niet verwerkt: de regels zijn niet teruggeboekt.");
    } else if (fUnknownResource == QLatin1String("DiscardOrder") && fUnknownWasRefusal && orderExists) {
        // The refusal's one text: what the server now holds decides it.
        text = DiscardRefusedText();
        shownAs = TNotificationType::ErrorPopup;
    } else if (fUnknownAddSent && !orderExists) {
        text = QStringLiteral("Er staat geen open bestelling van deze kassa op de server: er is niets toegevoegd.");
    } else if (!orderExists) {
        text = QStringLiteral("De bestelling bestaat niet meer op de server.");
        shownAs = TNotificationType::Information;
    } else {
        text = QStringLiteral("De bestelling is opnieuw van de server geladen en toont wat de server heeft.");
        shownAs = TNotificationType::Information;
    }
    ClearOrderOutcome();
    Log(QStringLiteral("Order: reloaded after an unknown outcome: ") + text, LogLevel::Info);
    SendNotification(text, shownAs);
    if (OnOrderReloadedAfterUnknown)
        OnOrderReloadedAfterUnknown(reloaded);
}
