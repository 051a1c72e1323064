/*
 * Tests the filter expressions of MemTable against six fixed rows that look like order lines. In
 * each parametrised case the case sensitivity is set, then the filter text, then filtering is
 * turned on, and the visible Ids are compared. The suites cover operator precedence, NULL
 * handling, LIKE and text functions, comparisons typed by the field, arithmetic overflow giving
 * NULL, and refused texts with their positions. Further tests combine the text with a predicate,
 * keep the current record across filter changes, re-filter after edits, and limit nesting depth.
 */
#include "platform/MemTable.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Six rows shaped like the till's order lines, with a row of nulls (Id 5) for the NULL rules.
class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fields are declared before open(), and appendRecord fills them in this order.
        table.addField("Id", FieldType::Integer);
        table.addField("RankId", FieldType::Integer);
        table.addField("CapacityGroupId", FieldType::Integer);
        table.addField("Prio", FieldType::Integer);
        table.addField("IsChecked", FieldType::Boolean);
        table.addField("WalletTypeId", FieldType::Integer);
        table.addField("AmountPerUnit", FieldType::Currency);
        table.addField("IsProduct", FieldType::Boolean);
        table.addField("CancelExternalType", FieldType::Boolean);
        table.addField("BookedBackIn", FieldType::Integer);
        table.addField("Count", FieldType::Integer);
        table.addField("ExternalIsOK", FieldType::Boolean);
        table.addField("ExtenalIsComplete", FieldType::Boolean);
        table.addField("ExternalTypeId", FieldType::Integer);
        table.addField("Amount", FieldType::Currency);
        table.addField("TableId", FieldType::Integer);
        table.addField("Title", FieldType::String, 100);
        table.addField("ExternalRef2", FieldType::String, 50);
        table.addField("Created", FieldType::DateTime);
        table.addField("Price", FieldType::Float);
        table.open();
        const QVariant null;
        //              Id RankId CG Prio Checked Wallet APU     IsProd Cancel Booked Count OK     Complete ExtType Amount    TableId Title        Ref2     Created                  Price
        table.appendRecord({1, 4, 3, 0, true, 0, "0.10", false, false, 0, 2, true, false, 4, "0.30", 12, "abc de'f", "", "2026-12-12T20:00:00", 1.5});
        table.appendRecord({2, 4, 1, 2, false, 1, "0", true, false, 0, 1, true, false, 4, "-5", 3, "ABCDEF", null, "2026-12-13T09:30:00", 2.0});
        table.appendRecord({3, 5, 3, 1, true, 0, "2.50", false, true, 0, 0, true, false, 4, "0.3000", 12, "xyz", "R-9", null, null});
        table.appendRecord({4, 5, 2, 5, true, 2, "1", false, false, 1, 3, false, false, 4, "12.345", 0, "de'f abc", "", "2026-12-12T23:59:59", 0.1});
        // Only Id is set, so every other field in this row is null.
        table.appendRecord({5});
        table.appendRecord({6, 4, 3, 0, true, 0, "0.1", false, false, 0, 5, true, false, 4, "0.31", 12, "a_c%", "X", "2026-01-01T00:00:00", 3.0});
        ASSERT_EQ(table.recordCount(), 6);
    }

    // While filtered, recordCount and valueAt cover only the visible rows, so this lists the Ids
    // that pass the filter in order.
    QList<int> visibleIds()
    {
        QList<int> ids;
        for (int row = 0; row < table.recordCount(); ++row)
            ids.append(table.valueAt(row, "Id").toInt());
        return ids;
    }

    // Named after the till's order-line table.
    MemTable table{"TableOrderDetails"};
};

struct FilterCase {
    const char *text;
    QList<int> ids;
    // Defaults to case-sensitive matching.
    bool caseInsensitive = false;
};

// The case as the test's name shows it.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class FilterCases : public FilterFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterCases, ShowsExactlyTheMatchingRows)
{
    const FilterCase &c = GetParam();
    table.setFilterCaseInsensitive(c.caseInsensitive);
    // ASSERT stops the case when the text is refused and prints the parser's reason.
    ASSERT_TRUE(table.setFilterText(QString::fromUtf8(c.text))) << table.filterError().toStdString();
    table.setFiltered(true);
    EXPECT_EQ(visibleIds(), c.ids) << c.text;
}

// Field names match regardless of case (rankId, prio), and booleans compare with true, True or 1.
INSTANTIATE_TEST_SUITE_P(TillFilterTexts, FilterCases, ::testing::Values(
    FilterCase{"((RankId=4)) OR (prio > 1)", {1, 2, 4, 6}},
    FilterCase{"((CapacityGroupId=3) and (RankId=4)) OR (prio > 1)", {1, 2, 4, 6}},
    FilterCase{"rankId = 5", {3, 4}},
    FilterCase{"(IsChecked = true)", {1, 3, 4, 6}},
    FilterCase{"(IsChecked = 1)", {1, 3, 4, 6}},
    FilterCase{"WalletTypeId = 0", {1, 3, 6}},
    FilterCase{"AmountPerUnit > 0", {1, 3, 4, 6}},
    FilterCase{"(IsChecked = 1) and (IsProduct = 0) and (CancelExternalType = false) and (BookedBackIn = 0) and "
               "(Count > 0) and (ExternalIsOK = True) and (ExtenalIsComplete = false) and (ExternalTypeId = 4)", {1, 6}},
    FilterCase{"(Amount > 0)", {1, 3, 4, 6}},
    FilterCase{"TableId=12", {1, 3, 6}},
    FilterCase{"(Title LIKE '%abc%') AND (Title LIKE '%de''f%')", {1, 4}}));

// "Prio + 1 > 2 * 2 - 1" is Prio > 2, so only row 4 (Prio 5); row 2's 3 > 3 fails. "-Prio < -1" is
// Prio > 1, giving rows 2 and 4.
INSTANTIATE_TEST_SUITE_P(Precedence, FilterCases, ::testing::Values(
    FilterCase{"CapacityGroupId=3 and RankId=4 or Prio > 1", {1, 2, 4, 6}},     // AND binds tighter
    FilterCase{"CapacityGroupId=3 and (RankId=4 or Prio > 1)", {1, 6}},
    FilterCase{"Prio > 1 or CapacityGroupId=3 and RankId=4", {1, 2, 4, 6}},
    FilterCase{"not RankId = 4 and Id < 5", {3, 4}},                            // NOT binds tighter than AND
    FilterCase{"not (RankId = 4 and Id < 5)", {3, 4, 5, 6}},
    FilterCase{"Prio + 1 > 2 * 2 - 1", {4}},
    FilterCase{"-Prio < -1", {2, 4}},
    FilterCase{"Id >= 2 AND Id <= 3 Or Id = 6", {2, 3, 6}}));

// A comparison with NULL is false, so NOT of it is true. "<> ''" leaves out rows 2 and 5, where
// ExternalRef2 is null, while "not (= '')" takes them in. NOT IN still leaves out a null Prio, as
// the last case shows.
INSTANTIATE_TEST_SUITE_P(NullRules, FilterCases, ::testing::Values(
    FilterCase{"(ExternalRef2 = '') or (ExternalRef2 is null)", {1, 2, 4, 5}},
    FilterCase{"ExternalRef2 <> ''", {3, 6}},
    FilterCase{"not (ExternalRef2 = '')", {2, 3, 5, 6}},
    FilterCase{"Title is not null and Created is null", {3}},
    FilterCase{"Prio = null", {}},
    FilterCase{"ifnull(Prio, -1) = -1", {5}},
    FilterCase{"coalesce(ExternalRef2, 'none') = 'none'", {2, 5}},
    FilterCase{"Id not in (1, 2, 3)", {4, 5, 6}},
    FilterCase{"Prio not in (0, 1)", {2, 4}}));

// In LIKE, _ matches any one character, so 'a_c%' takes "abc de'f" and "a_c%". A pattern without %
// must match the whole text. substring counts from 1. Without the case-insensitive flag, "Title >
// 'b'" leaves out "ABCDEF", because upper case sorts before lower. Brackets or double quotes name
// a field, while "xyz", which is no field, compares as text.
INSTANTIATE_TEST_SUITE_P(TextsAndPatterns, FilterCases, ::testing::Values(
    FilterCase{"Title NOT LIKE '%abc%'", {2, 3, 6}},
    FilterCase{"Title LIKE 'a_c%'", {1, 6}},
    FilterCase{"Title LIKE '%c'", {4}},
    FilterCase{"Title LIKE 'abc'", {}},
    FilterCase{"Title like '%ABC%'", {1, 2, 4}, true},
    FilterCase{"Title = 'XYZ'", {3}, true},
    FilterCase{"Title = 'XYZ'", {}},
    FilterCase{"Title in ('xyz', 'ABCDEF')", {2, 3}},
    FilterCase{"upper(Title) = 'ABCDEF'", {2}},
    FilterCase{"lower(Title) like 'abc%'", {1, 2}},
    FilterCase{"length(trim(Title)) = 3", {3}},
    FilterCase{"substring(Title, 1, 3) = 'abc'", {1}},
    FilterCase{"Title || '!' = 'xyz!'", {3}},
    FilterCase{"[Title] = \"xyz\"", {3}},
    FilterCase{"\"Title\" = 'xyz'", {3}},
    FilterCase{"Title > 'b'", {3, 4}}));

// Currency compares exactly: 0.1 + 0.2 matches rows 1 and 3 but not row 6's 0.31. Row 1's
// AmountPerUnit * Count is 0.10 × 2 = 0.2, and its Amount - AmountPerUnit is 0.30 - 0.10 = 0.2.
// Text compared with a date, boolean or integer field is read as that field's type.
INSTANTIATE_TEST_SUITE_P(TypedComparisons, FilterCases, ::testing::Values(
    FilterCase{"Amount = 0.3", {1, 3}},
    FilterCase{"Amount = 0.1 + 0.2", {1, 3}},
    FilterCase{"Amount = 12.345", {4}},
    FilterCase{"Amount < -4.9999", {2}},
    FilterCase{"AmountPerUnit * Count = 0.2", {1}},
    FilterCase{"Amount - AmountPerUnit = 0.2", {1}},
    FilterCase{"Created >= '2026-12-12 00:00:00' and Created < '2026-12-13'", {1, 4}},
    FilterCase{"Created = '2026-12-12T20:00:00.000Z'", {1}},
    FilterCase{"Price > 1", {1, 2, 6}},
    FilterCase{"Price = 0.1", {4}},
    FilterCase{"IsChecked", {1, 3, 4, 6}},
    FilterCase{"NOT IsChecked", {2, 5}},
    FilterCase{"IsProduct = 'True'", {2}},
    FilterCase{"TableId = '12'", {1, 3, 6}}));

TEST_F(FilterFixture, ParseErrorsAreReportedAndShowNoRows)
{
    const char *broken[] = {
        "RankId = ", "(RankId = 4", "RankId = 4)", "Unknown = 1", "Title = 'abc", "RankId == 4",
        "Title like", "RankId in 4", "RankId in (4", "foo(1)", "upper(Title, 2) = 'A'", "[Nope] = 1",
        "RankId = 4 garbage", "RankId = 4 and", "RankId @ 4", "12abc = 1", "Title is 'x'", "and",
    };
    // Filtering is on, so each refused text can be seen to hide every row.
    table.setFiltered(true);
    for (const char *text : broken) {
        EXPECT_FALSE(table.setFilterText(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(table.filterError().isEmpty()) << text;
        // A refused text shows no rows rather than keeping the previous filter.
        EXPECT_EQ(table.recordCount(), 0) << text;
    }
    // A valid text clears the error and filters again.
    EXPECT_TRUE(table.setFilterText("RankId = 4"));
    EXPECT_TRUE(table.filterError().isEmpty());
    EXPECT_EQ(visibleIds(), (QList<int>{1, 2, 6}));
}

TEST_F(FilterFixture, ErrorMessageNamesThePosition)
{
    EXPECT_FALSE(table.setFilterText("(RankId = 4) and Nope = 1"));
    EXPECT_TRUE(table.filterError().contains("Nope")) << table.filterError().toStdString();
    // "Nope" starts at the 18th character of the text, so positions count from 1.
    EXPECT_TRUE(table.filterError().contains("18")) << table.filterError().toStdString();
}

TEST_F(FilterFixture, TextAndPredicateMustBothPassAndOnlyWhileFiltered)
{
    table.setFilterText("RankId = 4");
    // The predicate and the text must both pass. RankId = 4 leaves rows 1, 2 and 6, and Count >= 2
    // then drops row 2, whose Count is 1.
    table.setFilterPredicate([](const RecordView &record) { return record.asInteger("Count") >= 2; });
    EXPECT_EQ(table.recordCount(), 6);          // not filtered yet
    table.setFiltered(true);
    EXPECT_EQ(visibleIds(), (QList<int>{1, 6}));
    // With the text cleared only Count >= 2 is left: rows 1, 4 and 6. Row 3 has Count 0, and row
    // 5's null Count does not pass.
    table.setFilterText(QString());
    EXPECT_EQ(visibleIds(), (QList<int>{1, 4, 6}));
    table.setFilterPredicate(nullptr);
    EXPECT_EQ(table.recordCount(), 6);
    table.setFilterText("RankId = 4");
    // A filter set while filtering is off hides nothing.
    table.setFiltered(false);
    EXPECT_EQ(table.recordCount(), 6);
}

TEST_F(FilterFixture, ChangingTheFilterKeepsTheCurrentRecordWhenStillVisible)
{
    // Row 6 is made current before filtering.
    ASSERT_TRUE(table.locate("Id", 6));
    table.setFilterText("RankId = 4");
    table.setFiltered(true);
    EXPECT_EQ(table.asInteger("Id"), 6);
    // recNo counts the visible rows from 1: Id 6 is the third of 1, 2 and 6.
    EXPECT_EQ(table.recNo(), 3);
    table.setFilterText("RankId = 5");
    EXPECT_EQ(table.asInteger("Id"), 3);        // gone: first visible row
    EXPECT_EQ(table.recNo(), 1);
}

// A posted edit or append is re-filtered: row 2 leaves once its RankId is 9, and the new row 7
// shows and becomes current.
TEST_F(FilterFixture, RowsFollowTheFilterWhenTheirValuesChange)
{
    table.setFilterText("RankId = 4");
    table.setFiltered(true);
    ASSERT_TRUE(table.locate("Id", 2));
    table.edit();
    table.setValue("RankId", 9);
    table.post();
    EXPECT_EQ(visibleIds(), (QList<int>{1, 6}));
    table.append();
    table.setValue("Id", 7);
    table.setValue("RankId", 4);
    table.post();
    EXPECT_EQ(visibleIds(), (QList<int>{1, 6, 7}));
    EXPECT_EQ(table.asInteger("Id"), 7);
}

} // namespace

// An overflow gives NULL, so every comparison on it is false and NOT of it true, the same
// rule as for a missing value; a wrapped number would match rows at random.
INSTANTIATE_TEST_SUITE_P(OverflowIsNull, FilterCases, ::testing::Values(
    FilterCase{"9223372036854775807 + Id > 0", {}},
    FilterCase{"9223372036854775806 + Id > 0", {1}},
    FilterCase{"-9223372036854775807 - Id < 0", {1}},
    FilterCase{"Id * 4611686018427387904 > 0", {1}},
    FilterCase{"-(Id - 9223372036854775807 - 2) > 0", {2, 3, 4, 5, 6}},
    FilterCase{"not (9223372036854775807 + Id > 0)", {1, 2, 3, 4, 5, 6}},
    FilterCase{"Amount + 922337203685477 > 0", {1, 2, 3, 6}},
    FilterCase{"Amount * 100000000000000 > 0", {1, 3, 6}},
    FilterCase{"Amount - 922337203685477.5807 < 0", {1, 3, 4, 6}},
    FilterCase{"-(AmountPerUnit - 922337203685477.5807 - 0.0001) > 0", {1, 3, 4, 6}},
    FilterCase{"Amount / 0.0001 > 100000", {4}},
    FilterCase{"Amount = 100000000000000000000", {}},
    FilterCase{"substring(Title, 1e300, 2) = ''", {1, 2, 3, 4, 6}},
    FilterCase{"substring(Title, -1e300, 1e300) = ''", {1, 2, 3, 4, 6}},
    FilterCase{"substring(Title, 2, 1e300) = substring(Title, 2)", {1, 2, 3, 4, 6}},
    FilterCase{"substring(Title, -9223372036854775807 - 1, 9223372036854775807) = ''", {1, 2, 3, 4, 6}}));

TEST_F(FilterFixture, NestingHasALimitWithAClearError)
{
    // Repeats a fragment so each of the deep texts can be built.
    auto repeat = [](const char *text, int times) { return QString::fromUtf8(text).repeated(times); };
    const QString tooDeep[] = {
        repeat("(", 4000) + "Id = 1" + repeat(")", 4000),
        repeat("not ", 100000) + "IsChecked",
        repeat("- ", 100000) + "Id = 1",
        "Id" + repeat(" + 1", 100000) + " > 0",
        "Title" + repeat(" || 'a'", 100000) + " = ''",
        repeat("upper(", 2000) + "Title" + repeat(")", 2000) + " = ''",
    };
    for (const QString &text : tooDeep) {
        // Only the first 40 characters are printed, since the texts run to hundreds of thousands.
        EXPECT_FALSE(table.setFilterText(text)) << text.left(40).toStdString();
        EXPECT_TRUE(table.filterError().startsWith("Expression nested too deeply at position"))
            << table.filterError().toStdString();
    }

    // What real filters do stays well inside: a hundred brackets, and a generated list of
    // thousands of alternatives, which is one flat chain.
    EXPECT_TRUE(table.setFilterText(repeat("(", 100) + "Id = 3" + repeat(")", 100))) << table.filterError().toStdString();
    QStringList alternatives;
    // None of these Ids is in the table, so (Id = 4) is the only alternative that can match.
    for (int id = 1000; id < 11000; ++id)
        alternatives << QStringLiteral("(Id = %1)").arg(id);
    alternatives << "(Id = 4)";
    // AND binds tighter, so the AND joins only the last alternative of the left list and the first
    // of the right. Row 4 still matches through the (Id = 4) at either end, and no other row
    // matches at all.
    ASSERT_TRUE(table.setFilterText(alternatives.join(" or ") + " and " + alternatives.join(" or ")))
        << table.filterError().toStdString();
    table.setFiltered(true);
    EXPECT_EQ(visibleIds(), (QList<int>{4}));
}
