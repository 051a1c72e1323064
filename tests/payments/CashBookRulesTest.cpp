#include "payments/CashBookPrint.h"
#include "payments/CashBookRules.h"
#include "payments/CashBookTables.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

Currency euros(const char *text)
{
    return Currency::parse(QString::fromLatin1(text)).value();
}

TCashCounts counts(std::initializer_list<std::pair<int, int>> indexAndCount)
{
    TCashCounts result{};
    for (const auto &[index, count] : indexAndCount)
        result[std::size_t(index)] = count;
    return result;
}

constexpr int I200 = 0;
constexpr int I20 = 3;
constexpr int I1 = 7;
constexpr int I050 = 8;
constexpr int I005 = 11;

struct RecalcCase {
    const char *name;
    TCashCounts begin;
    TCashCounts end;
    const char *kasBedrag;
    QList<TCashBookPaymentRow> rows;
    // Expected: begin, end, saldo, difference at begin, turnover, recorded, difference at end.
    std::array<const char *, 7> totals;
    QList<const char *> countedAfter;  // OmzetKas of each row afterwards
};

TEST(CashBookRules, EveryTotalFollowsTheCountsTheFloatAndTheRows)
{
    const QList<RecalcCase> cases = {
        {"three notes of 200 and one coin of 0.05",
         counts({{I200, 3}, {I005, 1}}), counts({{I200, 3}, {I005, 1}}), "0", {},
         {"600.05", "600.05", "0", "600.05", "0", "0", "0"}, {}},
        {"an unchanged drawer gives the cash row nothing",
         counts({{I20, 5}}), counts({{I20, 5}}), "100",
         {{1, euros("35.00"), euros("99.00")}, {2, euros("20.00"), euros("20.00")}},
         {"100", "100", "0", "0", "20", "55", "-35"}, {"0", "20"}},
        {"the drawer's growth is the cash row's counted turnover",
         counts({{I20, 5}}), counts({{I20, 5}, {I1, 12}, {I050, 1}}), "90",
         {{2, euros("50.00"), euros("45.00")}, {1, euros("12.50"), Currency()}},
         {"100", "112.5", "12.5", "10", "57.5", "62.5", "-5"}, {"45", "12.5"}},
        {"maximum counts of every denomination stay exact",
         TCashCounts{999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999}, TCashCounts{}, "0", {},
         {"388461.15", "0", "-388461.15", "388461.15", "0", "0", "0"}, {}},
        {"amounts of more than two decimals count as whole cents",
         counts({{I20, 1}}), counts({{I20, 1}}), "12.345",
         {{2, euros("50.004"), euros("10.005")}, {3, euros("0.005"), euros("-0.005")}},
         {"20", "20", "0", "7.65", "10", "50.01", "-40.01"}, {"10.01", "-0.01"}},
    };
    for (const RecalcCase &c : cases) {
        QList<TCashBookPaymentRow> rows = c.rows;
        const TCashBookTotals t = RecalcCashBook(c.begin, c.end, euros(c.kasBedrag), rows);
        const std::array<Currency, 7> got = {t.KasBegin, t.KasEind, t.KasVerschilSaldo, t.KasVerschilBegin,
                                             t.KasOmzet, t.TheoretischeOmzet, t.KasVerschilEind};
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], euros(c.totals[i])) << c.name << " total " << i;
        ASSERT_EQ(rows.size(), c.countedAfter.size()) << c.name;
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].OmzetKas, euros(c.countedAfter[i])) << c.name << " row " << i;
    }
    EXPECT_EQ(CashRowSubtotal(I200, 3).toInvariantText(), QStringLiteral("600.00"));
    EXPECT_EQ(CashRowSubtotal(I005, 1).toInvariantText(), QStringLiteral("0.05"));
}

TEST(CashBookRules, TheListShowsWholeBusinessDaysFromAWeekBackUpToTomorrow)
{
    struct Case {
        QDateTime now;
        QDateTime from;
        QDateTime to;
    };
    const QList<Case> cases = {
        {QDateTime(QDate(2026, 12, 13), QTime(14, 30)), QDateTime(QDate(2026, 12, 6), QTime(3, 0)),
         QDateTime(QDate(2026, 12, 14), QTime(3, 0))},
        // Shortly after midnight the week still starts on the calendar day a week back.
        {QDateTime(QDate(2026, 12, 13), QTime(0, 30)), QDateTime(QDate(2026, 12, 6), QTime(3, 0)),
         QDateTime(QDate(2026, 12, 14), QTime(3, 0))},
        // Across the change to summer time the ends are still 03:00 wall clock.
        {QDateTime(QDate(2026, 3, 30), QTime(10, 0)), QDateTime(QDate(2026, 3, 23), QTime(3, 0)),
         QDateTime(QDate(2026, 3, 31), QTime(3, 0))},
    };
    for (const Case &c : cases) {
        const auto [from, to] = CashBooksPeriod(c.now, c.now.addSecs(-168 * 3600));
        EXPECT_EQ(from, c.from) << c.now.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.now.toString().toStdString();
    }
}

TEST(CashBookRules, PaymentsTravelAsJsonInGridOrderWithFixedMembers)
{
    const QList<TCashBookPaymentRow> rows = {
        {1, euros("0"), euros("600.05")},
        {2, euros("50.00"), euros("45.10")},
        {14, euros("-3.25"), euros("0")},
    };
    EXPECT_EQ(BuildPaymentsJson(rows),
              QByteArray("[{\"PaymentTypeId\":1,\"Amount\":600.05,\"TheoreticalAmount\":0},"
                         "{\"PaymentTypeId\":2,\"Amount\":45.1,\"TheoreticalAmount\":50},"
                         "{\"PaymentTypeId\":14,\"Amount\":0,\"TheoreticalAmount\":-3.25}]"));
    EXPECT_EQ(BuildPaymentsJson({}), QByteArray("[]"));
    // The form field as a browser would post it: every reserved character escaped.
    EXPECT_EQ(FormFieldBody(QStringLiteral("payments"), "[{\"A\":1.5}]"),
              QByteArray("payments=%5B%7B%22A%22%3A1.5%7D%5D"));
}

TEST(CashBookRules, SaveHeadersCarryAmountsAsInvariantTextAndTheNotesEncoded)
{
    TCashBookSave save;
    save.Id = -1;
    save.AccountId = 1;
    save.TilloraId = 18;
    save.DatumVan = QDateTime(QDate(2026, 12, 13), QTime(3, 0));
    save.DatumTot = QDateTime(QDate(2026, 12, 14), QTime(3, 0));
    save.Totals.KasBegin = euros("1234.5");
    save.Totals.KasVerschilEind = euros("-0.05");
    save.KasBedrag = euros("150");
    save.Begin[0] = 3;
    save.End[11] = 7;
    save.Notities = QStringLiteral("regel 1\r\nregel 2");
    save.Closed = true;

    QHash<QString, TCashBookHeader> byName;
    QStringList names;
    for (const TCashBookHeader &header : CashBookSaveHeaders(save)) {
        byName.insert(header.Name, header);
        names << header.Name;
    }
    EXPECT_EQ(names.size(), 14 + 24 + 2);
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_EQ(names.last(), QStringLiteral("cashBookOrderPaymentTypes"));
    struct Expect {
        const char *name;
        const char *value;
        bool unencoded;
    };
    const QList<Expect> expected = {
        {"id", "-1", false},
        {"tilloraId", "18", false},
        {"datumVan", "2026-12-13T03:00:00.000Z", true},
        {"datumTot", "2026-12-14T03:00:00.000Z", true},
        {"kasBegin", "1234.50", true},
        {"kasVerschilEind", "-0.05", true},
        {"kasOmzet", "0.00", true},
        {"kasBedrag", "150.00", true},
        {"AantalBegin200", "3", false},
        {"AantalEind005", "7", false},
        {"AantalEind200", "0", false},
        {"closed", "True", false},
        // Free text goes percent-encoded, so its line break never reaches a header line.
        {"notities", "regel%201%0D%0Aregel%202", true},
    };
    for (const Expect &e : expected) {
        const QString name = QString::fromLatin1(e.name);
        ASSERT_TRUE(byName.contains(name)) << e.name;
        EXPECT_EQ(byName[name].Value, QString::fromLatin1(e.value)) << e.name;
        EXPECT_EQ(byName[name].DoNotEncode, e.unencoded) << e.name;
    }
}

TEST(CashBookPrint, TheCaptureKeepsItsProportionsAndStaysOnThePage)
{
    struct Case {
        QSize page;
        QSize image;
    };
    const QList<Case> cases = {
        {{4960, 7016}, {1000, 720}},   // A4 at 600 dpi, the dialog wider than high
        {{4960, 7016}, {400, 1600}},   // a tall capture is limited by the page height
        {{7016, 4960}, {1000, 720}},   // landscape
        {{300, 300}, {1000, 1000}},
    };
    for (const Case &c : cases) {
        const QRect target = PrintTargetRect(c.page, c.image);
        EXPECT_EQ(target.topLeft(), QPoint(50, 50));
        EXPECT_LE(target.right(), c.page.width() - 50);
        EXPECT_LE(target.bottom(), c.page.height() - 50);
        const double want = double(c.image.width()) / c.image.height();
        const double got = double(target.width()) / target.height();
        EXPECT_NEAR(got, want, want * 0.01) << c.image.width() << "x" << c.image.height();
        // Either the width or the height uses all the room there is.
        EXPECT_TRUE(target.width() >= c.page.width() - 101 || target.height() >= c.page.height() - 101);
    }
    EXPECT_TRUE(PrintTargetRect({4960, 7016}, {}).isNull());
}

TEST(CashBookPrint, ADarkScreenPrintsAsTheGreyOfItsInvertedRed)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 200, 30, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 128));
    const QImage grey = InvertToGrey(image);
    EXPECT_EQ(QColor(grey.pixel(0, 0)), QColor(245, 245, 245));
    EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(grey.pixel(1, 0)), qGreen(grey.pixel(1, 0)));
    EXPECT_EQ(qRed(grey.pixel(1, 0)), qBlue(grey.pixel(1, 0)));
}

} // namespace
