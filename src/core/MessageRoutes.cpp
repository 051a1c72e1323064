/*
 * Builds a static table that records, for each bus message type, which modules publish it and
 * which listen. Each module is a named endpoint whose Built flag says whether its sending or
 * subscribing code exists. buildRoutes fills the table once, on the first call to MessageRoutes().
 * FindMessageRoute looks an entry up by type_index or by message name, and Wired reports whether
 * every listener of a route is built. Nothing here subscribes to or delivers a message.
 */
#include "core/MessageRoutes.h"

#include "core/ServerResult.h"
#include "core/VXClasses.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"

#include <algorithm>

namespace {

// The modules by their class (or function) name. Built flips to true as each one lands.
const TMessageEndpoint RestTable{QStringLiteral("TVXRestFDMemTable"), true};
// Endpoint names are display text only and are never resolved to code, so the parenthesised
// descriptions change no behaviour; one endpoint constant may stand for several pieces of a class,
// as TdmMain and TfrmMain do here.
const TMessageEndpoint SendNotificationFn{QStringLiteral("SendNotification (every subsystem)"), true};
const TMessageEndpoint SendOrderIdMessageFn{QStringLiteral("SendOrderIdMessage"), true};
const TMessageEndpoint Shows{QStringLiteral("TdmShows"), true};
const TMessageEndpoint CrashSessionInfo{QStringLiteral("TdmMain (session text of crash reports)"), true};
const TMessageEndpoint LoginDialog{QStringLiteral("TformLogin"), true};
const TMessageEndpoint OrderOperations{QStringLiteral("TdmMain (order operations)"), true};
const TMessageEndpoint OrderCommit{QStringLiteral("TdmMain (commit, book-back, loading)"), true};
// An endpoint built false makes Wired() false on every route that lists it among its listeners;
// listed only as a publisher, as PrinterConfig and DayView are, it has no effect on Wired().
const TMessageEndpoint PrinterConfig{QStringLiteral("TfrmPrinterConfig"), false};
const TMessageEndpoint MainWindowStart{QStringLiteral("TfrmMain (start of work, update check, reset)"), true};
const TMessageEndpoint MainWindowHub{QStringLiteral("TfrmMain (message hub)"), true};
const TMessageEndpoint OrderPanel{QStringLiteral("TFrameOrderItems (order panel: its lines, action menu and note)"), true};
const TMessageEndpoint OrderTicketLine{QStringLiteral("TFrameOrderItemTicket (ticket line)"), true};
// The gift card and wallet buttons stand on the products panel.
const TMessageEndpoint ProductsPanel{QStringLiteral("TFrameProducts (card buttons)"), true};
const TMessageEndpoint ProgramList{QStringLiteral("TFrameProgramListClassic"), true};
const TMessageEndpoint DayView{QStringLiteral("TframeOneDay (day view cells)"), false};
const TMessageEndpoint CapacityEdit{QStringLiteral("TfrmEditCapacity"), false};
const TMessageEndpoint PaymentDialog{QStringLiteral("TfrmPaymentTypes"), false};
const TMessageEndpoint Scanning{QStringLiteral("TfrmScanning"), false};
const TMessageEndpoint UnitCardScan{QStringLiteral("TfrmScanUnitCards"), false};
const TMessageEndpoint GiftCardBuy{QStringLiteral("TfrmGiftCardBuy (card sale dialog)"), false};
const TMessageEndpoint GiftCardCreate{QStringLiteral("TformGiftCardCreate (card creation dialog)"), false};
const TMessageEndpoint WalletsAndPasses{QStringLiteral("TFrameVisitorWalletsAndPasses"), true};
const TMessageEndpoint VisitorSearch{QStringLiteral("TfrmSearchVisitorsAndOpenOrders"), true};
const TMessageEndpoint HorecaData{QStringLiteral("TdmHorecaAndRetail"), false};
const TMessageEndpoint HorecaFrame{QStringLiteral("TFrameHorecaRetail"), false};
const TMessageEndpoint HorecaRightPanel{QStringLiteral("TFrameHorecaRetailRight (bill copy)"), true};
const TMessageEndpoint TableReservation{QStringLiteral("TfrmHorecaRetailReserveTable"), false};
const TMessageEndpoint OpenBills{QStringLiteral("TFormHorecaRetailChecks"), false};
const TMessageEndpoint DiscountDialog{QStringLiteral("TFormDiscounts"), false};

// The route's Type comes from typeid(T), while its Message is the separate `name` string. A lookup
// by type and a lookup by name find the same entry only while the two agree, and T must be a
// complete type at this point.
template<class T>
TMessageRoute route(const char *name, std::vector<TMessageEndpoint> publishedBy, std::vector<TMessageEndpoint> heardBy,
                    const char *note = "")
{
    return TMessageRoute{std::type_index(typeid(T)), QString::fromLatin1(name), std::move(publishedBy),
                         std::move(heardBy), QString::fromLatin1(note)};
}

std::vector<TMessageRoute> buildRoutes()
{
    // The order of this list is the order MessageRoutes() exposes. Both lookups return the first
    // match, so if a type or name were listed twice, its later entry would never be found. An
    // empty publisher or listener list is kept deliberately and documented in the note.
    return {
        route<TServerResult>("TServerResult", {RestTable}, {MainWindowHub, CrashSessionInfo},
                             "sender: the table that ran the request; every memory-table request"),
        route<TRestLog>("TRestLog", {RestTable}, {MainWindowHub}),
        route<TNotificationItem>("TNotificationItem", {SendNotificationFn}, {MainWindowHub}),
        route<TMailAlert>("TMailAlert", {}, {MainWindowHub}, "nobody publishes it yet; the listener sends the body as an error report"),
        route<TOrderIdMessage>("TOrderIdMessage",
                               {SendOrderIdMessageFn, OrderPanel, Scanning, VisitorSearch, TableReservation, OpenBills},
                               {MainWindowHub}, "the main window loads the order"),
        route<TOrderDetailIdMessage>("TOrderDetailIdMessage", {OrderPanel}, {MainWindowHub}),
        route<TOrderIdRebookedByMessage>("TOrderIdRebookedByMessage", {OrderPanel}, {MainWindowHub}),
        route<TChangeTicketTypeMessage>("TChangeTicketTypeMessage", {OrderTicketLine}, {OrderPanel}),
        route<TRequestUserSelectedProductForDiscountMessage>("TRequestUserSelectedProductForDiscountMessage",
                                                             {HorecaData}, {OrderPanel}, "hospitality discount rules"),
        route<TResponseUserSelectedProductForDiscountMessage>("TResponseUserSelectedProductForDiscountMessage",
                                                              {OrderPanel}, {HorecaFrame}),
        route<TRevenueTypeSelectTypeMessage>("TRevenueTypeSelectTypeMessage", {DiscountDialog}, {OrderPanel}),
        route<TBindCardMessage>("TBindCardMessage", {PaymentDialog, UnitCardScan, HorecaRightPanel}, {OrderPanel}),
        route<TBindTotalsMessage>("TBindTotalsMessage", {UnitCardScan, HorecaRightPanel}, {MainWindowHub}),
        route<TCommitCurrentOrderMessage>("TCommitCurrentOrderMessage", {PaymentDialog}, {MainWindowHub}),
        route<TVisitorMessage>("TVisitorMessage", {GiftCardBuy, WalletsAndPasses, VisitorSearch}, {MainWindowHub}),
        route<TNewVisitorMessage>("TNewVisitorMessage", {VisitorSearch}, {MainWindowHub}),
        route<TBuyGiveCardMessage>("TBuyGiveCardMessage", {ProductsPanel, WalletsAndPasses}, {MainWindowHub}),
        route<TShowPassDetailMessage>("TShowPassDetailMessage", {WalletsAndPasses}, {MainWindowHub}),
        route<TNewVXWalletMessage>("TNewVXWalletMessage", {GiftCardCreate}, {GiftCardBuy}),
        route<TUpdatePrintSetting>("TUpdatePrintSetting", {PrinterConfig}, {MainWindowHub}),
        route<THotKeyMessage>("THotKeyMessage", {Scanning}, {MainWindowHub}),
        route<TShowRoommapMessage>("TShowRoommapMessage", {OrderTicketLine, ProgramList, DayView}, {MainWindowHub}),
        route<TShowStatusMessage>("TShowStatusMessage", {DayView}, {MainWindowHub}),
        route<TShowMemoFileMessage>("TShowMemoFileMessage", {DayView}, {MainWindowHub}),
        route<TShowMemoMessage>("TShowMemoMessage", {ProgramList, DayView}, {MainWindowHub}),
        route<TShowHorecaTable>("TShowHorecaTable", {OrderPanel}, {MainWindowHub}),
        route<TReloadOrderItems>("TReloadOrderItems", {OrderPanel}, {MainWindowHub}),
        route<TAddRebook>("TAddRebook", {OrderPanel}, {MainWindowHub}),
        route<TEditOrderNoteMessage>("TEditOrderNoteMessage", {OrderPanel}, {MainWindowHub}),
        route<TBookbackEmptyReservationMessage>("TBookbackEmptyReservationMessage", {OrderPanel, OpenBills},
                                                {MainWindowHub}),
        route<TReloadShowStatus>("TReloadShowStatus", {CapacityEdit}, {MainWindowHub}),
        route<TLoginSuccesFullMessage>("TLoginSuccesFullMessage", {LoginDialog}, {MainWindowHub}),
        route<TUpdateMessage>("TUpdateMessage", {MainWindowStart}, {LoginDialog}, "the update check"),
        route<TTilloraIsReset>("TTilloraIsReset", {MainWindowStart}, {HorecaFrame}, "the screen reset"),
        route<TOrderItem>("TOrderItem", {GiftCardBuy, HorecaData}, {MainWindowHub},
                          "the main window adds the item to the order"),
        route<TRequestPriceChangeOptionMessage>("TRequestPriceChangeOptionMessage", {OrderOperations},
                                                {MainWindowHub}),
        route<TDeleteShopOrderItem>("TDeleteShopOrderItem", {HorecaData}, {MainWindowHub}),
        route<TShowIsLoaded>("TShowIsLoaded", {Shows}, {MainWindowHub}),
        route<TOrderItemAddedMessage>("TOrderItemAddedMessage", {OrderOperations}, {HorecaFrame}),
        route<TOrderItemIsDeletedMessage>("TOrderItemIsDeletedMessage", {OrderOperations}, {HorecaFrame}),
        route<TOrderIsDeletedMessage>("TOrderIsDeletedMessage", {OrderOperations}, {HorecaFrame}),
        route<TOrderIsCommitedMessage>("TOrderIsCommitedMessage", {OrderCommit}, {HorecaFrame}),
        route<TBookbackMessage>("TBookbackMessage", {OrderCommit}, {MainWindowHub, HorecaFrame, OpenBills},
                                "after a book-back the server took; a refused one leaves the order as it was"),
        route<TOrderIsLoaded>("TOrderIsLoaded", {OrderCommit}, {HorecaFrame, TableReservation, OpenBills}),
        route<THorecaProductsLoaded>("THorecaProductsLoaded", {HorecaData}, {}),
        route<THorecaTableTransactionsLoaded>("THorecaTableTransactionsLoaded", {HorecaData}, {}),
        route<THorecaTableAreasLoaded>("THorecaTableAreasLoaded", {TableReservation}, {}),
        route<TUpdateWalletButtonMessage>("TUpdateWalletButtonMessage", {}, {},
                                          "never on the bus: the wallets frame passes it as a plain record"),
    };
}

} // namespace

// Only listeners count, and an empty list passes. THorecaProductsLoaded, heard by nobody, is
// wired. TUpdatePrintSetting is wired because its one listener, MainWindowHub, is built, even
// though its publisher PrinterConfig is not. TResponseUserSelectedProductForDiscountMessage is not
// wired, since HorecaFrame is built false. TServerResult needs both MainWindowHub and
// CrashSessionInfo, which are both true.
bool TMessageRoute::Wired() const
{
    return std::all_of(HeardBy.begin(), HeardBy.end(), [](const TMessageEndpoint &e) { return e.Built; });
}

const std::vector<TMessageRoute> &MessageRoutes()
{
    // A function-local static is built once, on first use, and never changes afterwards. Pointers
    // returned by FindMessageRoute therefore stay valid for the rest of the program.
    static const std::vector<TMessageRoute> routes = buildRoutes();
    return routes;
}

const TMessageRoute *FindMessageRoute(std::type_index type)
{
    // This is a linear scan in table order. It returns nullptr for any type that is not listed,
    // such as a type that was never added to buildRoutes.
    for (const TMessageRoute &r : MessageRoutes()) {
        if (r.Type == type)
            return &r;
    }
    return nullptr;
}

const TMessageRoute *FindMessageRoute(const QString &message)
{
    // The name must match exactly, with case counting; "torderidmessage" finds nothing and returns
    // nullptr.
    for (const TMessageRoute &r : MessageRoutes()) {
        if (r.Message == message)
            return &r;
    }
    return nullptr;
}
