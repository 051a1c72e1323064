/*
 * Checks TMsg, a channel per message type. Subscribe and SubscribeWithSender return rising int
 * ids, Send calls each listener of that exact type in subscription order with the sent object
 * itself, and Unsubscribe needs both the type and the id. Most cases cover re-entrant calls:
 * removals during a delivery skip listeners not yet called, stored entries are compacted only
 * after the outermost delivery ends, listeners added mid-delivery wait for a later Send, and
 * nested Sends run depth first. Subscriptions are global, so the fixture clears them on both sides
 * of each test.
 */
#include "platform/TMsg.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct TOrderIdMessage {
    int OrderId;
};
// Same layout as TOrderIdMessage: only the type may keep the two apart.
struct TShowIdMessage {
    int ShowId;
};

class TMsgTest : public ::testing::Test {
protected:
    void SetUp() override { TMsg::UnsubscribeAll(); }
    // Listeners capture this, so clearing after each test keeps a later Send from calling into a
    // destroyed fixture.
    void TearDown() override { TMsg::UnsubscribeAll(); }

    // Subscribes a listener that records "<name>:<OrderId>" in calls.
    int record(const std::string &name)
    {
        return TMsg::Subscribe<TOrderIdMessage>(
            [this, name](const TOrderIdMessage &m) { calls.push_back(name + ":" + std::to_string(m.OrderId)); });
    }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(TMsgTest, DeliversTheSentObjectToEveryListenerInSubscriptionOrder)
{
    const TOrderIdMessage sent{42};
    const TOrderIdMessage *seen = nullptr;
    const int first = record("a");
    const int second = TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        seen = &m;
        calls.push_back("b:" + std::to_string(m.OrderId));
    });
    const int third = record("c");

    TMsg::Send(sent);

    EXPECT_EQ(calls, (Calls{"a:42", "b:42", "c:42"}));
    // Address equality shows the listener got a reference to sent itself.
    EXPECT_EQ(seen, &sent) << "listeners get the sent object, not a copy";
    EXPECT_GT(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(TMsgTest, TypesWithTheSameLayoutAreKeptApart)
{
    record("order");
    int shows = 0;
    const int showListener = TMsg::Subscribe<TShowIdMessage>([&](const TShowIdMessage &m) { shows += m.ShowId; });

    TMsg::Send(TShowIdMessage{7});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(shows, 7);

    TMsg::Send(TOrderIdMessage{1});
    EXPECT_EQ(calls, (Calls{"order:1"}));
    EXPECT_EQ(shows, 7);

    // An id is only known to its own type.
    TMsg::Unsubscribe<TOrderIdMessage>(showListener);
    // shows goes from 7 to 8, so the ShowId listener survived an Unsubscribe of its id under the
    // order type.
    TMsg::Send(TShowIdMessage{1});
    EXPECT_EQ(shows, 8);
}

TEST_F(TMsgTest, SendingWithoutListenersAndEmptyListenersAreHarmless)
{
    TMsg::Send(TShowIdMessage{1});

    // Empty functions still get ids, and Send later passes over them without calling them.
    const int empty = TMsg::Subscribe<TOrderIdMessage>({});
    const int emptyWithSender = TMsg::SubscribeWithSender<TOrderIdMessage>({});
    record("a");
    TMsg::Send(TOrderIdMessage{5});

    EXPECT_GT(empty, 0);
    // Ids differ across the two Subscribe forms.
    EXPECT_NE(empty, emptyWithSender);
    EXPECT_EQ(calls, (Calls{"a:5"}));
}

TEST_F(TMsgTest, UnsubscribedListenerIsNotCalledAgainAndIdsAreNotReused)
{
    const int a = record("a");
    record("b");
    TMsg::Unsubscribe<TOrderIdMessage>(a);
    TMsg::Unsubscribe<TOrderIdMessage>(a);     // twice: ignored
    TMsg::Unsubscribe<TOrderIdMessage>(9999);  // unknown: ignored
    const int c = record("c");

    TMsg::Send(TOrderIdMessage{1});

    EXPECT_EQ(calls, (Calls{"b:1", "c:1"}));
    // a was freed but c got a higher id, so freed ids are not handed out again.
    EXPECT_GT(c, a);
    // Two entries (b and c): with no delivery running, a's removal is compacted at once.
    EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 2u);
}

// Removal during a delivery: a listener that has already run is simply done; one that has
// not run yet is skipped from that point on. The entries are compacted afterwards.
TEST_F(TMsgTest, UnsubscribeDuringDeliverySkipsListenersNotYetCalled)
{
    int self = 0;
    int later = 0;
    const int earlier = record("earlier");
    self = TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        calls.push_back("self:" + std::to_string(m.OrderId));
        TMsg::Unsubscribe<TOrderIdMessage>(self);
        TMsg::Unsubscribe<TOrderIdMessage>(earlier);
        TMsg::Unsubscribe<TOrderIdMessage>(later);
        // earlier, self, later and last are all still stored although three were removed.
        EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 4u)
            << "entries must stay in place while the delivery runs";
    });
    later = record("later");
    record("last");

    TMsg::Send(TOrderIdMessage{1});
    // earlier had run before it was removed, later is skipped, and last still runs.
    EXPECT_EQ(calls, (Calls{"earlier:1", "self:1", "last:1"}));
    // Once the delivery ends, only last remains.
    EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 1u);

    calls.clear();
    TMsg::Send(TOrderIdMessage{2});
    EXPECT_EQ(calls, (Calls{"last:2"}));
}

// A removal made deep in nested deliveries also holds for the outer deliveries still
// running, and compaction waits for the outermost one.
TEST_F(TMsgTest, UnsubscribeInNestedDeliveryHoldsForTheOuterDelivery)
{
    int victim = 0;
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        calls.push_back("sender:" + std::to_string(m.OrderId));
        if (m.OrderId == 1)
            TMsg::Send(TOrderIdMessage{2});
    });
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        calls.push_back("remover:" + std::to_string(m.OrderId));
        if (m.OrderId == 2) {
            TMsg::Unsubscribe<TOrderIdMessage>(victim);
            // Three entries: victim stays stored while the outer delivery of 1 is still running.
            EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 3u);
        }
    });
    victim = record("victim");

    TMsg::Send(TOrderIdMessage{1});

    // Trace: sender:1 sends 2, whose delivery runs sender:2 and remover:2, and remover:2 removes
    // victim. Back in delivery 1, remover:1 runs and victim is skipped, so it is never called.
    EXPECT_EQ(calls, (Calls{"sender:1", "sender:2", "remover:2", "remover:1"}));
    // Compaction happens once the outermost delivery ends.
    EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 2u);
}

TEST_F(TMsgTest, ListenerSubscribedDuringDeliveryWaitsForTheNextDelivery)
{
    bool subscribed = false;
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        calls.push_back("outer:" + std::to_string(m.OrderId));
        if (!subscribed) {
            subscribed = true;
            // new joins during delivery 1, so it misses 1 but gets 11.
            record("new");
            // A delivery that starts after the subscription includes the new listener.
            TMsg::Send(TOrderIdMessage{m.OrderId + 10});
        }
    });

    TMsg::Send(TOrderIdMessage{1});
    EXPECT_EQ(calls, (Calls{"outer:1", "outer:11", "new:11"}));

    calls.clear();
    TMsg::Send(TOrderIdMessage{2});
    EXPECT_EQ(calls, (Calls{"outer:2", "new:2"}));
}

TEST_F(TMsgTest, NestedSendsOfOtherAndSameTypeRunDepthFirst)
{
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &m) {
        calls.push_back("order-begin:" + std::to_string(m.OrderId));
        TMsg::Send(TShowIdMessage{m.OrderId * 10});
        if (m.OrderId < 3)
            TMsg::Send(TOrderIdMessage{m.OrderId + 1});
        calls.push_back("order-end:" + std::to_string(m.OrderId));
    });
    TMsg::Subscribe<TShowIdMessage>([&](const TShowIdMessage &m) {
        calls.push_back("show:" + std::to_string(m.ShowId));
        if (m.ShowId == 20)
            record("late");  // subscribing to another type's channel mid-delivery
    });

    TMsg::Send(TOrderIdMessage{1});

    // late subscribes to orders during show:20, inside deliveries 2 and 1. Only delivery 3, which
    // starts after that, calls it, after the first listener ends.
    EXPECT_EQ(calls, (Calls{"order-begin:1", "show:10", "order-begin:2", "show:20", "order-begin:3", "show:30",
                            "order-end:3", "late:3", "order-end:2", "order-end:1"}));
}

TEST_F(TMsgTest, SenderReachesListenersThatAskForIt)
{
    QObject table;
    std::vector<const QObject *> senders;
    TMsg::SubscribeWithSender<TOrderIdMessage>([&](const QObject *sender, const TOrderIdMessage &m) {
        senders.push_back(sender);
        calls.push_back("with-sender:" + std::to_string(m.OrderId));
    });
    record("plain");

    TMsg::Send(TOrderIdMessage{1}, &table);
    // Without a sender, listeners that ask for one get nullptr.
    TMsg::Send(TOrderIdMessage{2});

    EXPECT_EQ(calls, (Calls{"with-sender:1", "plain:1", "with-sender:2", "plain:2"}));
    EXPECT_EQ(senders, (std::vector<const QObject *>{&table, nullptr}));
}

TEST_F(TMsgTest, UnsubscribeAllDuringDeliveryStopsTheRestOfIt)
{
    TMsg::Subscribe<TOrderIdMessage>([&](const TOrderIdMessage &) {
        calls.push_back("clearer");
        // Clearing all subscriptions mid-delivery also skips the after listener that was next in
        // this same delivery.
        TMsg::UnsubscribeAll();
    });
    record("after");

    TMsg::Send(TOrderIdMessage{1});
    TMsg::Send(TOrderIdMessage{2});

    EXPECT_EQ(calls, (Calls{"clearer"}));
    EXPECT_EQ(tmsg_detail::storedSubscriptionCount(typeid(TOrderIdMessage)), 0u);
}

// Global because a Qt message handler is a plain function pointer and cannot capture.
QStringList *capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && capturedWarnings)
        capturedWarnings->append(text);
}

TEST_F(TMsgTest, SendFromAnotherThreadIsReported)
{
    QStringList warnings;
    capturedWarnings = &warnings;
    // The previous handler is kept so it can be put back once the thread is done.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    record("a");

    // join waits for the send, so its warning is captured before the handler is restored.
    std::thread([] { TMsg::Send(TOrderIdMessage{1}); }).join();

    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    // Exactly one warning: the send is reported once.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QLatin1String("main thread"))) << warnings.first().toStdString();
}

} // namespace
