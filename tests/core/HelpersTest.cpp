/*
 * Exercises the shared helper routines with GoogleTest: notifications published through TMsg, the
 * business-day range under a fixed clock, colour parsing and style colours, JSON integer lists,
 * and text, money and tick conversions. It also covers data-set checks, picture fitting, marker
 * files, restarting and shell opening. Each table-driven suite pairs a case struct with a PrintTo
 * overload and testsupport::caseName, so a failing case is printed and named by its description or
 * input text. Fixtures reset the global state their suite touches (TMsg subscriptions,
 * IsDarkStyle, URL handlers), so no test leaks into the next. ShellOpenUrlCatcher declares
 * Q_OBJECT in this source, which is why the generated moc file is included at the end.
 */
#include "core/Helpers.h"
#include "core/uCommon.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Receives what QDesktopServices would hand to the desktop.
class ShellOpenUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in call order, because the shell test compares it against an ordered list and clears it
    // between its accepted and refused phases.
    QList<QUrl> opened;
public Q_SLOTS:
    // The slot is registered with QDesktopServices by its name "open" as a string, so renaming it
    // silently breaks the routing and the URLs would go to the real desktop.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

// ---------------------------------------------------------------- notifications

struct NotificationCase {
    const char *description;
    QString text;
    TNotificationType type;
    bool sent;
    QString message;
    TAlphaColor front;
    TAlphaColor back;
};

// GoogleTest calls this to print a failing parameter, so the case's description is shown instead
// of a raw byte dump of the struct.
void PrintTo(const NotificationCase &c, std::ostream *os)
{
    *os << c.description;
}

class SendNotificationTest : public ::testing::TestWithParam<NotificationCase> {
protected:
    // Clearing before and after matters because the test's subscriber captures a local list by
    // reference; a subscription left behind would write into a dead stack frame on the next
    // publish.
    void SetUp() override { TMsg::UnsubscribeAll(); }
    void TearDown() override { TMsg::UnsubscribeAll(); }
};

TEST_P(SendNotificationTest, PublishesTheCleanedTextWithItsColours)
{
    QList<TNotificationItem> received;
    // The subscription is made before SendNotification, so a synchronous publish is caught.
    TMsg::Subscribe<TNotificationItem>([&](const TNotificationItem &item) { received.append(item); });
    const NotificationCase &c = GetParam();
    SendNotification(c.text, c.type);
    if (!c.sent) {
        EXPECT_TRUE(received.isEmpty());
        return;
    }
    // ASSERT rather than EXPECT, so first() is never reached on an empty list.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().msg, c.message);
    EXPECT_EQ(received.first().NotificationType, c.type);
    EXPECT_EQ(received.first().FrontColor, c.front);
    EXPECT_EQ(received.first().BackColor, c.back);
}

// The text expected when an error-like type arrives with empty or blank text.
const QString DefaultError = QStringLiteral("Er heeft een fout plaatsgevonden. Controleer de bestelling");

// Blank Warning or Information text publishes nothing, while Error, Critical and Severe substitute
// DefaultError; Severe differs from Error only by a zero background. A single trailing dot is
// stripped, so "Wacht.." becomes "Wacht.". The colour fields of unsent cases are never compared.
INSTANTIATE_TEST_SUITE_P(
    Helpers, SendNotificationTest,
    ::testing::Values(
        NotificationCase{"empty warning sends nothing", "", TNotificationType::Warning, false, {}, 0, 0},
        NotificationCase{"blank information sends nothing", "  ", TNotificationType::Information, false, {}, 0, 0},
        NotificationCase{"empty error sends the default text", "", TNotificationType::Error, true, DefaultError,
                         0xFFFFFFFF, 0xFFFF0000},
        NotificationCase{"blank critical sends the default text", " ", TNotificationType::Critical, true, DefaultError,
                         0xFFFFFFFF, 0xFFFF0000},
        NotificationCase{"empty severe sends the default text uncoloured", "", TNotificationType::Severe, true,
                         DefaultError, 0xFFFFFFFF, 0},
        NotificationCase{"final dot dropped", "Bestelling opgeslagen.", TNotificationType::Information, true,
                         "Bestelling opgeslagen", 0xFFFFFFFF, 0},
        NotificationCase{"only one final dot dropped", "Wacht..", TNotificationType::Information, true, "Wacht.",
                         0xFFFFFFFF, 0},
        NotificationCase{"warning is orange without background", "Let op", TNotificationType::Warning, true, "Let op",
                         0xFFFFA500, 0},
        NotificationCase{"error popup is white on red", "Mislukt", TNotificationType::ErrorPopup, true, "Mislukt",
                         0xFFFFFFFF, 0xFFFF0000},
        NotificationCase{"confirmation is white", "Bevestigd", TNotificationType::Confirmation, true, "Bevestigd",
                         0xFFFFFFFF, 0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ---------------------------------------------------------------- business day

struct BusinessDayCase {
    const char *description;
    QDateTime clock;
    QDate given;
    QDateTime start;
    QDateTime end;
};

void PrintTo(const BusinessDayCase &c, std::ostream *os)
{
    *os << c.description;
}

class BusinessDayTest : public ::testing::TestWithParam<BusinessDayCase> {};

TEST_P(BusinessDayTest, RunsFromThreeToThreeByTheClocksHour)
{
    const BusinessDayCase &c = GetParam();
    // Pins the current time for this scope. The range depends on the clock's hour, not on the
    // 14:00 passed below.
    ScopedFixedClock clock(c.clock);
    QDateTime start;
    QDateTime end;
    GetBusinessDayRange(QDateTime(c.given, QTime(14, 0)), &start, &end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// Builds March 2026 times for the expectations; day 31 serves the month-boundary case.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// The date comes from the given value, but the hour check uses the clock. For example, given 5
// March with the clock at 01:00, the hour is before 03:00, so the range is 4 March 03:00 to 5
// March 03:00. With the clock at 1 April 00:30 the range starts on 31 March.
INSTANTIATE_TEST_SUITE_P(
    Helpers, BusinessDayTest,
    ::testing::Values(
        BusinessDayCase{"02:59 belongs to yesterday", at(10, 2, 59), QDate(2026, 3, 10), at(9, 3), at(10, 3)},
        BusinessDayCase{"03:00 starts today", at(10, 3, 0), QDate(2026, 3, 10), at(10, 3), at(11, 3)},
        BusinessDayCase{"late evening is today", at(10, 23, 59), QDate(2026, 3, 10), at(10, 3), at(11, 3)},
        BusinessDayCase{"the clock decides, not the given time", at(20, 1, 0), QDate(2026, 3, 5), at(4, 3), at(5, 3)},
        BusinessDayCase{"month boundary", QDateTime(QDate(2026, 4, 1), QTime(0, 30)), QDate(2026, 4, 1), at(31, 3),
                        QDateTime(QDate(2026, 4, 1), QTime(3, 0))}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ---------------------------------------------------------------- colours

struct ColourCase {
    const char *text;
    TAlphaColor expected;
};

void PrintTo(const ColourCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ColorTextTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColorTextTest, ReadsTheHexadecimalColour)
{
    EXPECT_EQ(ColorTextToAlphaColor(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// A leading '#' is optional. Six digits get alpha FF and eight keep their own alpha. "#ABC" is
// read as a plain number, not expanded. Bad digits, a "0x" prefix, nine digits, a leading space or
// empty text all give 0.
INSTANTIATE_TEST_SUITE_P(
    Helpers, ColorTextTest,
    ::testing::Values(ColourCase{"#FF0000", 0xFFFF0000}, ColourCase{"80FF0000", 0x80FF0000},
                      ColourCase{"#80FF0000", 0x80FF0000}, ColourCase{"FF0000", 0xFFFF0000},
                      ColourCase{"#3f9fff", 0xFF3F9FFF}, ColourCase{"#ABC", 0x00000ABC}, ColourCase{"", 0},
                      ColourCase{"#", 0}, ColourCase{"#GG0000", 0}, ColourCase{"0x123456", 0},
                      ColourCase{"123456789", 0}, ColourCase{" FF0000", 0}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.text); });

class StyleColourTest : public ::testing::Test {
protected:
    // IsDarkStyle is global, so it is reset here even when an expectation fails halfway through
    // the test.
    void TearDown() override { IsDarkStyle = false; }
};

TEST_F(StyleColourTest, GettersFollowTheStyle)
{
    IsDarkStyle = true;
    EXPECT_EQ(GetAlertColor(), 0xFFFFA500u);
    EXPECT_EQ(GetPanelColor(), 0xFF262835u);
    EXPECT_EQ(GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(GetGreenColor(), 0xFF90EE90u);
    IsDarkStyle = false;
    EXPECT_EQ(GetAlertColor(), 0xFFFF0000u);
    EXPECT_EQ(GetPanelColor(), 0xFFC1CEDAu);
    EXPECT_EQ(GetTextColor(), 0xFF000000u);
    EXPECT_EQ(GetGreenColor(), 0xFF006400u);
    EXPECT_EQ(GetSteelBlueColor(), 0xFFB0C4DEu);
    EXPECT_EQ(GetGrayColor(), 0xFF808080u);
}

TEST_F(StyleColourTest, OrderStatusColourAndLabel)
{
    IsDarkStyle = true;
    // Statuses 0 and 1 share the green getter. Status 3 and negative values give 0.
    EXPECT_EQ(OrderStatusToColor(0), GetGreenColor());
    EXPECT_EQ(OrderStatusToColor(1), GetGreenColor());
    EXPECT_EQ(OrderStatusToColor(2), 0xFFFFA500u);
    EXPECT_EQ(OrderStatusToColor(3), 0u);
    EXPECT_EQ(OrderStatusToColor(-1), 0u);

    // The labels are indexed by status 0 to 5; 6 and -1 fall back to "Onbekend".
    const QStringList labels{"Bet.", "Macht.", "Res.", "Lckd", "Wacht.", "xxx"};
    for (int status = 0; status < labels.size(); ++status)
        EXPECT_EQ(OrderStatusToLabel(status), labels.at(status)) << status;
    EXPECT_EQ(OrderStatusToLabel(6), "Onbekend");
    EXPECT_EQ(OrderStatusToLabel(-1), "Onbekend");
}

// ---------------------------------------------------------------- JSON integer lists

struct IntegerListCase {
    const char *text;
    std::optional<QList<int>> expected;
};

void PrintTo(const IntegerListCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class JsonArrayToIntegerListTest : public ::testing::TestWithParam<IntegerListCase> {};

TEST_P(JsonArrayToIntegerListTest, ReadsIntegersOrReportsFailure)
{
    // Text that is not JSON at all, blank or cut off yields an empty list, whereas valid JSON that
    // is not a list of integers yields nullopt. Numeric strings such as "4" are accepted, but
    // fractions, booleans, null, non-numeric strings and 3000000000 (beyond the int maximum of
    // 2147483647) fail.
    EXPECT_EQ(JsonArrayToIntegerList(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, JsonArrayToIntegerListTest,
    ::testing::Values(IntegerListCase{"", QList<int>{}}, IntegerListCase{"   ", QList<int>{}},
                      IntegerListCase{"geen json", QList<int>{}}, IntegerListCase{"[", QList<int>{}},
                      IntegerListCase{"[]", QList<int>{}}, IntegerListCase{"[1, 2, 3]", QList<int>{1, 2, 3}},
                      IntegerListCase{"[\"4\", 5, -7]", QList<int>{4, 5, -7}},
                      IntegerListCase{"{\"ids\": [1]}", std::nullopt}, IntegerListCase{"5", std::nullopt},
                      IntegerListCase{"[1.5]", std::nullopt}, IntegerListCase{"[\"x\"]", std::nullopt},
                      IntegerListCase{"[true]", std::nullopt}, IntegerListCase{"[null]", std::nullopt},
                      IntegerListCase{"[3000000000]", std::nullopt}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.text); });

// ---------------------------------------------------------------- texts

TEST(HelpersTextTest, StringsToSingleLine)
{
    // The expectations show entries trimmed and joined by two spaces, an empty entry adding
    // nothing, and only an ASCII first letter upper-cased ("één" stays as it is).
    EXPECT_EQ(StringsToSingleLine({"eerste regel", "  tweede ", "derde"}), "Eerste regel  tweede  derde");
    EXPECT_EQ(StringsToSingleLine({"  begin", ""}), "Begin");
    EXPECT_EQ(StringsToSingleLine({"\u00e9\u00e9n"}), "\u00e9\u00e9n");
    EXPECT_EQ(StringsToSingleLine({"1 regel", "x"}), "1 regel  x");
    EXPECT_EQ(StringsToSingleLine({}), "");
}

TEST(HelpersTextTest, JoinNonEmpty)
{
    // A single entry comes back untouched, spaces included. With several entries, each is trimmed,
    // blank ones are dropped and the rest are joined with ", ".
    EXPECT_EQ(JoinNonEmpty({"  alleen "}), "  alleen ");
    EXPECT_EQ(JoinNonEmpty({"Straat 1", "", " 1234 AB ", "Utrecht"}), "Straat 1, 1234 AB, Utrecht");
    EXPECT_EQ(JoinNonEmpty({"", "Utrecht"}), "Utrecht");
    EXPECT_EQ(JoinNonEmpty({"", " "}), "");
    EXPECT_EQ(JoinNonEmpty({}), "");
}

TEST(HelpersTextTest, CaptionValueText)
{
    // An empty value gives empty text whatever the caption; an empty caption leaves the bare
    // value.
    EXPECT_EQ(CaptionValueText("Naam", "Jansen"), "Naam: Jansen");
    EXPECT_EQ(CaptionValueText("", "Jansen"), "Jansen");
    EXPECT_EQ(CaptionValueText("Naam", ""), "");
    EXPECT_EQ(CaptionValueText("", ""), "");
}

TEST(HelpersTextTest, SmallTextRoutines)
{
    EXPECT_EQ(BoolToYesNo(true), "Ja");
    EXPECT_EQ(BoolToYesNo(false), "Nee");
    EXPECT_EQ(RemoveChars("06-12 34 56", "- "), "06123456");
    EXPECT_TRUE(ContainsDigit("abc1"));
    EXPECT_FALSE(ContainsDigit("abc\u0661"));  // Arabic-Indic one is not 0-9
    EXPECT_TRUE(IsAllDigits("0123"));
    // Empty text counts as all digits.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_EQ(UpperFirstChar("kassa"), "Kassa");
    // Only an ASCII first letter is raised; "é" stays lower case.
    EXPECT_EQ(UpperFirstChar("\u00e9clair"), "\u00e9clair");
    EXPECT_EQ(UpperFirstChar(""), "");
    EXPECT_EQ(UnitCardLogText("gevalideerd", 3), "[Unit card] [Unit=3] gevalideerd");
}

// ---------------------------------------------------------------- money and numbers

TEST(HelpersMoneyTest, InvariantTextHasTwoDecimalsAndNoGrouping)
{
    // The raw value holds four decimals: 12345000 / 10000 = 1234.5, printed as "1234.50" with a
    // dot and no thousands separator.
    EXPECT_EQ(CurrToInvariantStr(Currency::fromRaw(12345000)), "1234.50");
    EXPECT_EQ(CurrToInvariantStr(Currency::fromCents(-50)), "-0.50");
    EXPECT_EQ(CurrToInvariantStr(Currency()), "0.00");
}

struct AmountCase {
    const char *text;
    bool ok;
    qint64 raw;
};

void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class StrToCurrTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(StrToCurrTest, ReadsTheDutchNumberFormatExactly)
{
    // Starting ok at the opposite of the expected value proves that the function actually writes
    // it.
    bool ok = !GetParam().ok;
    const Currency amount = StrToCurrAsSingle(QString::fromUtf8(GetParam().text), &ok);
    EXPECT_EQ(ok, GetParam().ok);
    EXPECT_EQ(amount.raw(), GetParam().raw);
}

// Dots group thousands and a comma marks decimals. "1.234,50" gives 1234.50 × 10000 = 12345000
// raw, and "0,1234" keeps all four decimals as 1234. Surrounding spaces are allowed. "12.5" and
// "1.23,4" fail because the groups are not three digits; every failure gives raw 0.
INSTANTIATE_TEST_SUITE_P(Helpers, StrToCurrTest,
                         ::testing::Values(AmountCase{"1.234,50", true, 12345000}, AmountCase{"12,5", true, 125000},
                                           AmountCase{"-3", true, -30000}, AmountCase{" 0,01 ", true, 100},
                                           AmountCase{"1.234.567", true, 12345670000},
                                           AmountCase{"0,1234", true, 1234}, AmountCase{"12.5", false, 0},
                                           AmountCase{"1,2,3", false, 0}, AmountCase{"1.23,4", false, 0},
                                           AmountCase{"abc", false, 0}, AmountCase{"", false, 0},
                                           AmountCase{",", false, 0}),
                         [](const auto &info) { return testsupport::caseName(info.index, info.param.text); });

TEST(HelpersMoneyTest, CurrencySymbolPlacement)
{
    // Position 0 puts the symbol before, 1 after, 2 before with a space, 3 after with a space; 4
    // gives empty text.
    EXPECT_EQ(PlaceCurrencySymbol("#,##0.00", "\u20ac", 0), "\u20ac#,##0.00");
    EXPECT_EQ(PlaceCurrencySymbol("#,##0.00", "\u20ac", 1), "#,##0.00\u20ac");
    EXPECT_EQ(PlaceCurrencySymbol("#,##0.00", "\u20ac", 2), "\u20ac #,##0.00");
    EXPECT_EQ(PlaceCurrencySymbol("#,##0.00", "\u20ac", 3), "#,##0.00 \u20ac");
    EXPECT_EQ(PlaceCurrencySymbol("#,##0.00", "\u20ac", 4), "");
    // The first argument is the number of decimals: 2 adds ".00" and 0 adds none.
    EXPECT_EQ(CurrencyDisplayFormat(2, "\u20ac", 2), "\u20ac #,##0.00");
    EXPECT_EQ(CurrencyDisplayFormat(0, "\u20ac", 3), "#,##0 \u20ac");
}

TEST(HelpersDateTest, TimeSpanCountsTicksSinceYearOne)
{
    // Counts 100-nanosecond ticks since 1 January of year 1: the extra 1.5 seconds add 1.5 /
    // 0.0000001 = 15000000 ticks.
    EXPECT_EQ(DateTimeToTimeSpan(QDateTime(QDate(1, 1, 1), QTime(0, 0))), 0);
    EXPECT_EQ(DateTimeToTimeSpan(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), 638396640000000000LL);
    EXPECT_EQ(DateTimeToTimeSpan(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1, 500))), 638396640015000000LL);
}

// ---------------------------------------------------------------- data sets and controls

TEST(HelpersDataSetTest, EmptyMeansAbsentClosedOrWithoutRows)
{
    // Null, defined but not opened, open without rows, and a filter hiding every row all count as
    // empty.
    EXPECT_TRUE(DataSetIsEmpty(nullptr));
    MemTable table;
    table.addField("Id", FieldType::Integer);
    EXPECT_TRUE(DataSetIsEmpty(&table));
    table.open();
    EXPECT_TRUE(DataSetIsEmpty(&table));
    table.appendRecord({1});
    EXPECT_FALSE(DataSetIsEmpty(&table));
    // The filter asks for Id 2 while the only row holds 1, so no row is visible.
    table.setFilterText("Id = 2");
    table.setFiltered(true);
    EXPECT_TRUE(DataSetIsEmpty(&table));
}

TEST(HelpersDataSetTest, CloseAllDataSetsClosesTheOwnedTablesOnly)
{
    // The tables are QObject children and are deleted with owner. holder is declared after owner,
    // so it is destroyed first and leaves owner's children before owner could delete a stack
    // object.
    QObject owner;
    auto *first = new MemTable("first", &owner);
    auto *second = new MemTable("second", &owner);
    QObject holder(&owner);
    auto *nested = new MemTable("nested", &holder);
    for (MemTable *table : {first, second, nested}) {
        table->addField("Id", FieldType::Integer);
        table->open();
    }
    // Only direct children are closed, so the grandchild stays active. The null call only has to
    // return without crashing.
    CloseAllDataSets(&owner);
    EXPECT_FALSE(first->isActive());
    EXPECT_FALSE(second->isActive());
    EXPECT_TRUE(nested->isActive());
    CloseAllDataSets(nullptr);
}

// ---------------------------------------------------------------- pictures

QByteArray redPicture(int width, int height)
{
    // Encodes a solid red PNG in memory, so LoadBitmapScaled reads bytes just as it would from
    // storage.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(HelpersPictureTest, FitRectKeepsTheAspectAndCentres)
{
    // For example, 200×100 into 100×100 scales by 0.5 to 100×50, centred at y = 25, and 10×40
    // scales by 2.5 to 25×100 at x = (100 − 25) / 2 = 37.5. A larger source is shrunk into the
    // target's own origin.
    EXPECT_EQ(FitRect(QRectF(0, 0, 200, 100), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
    EXPECT_EQ(FitRect(QRectF(0, 0, 10, 40), QRectF(0, 0, 100, 100)), QRectF(37.5, 0, 25, 100));
    EXPECT_EQ(FitRect(QRectF(0, 0, 50, 50), QRectF(10, 10, 20, 20)), QRectF(10, 10, 20, 20));
}

TEST(HelpersPictureTest, LoadBitmapScaledLetterboxesOnTransparent)
{
    // The 200×100 picture becomes 100×50 in rows 25 to 74, so rows 30 and 50 are red and rows 10
    // and 90 stay transparent. Bytes that are not a picture give a null image.
    const QImage image = LoadBitmapScaled(redPicture(200, 100), 100, 100);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 90).alpha(), 0);
    EXPECT_TRUE(LoadBitmapScaled("geen plaatje", 100, 100).isNull());
}

// ---------------------------------------------------------------- markers, restart, shell

TEST(HelpersMarkerTest, MarkerFilesSelectTheServer)
{
    // Only the marker files' presence is checked, so empty files suffice; the beta marker alone
    // leaves the RC check false.
    QTemporaryDir folder;
    EXPECT_FALSE(UseBetaServer(folder.path()));
    EXPECT_FALSE(UseRcServer(folder.path()));
    QFile beta(folder.filePath("TO-BETA-SERVER.txt"));
    ASSERT_TRUE(beta.open(QIODevice::WriteOnly));
    beta.close();
    EXPECT_TRUE(UseBetaServer(folder.path()));
    EXPECT_FALSE(UseRcServer(folder.path()));
    QFile rc(folder.filePath("TO-RC-SERVER.txt"));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.close();
    EXPECT_TRUE(UseRcServer(folder.path()));
}

TEST(HelpersRestartTest, StartsItselfWithThePidAndOnlyThenQuits)
{
    QString program;
    QStringList arguments;
    int quits = 0;
    // The quit callback must run only after the starter reports success. The starter receives this
    // executable's path and the single argument "/pid:" followed by this process id.
    const bool restarted = RestartApplication([&] { ++quits; },
                                              [&](const QString &p, const QStringList &a) {
                                                  program = p;
                                                  arguments = a;
                                                  return true;
                                              });
    EXPECT_TRUE(restarted);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(arguments, QStringList{QStringLiteral("/pid:%1").arg(QCoreApplication::applicationPid())});

    // When the starter fails, the call returns false and quits stays at 1.
    EXPECT_FALSE(RestartApplication([&] { ++quits; }, [](const QString &, const QStringList &) { return false; }));
    EXPECT_EQ(quits, 1);
}

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Refused schemes get handlers too, so a refused URL that reached QDesktopServices would
        // be recorded and caught by the empty check instead of opening on the desktop.
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // The handlers point at catcher, which dies with the fixture, so they must be unregistered
        // here.
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    ShellOpenUrlCatcher catcher;
};

TEST_F(ShellOpenTest, OpensWebAddressesAndExistingFilesOnly)
{
    QTemporaryDir folder;
    const QString document = folder.filePath("voorstelling.pdf");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A plain local path and its file URL both end up as QUrl::fromLocalFile, while TUrlOpen::Open
    // is recorded through the same handler as ShellOpen.
    EXPECT_TRUE(ShellOpen("https://www.example.org/info"));
    EXPECT_TRUE(TUrlOpen::Open("http://www.example.org/"));
    EXPECT_TRUE(ShellOpen(document));
    EXPECT_TRUE(ShellOpen(QUrl::fromLocalFile(document).toString()));
    EXPECT_EQ(catcher.opened,
              (QList<QUrl>{QUrl("https://www.example.org/info"), QUrl("http://www.example.org/"),
                           QUrl::fromLocalFile(document), QUrl::fromLocalFile(document)}));

    // Cleared so that the refused phase checks only what it adds itself.
    catcher.opened.clear();
    EXPECT_FALSE(ShellOpen("ftp://example.org/x"));
    EXPECT_FALSE(ShellOpen("javascript:alert(1)"));
    EXPECT_FALSE(ShellOpen("mailto:kassa@example.org"));
    EXPECT_FALSE(ShellOpen(folder.filePath("bestaat-niet.pdf")));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_TRUE(catcher.opened.isEmpty());
}

} // namespace

#include "HelpersTest.moc"
