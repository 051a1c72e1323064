/*
 * Tests the show list module: the filter text built from search words, genre and show ids, and
 * what that filter selects in a table filled from JSON. It also tests the default TShowFilter
 * period and loading shows from the fake server. ShowsFilterText has no side effects and returns
 * nullopt, filling badId, when an id is not an integer. ShowsSetFilter applies the text to
 * TableShows and publishes an error notification on refusal. ShowsLoad sends the period and series
 * as headers, calls its completion callback, and then publishes TShowIsLoaded, which the load
 * fixture waits for.
 */
#include "DemoProgramme.h"
#include "DemoResources.h"
#include "ShowResources.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

using testsupport::waitUntil;

namespace {

// ---------------------------------------------------------------- the filter text, as a table

struct FilterCase {
    const char *description;
    const char *searchText;
    // In the rows, -1 leaves out the genre clause, while 0 is a real genre and adds "GenreId = 0".
    int genreId;
    // Comma-separated show ids; blanks around items and empty items are allowed.
    const char *showIds;
    const char *expected;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.description; }

class ShowsFilterText : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ShowsFilterText, IsBuiltAsTheFilterReadsIt)
{
    const FilterCase &c = GetParam();
    const std::optional<QString> text = TdmShows::ShowsFilterText(QString::fromUtf8(c.searchText), c.genreId,
                                                                  QString::fromUtf8(c.showIds));
    // Every row holds valid ids, so a text is always expected here.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->toStdString(), c.expected);
}

// Each word becomes its own group that matches Title, SubTitle or location, and the groups are
// joined with "and". The genre clause follows the words and the id group comes last. A single
// quote in a word is doubled, so o'neill becomes o''neill.
INSTANTIATE_TEST_SUITE_P(
    DmShows, ShowsFilterText,
    ::testing::Values(
        FilterCase{"genre and ids", "", 7, "3,5", "GenreId = 7 and ((Id = 3) or (Id = 5))"},
        FilterCase{"two words", "romeo julia", -1, "",
                   "((Title LIKE '%romeo%')or (SubTitle LIKE '%romeo%')or (location LIKE '%romeo%')) and "
                   "((Title LIKE '%julia%')or (SubTitle LIKE '%julia%')or (location LIKE '%julia%'))"},
        FilterCase{"blanks around and between words are skipped, quotes doubled", "  o'neill   ", -1, "",
                   "((Title LIKE '%o''neill%')or (SubTitle LIKE '%o''neill%')or (location LIKE '%o''neill%'))"},
        FilterCase{"word and genre", "jazz", 2, "",
                   "((Title LIKE '%jazz%')or (SubTitle LIKE '%jazz%')or (location LIKE '%jazz%')) and GenreId = 2"},
        FilterCase{"ids alone, trimmed, an empty item skipped", "", -1, " 3 , 5,", "((Id = 3) or (Id = 5))"},
        FilterCase{"word, genre and one id", "zaal", 0, "1004",
                   "((Title LIKE '%zaal%')or (SubTitle LIKE '%zaal%')or (location LIKE '%zaal%')) and GenreId = 0 "
                   "and ((Id = 1004))"}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(ShowsFilterIds, OnlyIntegersGetIntoTheFilter)
{
    // Text after an id, a decimal, a semicolon separator and an attempt to close the id group are
    // all refused, and the bad item is reported through badId.
    for (const char *ids : {"3,abc", "3 or 1=1", "5);(Id = 6", "1.5", "3;4"}) {
        QString badId;
        EXPECT_EQ(TdmShows::ShowsFilterText(QString(), -1, QString::fromLatin1(ids), &badId), std::nullopt) << ids;
        EXPECT_FALSE(badId.isEmpty()) << ids;
    }
}

TEST(ShowFilter, ANewFilterCoversTheBusinessDayUpToTenYearsAhead)
{
    {
        // At 02:30 the business day still began at 03:00 the day before. The end is exactly ten
        // years after the clock time, 2036-12-12 02:30.
        ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(2, 30)));
        const TShowFilter filter;
        // Before 03:00 the business day began yesterday.
        EXPECT_EQ(filter.StartDateTime, QDateTime(QDate(2026, 12, 11), QTime(3, 0)));
        EXPECT_EQ(filter.EndDateTime, QDateTime(QDate(2036, 12, 12), QTime(2, 30)));
        EXPECT_EQ(filter.SerieId, 0);
        EXPECT_TRUE(filter.IncludedShowIds.isEmpty());
    }
    // At 03:00 exactly, the business day is already today.
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(3, 0)));
    EXPECT_EQ(TShowFilter().StartDateTime, QDateTime(QDate(2026, 12, 12), QTime(3, 0)));
}

TEST(ShowsVpn, AppendsOrStartsTheText)
{
    QString vpn;
    // AddtoVPN only appends, so the caller supplies the "/" separator.
    TdmShows::AddtoVPN(vpn, QStringLiteral("15"));
    EXPECT_EQ(vpn, "15");
    TdmShows::AddtoVPN(vpn, QStringLiteral("/20"));
    EXPECT_EQ(vpn, "15/20");
}

// ---------------------------------------------------------------- what the filter selects

QJsonObject showRow(int id, const char *title, const char *subTitle, const char *location, int genreId,
                    const char *start)
{
    // The fixed lengths 15, 20 and 5 are what give the calculated Vpn field "15/20/5".
    return QJsonObject{{"Id", id},           {"Title", title},      {"SubTitle", subTitle},
                       {"location", location}, {"GenreId", genreId}, {"DateTimeStart", start},
                       {"LengthPreShow", 15}, {"LengthPause", 20},  {"LengthAfterShow", 5}};
}

class ShowsFilterSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMsg::UnsubscribeAll();
        // Start dates do not follow id order, so the sorting can be seen: show 2, on the 11th,
        // comes first. Titles mix upper and lower case to test case-insensitive matching.
        const QJsonArray rows{
            showRow(1, "Romeo en Julia", "Het Zuidelijk Toneel", "Grote Zaal", 1, "2026-12-12T20:15:00.000Z"),
            showRow(2, "ROMEO", "met JULIA", "Kleine Zaal", 1, "2026-12-11T20:15:00.000Z"),
            showRow(3, "Romeo", "solo", "Zaal Julia", 2, "2026-12-13T14:30:00.000Z"),
            showRow(4, "Romeo", "solo", "Grote Zaal", 1, "2026-12-14T20:15:00.000Z"),
            showRow(5, "Julia", "", "Foyer", 7, "2026-12-15T16:00:00.000Z"),
            showRow(6, "O'Neill", "", "Foyer", 7, "2026-12-16T16:00:00.000Z"),
        };
        const QByteArray body = QJsonDocument(QJsonObject{{"shows", rows}}).toJson();
        // Filling reads the array under the "shows" key of the body.
        ASSERT_TRUE(shows.TableShows->fillFromJson(body, QStringLiteral("shows")));
    }
    void TearDown() override { TMsg::UnsubscribeAll(); }

    // Reads the ids through the current filter, since the row count and the values follow it.
    QList<int> visibleIds() const
    {
        QList<int> ids;
        for (int row = 0; row < shows.TableShows->recordCount(); ++row)
            ids << shows.TableShows->valueAt(row, QStringLiteral("Id")).toInt();
        return ids;
    }

    TdmShows shows;
};

TEST_F(ShowsFilterSelection, KeepsItsRowsInStartOrderWithTheCalculatedFields)
{
    EXPECT_EQ(visibleIds(), (QList<int>{2, 1, 3, 4, 5, 6}));
    shows.TableShows->first();
    EXPECT_EQ(shows.TableShows->asString("Vpn"), "15/20/5");
    // DateShow is the date of the start at midnight; the first row starts on 11 December.
    EXPECT_EQ(shows.TableShows->asDateTime("DateShow"), QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
}

TEST_F(ShowsFilterSelection, TwoWordsSelectShowsWithBothInAnyFieldWithoutRegardToCase)
{
    ASSERT_TRUE(shows.ShowsSetFilter(QStringLiteral("romeo julia"), -1, QString()));
    // Show 2 has both words in other letter case, 1 has them in title and subtitle, and 3 has
    // "Julia" only in its location. Show 4 lacks "julia" and show 5 lacks "romeo".
    EXPECT_EQ(visibleIds(), (QList<int>{2, 1, 3}));
}

TEST_F(ShowsFilterSelection, GenreAndIdsSelectTogether)
{
    // Ids 3 and 5 with genre 7 leave only show 5, because show 3 is in genre 2.
    ASSERT_TRUE(shows.ShowsSetFilter(QString(), 7, QStringLiteral("3,5")));
    EXPECT_EQ(visibleIds(), (QList<int>{5}));
    ASSERT_TRUE(shows.ShowsSetFilter(QString(), 1, QString()));
    EXPECT_EQ(visibleIds(), (QList<int>{2, 1, 4}));
    ASSERT_TRUE(shows.ShowsSetFilter(QStringLiteral("o'neill"), -1, QString()));
    EXPECT_EQ(visibleIds(), (QList<int>{6}));
}

TEST_F(ShowsFilterSelection, NothingToFilterOnClearsTheFilter)
{
    ASSERT_TRUE(shows.ShowsSetFilter(QStringLiteral("julia"), -1, QString()));
    // No words, no genre and no ids remove the filter entirely, so all six rows come back.
    ASSERT_TRUE(shows.ShowsSetFilter(QString(), -1, QString()));
    EXPECT_FALSE(shows.TableShows->filtered());
    EXPECT_EQ(visibleIds().size(), 6);
}

TEST_F(ShowsFilterSelection, ABadIdIsRefusedWithANoticeAndTheFilterStays)
{
    QList<TNotificationItem> notices;
    TMsg::Subscribe<TNotificationItem>([&](const TNotificationItem &n) { notices << n; });
    ASSERT_TRUE(shows.ShowsSetFilter(QString(), 1, QString()));

    // The refused id is quoted in one Error notice, and the earlier genre-1 selection stays in
    // force.
    EXPECT_FALSE(shows.ShowsSetFilter(QString(), -1, QStringLiteral("3) or (1=1")));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().NotificationType, TNotificationType::Error);
    EXPECT_TRUE(notices.first().msg.contains("3) or (1=1")) << notices.first().msg.toStdString();
    EXPECT_EQ(visibleIds(), (QList<int>{2, 1, 4}));
}

TEST_F(ShowsFilterSelection, ResetClearsTheFilterAndClosesTheTable)
{
    ASSERT_TRUE(shows.ShowsSetFilter(QStringLiteral("julia"), -1, QString()));
    shows.Reset();
    EXPECT_FALSE(shows.TableShows->isActive());
    EXPECT_FALSE(shows.TableShows->filtered());
    EXPECT_TRUE(shows.TableShows->filterText().isEmpty());
}

// ---------------------------------------------------------------- loading from the server

class ShowsLoadTest : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        // The member's bearer token goes on the client, and the client is made the main REST
        // client so the module's loads use it.
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        setMainRestClient(client.get());
        // Every TShowIsLoaded announcement is recorded as "loaded", after any "finished" the
        // completion callback adds.
        TMsg::Subscribe<TShowIsLoaded>([this](const TShowIsLoaded &) { events << QStringLiteral("loaded"); });
    }
    void TearDown() override
    {
        setMainRestClient(nullptr);
        FakeServerFixture::TearDown();
    }

    // The period runs from 03:00 to 03:00. IncludedShowIds is filled so a test can show that it is
    // not sent.
    TShowFilter period(const QDate &from, const QDate &to, int serieId = 0) const
    {
        TShowFilter filter;
        filter.StartDateTime = QDateTime(from, QTime(3, 0));
        filter.EndDateTime = QDateTime(to, QTime(3, 0));
        filter.SerieId = serieId;
        filter.IncludedShowIds = {1001};
        return filter;
    }

    void load(TdmShows &shows, const TShowFilter &filter)
    {
        // The wait is for the count of "loaded" to grow beyond its value before this load, so a
        // second load in one test waits for its own announcement.
        const int before = events.count(QStringLiteral("loaded"));
        shows.ShowsLoad(filter, [this] { events << QStringLiteral("finished"); });
        ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("loaded")) > before; }));
    }

    QList<int> ids(const TdmShows &shows) const
    {
        QList<int> result;
        for (int row = 0; row < shows.TableShows->recordCount(); ++row)
            result << shows.TableShows->valueAt(row, QStringLiteral("Id")).toInt();
        return result;
    }

    QList<int> programmeIds(const QDate &from, const QDate &to, int serieId = 0) const
    {
        // Mirrors the server's selection: both bounds are inclusive, and series 0 means every
        // series.
        QList<int> result;
        for (const FakeShow &show : server->state().programme.shows) {
            if (show.start >= QDateTime(from, QTime(3, 0)) && show.start <= QDateTime(to, QTime(3, 0))
                && (serieId == 0 || show.serieId == serieId))
                result << show.id;
        }
        return result;
    }

    QStringList events;
};

TEST_F(ShowsLoadTest, LoadsThePeriodInStartOrderAndAnnouncesItAfterTheCompletion)
{
    TdmShows shows;
    const QDate today = QDate::currentDate();
    load(shows, period(today, today.addDays(2)));

    // The completion callback runs before the TShowIsLoaded announcement.
    EXPECT_EQ(events, (QStringList{"finished", "loaded"}));
    const QList<int> expected = programmeIds(today, today.addDays(2));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ids(shows), expected);

    const RecordedRequest request = server->requestsFor(QStringLiteral("shows")).last();
    // Bounds are sent as the date followed by "T03:00:00.000Z".
    EXPECT_EQ(request.header("FromDateTime"), today.toString("yyyy-MM-dd") + "T03:00:00.000Z");
    EXPECT_EQ(request.header("ToDateTime"), today.addDays(2).toString("yyyy-MM-dd") + "T03:00:00.000Z");
    EXPECT_EQ(request.header("SerieId"), "0");
    // The filter's show list is not sent.
    EXPECT_FALSE(request.hasHeader("IncludedShowIds"));

    const FakeShow *first = server->state().programme.show(expected.first());
    shows.TableShows->first();
    EXPECT_EQ(shows.TableShows->asString("Title"), first->title);
    EXPECT_EQ(shows.TableShows->asDateTime("DateTimeStart"), first->start);
    // The table's capacity is the show's number of free places.
    EXPECT_EQ(shows.TableShows->asInteger("capacity"), first->freePlaces());
}

TEST_F(ShowsLoadTest, ASeriesNarrowsThePeriod)
{
    TdmShows shows;
    const QDate today = QDate::currentDate();
    load(shows, period(today.addDays(-1), today.addDays(6), 2));
    const QList<int> expected = programmeIds(today.addDays(-1), today.addDays(6), 2);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ids(shows), expected);
}

TEST_F(ShowsLoadTest, TheServersSingleRowWithIdZeroGivesAnEmptyTableAlsoUnderAFilter)
{
    TdmShows shows;
    const QDate farAway = QDate::currentDate().addYears(3);
    // Three years ahead the server sends a single row with id 0, which the module drops, leaving
    // an active but empty table.
    load(shows, period(farAway, farAway.addDays(1)));
    EXPECT_TRUE(shows.TableShows->isActive());
    EXPECT_EQ(shows.TableShows->recordCount(), 0);

    // With a filter that would hide the row, it must still not survive to reappear later.
    ASSERT_TRUE(shows.ShowsSetFilter(QStringLiteral("romeo"), -1, QString()));
    // The reload happens under a filter that would hide that row; clearing the filter afterwards
    // must still show no rows.
    load(shows, period(farAway, farAway.addDays(1)));
    shows.ShowsClearFilter();
    EXPECT_EQ(shows.TableShows->recordCount(), 0);
}

TEST_F(ShowsLoadTest, AFailedLoadKeepsTheRowsAndStillFinishesAndAnnounces)
{
    TdmShows shows;
    const QDate today = QDate::currentDate();
    load(shows, period(today, today.addDays(1)));
    const QList<int> before = ids(shows);
    ASSERT_FALSE(before.isEmpty());

    // A server error keeps the rows of the previous load, yet the callback and the announcement
    // still come in the same order.
    server->script500(QStringLiteral("shows"));
    events.clear();
    load(shows, period(today.addDays(2), today.addDays(3)));
    EXPECT_EQ(events, (QStringList{"finished", "loaded"}));
    EXPECT_EQ(ids(shows), before);
}

TEST_F(ShowsLoadTest, InstancesKeepTheirOwnPeriod)
{
    TdmShows list;
    TdmShows oneDay;
    const QDate today = QDate::currentDate();
    // Two instances loaded for different periods must each keep their own rows.
    load(list, period(today.addDays(-1), today.addDays(6)));
    load(oneDay, period(today.addDays(1), today.addDays(2)));
    EXPECT_EQ(ids(list), programmeIds(today.addDays(-1), today.addDays(6)));
    EXPECT_EQ(ids(oneDay), programmeIds(today.addDays(1), today.addDays(2)));
}

TEST_F(ShowsLoadTest, TheServerRefusesWithoutTheMembersToken)
{
    client->removeHeader(QStringLiteral("Authorization"));
    TdmShows shows;
    std::optional<TServerResult> result;
    // The refusal is observed as a published TServerResult carrying status 401, and the table is
    // never opened.
    TMsg::Subscribe<TServerResult>([&](const TServerResult &r) { result = r; });
    shows.ShowsLoad(period(QDate::currentDate(), QDate::currentDate().addDays(1)), {});
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->StatusCode, 401);
    EXPECT_FALSE(shows.TableShows->isActive());
}

} // namespace
