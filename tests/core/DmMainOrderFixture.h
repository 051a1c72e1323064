/*
 * Sets up a TdmMain data module for each test against the fake server loaded with the demo
 * resources, a bearer token, the Sale role, one till and one account, and resets the global
 * current-show and order-count values the module reads. Tests then build orders through helpers:
 * eveningShow picks a show from the server's programme, itemOf turns one of its ticket types into
 * an item, and add or addTickets drive OrderAddItem and wait until its completion has run.
 * takenOnServer and takenInTill read the same place count from the server state and from the
 * till's capacity table, so the two can be compared after each step. Messages published during a
 * test are collected by subscriptions made in SetUp.
 */
#pragma once

// The main data module against the fake server with a member, a till and a user in place,
// and helpers to build an order through it. Shared by the order and commit tests.

#include "DemoProgramme.h"
#include "DemoResources.h"
#include "support/LoggedInTillFixture.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ordertest {

// Wraps the value under a single root key, so fillFromJson can be given that key as its path;
// rootJson("t", [...]) gives {"t": [...]}.
inline QByteArray rootJson(const char *root, const QJsonValue &value)
{
    return QJsonDocument(QJsonObject{{QString::fromLatin1(root), value}}).toJson();
}

// What OrderAddItem's completion reported.
struct Added {
    // Set by the completion. add checks it only after a request was sent, so on a local refusal it
    // shows whether the completion has already run.
    bool called = false;
    // Tells a null result pointer apart from an error result; result below is copied only when
    // this is true.
    bool hadResult = false;
    TServerResult result;
    // Stays 0 when the completion reports no line, as the refusal tests expect.
    int orderItemId = 0;
    bool created = false;
};

class DmMainOrderFixture : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        // The base fixture provides server and client, which every step below uses.
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        main = std::make_unique<TdmMain>();
        // Every order resource answers 401 without this header, as
        // EveryOrderResourceAsksForTheMembersToken shows.
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        // The data module sends through this global client; TearDown sets it back to null.
        setMainRestClient(client.get());
        setMember({});
        setRoles({QStringLiteral("Sale")});
        // Each table is filled under a one-key root, and that root is passed as the path to read
        // from.
        ASSERT_TRUE(main->TableTilloras->fillFromJson(
            rootJson("t", QJsonArray{QJsonObject{{"id", 18}, {"name", "Kassa Foyer"}, {"tilloraType", 0}}}), "t"));
        ASSERT_TRUE(main->TableAccount->fillFromJson(
            rootJson("a", QJsonObject{{"id", 1}, {"name", "Mila Manager"}, {"isSuperUser", false}}), "a"));
        // These globals are not members of the fixture, so each test starts from the same values
        // instead of what the previous test left behind.
        CurrentShowId = 0;
        CurrentShowTitle.clear();
        CurrentProductTitle.clear();
        // A start about two hundred years back; TheDayClosureFollowsTheCurrentShow shows that with
        // this start an add is not refused by the day closure, even with the Sale role alone.
        CurrentShowStart = Clock::now().addMonths(-2400);
        EmailCultureTemplate = QStringLiteral("nl-NL");
        OrderLineCounts = TOrderLineCounts();
        // Each subscription appends to a list the tests read; the ids returned by Subscribe are
        // kept in m_subscriptions.
        m_subscriptions = {
            TMsg::Subscribe<TNotificationItem>([this](const TNotificationItem &n) { notifications.append(n); }),
            TMsg::Subscribe<TOrderItemAddedMessage>([this](const TOrderItemAddedMessage &m) { addedMessages.append(m); }),
        };
    }

    void TearDown() override
    {
        // The data module goes first, while the client it was given still exists; the global
        // pointer is then cleared before the base fixture's own teardown.
        main.reset();
        setMainRestClient(nullptr);
        FakeServerFixture::TearDown();
    }

    // Member options over a plain member: no room maps, reservations or variable prices.
    void setMember(const QJsonObject &options)
    {
        // The base keys; QJsonObject::insert replaces a key that is already there, so options can
        // override these three as well as add new ones.
        QJsonObject member{{"Name", "Theater De Demo"}, {"HasRanks", true}, {"HasTicketCategories", true}};
        for (auto it = options.begin(); it != options.end(); ++it)
            member.insert(it.key(), it.value());
        ASSERT_TRUE(main->TableMember->fillFromJson(rootJson("clientMemberEnt", member), "clientMemberEnt"));
    }

    void setRoles(const QStringList &roles)
    {
        // One row with a "Rol" column per role. The day-closure test relies on a later call
        // leaving only the roles it is given.
        QJsonArray rows;
        for (const QString &role : roles)
            rows.append(QJsonObject{{"Rol", role}});
        ASSERT_TRUE(main->TableRoles->fillFromJson(rootJson("r", rows), "r"));
    }

    // The grand-hall evening show `dayOffset` days from today (today: 62% sold, +2 sold out).
    const FakeShow &eveningShow(int dayOffset = 0) const
    {
        // Matches on the show's date and the grand hall; the first show found on that date is
        // returned.
        const QDate day = QDate::currentDate().addDays(dayOffset);
        for (const FakeShow &show : server->state().programme.shows) {
            if (show.start.date() == day && show.locationId == DemoIds::GrandHall)
                return show;
        }
        // Marks the test failed but still returns a reference, taken from the server's own list,
        // so the caller can go on.
        ADD_FAILURE() << "no grand hall show on that day";
        return server->state().programme.shows.first();
    }

    // An item of the show's ticket type, as the till builds one.
    static TOrderItem itemOf(const FakeShow &show, int ticketTypeId, int count)
    {
        const FakeTicketType *type = show.ticketType(ticketTypeId);
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value; an unknown type gives a default item.
        EXPECT_NE(type, nullptr);
        TOrderItem item;
        if (!type)
            return item;
        item.Count = count;
        item.TicketTypeId = type->id;
        item.RankId = type->rankId;
        item.SalePrice = Currency::fromCents(type->salePriceCents);
        // The line total is the unit price times count: two tickets at 32.50 give 65, which the
        // first test reads back from the request body.
        item.ProductPrice = item.SalePrice * count;
        item.BookPrice = Currency::fromCents(type->bookingPriceCents);
        item.BTW = Currency::fromCents(type->taxCents);
        item.SortOrder = type->sortOrder;
        item.Ticketname = type->name;
        item.Prio = type->prio;
        item.ShowId = show.id;
        item.ShowTitle = show.title;
        return item;
    }

    Added add(int count, std::optional<TOrderItem> item = std::nullopt, const QString &seats = {})
    {
        Added added;
        // OrderAddItem reports whether it sent a request; the completion copies what it gets into
        // the local Added.
        const bool sent = main->OrderAddItem(
            count, seats,
            [&added](const TServerResult *result, int orderItemId, bool created) {
                added.called = true;
                added.hadResult = result != nullptr;
                if (result)
                    added.result = *result;
                added.orderItemId = orderItemId;
                added.created = created;
            },
            std::move(item));
        // Waits only for a sent request; otherwise the caller checks called to see whether the
        // completion has already run.
        if (sent) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return added.called; }));
        }
        return added;
    }

    Added addTickets(const FakeShow &show, int ticketTypeId, int count)
    {
        // The global current show is set to the item's show as well, so both point at the same
        // show.
        CurrentShowId = show.id;
        return add(count, itemOf(show, ticketTypeId, count));
    }

    // A payment row of the order, as the payment dialog leaves it.
    void addPayment(int paymentTypeId, Currency amount, const QString &card = {}, bool complete = false)
    {
        testsupport::addPaymentRow(*main, paymentTypeId, amount, card, complete);
    }

    // The places of a rank and group the server holds: sold, locked by open orders, reserved.
    int takenOnServer(int showId, int rankId, int groupId) const
    {
        const FakeShow *show = server->state().programme.show(showId);
        // Sums sold, locked and reserved for the first capacity row matching rank and group.
        for (const FakeCapacity &c : show->capacities) {
            if (c.rankId == rankId && c.capacityGroupId == groupId)
                return c.sold + c.locked + c.reserved;
        }
        // -1 when no row matches, so a missing capacity cannot be taken for an empty one.
        return -1;
    }

    // The same count as the till's copy of the capacities shows it.
    int takenInTill(int rankId, int groupId) const
    {
        MemTable &c = *main->TableCapacitiesAvailable;
        for (int row = 0; row < c.recordCount(); ++row) {
            // Reads the first row with the same rank and group from the till's copy and sums the
            // same three columns.
            if (c.valueAt(row, "rankId").toInt() == rankId && c.valueAt(row, "capacityGroupId").toInt() == groupId)
                return c.valueAt(row, "sold").toInt() + c.valueAt(row, "locked").toInt()
                    + c.valueAt(row, "reserved").toInt();
        }
        return -1;
    }

    QList<int> lineIds() const
    {
        QList<int> ids;
        // In table row order; the tests take first() as the line added last.
        for (int row = 0; row < main->TableOrderDetails->recordCount(); ++row)
            ids << main->TableOrderDetails->valueAt(row, "OrderItemId").toInt();
        return ids;
    }

    // Puts order lines in the till without a server (fields as the server sends them).
    void fillLines(const QJsonArray &lines)
    {
        ASSERT_TRUE(main->TableOrderDetails->fillFromJson(rootJson("orderDetails", lines), "orderDetails"));
    }

    void setOrderRow(int id, int status, bool isPayed = false)
    {
        // Closing and opening empties the table, so it holds exactly one order row afterwards.
        main->TableOrder->close();
        main->TableOrder->open();
        // Values are positional in the table's field order: id, the paid flag, the status, then a
        // false flag and an empty string.
        main->TableOrder->appendRecord({id, isPayed, status, false, QString()});
    }

    bool notified(const QString &text, TNotificationType type) const
    {
        // Both the text and the notification type must match exactly.
        for (const TNotificationItem &n : notifications) {
            if (n.msg == text && n.NotificationType == type)
                return true;
        }
        return false;
    }

    // Created anew in each SetUp and destroyed first in TearDown.
    std::unique_ptr<TdmMain> main;
    QList<TNotificationItem> notifications;
    QList<TOrderItemAddedMessage> addedMessages;

private:
    // The ids returned by TMsg::Subscribe for the two subscriptions made in SetUp.
    QList<int> m_subscriptions;
};

} // namespace ordertest
