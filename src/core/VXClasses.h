#pragma once

// The order classes the till sends to the server as JSON: one item to add ("AddOrderItem"),
// the order lines it sends back ("CommitOrder", "BookbackOrderItems") and the payments of an
// order. Member names and their order are what the server reads, so each class writes its
// JSON by hand, in field order.

#include "platform/Currency.h"
#include "platform/OrderedJson.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

enum class TTicketSetStatusType {
    ClearTakenStatus,
    SetScannedStatus,
    ClearScannedStatus,
    ResetBarcode,
    SetIsTakenStatus,
    SetExternalScan
};

// One item to add to an order. Also travels on the message bus (the hospitality till and the
// gift card sale publish it; the main window adds it to the order).
class TOrderItem {
public:
    int OrderId = 0;
    int Count = 0;
    int TicketTypeId = 0;
    int RankId = 0;
    Currency ProductPrice;
    Currency SalePrice;
    Currency BookPrice;
    Currency BTW;
    int SortOrder = 0;
    QString Ticketname;
    int Prio = 0;
    int ShowId = 0;
    QString ShowTitle;
    QString ExtraInfo;
    bool CapacityIsUnlimited = false;
    bool DoUpdateExisting = false;
    int OrgOrderDetailId = 0;
    int ExternalTypeId = 0;
    QString ExternalRef1;
    QString ExternalRef2;
    int DiscountedDealId = 0;
    Currency DiscountedDealIdPercentage;
    int RevenueType = 0;  // ordinal of TRevenueType
    int PasId = 0;
    bool IsShopProduct = false;

    // Every field, in field order, under the server's member names ("bTW" included).
    OrderedJson ToJson() const;
};

// One order line as the till sends it back.
class TOrderDetail {
public:
    bool PriceIsEditable = false;
    int WalletTypeId = 0;
    QString Location;
    int TicketId = 0;
    QDateTime ShowDateTimeStart;
    Currency VAT;
    QString RoommapSection;
    QDateTime OrderDateTime;
    QString RoommapRow;
    QString RankName;
    int BookedBackIn = 0;
    QString ShowTitle;
    int ShowId = 0;
    int ExternalType = 0;
    QString TicketTypeName;
    int Count = 0;
    bool TicketTaken = false;
    int MinutesBlockagePrinting = 0;
    QString VisitorHouseNumber;
    QString Barcode;
    int OrderItemId = 0;
    QString VisitorName;
    QString ExtraInfo;
    bool HasRoommap = false;
    QString TicketScanStatus;
    QString Note;
    int RankId = 0;
    bool IsShopProduct = false;
    QString VisitorEmail;
    Currency TotalPrice;
    bool OrderIsPayed = false;
    int TicketTypeId = 0;
    QString VisitorPhone1;
    QString VisitorZip;
    QString ExternalRef2;
    QString RoommapSeat;
    int VistorId = 0;  // the server's spelling
    int OrderId = 0;
    QString ExternalRef1;
    Currency SalePrice;
    bool IsProduct = false;
    int PackageId = 0;
    quint8 OrderStatus = 0;  // the order's status code; written as a JSON number
    bool IsRebook = false;
    bool CancelExternalType = false;

    OrderedJson ToJson() const;
};

// One payment of an order.
class TOrderPayment {
public:
    int ExternalTypeId = 0;
    int PaymentTypeId = 0;
    Currency Amount;
    QString ExternalRef2;
    QString ExternalRef1;

    OrderedJson ToJson() const;
};

// Asks the main window to offer a price change for the item before it is added.
struct TRequestPriceChangeOptionMessage {
    TOrderItem OrderItem;
};

// An amount as a JSON number with its exact decimal digits: whole amounts as integers
// ("12"), others with up to four decimals ("12.5", "0.1").
OrderedJson CurrencyToJson(Currency amount);
// A date-time as the server writes them: the wall clock with "Z", never converted. An unset
// date-time is written as the zero date of the server's platform, "1899-12-30T00:00:00.000Z",
// which is what the server has always received for it.
OrderedJson DateTimeToJson(const QDateTime &dateTime);
