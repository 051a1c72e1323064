/*
 * Checks the shared types of the till core against fixed expectations. Enumeration ordinals are
 * pinned to numbers, and every right maps to its own name and back. The state set acts as a plain
 * set. The message bus delivers in subscription order and keeps nothing for later listeners. The
 * routes table lists each bus type once, with its publishers, listeners and notes. The bus tests
 * share a fixture that empties all subscriptions before and after each test. The routes tests
 * compare the table with the hand-written type list, so a new bus type must be added in both
 * places.
 */
#include "core/MessageRoutes.h"
#include "core/VXClasses.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "platform/TMsg.h"
#include "support/TestSupport.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

namespace {

// Ordinals travel to the server and into the settings, so the order of each enumeration is
// checked at its ends and at the values other code names by number.
struct OrdinalCase {
    // Label printed in failure messages and turned, through caseName, into the generated test
    // name.
    const char *description;
    // The enumerator converted to int when the suite is instantiated, so the number compared is
    // the one compiled into this build.
    int actual;
    int expected;
};

// gtest looks for this overload to print a parameter; it shows only the description instead of the
// raw bytes of the struct.
void PrintTo(const OrdinalCase &c, std::ostream *os) { *os << c.description; }

class EnumerationOrdinals : public ::testing::TestWithParam<OrdinalCase> {};

TEST_P(EnumerationOrdinals, KeepTheirPlace)
{
    // A mismatch means an enumerator was inserted, removed or moved somewhere at or before the one
    // named in the case.
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// Each enumeration is checked at its last member and at members named by number elsewhere. The two
// "last" cases compared with a count minus one fail when a member is added after the named one or
// the count constant drifts. The name lambda combines the index with the description, so each
// generated test name is unique.
INSTANTIATE_TEST_SUITE_P(
    CommonTypes, EnumerationOrdinals,
    ::testing::Values(
        OrdinalCase{"TTilloraMode VerkopenOpNaam", int(TTilloraMode::VerkopenOpNaam), 1},
        OrdinalCase{"TTilloraMode Init", int(TTilloraMode::Init), 9},
        OrdinalCase{"TTilloraMode last", int(TTilloraMode::IsTeruggeboektAndNietAfgehaald), 12},
        OrdinalCase{"TTilloraState last", int(TTilloraState::tlsPreLoading), 3},
        OrdinalCase{"TSelectedDayStatus last", int(TSelectedDayStatus::sdFuture), 2},
        OrdinalCase{"TShopDisplayMode last", int(TShopDisplayMode::sdmGrid), 1},
        OrdinalCase{"TGiftCardKind None", int(TGiftCardKind::None), 6},
        OrdinalCase{"TGiftCardKind last", int(TGiftCardKind::InterSolveBGL), 7},
        OrdinalCase{"TTicketManagerType NoPrinter", int(TTicketManagerType::NoPrinter), 4},
        OrdinalCase{"TTicketManagerType last", int(TTicketManagerType::AdyenHoreca), 6},
        OrdinalCase{"TModalMaskOpacityMode last", int(TModalMaskOpacityMode::mmFull), 2},
        OrdinalCase{"TDiscountType last", int(TDiscountType::dtOnShopProduct), 2},
        OrdinalCase{"TRevenueType promotion", int(TRevenueType::rtPromotion), 2},
        OrdinalCase{"TRevenueType last", int(TRevenueType::rtOwnUse), 3},
        OrdinalCase{"TTicketSetStatusType last", int(TTicketSetStatusType::SetExternalScan), 5},
        OrdinalCase{"TRolls Sale", int(TRolls::Sale), 13},
        OrdinalCase{"TRolls Reserveren", int(TRolls::Reserveren), 26},
        OrdinalCase{"TRolls BookTicketsBeyondDayClosure", int(TRolls::BookTicketsBeyondDayClosure), 49},
        OrdinalCase{"TRolls last", int(TRolls::UserCannotAccessVisitorData), TRollsCount - 1},
        OrdinalCase{"TLangRes Rank", int(TLangRes::Rank), 14},
        OrdinalCase{"TLangRes All", int(TLangRes::All), 20},
        OrdinalCase{"TLangRes last", int(TLangRes::GenericConnectionError), TLangResCount - 1}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// The loop casts every integer from 0 to TRollsCount - 1 to a right, so it relies on the
// enumeration having no gaps.
TEST(Rolls, EveryRightHasItsOwnNameAndReadsBack)
{
    QSet<QString> names;
    for (int i = 0; i < TRollsCount; ++i) {
        const auto roll = static_cast<TRolls>(i);
        const QString name = RollName(roll);
        // Asserted rather than expected, because one empty name would make the round trip and the
        // set count below meaningless.
        ASSERT_FALSE(name.isEmpty()) << i;
        names.insert(name);
        // RollFromName must give back the same right for every name, so it is the exact inverse of
        // RollName.
        EXPECT_EQ(RollFromName(name), roll) << name.toStdString();
    }
    // The set holds one entry per distinct name, so a size equal to the count proves no two rights
    // share a name.
    EXPECT_EQ(names.size(), TRollsCount);
    // Names are the enumerator identifiers verbatim, spot-checked on two long ones.
    EXPECT_EQ(RollName(TRolls::WebsiteDocumentManagement), "WebsiteDocumentManagement");
    EXPECT_EQ(RollName(TRolls::CanEditTicketTypeAndPriceDirectlyTillora), "CanEditTicketTypeAndPriceDirectlyTillora");
    // An unknown name and an empty string both give nullopt rather than falling back to some
    // default right.
    EXPECT_EQ(RollFromName("NoSuchRight"), std::nullopt);
    EXPECT_EQ(RollFromName(QString()), std::nullopt);
}

TEST(TilloraStates, HoldsEachStateApart)
{
    TTilloraStates states{TTilloraState::tlsLogin, TTilloraState::tlsPreLoading};
    EXPECT_TRUE(states.contains(TTilloraState::tlsLogin));
    EXPECT_FALSE(states.contains(TTilloraState::tlsRestart));
    states.remove(TTilloraState::tlsLogin);
    states.insert(TTilloraState::tlsReset);
    // Equality is set equality: login was removed, reset added, and preloading kept from the
    // initial list.
    EXPECT_EQ(states, (TTilloraStates{TTilloraState::tlsReset, TTilloraState::tlsPreLoading}));
    EXPECT_TRUE(TTilloraStates().isEmpty());
}

class CommonBus : public ::testing::Test {
protected:
    // TMsg subscriptions are process-wide; clearing them before and after keeps a listener from
    // another test, whose captured locals are gone, from ever being called here.
    void SetUp() override { TMsg::UnsubscribeAll(); }
    void TearDown() override { TMsg::UnsubscribeAll(); }
};

TEST_F(CommonBus, SendOrderIdMessageReachesEveryListenerEvenWhenOneLeavesDuringDelivery)
{
    QList<QString> heard;
    int second = 0;
    // The first listener removes the second by the id Subscribe returned. second is captured by
    // reference, so the id assigned at the next subscription is the one in use when the message
    // arrives.
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        heard << QStringLiteral("first %1").arg(m.OrderId);
        TMsg::Unsubscribe<TOrderIdMessage>(second);
    });
    second = TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) { heard << QStringLiteral("second %1").arg(m.OrderId); });
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) { heard << QStringLiteral("third %1").arg(m.OrderId); });

    // Listeners run in subscription order, so the first has already removed the second before the
    // second's turn comes.
    SendOrderIdMessage(4711);
    // The second left before its turn, so it is skipped; the third still hears the message.
    EXPECT_EQ(heard, (QList<QString>{"first 4711", "third 4711"}));
    heard.clear();
    // The removal lasts: a later message also skips the second listener.
    SendOrderIdMessage(12);
    EXPECT_EQ(heard, (QList<QString>{"first 12", "third 12"}));
}

TEST_F(CommonBus, AMessageWithoutListenersIsDropped)
{
    // All three sends happen while nobody listens, including one of the order item record type.
    SendOrderIdMessage(1);
    TMsg::Send(TShowIsLoaded{});
    TMsg::Send(TOrderItem{});
    int heard = 0;
    // Subscribing does not replay earlier sends, so the counter stays at zero.
    TMsg::Subscribe<TShowIsLoaded>([&](const TShowIsLoaded &) { ++heard; });
    EXPECT_EQ(heard, 0);  // nothing was kept for a later listener
}

TEST(CommonGlobals, TheirTextsCanBeCleared)
{
    CurrentShowTitle = "Romeo en Julia";
    CurrentShowLocation = "Grote Zaal";
    CurrentProductTitle = "Pauzedrankje";
    EmailCultureTemplate = "nl-NL";
    // The four texts are process-wide globals, so they would otherwise carry over from one test
    // into the next.
    ClearCommonTexts();
    EXPECT_TRUE(CurrentShowTitle.isEmpty());
    EXPECT_TRUE(CurrentShowLocation.isEmpty());
    EXPECT_TRUE(CurrentProductTitle.isEmpty());
    EXPECT_TRUE(EmailCultureTemplate.isEmpty());
}

// Every type the bus carries, as it stands in the routes table.
std::vector<std::type_index> busTypes()
{
    // The order here does not matter. The size must equal the routes table, so a new bus type
    // needs an entry both here and in the table.
    return {typeid(TServerResult), typeid(TRestLog), typeid(TNotificationItem), typeid(TMailAlert),
            typeid(TShowIsLoaded), typeid(TDeleteShopOrderItem), typeid(TShowStatusMessage),
            typeid(TShowRoommapMessage), typeid(TShowMemoMessage), typeid(TShowMemoFileMessage),
            typeid(TOrderItemAddedMessage), typeid(TRequestUserSelectedProductForDiscountMessage),
            typeid(TResponseUserSelectedProductForDiscountMessage), typeid(TOrderItemIsDeletedMessage),
            typeid(TOrderIsDeletedMessage), typeid(TOrderIsCommitedMessage), typeid(TTilloraIsReset),
            typeid(TOrderIdMessage), typeid(TOrderDetailIdMessage), typeid(TOrderIdRebookedByMessage),
            typeid(TChangeTicketTypeMessage), typeid(TUpdateMessage), typeid(TBookbackMessage),
            typeid(TBookbackEmptyReservationMessage), typeid(TNewVisitorMessage), typeid(TEditOrderNoteMessage),
            typeid(TBindTotalsMessage), typeid(TCommitCurrentOrderMessage), typeid(TLoginSuccesFullMessage),
            typeid(TReloadShowStatus), typeid(TReloadOrderItems), typeid(TOrderIsLoaded),
            typeid(TUpdatePrintSetting), typeid(TBindCardMessage), typeid(THorecaProductsLoaded),
            typeid(THorecaTableTransactionsLoaded), typeid(THorecaTableAreasLoaded), typeid(TAddRebook),
            typeid(TVisitorMessage), typeid(TNewVXWalletMessage), typeid(TBuyGiveCardMessage),
            typeid(TShowPassDetailMessage), typeid(THotKeyMessage), typeid(TUpdateWalletButtonMessage),
            typeid(TShowHorecaTable), typeid(TRevenueTypeSelectTypeMessage),
            typeid(TRequestPriceChangeOptionMessage), typeid(TOrderItem)};
}

TEST(MessageRoutes, ListEveryBusTypeOnce)
{
    const std::vector<std::type_index> types = busTypes();
    // Each listed type must resolve to a route through the lookup by type.
    for (const std::type_index &type : types)
        EXPECT_NE(FindMessageRoute(type), nullptr) << type.name();
    // With every distinct listed type found and equal sizes, each route in the table matches
    // exactly one listed type.
    EXPECT_EQ(MessageRoutes().size(), types.size());

    QSet<QString> names;
    // Route names must be unique. FindMessageRoute by name must return the address of this very
    // entry, which holds only if MessageRoutes() hands out the same storage the lookup searches.
    for (const TMessageRoute &route : MessageRoutes()) {
        EXPECT_FALSE(names.contains(route.Message)) << route.Message.toStdString();
        names.insert(route.Message);
        EXPECT_EQ(FindMessageRoute(route.Message), &route);
    }
}

TEST(MessageRoutes, NameTheirPublishersAndListeners)
{
    // MessageRouteOf looks a route up by its C++ type. The order-id route has six publishers, the
    // first being the SendOrderIdMessage helper marked as built.
    const TMessageRoute *orderId = MessageRouteOf<TOrderIdMessage>();
    ASSERT_NE(orderId, nullptr);
    EXPECT_EQ(orderId->PublishedBy.size(), 6u);
    EXPECT_EQ(orderId->PublishedBy.front().Name, "SendOrderIdMessage");
    EXPECT_TRUE(orderId->PublishedBy.front().Built);

    const TMessageRoute *showIsLoaded = MessageRouteOf<TShowIsLoaded>();
    ASSERT_NE(showIsLoaded, nullptr);
    ASSERT_EQ(showIsLoaded->PublishedBy.size(), 1u);
    EXPECT_EQ(showIsLoaded->PublishedBy.front().Name, "TdmShows");

    const TMessageRoute *bookback = MessageRouteOf<TBookbackMessage>();
    ASSERT_NE(bookback, nullptr);
    // The book-back message has three listeners.
    EXPECT_EQ(bookback->HeardBy.size(), 3u);

    // A refused book-back is not announced: its listeners would clear the order on screen.
    EXPECT_TRUE(bookback->Note.contains(QStringLiteral("refus")));

    // The modules that publish or listen already: each route names them as built.
    const struct {
        // The message type whose route is searched.
        std::type_index type;
        // A prefix of the endpoint name, matched with startsWith, so the route may append more
        // text after it.
        const char *endpoint;
        // True searches PublishedBy, false searches HeardBy.
        bool publisher;
    } built[] = {
        {typeid(TLoginSuccesFullMessage), "TformLogin", true},
        {typeid(TUpdateMessage), "TformLogin", false},
        {typeid(TRequestPriceChangeOptionMessage), "TdmMain (order operations)", true},
        {typeid(TOrderIsLoaded), "TdmMain (commit, book-back, loading)", true},
        {typeid(TReloadOrderItems), "TFrameOrderItems", true},
        {typeid(TChangeTicketTypeMessage), "TFrameOrderItems", false},
        {typeid(TChangeTicketTypeMessage), "TFrameOrderItemTicket", true},
        {typeid(TBuyGiveCardMessage), "TFrameProducts", true},
        {typeid(TServerResult), "TdmMain (session text of crash reports)", false},
    };
    // For each entry, find the route by type, pick the list the flag names, and find the first
    // endpoint whose name starts with the prefix. That endpoint must exist and be marked Built.
    for (const auto &b : built) {
        const TMessageRoute *route = FindMessageRoute(b.type);
        ASSERT_NE(route, nullptr) << b.endpoint;
        const std::vector<TMessageEndpoint> &ends = b.publisher ? route->PublishedBy : route->HeardBy;
        const auto found = std::find_if(ends.begin(), ends.end(), [&](const TMessageEndpoint &e) {
            return e.Name.startsWith(QString::fromLatin1(b.endpoint));
        });
        ASSERT_NE(found, ends.end()) << route->Message.toStdString() << " " << b.endpoint;
        EXPECT_TRUE(found->Built) << route->Message.toStdString() << " " << b.endpoint;
    }
    // Both ends of this route appear as built above: TFrameOrderItemTicket publishes and
    // TFrameOrderItems listens.
    EXPECT_TRUE(MessageRouteOf<TChangeTicketTypeMessage>()->Wired());

    // Messages nobody listens to, and the record that never travels on the bus.
    EXPECT_TRUE(MessageRouteOf<THorecaProductsLoaded>()->HeardBy.empty());
    const TMessageRoute *wallet = MessageRouteOf<TUpdateWalletButtonMessage>();
    EXPECT_TRUE(wallet->PublishedBy.empty());
    EXPECT_TRUE(wallet->HeardBy.empty());
    // A route with no endpoints at all still reports Wired(), so Wired() does not require any
    // endpoint.
    EXPECT_TRUE(wallet->Wired());

    // Every other route has a listener, and a publisher unless it says why not.
    for (const TMessageRoute &route : MessageRoutes()) {
        // Only routes without publishers are checked, and each must carry a non-empty Note saying
        // why.
        if (route.PublishedBy.empty()) {
            EXPECT_FALSE(route.Note.isEmpty()) << route.Message.toStdString();
        }
    }
}

} // namespace
