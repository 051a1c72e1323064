// The display order of the order's lines, held against the local SQL query that gave it before:
// the query is the oracle, on hand-picked tables and on random ones full of duplicate ids, empty
// values and ties.

#include "core/OrderDetailsGrouping.h"
#include "platform/LocalSqlTestTables.h"

#include "platform/LocalSql.h"
#include "platform/MemTable.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace localsqltest;

namespace {

// Groups the lines by ShowId, with an empty show counted as 0, and takes each group's highest
// OrderItemId. It orders by sort order descending (empty as 0), then by the group's highest id
// descending, then by the line's own id descending. A show's lines therefore stay together, behind
// every show whose newest line has a higher id.
const QString kOracleSql = QStringLiteral(
    "select d.OrderItemId, d.ShowId, d.DefaultSortOrder from orderDetails d "
    "join (select ifnull(ShowId, 0) as GroupShowId, max(OrderItemId) as MaxOrderItemId from orderDetails "
    "group by ifnull(ShowId, 0)) m on m.GroupShowId = ifnull(d.ShowId, 0) "
    "order by ifnull(d.DefaultSortOrder, 0) desc, m.MaxOrderItemId desc, d.OrderItemId desc");

using Key = std::tuple<std::string, std::string, std::string>;  // OrderItemId, ShowId, DefaultSortOrder

// Types of the three keyed columns. All are Integer by default; cases switch one to Float or
// String to check how mixed values compare.
struct Types {
    FieldType item = FieldType::Integer;
    FieldType show = FieldType::Integer;
    FieldType sortOrder = FieldType::Integer;
};

// Barcode is a fourth column that the filter test uses to hide a line and the random test fills
// with the row index.
void defineLines(MemTable &lines, const Types &types, const QList<QVariantList> &rows)
{
    defineTable(lines,
                {{QStringLiteral("OrderItemId"), types.item, 20},
                 {QStringLiteral("ShowId"), types.show, 20},
                 {QStringLiteral("DefaultSortOrder"), types.sortOrder, 20},
                 {QStringLiteral("Barcode"), FieldType::String, 20}},
                rows);
}

// Runs the oracle query through LocalSql over the registered table and reads the three columns of
// each result row as text, so both orders compare as text whatever type a column holds.
std::vector<Key> oracleOrder(MemTable &lines)
{
    LocalSql sql;
    sql.registerTable(QStringLiteral("orderDetails"), &lines);
    MemTable result;
    QString error;
    // An EXPECT, so a failing query still lets the case reach its comparison, which reports the
    // case by its description.
    EXPECT_TRUE(sql.open(kOracleSql, result, {}, &error)) << error.toStdString();
    std::vector<Key> keys;
    for (int row = 0; row < result.recordCount(); ++row)
        keys.emplace_back(text(result.valueAt(row, 0)), text(result.valueAt(row, 1)), text(result.valueAt(row, 2)));
    return keys;
}

// The keys in the new order; every visible row exactly once.
std::vector<Key> groupedOrder(const MemTable &lines)
{
    QList<int> rows;
    QString error;
    EXPECT_TRUE(GroupedOrderRows(lines, &rows, &error)) << error.toStdString();
    // Sorting a copy and comparing it with 0 up to recordCount-1 proves the rows are a
    // permutation: no row is lost and none appears twice.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QList<int> all;
    for (int row = 0; row < lines.recordCount(); ++row)
        all.append(row);
    EXPECT_EQ(sorted, all);
    std::vector<Key> keys;
    for (int row : rows)
        keys.emplace_back(text(lines.valueAt(row, 0)), text(lines.valueAt(row, 1)), text(lines.valueAt(row, 2)));
    return keys;
}

struct Case {
    const char *what;
    Types types;
    QList<QVariantList> rows;
};

const QVariant None;

TEST(OrderDetailsGrouping, OrdersTheLinesAsTheQueryDid)
{
    // In the first case, show 200's highest id is 6, show 0's is 4 and show 100's is 3. The
    // sort-order-0 lines therefore come as 6, 2, 4, 3, 1, and id 5 with sort order -1 comes last.
    const Case cases[] = {
        {"shows newest first, lines newest first, rebook lines last",
         {},
         {{1, 100, 0}, {2, 200, 0}, {3, 100, 0}, {4, 0, 0}, {5, 200, -1}, {6, 200, 0}}},
        {"a line without a show belongs with the lines of show 0",
         {},
         {{1, None, 0}, {7, 10, 0}, {3, 0, 0}, {5, None, 0}, {4, 10, 0}}},
        {"no sort order counts as 0; a higher one comes first",
         {},
         {{1, 10, None}, {2, 10, 0}, {3, 20, 2}, {4, 20, None}, {5, 30, -1}, {6, 30, 1}}},
        {"a line without an id comes last in its show; a show of such lines after the rest",
         {},
         {{None, 10, 0}, {4, 10, 0}, {None, 20, 0}, {None, 20, 0}, {2, 30, 0}, {None, 30, 0}}},
        {"duplicate ids within a show and across shows",
         {},
         {{5, 10, 0}, {5, 10, 0}, {5, 20, 0}, {3, 20, 0}, {5, 10, -1}, {9, 30, 0}, {9, 10, 0}}},
        {"two shows with the same newest id interleave by id",
         {},
         {{8, 10, 0}, {8, 20, 0}, {2, 10, 0}, {6, 20, 0}, {4, 10, 0}, {7, 20, 0}}},
        {"negative and very large ids",
         {},
         {{-3, 10, 0}, {-1, 20, 0}, {2147483647, 30, 0}, {-2147483647, 30, 0}, {0, 10, 0}}},
        {"fractional ids sort among whole ones by value",
         {FieldType::Float, FieldType::Integer, FieldType::Integer},
         {{2.5, 10, 0}, {2, 20, 0}, {3, 20, 0}, {2.75, 10, 0}, {None, 10, 0}, {-0.5, 30, 0}}},
        {"shows kept as text group by their text; texts sort above the numbers",
         {FieldType::Integer, FieldType::String, FieldType::Integer},
         {{1, "10", 0}, {2, "9", 0}, {3, None, 0}, {4, "10", 0}, {5, "0", 0}, {6, "", 0}}},
        {"sort orders kept as text come before numbers",
         {FieldType::Integer, FieldType::Integer, FieldType::String},
         {{1, 10, "a"}, {2, 10, None}, {3, 20, "-1"}, {4, 20, "b"}, {5, 30, "-1"}}},
        {"ids kept as text: by their bytes, not their value",
         {FieldType::String, FieldType::Integer, FieldType::Integer},
         {{"10", 1, 0}, {"9", 1, 0}, {"é", 2, 0}, {"z", 2, 0}, {None, 3, 0}, {"100", 3, 0}}},
        {"one line", {}, {{1, 10, 0}}},
        {"no lines", {}, {}},
    };
    for (const Case &c : cases) {
        MemTable lines;
        defineLines(lines, c.types, c.rows);
        EXPECT_EQ(groupedOrder(lines), oracleOrder(lines)) << c.what;
    }
}

TEST(OrderDetailsGrouping, RandomTablesFullOfDuplicatesAndEmptyValuesOrderAsTheQueryDid)
{
    // The fixed seed 19 makes every run draw the same sixty tables, so a failing round can be
    // repeated.
    QRandomGenerator random(19);
    for (int round = 0; round < 60; ++round) {
        QList<QVariantList> rows;
        const int count = int(random.bounded(1, 120));
        // Few distinct values, so ties, duplicate ids and shows sharing their newest id abound.
        const int idRange = int(random.bounded(2, 40));
        for (int i = 0; i < count; ++i) {
            // About one id in twelve and one show in ten is empty. Ids run from -2 to below
            // idRange, and shows run from 0 to 5, so empty shows and show 0 fall into one group.
            const QVariant item = random.bounded(12) == 0 ? None : QVariant(int(random.bounded(-2, idRange)));
            const QVariant show = random.bounded(10) == 0 ? None : QVariant(int(random.bounded(0, 6)));
            const int sortPick = int(random.bounded(10));
            // A sortPick of 0 gives an empty sort order, 1 to 7 give 0, 8 gives -1 and 9 gives 1.
            const QVariant sortOrder = sortPick == 0 ? None : QVariant(sortPick < 8 ? 0 : (sortPick == 8 ? -1 : 1));
            rows.append({item, show, sortOrder, QString::number(i)});
        }
        MemTable lines;
        defineLines(lines, {}, rows);
        // The ASSERT stops at the first differing round and names it.
        ASSERT_EQ(groupedOrder(lines), oracleOrder(lines)) << "round " << round;
    }
}

TEST(OrderDetailsGrouping, OnlyTheVisibleRowsCountAndAMissingColumnIsAnError)
{
    MemTable lines;
    defineLines(lines, {}, {{1, 10, 0, "a"}, {9, 10, 0, "hidden"}, {3, 20, 0, "b"}, {2, 10, 0, "c"}});
    // The hidden line would make show 20 the newest.
    ASSERT_TRUE(lines.setFilterText(QStringLiteral("Barcode <> 'hidden'")));
    lines.setFiltered(true);
    EXPECT_EQ(groupedOrder(lines), oracleOrder(lines));
    // With the line of id 9 filtered out, show 10's newest visible id is 2 and show 20's is 3,
    // which puts the line with id 3 first.
    EXPECT_EQ(groupedOrder(lines).front(), Key("3", "20", "0"));

    MemTable closed;
    defineLines(closed, {}, {{1, 10, 0, "a"}});
    closed.close();
    // Filled beforehand, so the check proves that a closed table clears the list and the call
    // still succeeds.
    QList<int> rows{7};
    EXPECT_TRUE(GroupedOrderRows(closed, &rows));
    EXPECT_TRUE(rows.isEmpty());

    MemTable withoutSortOrder;
    defineTable(withoutSortOrder, {{QStringLiteral("OrderItemId"), FieldType::Integer},
                                   {QStringLiteral("ShowId"), FieldType::Integer}},
                {{1, 10}});
    QString error;
    // The table lacks DefaultSortOrder, so the call fails and the error names the missing column.
    EXPECT_FALSE(GroupedOrderRows(withoutSortOrder, &rows, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("DefaultSortOrder"))) << error.toStdString();
}

} // namespace
