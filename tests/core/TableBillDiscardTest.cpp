/*
 * Checks TableBillToDiscard and DiscardTableBillQuestion. From a table of bill lines and a table
 * of the bill's tables, the first sums the lines a reset would remove. It returns nothing when
 * there is no table or nothing to remove. The second turns its result into the question shown
 * before the reset.
 */
#include "core/TableBillDiscard.h"
#include "platform/MemTable.h"
#include "support/TestSupport.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

// One bill line, priced in cents. A nonzero bookedBackIn, or isRebook set, keeps the line out of
// the sum.
struct TLine {
    int cents;
    int bookedBackIn = 0;
    bool isRebook = false;
};

struct TBillCase {
    const char *name;
    QStringList tables;
    QList<TLine> lines;
    std::optional<QString> question; // nothing: the reset asks nothing
};

void PrintTo(const TBillCase &c, std::ostream *os) { *os << c.name; }

class TableBillDiscardTest : public ::testing::TestWithParam<TBillCase> {};

TEST_P(TableBillDiscardTest, TheQuestionNamesTheTablesAndTheAmountTheResetTakes)
{
    const TBillCase &c = GetParam();
    MemTable lines;
    lines.addField(QStringLiteral("SalePrice"), FieldType::Currency);
    lines.addField(QStringLiteral("BookedBackIn"), FieldType::Integer);
    lines.addField(QStringLiteral("IsRebook"), FieldType::Boolean);
    lines.open();
    for (const TLine &line : c.lines)
        ASSERT_TRUE(lines.appendRecord({QVariant::fromValue(Currency::fromCents(line.cents)), line.bookedBackIn, line.isRebook}));
    MemTable tables;
    tables.addField(QStringLiteral("Id"), FieldType::Integer);
    tables.addField(QStringLiteral("TableName"), FieldType::String, 250);
    tables.open();
    // Table ids start at 301, and the ids play no part in the expected questions.
    int id = 300;
    for (const QString &name : c.tables)
        ASSERT_TRUE(tables.appendRecord({++id, name}));

    const std::optional<TTableBillToDiscard> bill = TableBillToDiscard(lines, tables);
    // A question is expected exactly when a bill is found, so a missing or extra bill fails here
    // before any text is compared.
    ASSERT_EQ(bill.has_value(), c.question.has_value());
    if (bill) {
        EXPECT_EQ(DiscardTableBillQuestion(*bill), *c.question);
    }
}

// In OneTable, 325 + 325 + 300 + 450 = 1400 cents, shown as € 14,00, and 123456 cents shows as €
// 1.234,56 with a dot for thousands. Two names are joined by en; three take commas and en before
// the last. A name of only spaces reads as de tafel.
INSTANTIATE_TEST_SUITE_P(
    Bills, TableBillDiscardTest,
    ::testing::Values(
        TBillCase{"OneTable", {"Tafel 1"}, {{325}, {325}, {300}, {450}},
                  QStringLiteral("Alle regels van de rekening van Tafel 1 (€ 14,00) verwijderen?")},
        TBillCase{"TwoTables", {"Tafel 1", "Tafel 2"}, {{1400}},
                  QStringLiteral("Alle regels van de rekening van Tafel 1 en Tafel 2 (€ 14,00) verwijderen?")},
        TBillCase{"ThreeTablesAndThousands", {"Terras 1", "Terras 2", "Loge A"}, {{123456}},
                  QStringLiteral("Alle regels van de rekening van Terras 1, Terras 2 en Loge A (€ 1.234,56) verwijderen?")},
        // Lines booked back and rebook lines stay: they are not counted.
        TBillCase{"BookedBackAndRebookLinesNotCounted", {"Bar"}, {{500}, {700, 9001}, {900, 0, true}},
                  QStringLiteral("Alle regels van de rekening van Bar (€ 5,00) verwijderen?")},
        TBillCase{"NamelessTable", {"  "}, {{250}},
                  QStringLiteral("Alle regels van de rekening van de tafel (€ 2,50) verwijderen?")},
        TBillCase{"NoTableNoQuestion", {}, {{250}}, std::nullopt},
        TBillCase{"TableWithoutLinesNoQuestion", {"Tafel 3"}, {}, std::nullopt},
        TBillCase{"OnlyBookedBackLinesNoQuestion", {"Tafel 3"}, {{250, 9001}}, std::nullopt}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.name); });

} // namespace
