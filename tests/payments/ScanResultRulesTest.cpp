// The entrance's reading of a barcode status: the result table, the colours, the detail rows,
// the museum-card refusal and the keys handed to the main window.

#include "payments/BarcodeStatus.h"
#include "payments/ScanResultRules.h"

#include <gtest/gtest.h>

namespace SR = ScanResultRules;

namespace {

// Fills ticket, act, card and seating fields so that a row missing from a case comes from the
// result's own row choice. An empty value would drop the row anyway, as the second test shows.
TBarcodeStatus fullStatus(int result)
{
    TBarcodeStatus s;
    s.ProcessingResult = result;
    s.ScanShowSummary = QStringLiteral("Scan status show: 12 binnen");
    TTicketInfoClass &t = s.TicketInfo;
    t.TicketTypeName = QStringLiteral("Volwassene");
    t.CardTypeName = QStringLiteral("Jaarpas");
    t.BuyerName = QStringLiteral("Jansen");
    // This time appears in result 2's expected sub-message as "ma 10 mrt 2025 19:45".
    t.ScanTime = QDateTime(QDate(2025, 3, 10), QTime(19, 45));
    t.Act.Name = QStringLiteral("Hamlet");
    t.Act.Location = QStringLiteral("Grote Zaal");
    t.Act.DoorsOpen = QDateTime(QDate(2025, 3, 10), QTime(19, 30));
    t.Act.DoorsClosed = QDateTime(QDate(2025, 3, 10), QTime(22, 0));
    t.Card.ValidFrom = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    t.Card.ValidTo = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    t.Seating = {QStringLiteral("1e rang"), QStringLiteral("4"), QStringLiteral("12"), QString(), QStringLiteral("Parterre")};
    return s;
}

// Keeps only the captions, so this table checks which rows appear and in what order, not their
// values.
QStringList captions(const QList<QPair<QString, QString>> &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list.append(row.first);
    return list;
}

// Results 0, 9 and 26, and the values outside the table (27, -1, 1000), set IsInError and give
// only the Barcode and Scan status rows. The values outside the table share result 0's colours but
// have their own message. Result 2, for example, builds its sub-message from ScanTime and uses an
// orange background with black text.
TEST(ScanResultRulesTest, EachResultHasItsTextColourRowsAndErrorFlag)
{
    struct Case {
        int result;
        const char *message;
        const char *sub;
        quint32 background;
        quint32 foreground;
        QStringList rows;
        bool error;
    } cases[] = {
        {0, "Kaartje heeft onbekende status", "", 0xFFADD8E6, 0xFF000000, {"Barcode", "Scan status"}, true},
        {1, "Kaartje is correct", "Kaartsoort: Volwassene", 0xFF008000, 0xFFFFFFFF,
         {"Barcode", "Titel", "Koper", "Passoort", "Kaartsoort", "Vak", "Rang", "Rij", "Stoel", "Scan status"}, false},
        {2, "Kaartje al gescand", "Scan tijd: ma 10 mrt 2025 19:45", 0xFFFFA500, 0xFF000000,
         {"Barcode", "Scan tijd", "Titel", "Koper", "Passoort", "Kaartsoort", "Locatie", "Vak", "Rang", "Rij", "Stoel", "Scan status"}, false},
        {3, "Nog niet geldig", "Kaartje voor ander tijdstip: ma 10 mrt 2025 19:30", 0xFFFFA500, 0xFF000000,
         {"Barcode", "Titel", "Koper", "Passoort", "Kaartsoort", "Geldig op", "Locatie", "Scan status"}, false},
        {9, "Geen kaartje gevonden", "", 0xFFFF0000, 0xFFFFFFFF, {"Barcode", "Scan status"}, true},
        {11, "Geschorst persoon", "Geschorst persoon: Jansen", 0xFFFF0000, 0xFFFFFFFF,
         {"Barcode", "Titel", "Koper", "Passoort", "Kaartsoort", "Geldig op", "Locatie", "Vak", "Rang", "Rij", "Stoel", "Scan status"}, false},
        {13, "Pas ongeldig", "Passoort: Jaarpas", 0xFFFF0000, 0xFFFFFFFF,
         {"Barcode", "Geldig vanaf", "Geldig tot", "Titel", "Koper", "Passoort", "Kaartsoort", "Geldig op", "Locatie", "Vak",
          "Rang", "Rij", "Stoel", "Scan status"}, false},
        {21, "Locatie aangepast", "Locatie: Grote Zaal", 0xFF008000, 0xFFFFFFFF, {"Barcode", "Locatie", "Scan status"}, false},
        {22, "Scanner onbekend", "Scanner: TODO: location hook", 0xFFFFA500, 0xFF000000, {"Barcode", "Scan status"}, false},
        {24, "Aankoop kan niet gescand worden", "Kaartsoort: Jaarpas", 0xFFFF0000, 0xFFFFFFFF,
         {"Barcode", "Titel", "Koper", "Passoort", "Kaartsoort", "Geldig op", "Locatie", "Vak", "Rang", "Rij", "Stoel", "Scan status"}, false},
        {26, "Alleen producten zijn mogelijk.", "", 0xFFFF0000, 0xFFFFFFFF, {"Barcode", "Scan status"}, true},
        {27, "(onvoorziene status)", "", 0xFFADD8E6, 0xFF000000, {"Barcode", "Scan status"}, true},
        {-1, "(onvoorziene status)", "", 0xFFADD8E6, 0xFF000000, {"Barcode", "Scan status"}, true},
        {1000, "(onvoorziene status)", "", 0xFFADD8E6, 0xFF000000, {"Barcode", "Scan status"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        const TBarcodeStatus status = fullStatus(c.result);
        const SR::TScanResultDisplay display = SR::DescribeResult(status);
        EXPECT_EQ(display.ScanResultMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(display.ScanResultSubMessage, QString::fromUtf8(c.sub));
        EXPECT_EQ(SR::StatusColors(display.ColorClass).Background, c.background);
        EXPECT_EQ(SR::StatusColors(display.ColorClass).Foreground, c.foreground);
        EXPECT_EQ(display.IsInError, c.error);
        // DetailRows takes the status, the scanned barcode and the display's row selection, and
        // the barcode becomes the first row, "Barcode".
        EXPECT_EQ(captions(SR::DetailRows(status, QStringLiteral("TL123"), display.Rows)), c.rows);
    }
    // Colour classes 2 and 7 are checked directly because no result in the table uses them.
    EXPECT_EQ(SR::StatusColors(2).Background, 0xFFF4A460u);
    EXPECT_EQ(SR::StatusColors(7).Background, 0xFFFF00FFu);
}

TEST(ScanResultRulesTest, EmptyValuesGiveNoRowAndTheSummaryLosesItsPrefix)
{
    TBarcodeStatus status;
    status.ProcessingResult = 1;
    status.TicketInfo.TicketTypeName = QStringLiteral("  Kind  ");
    status.ScanShowSummary = QStringLiteral("Scan status show: 3 binnen, Scan status show: 1 uit");
    const SR::TScanResultDisplay display = SR::DescribeResult(status);
    const QList<QPair<QString, QString>> rows = SR::DetailRows(status, QStringLiteral("TL9"), display.Rows);
    // Only three rows, because every other ticket value is empty and an empty value gives no row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], qMakePair(QStringLiteral("Barcode"), QStringLiteral("TL9")));
    EXPECT_EQ(rows[1], qMakePair(QStringLiteral("Kaartsoort"), QStringLiteral("Kind")));
    // The expected text is what remains after every "Scan status show:" is removed and the ends
    // are trimmed. The space that followed the second prefix stays, so the middle keeps two
    // spaces.
    EXPECT_EQ(rows[2], qMakePair(QStringLiteral("Scan status"), QStringLiteral("3 binnen,  1 uit")));
    // No sub-message without a value.
    status.TicketInfo.TicketTypeName.clear();
    // Result 1's sub-message is built from the ticket type, so clearing that value leaves no
    // sub-message at all.
    EXPECT_TRUE(SR::DescribeResult(status).ScanResultSubMessage.isEmpty());
}

TEST(ScanResultRulesTest, MuseumCardsAreRefusedOnlyLongAndOnlyWithInterSolve)
{
    struct Case {
        const char *input;
        bool hasInterSolve;
        bool refused;
    } cases[] = {
        {"606436201012345", true, true},     // 15 characters
        {"60643620101234", true, false},     // 14: sent like any barcode
        {"700000111234567", true, true},
        {"  700000111234567  ", true, true}, // trimmed first
        {"70000011123456", true, false},
        {"606436201012345", false, false},   // never without InterSolve
        {"123456789012345", true, false},
        {"6064362010ABCDE", true, true},
    };
    // Only 15-character inputs that start like the two card samples are refused, and only when the
    // member has InterSolve. Letters later in the input are still refused, and surrounding spaces
    // are trimmed before the length is counted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SR::IsMuseumCard(QString::fromLatin1(c.input), c.hasInterSolve), c.refused);
    }
}

TEST(ScanResultRulesTest, FailuresAndPassedOnKeys)
{
    // Status code 0 drops the "Statuscode" sentence and keeps the rest of the text.
    EXPECT_EQ(SR::ScanFailureText(404), QStringLiteral("Een fout heeft plaatsgevonden. Statuscode: 404. Probeer het opnieuw."));
    EXPECT_EQ(SR::ScanFailureText(0), QStringLiteral("Een fout heeft plaatsgevonden. Probeer het opnieuw."));
    struct Case {
        int key;
        quint16 vk;
    } cases[] = {{Qt::Key_F1, 0x70}, {Qt::Key_F2, 0}, {Qt::Key_F3, 0}, {Qt::Key_F4, 0x73},
                 {Qt::Key_F11, 0x7A}, {Qt::Key_F12, 0}, {Qt::Key_A, 0}};
    // F1, F4 and F11 map to a non-zero key. F2, F3, F12 and a letter give 0, which means the key
    // is not passed on.
    for (const Case &c : cases)
        EXPECT_EQ(SR::PassedOnVirtualKey(c.key), c.vk) << c.key;
}

TEST(BarcodeStatusTest, MissingMembersKeepTheirDefaultsAndBrokenBodiesAreRefused)
{
    TBarcodeStatus status;
    // ScanTime carries a "Z" but is compared with a QDateTime built from the same wall-clock
    // numbers, so the reader keeps 19:45 as written.
    ASSERT_TRUE(ReadBarcodeStatus(R"({"ProcessingResult":2,"TicketInfo":{"ScanTime":"2025-03-10T19:45:00Z",
        "TransactieId":9101,"Act":{"Name":"Hamlet"}}})", &status));
    EXPECT_EQ(status.ProcessingResult, 2);
    EXPECT_EQ(status.TicketInfo.TransactieId, 9101);
    EXPECT_EQ(status.TicketInfo.Act.Name, QStringLiteral("Hamlet"));
    // The wall clock as written.
    EXPECT_EQ(status.TicketInfo.ScanTime, QDateTime(QDate(2025, 3, 10), QTime(19, 45)));
    EXPECT_TRUE(status.OutputForScanner.isEmpty());
    EXPECT_FALSE(status.TicketInfo.Card.ValidFrom.isValid());
    EXPECT_TRUE(status.TicketInfo.Seating.Row.isEmpty());

    TBarcodeStatus untouched;
    untouched.ProcessingResult = 5;
    // An empty body, an array, a cut-off object and null are all refused, and at least
    // ProcessingResult keeps its earlier value of 5.
    for (const char *body : {"", "[1,2]", "{\"ProcessingResult\":", "null"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(ReadBarcodeStatus(QByteArray(body), &untouched));
        EXPECT_EQ(untouched.ProcessingResult, 5);
    }
}

} // namespace
