// The till's own local SQL queries, each on a small fixture that shows what the query is for.

#include "LocalSqlTestTables.h"

#include "platform/LocalSql.h"
#include "platform/MemTable.h"

#include <gtest/gtest.h>

using namespace localsqltest;
using Texts = std::vector<std::string>;

namespace {

// Builds the SQL expression that names one check. Wrapping each part in ifnull and trim makes a
// NULL, empty or all-space Organisation fall through to the person branch. In the fixture below,
// Organisation " X " with LastName "Y" gives "X, Y". Organisation "  " with Infix "de" and a last
// name gives "de" plus that name. Infix "van" with a NULL LastName gives "van", trimmed from "van
// ". A check with nothing gives '' rather than NULL, so GROUP_CONCAT still writes its separator
// for it.
QString checkName()
{
    // One text per check: the organisation, with the person after a comma when there is one;
    // else the person; else nothing. Null parts count as empty.
    return QStringLiteral(
        "case"
        " when trim(ifnull(Organisation, '')) <> '' then"
        "  trim(Organisation) ||"
        "  case when trim(ifnull(Infix, '') || ' ' || ifnull(LastName, '')) <> ''"
        "   then ', ' || trim(ifnull(Infix, '') || ' ' || ifnull(LastName, '')) else '' end"
        " when trim(ifnull(Infix, '') || ' ' || ifnull(LastName, '')) <> ''"
        "  then trim(ifnull(Infix, '') || ' ' || ifnull(LastName, ''))"
        " else ''"
        " end");
}

TEST(LocalSqlQueries, HospitalityTableCountListsTheChecksPerTable)
{
    MemTable transactions(QStringLiteral("TableHorecaTableTransactions"));
    // Worked totals: table 11 has checks 101 and 102, so its count is 2 and its seats 2 + 3 = 5.
    // Table 14 has 105 and 106, so 2 + 1 = 3 seats. Table 10's only row has Id 0, so its count and
    // seats are both 0. Table 13 lies in area 4 and is filtered out.
    defineTable(transactions,
                {{QStringLiteral("Id"), FieldType::Integer},
                 {QStringLiteral("TableId"), FieldType::Integer},
                 {QStringLiteral("SortOrder"), FieldType::Integer},
                 {QStringLiteral("TableName"), FieldType::String, 250},
                 {QStringLiteral("SeatCount"), FieldType::Integer},
                 {QStringLiteral("Blocked"), FieldType::Boolean},
                 {QStringLiteral("SeatCountMax"), FieldType::Integer},
                 {QStringLiteral("HorecaAreaId"), FieldType::Integer},
                 {QStringLiteral("Organisation"), FieldType::String, 250},
                 {QStringLiteral("Infix"), FieldType::String, 50},
                 {QStringLiteral("LastName"), FieldType::String, 250}},
                {
                    // A free table: one row with check id 0.
                    {0, 10, 1, "Tafel 1", 0, false, 4, 1, {}, {}, {}},
                    {101, 11, 2, "Tafel 2", 2, false, 6, 1, " Bakkerij Jansen ", {}, "Jansen"},
                    {102, 11, 2, "Tafel 2", 3, false, 6, 1, "  ", "de", "Vries"},
                    {103, 12, 2, "Bar", 1, true, 2, 1, "Sportclub", "", {}},
                    // Another area's table (area 4) stays out.
                    {104, 13, 3, "Zaal", 8, false, 8, 4, "Verborgen", {}, {}},
                    {105, 14, 4, "Terras", 2, false, 10, 2, {}, {}, {}},
                    {106, 14, 4, "Terras", 1, false, 10, 2, {}, "van", {}},
                });
    LocalSql sql;
    // SQL sees the table under the registered name; here it is the same text as the MemTable's own
    // name.
    sql.registerTable(QStringLiteral("TableHorecaTableTransactions"), &transactions);

    // The case maps the placeholder Id 0 to 0, so a free table counts no checks; its row carries 0
    // seats, so the seat sum is also right. Blocked and SeatCountMax are in the group by, so all
    // rows of one table must agree on them. Each quoted alias "Name::TYPE" names the result field
    // and gives its type, and NVARCHAR(250) gives its size.
    const QString query =
        QStringLiteral("select tableid, sortOrder, tableName, sum(case id when 0 then 0 else 1 end) as "
                       "\"CountTransactions::INT\", sum (SeatCount) as \"TotalSeatCount::INT\", Blocked, SeatCountMax, "
                       "GROUP_CONCAT(") +
        checkName() +
        QStringLiteral(", '; ') as \"Name::NVARCHAR(250)\" from TableHorecaTableTransactions where HorecaAreaId <> 4 "
                       "group by TableId, SortOrder, tableName, Blocked, SeatCountMax order by SortOrder, tablename");
    MemTable result;
    QString error;
    // open runs the single select into result and returns false with the engine's text in error;
    // the empty map means no parameters.
    ASSERT_TRUE(sql.open(query, result, {}, &error)) << error.toStdString();

    // Ordering by SortOrder and then by name puts "Bar" ahead of "Tafel 2", both at sort order 2,
    // which is why table 12 comes before table 11.
    EXPECT_EQ(column(result, QStringLiteral("TableId")), (Texts{"10", "12", "11", "14"}));
    EXPECT_EQ(column(result, QStringLiteral("SortOrder")), (Texts{"1", "2", "2", "4"}));
    EXPECT_EQ(column(result, QStringLiteral("TableName")), (Texts{"Tafel 1", "Bar", "Tafel 2", "Terras"}));
    EXPECT_EQ(column(result, QStringLiteral("CountTransactions")), (Texts{"0", "1", "2", "2"}));
    EXPECT_EQ(column(result, QStringLiteral("TotalSeatCount")), (Texts{"0", "1", "5", "3"}));
    // Blocked is a grouped source column, so it keeps its Boolean type and reads as true or false,
    // not 1 or 0.
    EXPECT_EQ(column(result, QStringLiteral("Blocked")), (Texts{"false", "true", "false", "false"}));
    EXPECT_EQ(column(result, QStringLiteral("SeatCountMax")), (Texts{"4", "2", "6", "10"}));
    // Table 10 gives '' from its single empty name. Table 14's two checks give '' and "van",
    // joined as "; van" because '' is not NULL.
    EXPECT_EQ(column(result, QStringLiteral("Name")),
              (Texts{"", "Sportclub", "Bakkerij Jansen, Jansen; de Vries", "; van"}));

    EXPECT_EQ(fieldType(result, QStringLiteral("CountTransactions")), "Integer");
    EXPECT_EQ(fieldType(result, QStringLiteral("Blocked")), "Boolean");
    EXPECT_EQ(fieldType(result, QStringLiteral("Name")), "String");
    // The size comes from the (250) in the alias type, not from the source fields.
    EXPECT_EQ(result.fieldDef(result.fieldIndex(QStringLiteral("Name"))).size, 250);
}

// Shop queries read TableShopProducts and TableOrderDetails. TableShopProducts is filled here with
// three products of category 3 and one of category 4. Each test sets the fields and rows of
// TableOrderDetails through defineOrderDetails before its first query.
class ShopTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineTable(products,
                    {{QStringLiteral("TicketTypeId"), FieldType::Integer},
                     {QStringLiteral("SalePrice"), FieldType::Currency},
                     {QStringLiteral("Name"), FieldType::String, 250},
                     {QStringLiteral("CategoryId"), FieldType::Integer},
                     {QStringLiteral("CapacityIsUnlimited"), FieldType::Boolean},
                     {QStringLiteral("Capacity"), FieldType::Integer},
                     {QStringLiteral("productColumn"), FieldType::Integer},
                     {QStringLiteral("productRow"), FieldType::Integer}},
                    {{501, money("2.50"), "Cola", 3, true, 0, 1, 1},
                     {502, money("3.75"), "Bier", 3, false, 20, 2, 1},
                     {601, money("4.00"), "Tosti", 4, false, 5, 1, 1},
                     {503, money("0.10"), "Snoep", 3, false, 0, 3, 1}});
        sql.registerTable(QStringLiteral("TableShopProducts"), &products);
        sql.registerTable(QStringLiteral("TableOrderDetails"), &orderDetails);
    }

    // Redefines fields and rows together, so a second call replaces the whole order; an empty list
    // leaves the fields with no rows.
    void defineOrderDetails(const QList<QVariantList> &rows)
    {
        defineTable(orderDetails,
                    {{QStringLiteral("OrderItemId"), FieldType::Integer},
                     {QStringLiteral("TicketTypeId"), FieldType::Integer},
                     {QStringLiteral("Count"), FieldType::Integer},
                     {QStringLiteral("SalePrice"), FieldType::Currency},
                     {QStringLiteral("IsShopProduct"), FieldType::Boolean}},
                    rows);
    }

    LocalSql sql;
    MemTable products{QStringLiteral("TableShopProducts")};
    MemTable orderDetails{QStringLiteral("TableOrderDetails")};
    MemTable result;
    QString error;
};

TEST_F(ShopTablesTest, ShopTotalsCountEachProductOfTheCategoryInTheOrder)
{
    defineOrderDetails({{1, 501, 2, money("2.50"), true},
                        {2, 502, 4, money("3.75"), true},
                        {3, 501, 1, money("2.50"), true},
                        {4, 999, 7, money("12.00"), false}});
    // The correlated subquery sums Count per product over all order lines, whatever IsShopProduct
    // is, and ifnull turns a product without lines into 0. That gives 2 + 1 = 3 for 501, 4 for 502
    // and 0 for 503. FormattedCapacity follows the unlimited flag, not the number, so 503 with
    // capacity 0 still reads "Bs: 0". The outer VARCHAR(250) alias sets the field size, even
    // though the expression casts to nvarchar(50).
    const QString query = QStringLiteral(
        "select TableShopProducts.TicketTypeId, TableShopProducts.SalePrice, TableShopProducts.Name, "
        "TableShopProducts.CategoryId, TableShopProducts.CapacityIsUnlimited, TableShopProducts.Capacity "
        ",TableShopProducts.productColumn, TableShopProducts.productRow, "
        "cast(case when CapacityIsUnlimited = 1 then '' else 'Bs: ' || cast(Capacity as varchar) end as "
        "nvarchar(50)) as \"FormattedCapacity::VARCHAR(250)\" "
        ", (select ifnull(sum(count),0) from TableOrderDetails where (TableOrderDetails.TicketTypeId = "
        "TableShopProducts.TicketTypeId))  as \"DetailCount::INT\" "
        "from TableShopProducts "
        "where categoryId = :CategoryId");
    // The till declares the category a string parameter; it must still match the integer.
    ASSERT_TRUE(sql.open(query, result, {{"CategoryId", "3"}}, &error)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("TicketTypeId")), (Texts{"501", "502", "503"}));
    // Currency values print without trailing zeros: 2.50 reads "2.5" and 0.10 reads "0.1".
    EXPECT_EQ(column(result, QStringLiteral("SalePrice")), (Texts{"2.5", "3.75", "0.1"}));
    EXPECT_EQ(column(result, QStringLiteral("Name")), (Texts{"Cola", "Bier", "Snoep"}));
    EXPECT_EQ(column(result, QStringLiteral("CapacityIsUnlimited")), (Texts{"true", "false", "false"}));
    EXPECT_EQ(column(result, QStringLiteral("productColumn")), (Texts{"1", "2", "3"}));
    EXPECT_EQ(column(result, QStringLiteral("FormattedCapacity")), (Texts{"", "Bs: 20", "Bs: 0"}));
    EXPECT_EQ(column(result, QStringLiteral("DetailCount")), (Texts{"3", "4", "0"}));
    EXPECT_EQ(fieldType(result, QStringLiteral("SalePrice")), "Currency");
    EXPECT_EQ(fieldType(result, QStringLiteral("DetailCount")), "Integer");
    EXPECT_EQ(result.fieldDef(result.fieldIndex(QStringLiteral("FormattedCapacity"))).size, 250);

    // The parameter's default "0" is no category.
    ASSERT_TRUE(sql.open(query, result, {{"CategoryId", "0"}}, &error)) << error.toStdString();
    // No product has category 0, so the result is open with no rows.
    EXPECT_EQ(result.recordCount(), 0);
}

TEST_F(ShopTablesTest, ShopProductTotalIsExactAsMoney)
{
    QList<QVariantList> rows;
    for (int line = 1; line <= 10; ++line)
        rows.append({line, 501, 1, money("0.10"), true});
    rows.append({11, 502, 1, money("2.35"), true});
    rows.append({12, 999, 1, money("10.00"), false});          // a ticket, not a shop product
    defineOrderDetails(rows);
    const QString query = QStringLiteral(
        "select ifnull(sum(tod.SalePrice),0.0) as \"Total::DOUBLE\" from TableOrderDetails as tod "
        "where tod.TicketTypeId in (select tsp.tickettypeId from TableShopProducts tsp)");

    ASSERT_TRUE(sql.open(query, result, {}, &error)) << error.toStdString();
    EXPECT_EQ(fieldType(result, QStringLiteral("Total")), "Float");
    EXPECT_EQ(result.asCurrency(QStringLiteral("Total")), Currency::fromCents(335));

    // With no lines the sum is NULL, and ifnull gives 0.0, which reads as a default Currency.
    defineOrderDetails({});
    ASSERT_TRUE(sql.open(query, result, {}, &error)) << error.toStdString();
    EXPECT_EQ(result.asCurrency(QStringLiteral("Total")), Currency());
}

TEST_F(ShopTablesTest, FreeOrderItemForDiscountTakesOnlyShopLinesOfTheProduct)
{
    defineOrderDetails({{1, 501, 1, money("2.50"), true},
                        {2, 501, 1, money("2.50"), false},
                        {3, 501, 1, money("2.50"), {}},
                        {4, 502, 1, money("3.75"), true},
                        {5, 501, 1, money("2.50"), true}});
    const QString query = QStringLiteral(
        "select ifnull(tod.OrderItemId,0) as \"OrderItemId::INT\" from TableOrderDetails tod "
        "where (tod.TicketTypeId = :TicketTypeId) and (ifNull(tod.isShopProduct,0) = 1)");

    // The parameter is an integer here, where CategoryId above was passed as a string.
    ASSERT_TRUE(sql.open(query, result, {{"TicketTypeId", 501}}, &error)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("OrderItemId")), (Texts{"1", "5"}));
    EXPECT_EQ(fieldType(result, QStringLiteral("OrderItemId")), "Integer");

    // An unknown product gives zero rows, not an error.
    ASSERT_TRUE(sql.open(query, result, {{"TicketTypeId", 777}}, &error)) << error.toStdString();
    EXPECT_EQ(result.recordCount(), 0);
}

// Three capacity rows spread over two ranks and two groups. Group 2's name holds double quotes, so
// any column name built from it has to be quoted.
class CapacityViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineTable(capacities,
                    {{QStringLiteral("RankName"), FieldType::String, 250},
                     {QStringLiteral("RankSortOrder"), FieldType::Integer},
                     {QStringLiteral("CapacityGroupId"), FieldType::Integer},
                     {QStringLiteral("capacityGroupname"), FieldType::String, 250},
                     {QStringLiteral("Capacity"), FieldType::Integer},
                     {QStringLiteral("Sold"), FieldType::Integer},
                     {QStringLiteral("Reserved"), FieldType::Integer},
                     {QStringLiteral("Locked"), FieldType::Integer}},
                    {{"Rang 2", 2, 2, "Zaal \"Groot\"", 30, 0, 0, 0},
                     {"Rang 1", 1, 1, "Parterre", 60, 25, 2, 1},
                     {"Rang 1", 1, 2, "Zaal \"Groot\"", 40, 15, 1, 1}});
        sql.registerTable(QStringLiteral("TableCapacitiesAvailable"), &capacities);
    }

    LocalSql sql;
    MemTable capacities{QStringLiteral("TableCapacitiesAvailable")};
    MemTable result;
    QString error;
};

TEST_F(CapacityViewTest, DoubleQuotedLiteralsJoinTheCounts)
{
    // The double-quoted " / ", " (" and ")" name no column, so the engine takes them as string
    // literals. For rank 1, group 1 gives 60, 60 - 25 = 35 and 25 sold. Its totals are 60 + 40 =
    // 100, 35 + 25 = 60, 25 + 15 = 40 sold, 2 + 1 = 3 reserved and 1 + 1 = 2 locked. Rank 2 has no
    // group 1 row, so its group 1 sums are NULL and the whole concatenation is NULL.
    const QString query = QStringLiteral(
        "select rankname as Rang, CAST(sum(case when CapacityGroupId = 1 then Capacity end) as varchar) || \" / \" || "
        "CAST(sum(case when CapacityGroupId = 1 then (Capacity-Sold) end) as varchar) || \" / \" || "
        "CAST(sum(case when CapacityGroupId = 1 then sold end) as varchar) as \"Parterre\", "
        "CAST(sum(Capacity) as varchar) || \" / \"  || CAST(sum(Capacity-Sold) as varchar) || \" / \" || "
        "CAST(sum(sold) as varchar) || \" (\" || CAST(sum(Reserved) as varchar) || \")\" || \" (\" ||  "
        "CAST(sum(Locked) as varchar) || \")\" as Totaal from TableCapacitiesAvailable group by RankName, "
        "RankSortOrder order by RankSortOrder");

    ASSERT_TRUE(sql.open(query, result, {}, &error)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("Rang")), (Texts{"Rang 1", "Rang 2"}));
    EXPECT_EQ(column(result, QStringLiteral("Parterre")), (Texts{"60 / 35 / 25", "<null>"}));
    EXPECT_EQ(column(result, QStringLiteral("Totaal")), (Texts{"100 / 60 / 40 (3) (2)", "30 / 30 / 0 (0) (0)"}));
    EXPECT_EQ(fieldType(result, QStringLiteral("Rang")), "String");
}

TEST_F(CapacityViewTest, GroupColumnsNamedFromDataAreQuoted)
{
    // One column per capacity group, named after the group: the name comes from the server.
    ASSERT_TRUE(sql.open(QStringLiteral("select distinct cg.CapacityGroupId as Id, cg.capacityGroupname as Name "
                                        "from TableCapacitiesAvailable cg order by Id"),
                         result, {}, &error))
        << error.toStdString();
    // Each group adds one "capacity / sold" column whose name goes through quoteIdentifier, which
    // keeps the quotes inside the name. Groups arrive ordered by Id, so the columns run Rang, then
    // group 1, then group 2. The group id enters the text as a number formed from asInteger.
    QString columns;
    for (result.first(); !result.eof(); result.next()) {
        const QString id = QString::number(result.asInteger(QStringLiteral("Id")));
        columns += QStringLiteral(", CAST(sum(case when CapacityGroupId = %1 then Capacity end) as varchar) || \" / \" "
                                  "|| CAST(sum(case when CapacityGroupId = %1 then sold end) as varchar) as ")
                       .arg(id) +
                   LocalSql::quoteIdentifier(result.asString(QStringLiteral("Name")));
    }
    MemTable view;
    ASSERT_TRUE(sql.open(QStringLiteral("select rankname as Rang") + columns +
                             QStringLiteral(" from TableCapacitiesAvailable group by RankName, RankSortOrder "
                                            "order by RankSortOrder"),
                         view, {}, &error))
        << error.toStdString();
    // Rang plus one column per group.
    ASSERT_EQ(view.fieldCount(), 3);
    EXPECT_EQ(view.fieldDef(2).name, QStringLiteral("Zaal \"Groot\""));
    EXPECT_EQ(column(view, QStringLiteral("Parterre")), (Texts{"60 / 25", "<null>"}));
    // For group 2, rank 1 gives 40 / 15 and rank 2 gives 30 / 0.
    EXPECT_EQ(column(view, QStringLiteral("Zaal \"Groot\"")), (Texts{"40 / 15", "30 / 0"}));
}

TEST(LocalSqlQueries, GroupedOrderLinesPutTheLastAddedShowFirst)
{
    MemTable orderDetails(QStringLiteral("TableOrderDetails"));
    const QDateTime start(QDate(2025, 5, 1), QTime(20, 0));
    defineTable(orderDetails,
                {{QStringLiteral("OrderItemId"), FieldType::Integer},
                 {QStringLiteral("ShowId"), FieldType::Integer},
                 {QStringLiteral("DefaultSortOrder"), FieldType::Integer},
                 {QStringLiteral("ShowTitle"), FieldType::String, 250},
                 {QStringLiteral("ShowDateTimeStart"), FieldType::DateTime},
                 {QStringLiteral("SalePrice"), FieldType::Currency},
                 {QStringLiteral("IsChecked"), FieldType::Boolean}},
                {{1, 10, 0, "Hamlet", start, money("25.00"), true},
                 {2, 20, 0, "Carmen", start.addDays(1), money("30.50"), true},
                 {3, 10, 0, "Hamlet", start, money("25.00"), false},
                 {4, 30, -1, "Rebook", start.addDays(2), money("-12.25"), true},
                 {5, 20, 0, "Carmen", start.addDays(1), money("30.50"), true}});
    // The order panel's query knows the table under a name of its own.
    LocalSql sql;
    sql.registerTable(QStringLiteral("orderDetails"), &orderDetails);
    MemTable result;
    QString error;
    // The subselect gives each show its highest OrderItemId, so ordering by that value puts the
    // show with the last added line first. DefaultSortOrder desc is applied first, so the -1 row
    // goes last whatever its MaxId. That gives show 20 (max 5), then show 10 (max 3), then show 30
    // (max 4, sort order -1). The newest line leads within each show, giving 5, 2, 3, 1, 4.
    ASSERT_TRUE(sql.open(QStringLiteral("select od.*, m.MaxId from orderDetails od join (select ShowId, "
                                        "max(OrderItemId) as MaxId from orderDetails group by ShowId) m on m.ShowId "
                                        "= od.ShowId order by od.DefaultSortOrder desc, m.MaxId desc, "
                                        "od.OrderItemId desc"),
                         result, {}, &error))
        << error.toStdString();

    EXPECT_EQ(column(result, QStringLiteral("OrderItemId")), (Texts{"5", "2", "3", "1", "4"}));
    EXPECT_EQ(column(result, QStringLiteral("MaxId")), (Texts{"5", "5", "3", "3", "4"}));
    EXPECT_EQ(column(result, QStringLiteral("ShowTitle")), (Texts{"Carmen", "Carmen", "Hamlet", "Hamlet", "Rebook"}));
    EXPECT_EQ(column(result, QStringLiteral("SalePrice")), (Texts{"30.5", "30.5", "25", "25", "-12.25"}));
    EXPECT_EQ(column(result, QStringLiteral("IsChecked")), (Texts{"true", "true", "false", "true", "true"}));
    // od.* keeps each source field with its source type, and m.MaxId is added as the last field.
    ASSERT_EQ(result.fieldCount(), orderDetails.fieldCount() + 1);
    for (int field = 0; field < orderDetails.fieldCount(); ++field)
        EXPECT_EQ(result.fieldDef(field).type, orderDetails.fieldDef(field).type) << field;
    EXPECT_EQ(fieldType(result, QStringLiteral("MaxId")), "Integer");
    EXPECT_EQ(result.asDateTime(QStringLiteral("ShowDateTimeStart")), start.addDays(1));
}

} // namespace
