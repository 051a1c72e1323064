// The discount rules of the bar: which discounts may be combined, which order line a product
// discount belongs to, how a discount line's amount is computed, and how a transaction
// discount follows the order after its products changed.

#include "hospitality/uDmHorecaRetail.h"

#include "core/Helpers.h"
#include "core/uDmMain.h"
#include "hospitality/HorecaRetailRules.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

namespace {

// What every discount line carries, whichever rule builds it.
void MakeDiscountLine(TOrderItem &item, Currency amount)
{
    // Every discount line gets the same frame: priority 5, unlimited capacity, no tax, sort order
    // 9999 so it lands after the products, rank 0, and the discount amount as both sale and
    // booking price. The callers then set the name, the shop flag, and either the link to the
    // discounted line or the line to update.
    item.Prio = 5;
    item.CapacityIsUnlimited = true;
    item.BTW = Currency();
    item.SortOrder = 9999;
    item.RankId = 0;
    item.SalePrice = amount;
    item.BookPrice = amount;
}

// Shared by both add paths for a discount whose stored percentage DiscountFraction rejects.
const QString InvalidDiscountText = QStringLiteral("Deze korting heeft een ongeldig percentage.");

} // namespace

// Sums the sale prices of the order lines whose ticket type is one of the bar's products, using
// fSql over the main module's TableOrderDetails. Lines of 3.50 and 2.25 become 35000 and 22500, so
// the sum is 57500 raw and fromRaw gives 5.75. With no such lines, ifnull makes it 0. On an SQL
// error it logs and returns an empty Currency.
Currency TdmHorecaAndRetail::GetShopProductTotalInOrder()
{
    // Summed in whole ten-thousandths so no floating-point sum ever stands for money.
    static const QString sql = QStringLiteral(
        "select ifnull(sum(cast(round(tod.SalePrice * 10000) as integer)),0) as \"TotalRaw::LARGEINT\" "
        "from TableOrderDetails as tod "
        "where tod.TicketTypeId in (select tsp.tickettypeId from TableShopProducts tsp)");
    // The subquery reads the product table through fSql, so it is opened first.
    if (!TableShopProducts->isActive())
        TableShopProducts->open();
    qryShopProductTotalInOrderDetails->close();
    QString error;
    if (!fSql.open(sql, *qryShopProductTotalInOrderDetails, {}, &error)) {
        Log(QStringLiteral("qryShopProductTotalInOrderDetails: %1").arg(error), LogLevel::Error);
        return Currency();
    }
    // The "::LARGEINT" suffix in the alias sets the result field's type, so the raw sum is read as
    // a 64-bit integer.
    return Currency::fromRaw(qryShopProductTotalInOrderDetails->asLargeInt(QStringLiteral("TotalRaw")));
}

// True when any order line's ticket type is one of the bar's discounts. With
// OnlyTransactionDiscounts it is true only for discounts flagged discountIsOnTransaction. On an
// SQL error it logs and answers false.
bool TdmHorecaAndRetail::HasDiscountInOrder(bool OnlyTransactionDiscounts)
{
    QString sql = QStringLiteral(
        "select od.OrderItemId as \"OrderItemId::INT\" from TableOrderDetails as od "
        "join TableShopDiscounts d on d.TicketTypeId = od.tickettypeId");
    if (OnlyTransactionDiscounts)
        sql += QStringLiteral(" where ifNull(discountIsOnTransaction, 0) = 1");
    if (!TableShopDiscounts->isActive())
        TableShopDiscounts->open();
    QryOrderDiscountInOrderDetails->close();
    QString error;
    if (!fSql.open(sql, *QryOrderDiscountInOrderDetails, {}, &error)) {
        Log(QStringLiteral("QryOrderDiscountInOrderDetails: %1").arg(error), LogLevel::Error);
        return false;
    }
    // Leaves the query on its first match, because UpdateOrderDiscountIfAny reads that row's
    // OrderItemId right after this call.
    QryOrderDiscountInOrderDetails->first();
    return !QryOrderDiscountInOrderDetails->isEmpty();
}

void TdmHorecaAndRetail::TryAddDiscountToOrder(int TicketTypeId)
{
    // The server checks the right too; the till refuses before anything is sent.
    if (!dmMain || !dmMain->IsInRole(TRolls::SecurityUserCanAddDiscountsInTillora)) {
        SendNotification(QStringLiteral("U heeft geen recht om kortingen te geven."), TNotificationType::Error);
        return;
    }
    // findRow counts rows from zero and setRecNo counts from one, hence the +1 below. An empty
    // table skips the search.
    const int row = DataSetIsEmpty(TableShopDiscounts)
                        ? -1
                        : TableShopDiscounts->findRow({QStringLiteral("TicketTypeId")}, {TicketTypeId});
    if (row < 0) {
        SendNotification(QStringLiteral("Korting niet gevonden."), TNotificationType::Information);
        return;
    }
    TableShopDiscounts->setRecNo(row + 1);
    const QString name = TableShopDiscounts->asString(QStringLiteral("name"));
    const std::optional<Currency> fraction =
        DiscountFraction(TableShopDiscounts->asCurrency(QStringLiteral("discountPercentage")));
    const bool onTransaction = TableShopDiscounts->asBoolean(QStringLiteral("discountIsOnTransaction"));
    if (!fraction) {
        SendNotification(InvalidDiscountText, TNotificationType::Error);
        return;
    }

    // A transaction discount may not join any discount. A product discount is refused only next to
    // a transaction discount, so several product discounts can coexist.
    if (onTransaction) {
        if (HasDiscountInOrder(false)) {
            SendNotification(QStringLiteral("Een transactie korting kan niet gecombineerd worden met een andere korting."),
                             TNotificationType::ErrorPopup);
            return;
        }
    } else if (HasDiscountInOrder(true)) {
        SendNotification(QStringLiteral("Een product korting kan niet gecombineerd worden met een transactie korting."),
                         TNotificationType::ErrorPopup);
        return;
    }

    // Only a discount that passed its checks becomes the hot one.
    fHotDiscountTypeId = TicketTypeId;
    fHotDiscountName = name;
    fHotDiscountPercentage = *fraction;
    fHotDiscountIsOnOrderPercentage = onTransaction;

    // A product discount only becomes hot here. Its line is built later in
    // TryAddProductDiscountToOrder, from the product the user picks after this request.
    if (!onTransaction) {
        TMsg::Send(TRequestUserSelectedProductForDiscountMessage{}, this);
        return;
    }
    QString error;
    std::optional<TOrderItem> item = CreateOrderItem(TicketTypeId, TDiscountType::dtOnAllShopItems, error);
    if (!item) {
        SendNotification(error, TNotificationType::Error);
        return;
    }
    // The amount is rounded to cents and derived from the bar total at this moment: a total of
    // 20.00 at fraction 0.15 makes a 3.00 discount.
    MakeDiscountLine(*item, DiscountAmount(GetShopProductTotalInOrder(), fHotDiscountPercentage, true));
    item->Ticketname = name;
    item->IsShopProduct = false;
    // It is added as a new line. UpdateOrderDiscountIfAny later changes that same line through
    // DoUpdateExisting and OrgOrderDetailId.
    item->DoUpdateExisting = false;
    SendShopProduct(*item);
}

// Adds a discount line for the picked product. Its amount comes from the message's Amount, and the
// line is tied to the newest still-undiscounted order line of that ticket type.
void TdmHorecaAndRetail::TryAddProductDiscountToOrder(const TResponseUserSelectedProductForDiscountMessage &item)
{
    if (!dmMain || !dmMain->IsInRole(TRolls::SecurityUserCanAddDiscountsInTillora)) {
        SendNotification(QStringLiteral("U heeft geen recht om kortingen te geven."), TNotificationType::Error);
        return;
    }
    // A picked line only means something for a product discount chosen just before.
    if (fHotDiscountTypeId <= 0 || fHotDiscountIsOnOrderPercentage || !IsDiscountTicketType(fHotDiscountTypeId)) {
        SendNotification(QStringLiteral("Kies eerst een product korting."), TNotificationType::Error);
        return;
    }
    if (!DiscountFraction(fHotDiscountPercentage)) {
        SendNotification(InvalidDiscountText, TNotificationType::Error);
        return;
    }

    // Newest line first; a booked-back or marked (zero-price) line takes no discount.
    static const QString sql = QStringLiteral(
        "select ifnull(tod.OrderItemId,0) as \"OrderItemId::INT\" "
        "from TableOrderDetails tod "
        "where (tod.TicketTypeId = :TicketTypeId) and (ifNull(tod.isShopProduct,0) = 1) "
        "and (ifNull(tod.BookedBackIn,0) = 0) and (ifNull(tod.SalePrice,0) <> 0) "
        "order by tod.OrderItemId desc");
    qryShopGetFreeOrderIdForProductDiscount->close();
    QString error;
    if (!fSql.open(sql, *qryShopGetFreeOrderIdForProductDiscount, {{QStringLiteral("TicketTypeId"), item.TicketTypeId}},
                   &error)) {
        Log(QStringLiteral("qryShopGetFreeOrderIdForProductDiscount: %1").arg(error), LogLevel::Error);
        return;
    }
    const QList<TDiscountLink> links = dmMain->OrderDiscountLinks();
    int freeOrderItemId = 0;
    for (int row = 0; row < qryShopGetFreeOrderIdForProductDiscount->recordCount() && freeOrderItemId == 0; ++row) {
        const int candidate = qryShopGetFreeOrderIdForProductDiscount->valueAt(row, QStringLiteral("OrderItemId")).toInt();
        if (candidate > 0 && DiscountLineOf(candidate, links) == 0)
            freeOrderItemId = candidate;
    }
    qryShopGetFreeOrderIdForProductDiscount->close();
    if (freeOrderItemId == 0) {
        SendNotification(
            QStringLiteral("Alle horeca/retail producten met de naam: '%1' hebben al een korting toegewezen gekregen.")
                .arg(item.productName),
            TNotificationType::ErrorPopup);
        return;
    }

    std::optional<TOrderItem> line = CreateOrderItem(fHotDiscountTypeId, TDiscountType::dtOnShopProduct, error);
    if (!line) {
        SendNotification(error, TNotificationType::Error);
        return;
    }
    MakeDiscountLine(*line, DiscountAmount(item.Amount, fHotDiscountPercentage, true));
    line->Ticketname = ProductDiscountLineName(item.productName, fHotDiscountName);
    line->IsShopProduct = true;
    // Ties this discount line to the order line chosen above, and keeps the fraction that was
    // applied with it.
    line->DiscountedDealId = freeOrderItemId;
    line->DiscountedDealIdPercentage = fHotDiscountPercentage;
    SendShopProduct(*line);
}

// After the products change, recomputes the transaction discount from the current bar total and
// updates its existing line. Only the row HasDiscountInOrder leaves current is considered. Nothing
// is sent when the line, its discount or a valid fraction is missing.
void TdmHorecaAndRetail::UpdateOrderDiscountIfAny()
{
    if (!dmMain || !HasDiscountInOrder(true))
        return;
    const int orderItemId = QryOrderDiscountInOrderDetails->asInteger(QStringLiteral("OrderItemId"));
    MemTable *lines = dmMain->TableOrderDetails;
    const int lineRow = DataSetIsEmpty(lines) ? -1 : lines->findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    if (lineRow < 0)
        return;
    const int showId = lines->valueAt(lineRow, QStringLiteral("ShowId")).toInt();
    const int ticketTypeId = lines->valueAt(lineRow, QStringLiteral("TicketTypeId")).toInt();
    const QString ticketTypeName = lines->valueAt(lineRow, QStringLiteral("TicketTypeName")).toString();
    const Currency current = lines->valueAt(lineRow, QStringLiteral("SalePrice")).value<Currency>();

    // The discount may have been removed from the bar's list since the line was added. Then the
    // line is left as it is.
    const int discountRow = TableShopDiscounts->findRow({QStringLiteral("TicketTypeId")}, {ticketTypeId});
    if (discountRow < 0)
        return;
    const std::optional<Currency> fraction =
        DiscountFraction(TableShopDiscounts->valueAt(discountRow, QStringLiteral("discountPercentage")).value<Currency>());
    if (!fraction)
        return;
    // Four decimals here, where the first add rounded to cents: the line then follows the
    // total exactly from the first change on.
    const Currency amount = DiscountAmount(GetShopProductTotalInOrder(), *fraction, false);
    // An unchanged amount sends no update.
    if (amount == current)
        return;
    QString error;
    std::optional<TOrderItem> item = CreateOrderItem(ticketTypeId, TDiscountType::dtOnAllShopItems, error);
    if (!item) {
        SendNotification(error, TNotificationType::Error);
        return;
    }
    MakeDiscountLine(*item, amount);
    // The line keeps its show and name. OrgOrderDetailId, together with DoUpdateExisting, points
    // the update at the line already in the order.
    item->ShowId = showId;
    item->Ticketname = ticketTypeName;
    item->IsShopProduct = false;
    item->DoUpdateExisting = true;
    item->OrgOrderDetailId = orderItemId;
    SendShopProduct(*item);
}
