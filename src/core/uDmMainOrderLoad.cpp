// The order side of TdmMain that reads orders back: loading an order with its visitor,
// payments made and hospitality tables, and finding the order of a line or a rebook.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

namespace {

QString trueFalse(bool value)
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
    // No order row while loading: what stands there belongs to the order that goes.
    TableOrder->close();
    TableOrder->open();
    // Read after the answer; an earlier load's must not stand in for a refused one.
    ReqOrderDetails->close();
    ReqOrderDetails->RestRequestParams().SetValue(QStringLiteral("orderId"), orderId);

    const QList<MemTable *> filled = {TableOrderDetails,          TableVisitor,       TableVisitorWallets,
                                      TableVisitorPasses,         TableOrderPaymenttypesDone,
                                      TableOrderDoneInfo,         tblHorecaTablesInOrder};
    for (MemTable *table : filled)
        table->disableControls();
    TableOrderDoneInfo->close();
    TableOrderPaymenttypesDone->close();
    tblHorecaTablesInOrder->close();

    BindOrderRequest(ReqOrderDetails);
    ReqOrderDetails->RestRequestExecuteAsync([this, filled, completion = std::move(completion)](const TServerResult &result) {
        if (TableOrderDetails->isActive() && TableOrderDetails->asInteger(QStringLiteral("OrderId")) == 0)
            TableOrderDetails->emptyDataSet();
        // A good answer is the whole order: what it lacks, the order does not have (no visitor,
        // no payments). A refused one says nothing, so the tables keep what they held.
        for (TVXRESTResponseDataSetAdapter *feeder : std::as_const(m_loadFeeders))
            RefillFromRoot(feeder, !result.HasError());
        for (MemTable *table : filled)
            table->enableControls();

        // Any refusal, not only the Error kind: its answer filled no order row to write.
        if (!result.HasError()) {
            const int loadedId = DataSetIsEmpty(ReqOrderDetails) ? 0 : ReqOrderDetails->asInteger(QStringLiteral("orderId"));
            if (DataSetIsEmpty(TableOrderDetails) && loadedId == 0) {
                SendNotification(QStringLiteral("Niets gevonden."), TNotificationType::Information);
                TMsg::Send(TOrderIsLoaded{});
                if (completion)
                    completion(result);
                return;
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
        }
        TMsg::Send(TOrderIsLoaded{});
        if (completion)
            completion(result);
    });
}

void TdmMain::GetOrderIdFromOrderDetailId(int orderDetailId, bool reversed, std::function<void(int orderId)> completion)
{
    reqOrderIdFromDetail->close();
    TRestParams &params = reqOrderIdFromDetail->RestRequestParams();
    params.SetValue(QStringLiteral("orderDetailId"), orderDetailId);
    params.SetValue(QStringLiteral("IsReversed"), trueFalse(reversed));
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
    params.SetValue(QStringLiteral("isBookedBackOrder"), trueFalse(bookedBackOrder));
    BindOrderRequest(reqOrderIdFromRebookId);
    reqOrderIdFromRebookId->RestRequestExecuteAsync([this, completion = std::move(completion)](const TServerResult &) {
        if (completion)
            completion(answeredOrderId(*reqOrderIdFromRebookId));
    });
}
