/*
 * Tests the cash book rules and printing with no server. RecalcCashBook builds totals from
 * denomination counts, the float and the payment rows, and CashBooksPeriod picks the business-day
 * range of the list. Payments are encoded as JSON and as a form field, and a save becomes a list
 * of headers. The print tests build print lines, split them into pages and paint them to a PDF
 * that is read back. Most tests run a table of cases and tag each failure with the case.
 */
#include "payments/CashBookPrint.h"
#include "payments/CashBookRules.h"
#include "payments/CashBookTables.h"

#include <QColor>
#include <QDir>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Turns a decimal literal into Currency through Currency::parse; the cases rely on it taking more
// than two decimals, as in "12.345".
Currency euros(const char *text)
{
    return Currency::parse(QString::fromLatin1(text)).value();
}

// Every denomination not named stays zero; for example, counts({{I20, 5}}) is five of the I20
// denomination, 100 in all.
TCashCounts counts(std::initializer_list<std::pair<int, int>> indexAndCount)
{
    TCashCounts result{};
    for (const auto &[index, count] : indexAndCount)
        result[std::size_t(index)] = count;
    return result;
}

// Positions in the denomination order used by counts() and CashRowSubtotal; the arrays hold twelve
// entries, so I005 at 11 is the last.
constexpr int I200 = 0;
constexpr int I20 = 3;
constexpr int I1 = 7;
constexpr int I050 = 8;
constexpr int I005 = 11;

// Each row is {payment type, theoretical, counted}. RecalcCashBook rewrites the counted amount of
// the payment type 1 row, and countedAfter checks every row's counted amount afterwards.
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

// Tracing the third case: begin is 5 × 20 = 100 and end is 100 + 12 × 1 + 0.50 = 112.50, so the
// saldo is 12.50. The float of 90 leaves 10 at begin. The type 1 row's counted amount becomes the
// growth, 12.50. Turnover is 45 + 12.50 = 57.50 against recorded 50 + 12.50 = 62.50, so the
// difference at end is −5. In the second case the drawer does not grow, so the type 1 row's 99
// becomes 0 and a turnover of 20 stands against 55 recorded.
TEST(CashBookRules, EveryTotalFollowsTheCountsTheFloatAndTheRows)
{
    // The fifth case rounds to whole cents, half away from zero. The float 12.345 counts as 12.35
    // (20 − 12.35 = 7.65), 50.004 as 50.00, 0.005 as 0.01 and −0.005 as −0.01, so recorded is
    // 50.01 and turnover is 10.01 − 0.01 = 10. The fourth case's 388461.15 is 999 × 388.85, the
    // value of one of each denomination, and it checks that the largest counts lose no cent.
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
        // A copy, because RecalcCashBook writes the counted amounts back into the rows it is
        // given, while the case keeps its own as given.
        QList<TCashBookPaymentRow> rows = c.rows;
        const TCashBookTotals t = RecalcCashBook(c.begin, c.end, euros(c.kasBedrag), rows);
        // In the same order as the case's totals array.
        const std::array<Currency, 7> got = {t.KasBegin, t.KasEind, t.KasVerschilSaldo, t.KasVerschilBegin,
                                             t.KasOmzet, t.TheoretischeOmzet, t.KasVerschilEind};
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], euros(c.totals[i])) << c.name << " total " << i;
        ASSERT_EQ(rows.size(), c.countedAfter.size()) << c.name;
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].OmzetKas, euros(c.countedAfter[i])) << c.name << " row " << i;
    }
    // CashRowSubtotal(index, count) is count × value as invariant text with two decimals, so 3 ×
    // 200 gives "600.00".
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
        // The second argument is now minus 168 hours, not seven calendar days. Even so, from must
        // be 03:00 on the date a week back and to must be 03:00 on the day after now's date. That
        // holds when now is 00:30, before that day's 03:00, and when the week spans a clock
        // change.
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
    // Rows keep their order. Amount is the counted third member and TheoreticalAmount the second,
    // written as JSON numbers without trailing zeros, so 45.10 becomes 45.1 and 50.00 becomes 50.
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

    // byName serves the value checks and names keeps the order and the count.
    QHash<QString, TCashBookHeader> byName;
    QStringList names;
    for (const TCashBookHeader &header : CashBookSaveHeaders(save)) {
        byName.insert(header.Name, header);
        names << header.Name;
    }
    // 24 of the 40 headers are one begin and one end count per denomination, like AantalBegin200
    // and AantalEind005 below.
    EXPECT_EQ(names.size(), 14 + 24 + 2);
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_EQ(names.last(), QStringLiteral("cashBookOrderPaymentTypes"));
    struct Expect {
        const char *name;
        const char *value;
        bool unencoded;
    };
    // Dates go as ISO text ending in Z and amounts as invariant text with two decimals, both
    // marked DoNotEncode. Totals and counts never set still appear, as "0.00" and "0", and the
    // flag goes as "True".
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

// Every text differs per row (B0, E0, T0, K0…), so a line that is lost or doubled changes the text
// comparisons below.
TCashBookPrintout printoutWith(int payments, const QString &notes)
{
    TCashBookPrintout book;
    book.Title = QStringLiteral("Kasboek");
    book.Heading = {{QStringLiteral("Kassa"), QStringLiteral("Kassa 1")},
                    {QStringLiteral("Medewerker"), QStringLiteral("Jan Jansen")},
                    {QStringLiteral("Periode"), QStringLiteral("01-03-2025 03:00 t/m 02-03-2025 03:00")}};
    for (int i = 0; i < CashDenominationCount; ++i) {
        const QString value = CashDenominations()[std::size_t(i)].Value.toDisplayText();
        book.Counts.append({value, QString::number(i + 1), QStringLiteral("B%1").arg(i), QString::number(i + 2),
                            QStringLiteral("E%1").arg(i)});
    }
    book.BeginTotal = QStringLiteral("\u20ac 1.234,56");
    book.EndTotal = QStringLiteral("\u20ac 2.345,67");
    book.DrawerTotals = {{QStringLiteral("Kas omzet"), QStringLiteral("\u20ac 1.111,11")}};
    book.PaymentHeaders = {QStringLiteral("Betaalwijze"), QStringLiteral("Theo. omzet"), QStringLiteral("Omzet kas"),
                           QStringLiteral("Verschil")};
    for (int i = 0; i < payments; ++i)
        book.Payments.append({QStringLiteral("Betaalwijze %1").arg(i), QStringLiteral("T%1").arg(i),
                              QStringLiteral("K%1").arg(i), QStringLiteral("V%1").arg(i)});
    book.PaymentTotals = {{QStringLiteral("Omzet:"), QStringLiteral("\u20ac 99,00")}};
    book.Notes = notes;
    return book;
}

// PDF text extraction can split or pad words, so texts are compared with all whitespace removed.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Cell texts in print order; empty cells are skipped.
QStringList textsOf(const QList<TPrintLine> &lines)
{
    QStringList texts;
    for (const TPrintLine &line : lines)
        for (const TPrintCell &cell : line.Cells)
            if (!cell.Text.isEmpty())
                texts.append(cell.Text);
    return texts;
}

TEST(CashBookPrint, PagesHoldEveryLineOnceInOrderAndNoHeadingStandsLast)
{
    const QString longNote = QStringLiteral("Tel de kluis na. ").repeated(30) + QStringLiteral("x").repeated(200);
    struct Case {
        int payments;
        QString notes;
        int perPage;
    } cases[] = {{2, QString(), 100}, {2, QString(), 10}, {60, longNote, 25}, {5, longNote, 1}, {0, QString(), 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.perPage);
        const QList<TPrintLine> lines = CashBookPrintLines(printoutWith(c.payments, c.notes));
        const QList<QList<TPrintLine>> pages = PaginatePrintLines(lines, c.perPage);
        QList<TPrintLine> joined;
        for (const QList<TPrintLine> &page : pages) {
            ASSERT_FALSE(page.isEmpty());
            EXPECT_LE(page.size(), c.perPage);
            // With one line per page every line, headings too, stands last on its page, so the
            // rule is checked only above one.
            if (c.perPage > 1) {
                EXPECT_NE(page.constLast().LineKind, TPrintLine::Kind::Heading);
            }
            joined += page;
        }
        // The joined pages give the same texts in the same order: the split drops, repeats and
        // moves nothing.
        EXPECT_EQ(textsOf(joined), textsOf(lines));
        if (c.perPage >= lines.size()) {
            EXPECT_EQ(pages.size(), 1);
        }
    }
    // A note's line never runs past its length; a word longer than a line is cut, not lost.
    const QList<TPrintLine> lines = CashBookPrintLines(printoutWith(0, longNote));
    const QStringList texts = textsOf(lines);
    // Every text after the "Notities" caption is taken as a wrapped note line. Each is at most 90
    // characters, and the 200-character run of x, longer than a line, must come through whole
    // across the cut lines.
    const qsizetype notes = texts.indexOf(QStringLiteral("Notities"));
    ASSERT_GE(notes, 0);
    QString written;
    for (qsizetype i = notes + 1; i < texts.size(); ++i) {
        EXPECT_LE(texts[i].size(), 90);
        written += texts[i];
    }
    EXPECT_EQ(written.count(QLatin1Char('x')), 200);
}

TEST(CashBookPrint, ALongBookPrintsOnSeveralPagesWithEveryTextOnAPage)
{
    // Written to the working directory and left there after the test.
    const QString pdf = QDir::current().filePath(QStringLiteral("cash-book-print-long.pdf"));
    const TCashBookPrintout book = printoutWith(90, QStringLiteral("Kluis geteld door de bedrijfsleider."));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        // PaintPrintLines returns the number of pages painted; 90 payment rows on A4 at 300 dpi
        // take more than one.
        EXPECT_GT(PaintPrintLines(writer, CashBookPrintLines(book)), 1);
    }
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_GT(document.pageCount(), 1);
    QString printed;
    for (int page = 0; page < document.pageCount(); ++page)
        printed += document.getAllText(page).text();
    QStringList expected{book.Title, book.BeginTotal, book.EndTotal, QStringLiteral("Kluis geteld door de bedrijfsleider.")};
    // Every caption and value, every count row's denomination and subtotals, and every payment
    // cell must appear somewhere in the PDF.
    for (const TCashBookPrintout::TField &field : book.Heading + book.DrawerTotals + book.PaymentTotals)
        expected << field.Caption << field.Value;
    for (const TCashBookPrintout::TCountRow &row : book.Counts)
        expected << row.Denomination << row.BeginSubtotal << row.EndSubtotal;
    for (const TCashBookPrintout::TPaymentRow &row : book.Payments)
        expected << row.Name << row.Theoretical << row.Counted << row.Difference;
    // The PDF engine reads some pages back in pieces: texts are compared without their spaces.
    const QString all = withoutSpaces(printed);
    for (const QString &text : expected)
        EXPECT_TRUE(all.contains(withoutSpaces(text))) << text.toStdString();
}

} // namespace
