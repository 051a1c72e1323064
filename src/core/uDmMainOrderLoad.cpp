// The order side of TdmMain that reads orders back: loading an order with its visitor,
// payments made and hospitality tables, and finding the order of a line or a rebook.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

namespace {

QString trueFalseText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The order id of a lookup's answer; 0 when it filled nothing (also after a refusal: the
// table was emptied before the call).
int answeredOrderId(const TVXRestFDMemTable &table)
{
    return DataSetIsEmpty(&table) ? 0 : table.asInteger(QStringLiteral("OrderId"));
}

} // namespace

void TdmMain::OrderLoad(int orderId, TOnResult completion)
{
    // The order that holds money that moved stays on the till; nothing is asked.
    if (MovedMoneyBlocksLoadOf(orderId) && RefuseDropOfMovedMoney()) {
        if (completion)
            completion(TServerResult::MakeError(MovedMoneyBlocksDropText(OrderMovedMoney())));
        return;
    }
    // Read after the answer; an earlier load's must not stand in for a refused one.
    ReqOrderDetails->close();
    ReqOrderDetails->RestRequestParams().SetValue(QStringLiteral("orderId"), orderId);

    const QList<MemTable *> filled = {TableOrderDetails,          TableVisitor,       TableVisitorWallets,
                                      TableVisitorPasses,         TableOrderPaymenttypesDone,
                                      TableOrderDoneInfo,         tblHorecaTablesInOrder};
    for (MemTable *table : filled)
        table->disableControls();

    // The order on the till goes only once the new one has come: a refused or failed load
    // leaves the till as it was, order row and lines together. Dropping the row first would
    // leave its lines behind as a cart without an order (a commit of order 0, no guard on an
    // order the server still holds open).
    BindOrderRequest(ReqOrderDetails);
    ReqOrderDetails->RestRequestExecuteAsync([this, filled, completion = std::move(completion)](const TServerResult &result) {
        auto finish = [&] {
            TMsg::Send(TOrderIsLoaded{});
            if (completion)
                completion(result);
        };
        if (result.HasError()) {
            for (MemTable *table : filled)
                table->enableControls();
            return finish();
        }

        // An order the server does not know leaves no order on the till: a finished order or
        // a reservation goes, as a known order would replace it. What stays: an open
        // transaction whose seats the server still keeps (no load may take its place), an
        // order with payments entered on the till (they belong to it), and the till's own
        // cart without an order number (nothing of the server was loaded that the number
        // could replace).
        const int loadedId = DataSetIsEmpty(ReqOrderDetails) ? 0 : ReqOrderDetails->asInteger(QStringLiteral("orderId"));
        const bool unknown = loadedId == 0 && !AnswerHasRows(m_loadFeeders.front());
        const bool tillKeepsItsOrder =
            CurrentOrderId() == 0 || LockedOrderBlocksLoadOf(0) || !DataSetIsEmpty(TableOrderPaymentTypes);
        if (unknown && tillKeepsItsOrder) {
            for (MemTable *table : filled)
                table->enableControls();
            SendNotification(QStringLiteral("Niets gevonden."), TNotificationType::Information);
            return finish();
        }

        TableOrder->close();
        TableOrder->open();
        TableOrderDoneInfo->close();
        TableOrderPaymenttypesDone->close();
        tblHorecaTablesInOrder->close();
        if (TableOrderDetails->isActive() && TableOrderDetails->asInteger(QStringLiteral("OrderId")) == 0)
            TableOrderDetails->emptyDataSet();
        // The answer is the whole order: what it lacks, the order does not have (no visitor,
        // no payments).
        for (TVXRESTResponseDataSetAdapter *feeder : std::as_const(m_loadFeeders))
            RefillFromRoot(feeder, true);
        for (MemTable *table : filled)
            table->enableControls();

        if (unknown) {
            SendNotification(QStringLiteral("Niets gevonden."), TNotificationType::Information);
            AutomaticallyDetermineTilloraMode();
            AddSessionInfoToCrashReport();
            return finish();
        }
        TableOrder->append();
        TableOrder->setValue(QStringLiteral("Id"), loadedId);
        TableOrder->setValue(QStringLiteral("Status"), ReqOrderDetails->asInteger(QStringLiteral("orderStatus")));
        TableOrder->setValue(QStringLiteral("IsPayed"), ReqOrderDetails->asBoolean(QStringLiteral("OrderIsPayed")));
        TableOrder->setValue(QStringLiteral("Note"), ReqOrderDetails->asString(QStringLiteral("note")));
        TableOrder->setValue(QStringLiteral("PinConfirmed"), false);
        TableOrder->post();
        SetAllCheckedToFalse();
        AutomaticallyDetermineTilloraMode();
        AddSessionInfoToCrashReport();
        finish();
    });
}

void TdmMain::GetOrderIdFromOrderDetailId(int orderDetailId, bool reversed, std::function<void(int orderId)> completion)
{
    reqOrderIdFromDetail->close();
    TRestParams &params = reqOrderIdFromDetail->RestRequestParams();
    params.SetValue(QStringLiteral("orderDetailId"), orderDetailId);
    params.SetValue(QStringLiteral("IsReversed"), trueFalseText(reversed));
    BindOrderRequest(reqOrderIdFromDetail);
    reqOrderIdFromDetail->RestRequestExecuteAsync([this, completion = std::move(completion)](const TServerResult &) {
        if (completion)
            completion(answeredOrderId(*reqOrderIdFromDetail));
    });
}

void TdmMain::GetOrderIdFromRebookOrderId(int orderId, bool bookedBackOrder, std::function<void(int orderId)> completion)
{
    reqOrderIdFromRebookId->close();
    TRestParams &params = reqOrderIdFromRebookId->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), orderId);
    params.SetValue(QStringLiteral("isBookedBackOrder"), trueFalseText(bookedBackOrder));
    BindOrderRequest(reqOrderIdFromRebookId);
    reqOrderIdFromRebookId->RestRequestExecuteAsync([this, completion = std::move(completion)](const TServerResult &) {
        if (completion)
            completion(answeredOrderId(*reqOrderIdFromRebookId));
    });
}
