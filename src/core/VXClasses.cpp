/*
 * Converts the till's order item, order detail and payment records into JSON objects, one key per
 * field. Two helpers shape the values: currency amounts become integers or decimals, and
 * date-times become server-formatted text with a fixed fallback for invalid ones. Enum fields are
 * written as plain integers. The key texts are what a receiver reads, so renaming a struct field
 * must leave its key text unchanged.
 */
#include "core/VXClasses.h"

#include "platform/ServerDateTime.h"

#include <cstdlib>

OrderedJson CurrencyToJson(Currency amount)
{
    // A whole amount is written as a JSON integer, with no fractional part to round. Only amounts
    // with a fraction take the double path below.
    if (amount.raw() % Currency::Scale == 0)
        return OrderedJson(static_cast<std::int64_t>(amount.raw() / Currency::Scale));
    // Through the exact decimal text: the nearest double to it prints back as that text.
    const QByteArray text = amount.toPlainText().toLatin1();
    // Parsing the decimal text gives the double closest to it, avoiding the extra rounding that
    // dividing the raw value would add.
    return OrderedJson(std::strtod(text.constData(), nullptr));
}

OrderedJson DateTimeToJson(const QDateTime &dateTime)
{
    // An invalid or unset date-time is written as a fixed date text rather than left empty, so the
    // field always holds a date string.
    if (!dateTime.isValid())
        return OrderedJson("1899-12-30T00:00:00.000Z");
    return OrderedJson(toStd(formatServerDateTime(dateTime)));
}

// Every price field of the item goes through CurrencyToJson, so whole and fractional amounts
// follow one rule.
OrderedJson TOrderItem::ToJson() const
{
    OrderedJson json = OrderedJson::object();
    json["orderId"] = OrderId;
    json["count"] = Count;
    json["ticketTypeId"] = TicketTypeId;
    json["rankId"] = RankId;
    json["productPrice"] = CurrencyToJson(ProductPrice);
    json["salePrice"] = CurrencyToJson(SalePrice);
    json["bookPrice"] = CurrencyToJson(BookPrice);
    json["bTW"] = CurrencyToJson(BTW);
    json["sortOrder"] = SortOrder;
    json["ticketname"] = toStd(Ticketname);
    json["prio"] = Prio;
    json["showId"] = ShowId;
    json["showTitle"] = toStd(ShowTitle);
    json["extraInfo"] = toStd(ExtraInfo);
    json["capacityIsUnlimited"] = CapacityIsUnlimited;
    json["doUpdateExisting"] = DoUpdateExisting;
    json["orgOrderDetailId"] = OrgOrderDetailId;
    json["externalTypeId"] = ExternalTypeId;
    json["externalRef1"] = toStd(ExternalRef1);
    json["externalRef2"] = toStd(ExternalRef2);
    json["discountedDealId"] = DiscountedDealId;
    json["discountedDealIdPercentage"] = CurrencyToJson(DiscountedDealIdPercentage);
    json["revenueType"] = RevenueType;
    json["pasId"] = PasId;
    json["isShopProduct"] = IsShopProduct;
    return json;
}

// Some key texts are spelled irregularly ("vAT", "vistorId"); they are emitted exactly as written
// here.
OrderedJson TOrderDetail::ToJson() const
{
    OrderedJson json = OrderedJson::object();
    json["priceIsEditable"] = PriceIsEditable;
    json["walletTypeId"] = WalletTypeId;
    json["location"] = toStd(Location);
    json["ticketId"] = TicketId;
    json["showDateTimeStart"] = DateTimeToJson(ShowDateTimeStart);
    json["vAT"] = CurrencyToJson(VAT);
    json["roommapSection"] = toStd(RoommapSection);
    json["orderDateTime"] = DateTimeToJson(OrderDateTime);
    json["roommapRow"] = toStd(RoommapRow);
    json["rankName"] = toStd(RankName);
    json["bookedBackIn"] = BookedBackIn;
    json["showTitle"] = toStd(ShowTitle);
    json["showId"] = ShowId;
    json["externalType"] = ExternalType;
    json["ticketTypeName"] = toStd(TicketTypeName);
    json["count"] = Count;
    json["ticketTaken"] = TicketTaken;
    json["minutesBlockagePrinting"] = MinutesBlockagePrinting;
    json["visitorHouseNumber"] = toStd(VisitorHouseNumber);
    json["barcode"] = toStd(Barcode);
    json["orderItemId"] = OrderItemId;
    json["visitorName"] = toStd(VisitorName);
    json["extraInfo"] = toStd(ExtraInfo);
    json["hasRoommap"] = HasRoommap;
    json["ticketScanStatus"] = toStd(TicketScanStatus);
    json["note"] = toStd(Note);
    json["rankId"] = RankId;
    json["isShopProduct"] = IsShopProduct;
    json["visitorEmail"] = toStd(VisitorEmail);
    json["totalPrice"] = CurrencyToJson(TotalPrice);
    json["orderIsPayed"] = OrderIsPayed;
    json["ticketTypeId"] = TicketTypeId;
    json["visitorPhone1"] = toStd(VisitorPhone1);
    json["visitorZip"] = toStd(VisitorZip);
    json["externalRef2"] = toStd(ExternalRef2);
    json["roommapSeat"] = toStd(RoommapSeat);
    json["vistorId"] = VistorId;
    json["orderId"] = OrderId;
    json["externalRef1"] = toStd(ExternalRef1);
    json["salePrice"] = CurrencyToJson(SalePrice);
    json["isProduct"] = IsProduct;
    json["packageId"] = PackageId;
    // The order status is written as its integer value; OrderStatusInTransaction is 3 in this
    // numbering.
    json["orderStatus"] = static_cast<int>(OrderStatus);
    json["isRebook"] = IsRebook;
    json["cancelExternalType"] = CancelExternalType;
    return json;
}

// A payment carries only its type ids, amount and two external references.
OrderedJson TOrderPayment::ToJson() const
{
    OrderedJson json = OrderedJson::object();
    json["externalTypeId"] = ExternalTypeId;
    json["paymentTypeId"] = PaymentTypeId;
    json["amount"] = CurrencyToJson(Amount);
    json["externalRef2"] = toStd(ExternalRef2);
    json["externalRef1"] = toStd(ExternalRef1);
    return json;
}
