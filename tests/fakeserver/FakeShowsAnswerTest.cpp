/*
 * Byte-exact tests of the demo "shows" answer. SetUp swaps the demo programme for two shows. One
 * has quotes, a backslash, control characters and non-ASCII text; the other has milliseconds and a
 * serie id. The shows() helper sends the bearer token and date-range headers. Expected bodies are
 * the envelope prefix plus the rows built below. The second test edits the server state between
 * two asks to show the answer is computed from the current programme.
 */
#include "RawClientFixture.h"

#include "DemoResources.h"
#include "FakeState.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The whole answer to "shows", byte for byte: the till's parser and the tests that read
// answers as text depend on the member order, the date texts and the escapes staying exactly
// as they are.
class FakeShowsAnswer : public RawClientFixture {
protected:
    void SetUp() override
    {
        RawClientFixture::SetUp();
        registerDemoResources(server);
        // A reference into the server, so edits here and in the tests change what the route
        // answers.
        FakeState &state = server.state();
        // Clears the demo's own shows so only the two defined here are listed.
        state.programme.shows.clear();

        FakeShow evening;
        evening.id = 9101;
        evening.title = QStringLiteral("Caf\u00e9 \"De Zaal\" \\ deel 1");
        evening.subTitle = QStringLiteral("rij 3\tstoel");
        // In the expected row the euro sign stays raw and the newline becomes \n, as the tab in
        // the subtitle becomes \t.
        evening.memo = QStringLiteral("Jarig: taart \u20ac 5\n2e regel");
        evening.hasMemoFile = true;
        // The clock time is written with a Z and no shift: 20:00 becomes
        // "2026-12-24T20:00:00.000Z". Door open is 45 minutes earlier (19:15), door closed 15
        // minutes later (20:15), and start of sale 60 days earlier (2026-10-25).
        evening.start = QDateTime(QDate(2026, 12, 24), QTime(20, 0));
        evening.end = QDateTime(QDate(2026, 12, 24), QTime(22, 30));
        evening.location = QStringLiteral("Grote Zaal");
        evening.locationId = 3;
        evening.genreId = 4;
        evening.timeSlotId = 5;
        evening.roommapId = 6;
        evening.lengthPreShow = 10;
        evening.lengthPause = 20;
        evening.lengthAfterShow = 30;
        evening.scanCount = 12;
        // Sold 49 and capacity 55 in the expected row come from these entries. The second test
        // shows that 10 more sold in the first entry raise Sold to 59 and lower capacity to 45.
        evening.capacities = {{1, 1, QStringLiteral("Parterre"), 100, 2, 3, 40}, {2, 1, QStringLiteral("Balkon"), 5, 1, 2, 9}};

        FakeShow matinee;
        matinee.id = 9102;
        matinee.serieId = 77;
        matinee.title = QStringLiteral("Matinee");
        // The 250 ms carry into every derived time: 00:30:15.250 gives door open 23:45:15.250 the
        // day before and start of sale 2026-11-03.
        matinee.start = QDateTime(QDate(2027, 1, 2), QTime(0, 30, 15, 250));

        state.programme.shows << evening << matinee;
    }

    // The default serie id "0" lists every show in the period, while "77" lists only the matinee.
    HttpAnswer shows(const QByteArray &from, const QByteArray &to, const QByteArray &serieId = "0")
    {
        return get(QStringLiteral("shows"),
                   {{"Authorization", "Bearer " + server.state().member.bearerToken.toUtf8()},
                    {"FromDateTime", from},
                    {"ToDateTime", to},
                    {"SerieId", serieId}});
    }
};

constexpr const char *envelopeStart = R"({"hasMessage":false,"confirmationMessage":"","hasError":false,"notification":4,"message":"",)";

// Keys are sorted by code point, so the capitalised names come before capacity, location and
// scanCount.
std::string eveningRow()
{
    return R"({"DateTimeDoorClosed":"2026-12-24T20:15:00.000Z","DateTimeDoorOpen":"2026-12-24T19:15:00.000Z",)"
           R"("DateTimeEnd":"2026-12-24T22:30:00.000Z","DateTimeStart":"2026-12-24T20:00:00.000Z",)"
           R"("DateTimeStartSale":"2026-10-25T20:00:00.000Z","GenreId":4,"HasMemoFile":true,"Id":9101,)"
           R"("LengthAfterShow":30,"LengthPause":20,"LengthPreShow":10,"LocationId":3,)"
           R"("Memo":"Jarig: taart € 5\n2e regel","Reserved":5,"RoommapId":6,"Sold":49,)"
           R"("SubTitle":"rij 3\tstoel","TimeSlotId":5,"Title":"Café \"De Zaal\" \\ deel 1",)"
           R"("capacity":55,"location":"Grote Zaal","scanCount":12})";
}

// The times are parameters, and everything the matinee leaves unset shows up as 0, false or an
// empty string.
std::string matineeRow(const char *start, const char *doorClosed, const char *doorOpen, const char *startSale)
{
    return std::string(R"({"DateTimeDoorClosed":")") + doorClosed + R"(","DateTimeDoorOpen":")" + doorOpen
        + R"(","DateTimeEnd":"","DateTimeStart":")" + start + R"(","DateTimeStartSale":")" + startSale
        + R"(","GenreId":0,"HasMemoFile":false,"Id":9102,"LengthAfterShow":0,"LengthPause":0,)"
          R"("LengthPreShow":0,"LocationId":0,"Memo":"","Reserved":0,"RoommapId":0,"Sold":0,"SubTitle":"",)"
          R"("TimeSlotId":0,"Title":"Matinee","capacity":0,"location":"","scanCount":0})";
}

// The row sent when no show falls in the period: every field empty or zero and Id 0, not an empty
// array.
const std::string noShowRow =
    R"({"DateTimeDoorClosed":"","DateTimeDoorOpen":"","DateTimeEnd":"","DateTimeStart":"","DateTimeStartSale":"",)"
    R"("GenreId":0,"HasMemoFile":false,"Id":0,"LengthAfterShow":0,"LengthPause":0,"LengthPreShow":0,)"
    R"("LocationId":0,"Memo":"","Reserved":0,"RoommapId":0,"Sold":0,"SubTitle":"","TimeSlotId":0,"Title":"",)"
    R"("capacity":0,"location":"","scanCount":0})";

std::string answerOf(const std::string &rows) { return envelopeStart + std::string(R"("shows":[)") + rows + "]}"; }

TEST_F(FakeShowsAnswer, AnswerReadsByteForByteAsBefore)
{
    const std::string matinee = matineeRow("2027-01-02T00:30:15.250Z", "2027-01-02T00:45:15.250Z",
                                           "2027-01-01T23:45:15.250Z", "2026-11-03T00:30:15.250Z");
    struct Case {
        QByteArray from, to, serieId;
        std::string body;
    };
    // Both shows fall in the first period. Serie 77 keeps only the matinee. The 2025 period
    // matches neither, so the no-show row is sent.
    const Case cases[] = {
        {"2026-12-01T00:00:00.000Z", "2027-02-01T00:00:00.000Z", "0", answerOf(eveningRow() + "," + matinee)},
        {"2026-12-01T00:00:00.000Z", "2027-02-01T00:00:00.000Z", "77", answerOf(matinee)},
        // Nothing in the period: the one row with Id 0.
        {"2025-01-01T00:00:00.000Z", "2025-02-01T00:00:00.000Z", "0", answerOf(noShowRow)},
    };
    for (const Case &c : cases) {
        const HttpAnswer answer = shows(c.from, c.to, c.serieId);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(answer.body.toStdString(), c.body) << c.from.toStdString() << " serie " << c.serieId.toStdString();
    }
}

// A show moved or sold between two asks is listed as it is now.
TEST_F(FakeShowsAnswer, AnswerFollowsTheProgramme)
{
    const QByteArray from = "2026-12-01T00:00:00.000Z", to = "2027-02-01T00:00:00.000Z";
    // A first ask before the edits, so the second ask shows that nothing from the first answer was
    // kept.
    ASSERT_EQ(shows(from, to).status, 200);
    FakeShow &matinee = server.state().programme.shows[1];
    matinee.start = QDateTime(QDate(2027, 1, 3), QTime(15, 0));
    matinee.title = QStringLiteral("Matinee (verplaatst)");
    server.state().programme.shows[0].capacities[0].sold += 10;

    const QJsonArray rows = parsed(shows(from, to))["shows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["Sold"].toInt(), 59);
    EXPECT_EQ(rows[0]["capacity"].toInt(), 45);
    EXPECT_EQ(rows[1]["Title"].toString(), QStringLiteral("Matinee (verplaatst)"));
    EXPECT_EQ(rows[1]["DateTimeStart"].toString(), QStringLiteral("2027-01-03T15:00:00.000Z"));
    // Door open and door closed are derived again from the new start: 15:00 gives 14:15 and 15:15,
    // and start of sale moves to 2026-11-04.
    EXPECT_EQ(rows[1]["DateTimeDoorOpen"].toString(), QStringLiteral("2027-01-03T14:15:00.000Z"));
    EXPECT_EQ(rows[1]["DateTimeDoorClosed"].toString(), QStringLiteral("2027-01-03T15:15:00.000Z"));
    EXPECT_EQ(rows[1]["DateTimeStartSale"].toString(), QStringLiteral("2026-11-04T15:00:00.000Z"));
}

} // namespace
