/*
 * Tests LocalSql, which makes registered MemTable objects readable by SQL, runs one select per
 * open into a result MemTable, and runs lists of statements with execute. The LocalSqlTest fixture
 * registers a table with one field of each type under the name Lines. Its query helper clears
 * error before each open. The tests check how result fields get their names, types and sizes: from
 * source columns, from a "Name::TYPE" alias, or from the first non-null value. They also cover
 * parameter binding, the quoting helpers, queries rerun after their tables are refilled, swapped
 * or unregistered, and what result and error hold after a failure.
 */
#include "LocalSqlTestTables.h"

#include "platform/LocalSql.h"
#include "platform/MemTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace localsqltest;

namespace {

// Both times carry milliseconds, so the round trip must keep them. They fall on the same day, so
// as text the morning one sorts first.
const QDateTime Evening(QDate(2024, 3, 1), QTime(20, 15, 30, 123));
const QDateTime Morning(QDate(2024, 3, 1), QTime(9, 5, 0, 7));

// One table with a field of every type; row 3 is all NULL.
class LocalSqlTest : public ::testing::Test {
protected:
    // The MemTable is named TableLines but registered as Lines, and SQL only knows the registered
    // name. Row 1 holds a Big value beyond 32 bits. Row 2 holds a non-ASCII name and an amount
    // with four decimals.
    void SetUp() override
    {
        defineTable(lines,
                    {{QStringLiteral("Id"), FieldType::Integer},
                     {QStringLiteral("Big"), FieldType::LargeInt},
                     {QStringLiteral("Name"), FieldType::String, 50},
                     {QStringLiteral("Active"), FieldType::Boolean},
                     {QStringLiteral("Ratio"), FieldType::Float},
                     {QStringLiteral("Amount"), FieldType::Currency},
                     {QStringLiteral("At"), FieldType::DateTime},
                     {QStringLiteral("Note"), FieldType::Memo},
                     {QStringLiteral("Data"), FieldType::Json}},
                    {{1, qint64(5000000000), "Alpha", true, 0.5, money("2.50"), Evening, "long note", R"({"a":1})"},
                     {2, qint64(-1), "Bèta €", false, -1.25, money("0.0001"), Morning, "", "[]"},
                     {3, {}, {}, {}, {}, {}, {}, {}, {}}});
        sql.registerTable(QStringLiteral("Lines"), &lines);
    }

    // Clearing first keeps a message from an earlier failed call out of the indexOf checks that
    // follow.
    bool query(const QString &text, const QVariantMap &params = {})
    {
        error.clear();
        return sql.open(text, result, params, &error);
    }

    LocalSql sql;
    MemTable lines{QStringLiteral("TableLines")};
    MemTable result;
    QString error;
};

TEST_F(LocalSqlTest, SelectStarKeepsEveryFieldTypeAndValueIncludingNulls)
{
    // select * must give the same name, type and size for each field, in the same order, and the
    // same texts for each row, NULLs included.
    ASSERT_TRUE(query(QStringLiteral("select * from Lines order by Id"))) << error.toStdString();
    ASSERT_EQ(result.fieldCount(), lines.fieldCount());
    for (int field = 0; field < lines.fieldCount(); ++field) {
        SCOPED_TRACE(lines.fieldDef(field).name.toStdString());
        EXPECT_EQ(result.fieldDef(field).name, lines.fieldDef(field).name);
        EXPECT_EQ(result.fieldDef(field).type, lines.fieldDef(field).type);
        EXPECT_EQ(result.fieldDef(field).size, lines.fieldDef(field).size);
        EXPECT_EQ(column(result, lines.fieldDef(field).name), column(lines, lines.fieldDef(field).name));
    }
    EXPECT_EQ(result.value(QStringLiteral("At")).toDateTime(), Evening);
    // The DateTime comes back in local time, with its milliseconds.
    EXPECT_EQ(result.value(QStringLiteral("At")).toDateTime().timeSpec(), Qt::LocalTime);
}

TEST_F(LocalSqlTest, SourceFieldTypesSurviveAliasesAndSubSelects)
{
    // Types and sizes come from the source column even through an alias and a sub-select, so
    // Amount stays Currency and Name keeps size 50.
    ASSERT_TRUE(query(QStringLiteral(
        "select s.Amount as Price, s.Active as IsOn, s.At, s.Name from (select * from Lines where Id < 3) s")))
        << error.toStdString();
    EXPECT_EQ(fieldType(result, QStringLiteral("Price")), "Currency");
    EXPECT_EQ(fieldType(result, QStringLiteral("IsOn")), "Boolean");
    EXPECT_EQ(fieldType(result, QStringLiteral("At")), "DateTime");
    EXPECT_EQ(result.fieldDef(result.fieldIndex(QStringLiteral("Name"))).size, 50);
    EXPECT_EQ(column(result, QStringLiteral("Price")), (std::vector<std::string>{"2.5", "0.0001"}));
    EXPECT_EQ(column(result, QStringLiteral("IsOn")), (std::vector<std::string>{"true", "false"}));
}

TEST_F(LocalSqlTest, BooleansAreOneAndZeroAndDateTimesSortAsText)
{
    // Booleans are stored as 1 and 0, so all three conditions hold only for row 1. DateTimes
    // compare as text, so ordering puts the morning row 2 before row 1, and a text stamp at noon
    // selects only the evening row.
    ASSERT_TRUE(query(QStringLiteral("select Id from Lines where Active = 1 and Active and not Active = 0")));
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"1"}));
    ASSERT_TRUE(query(QStringLiteral("select Id, At from Lines where At is not null order by At")));
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"2", "1"}));
    ASSERT_TRUE(query(QStringLiteral("select Id from Lines where At > '2024-03-01 12:00'")));
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"1"}));
}

// One alias case: the select expression, then the expected field name, type name, size and value
// text.
struct AliasCase {
    const char *expression;
    const char *fieldName;
    const char *type;
    int size;
    const char *value;
};

TEST_F(LocalSqlTest, ColumnAliasNamesAndTypesTheResultField)
{
    // An alias "Name::TYPE" names the field Name and gives it TYPE, and the type word matches
    // without regard to case. A (n) after NVARCHAR or VARCHAR sets the size. 0.1 + 0.2 into
    // CURRENCY reads exactly 0.3, and a NULL keeps the declared type.
    const AliasCase cases[] = {
        {"7 as \"N::INT\"", "N", "Integer", 0, "7"},
        {"7 as \"DetailCount::Integer\"", "DetailCount", "Integer", 0, "7"},
        // A real into an integer field rounds, as it does on every other way into a table.
        {"2.7 as \"N::INT\"", "N", "Integer", 0, "3"},
        {"'12' as \"N::int\"", "N", "Integer", 0, "12"},
        {"5000000000 as \"N::BIGINT\"", "N", "LargeInt", 0, "5000000000"},
        {"2.5 as \"Total::DOUBLE\"", "Total", "Float", 0, "2.5"},
        {"0.1 + 0.2 as \"Total::CURRENCY\"", "Total", "Currency", 0, "0.3"},
        {"'abc' as \"Name::NVARCHAR(250)\"", "Name", "String", 250, "abc"},
        {"'abc' as \"FormattedCapacity::VARCHAR(40)\"", "FormattedCapacity", "String", 40, "abc"},
        {"'abc' as \"Note::MEMO\"", "Note", "Memo", 0, "abc"},
        {"1 as \"Flag::BOOLEAN\"", "Flag", "Boolean", 0, "true"},
        {"0 as \"Flag::BOOL\"", "Flag", "Boolean", 0, "false"},
        {"'2024-03-01 20:15:30.123' as \"At::DATETIME\"", "At", "DateTime", 0, "2024-03-01 20:15:30.123"},
        {"null as \"N::INT\"", "N", "Integer", 0, "<null>"},
        // Not the alias form: the whole text is the name and the value gives the type.
        {"1 as \"Zaal::A\"", "Zaal::A", "Integer", 0, "1"},
        {"'x' as \"::INT\"", "::INT", "String", 255, "x"},
    };
    for (const AliasCase &c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_TRUE(query(QStringLiteral("select ") + QString::fromUtf8(c.expression))) << error.toStdString();
        ASSERT_EQ(result.fieldCount(), 1);
        EXPECT_EQ(result.fieldDef(0).name.toStdString(), c.fieldName);
        EXPECT_EQ(fieldType(result, result.fieldDef(0).name), c.type);
        // A String typed from its value gets size 255 and the other types get 0, as the cases
        // expect.
        EXPECT_EQ(result.fieldDef(0).size, c.size);
        EXPECT_EQ(text(result.valueAt(0, 0)), c.value);
    }
}

TEST_F(LocalSqlTest, ComputedColumnsAreTypedByTheirValues)
{
    // Fields without an alias type take their type from their values. max(Id) is Integer,
    // 5000000000 does not fit 32 bits and becomes LargeInt, and avg is Float. Two fields both
    // named Id become Id and Id_1, so Id + 1 over Ids 3, 2 and 1 in desc order reads 4, 3, 2.
    ASSERT_TRUE(query(QStringLiteral("select max(Id) as MaxId, 5000000000 as Large, avg(Ratio) as Mean, "
                                     "Name || '!' as Shout, null as Blank, Id as Id, Id + 1 as Id "
                                     "from Lines group by Id order by Id desc")))
        << error.toStdString();
    EXPECT_EQ(fieldType(result, QStringLiteral("MaxId")), "Integer");
    EXPECT_EQ(fieldType(result, QStringLiteral("Large")), "LargeInt");
    EXPECT_EQ(fieldType(result, QStringLiteral("Mean")), "Float");
    // The first row's NULL does not decide: the first value that is there does.
    EXPECT_EQ(fieldType(result, QStringLiteral("Shout")), "String");
    EXPECT_EQ(column(result, QStringLiteral("Shout")), (std::vector<std::string>{"<null>", "Bèta €!", "Alpha!"}));
    // Blank has no value in any row and falls back to String.
    EXPECT_EQ(fieldType(result, QStringLiteral("Blank")), "String");
    // Field names are unique without regard to case.
    EXPECT_EQ(column(result, QStringLiteral("Id_1")), (std::vector<std::string>{"4", "3", "2"}));
}

// The amounts as decimal text, and the total text expected for them.
struct SumCase {
    std::vector<const char *> amounts;
    const char *total;
};

TEST_F(LocalSqlTest, CurrencySumsAreExact)
{
    // 1234567.8901 + 0.0001 - 0.0002 is exactly 1234567.89, and ten times 0.10 must print as 1,
    // not as a float close to it. The empty case sums to NULL, which ifnull turns into 0.
    const SumCase cases[] = {
        {{"2.50", "2.50", "2.50"}, "7.5"},
        {{"0.10", "0.10", "0.10", "0.10", "0.10", "0.10", "0.10", "0.10", "0.10", "0.10"}, "1"},
        {{"0.10", "0.20"}, "0.3"},
        {{"1234567.8901", "0.0001", "-0.0002"}, "1234567.89"},
        {{"-0.05", "-0.05", "-0.05"}, "-0.15"},
        {{}, "0"},
    };
    MemTable amounts;
    // Registered once before the loop. Each case redefines the table's fields and rows, and the
    // query reads the new ones.
    sql.registerTable(QStringLiteral("Amounts"), &amounts);
    for (const SumCase &c : cases) {
        QList<QVariantList> rows;
        for (const char *amount : c.amounts)
            rows.append({money(amount)});
        defineTable(amounts, {{QStringLiteral("Amount"), FieldType::Currency}}, rows);
        SCOPED_TRACE(c.total);

        // The CURRENCY alias path: the total is typed as money directly.
        ASSERT_TRUE(query(QStringLiteral("select ifnull(sum(Amount), 0) as \"Total::CURRENCY\" from Amounts")))
            << error.toStdString();
        EXPECT_EQ(text(result.value(QStringLiteral("Total"))), c.total);
        // The till's own queries sum into a DOUBLE and read it back as money.
        ASSERT_TRUE(query(QStringLiteral("select ifnull(sum(Amount), 0.0) as \"Total::DOUBLE\" from Amounts")));
        // Both ways of reading the Float as money must give the same text: converting it with
        // Currency::fromDouble, and reading the field with asCurrency.
        EXPECT_EQ(Currency::fromDouble(result.asFloat(QStringLiteral("Total")))->toPlainText().toStdString(), c.total);
        EXPECT_EQ(result.asCurrency(QStringLiteral("Total")).toPlainText().toStdString(), c.total);
    }
}

// A where clause, the parameters bound to it, and the Ids expected in order.
struct ParameterCase {
    const char *where;
    QVariantMap params;
    std::vector<std::string> ids;
};

TEST_F(LocalSqlTest, ParametersAreBoundByNameWithoutRegardToCase)
{
    // Names match without regard to case on both sides, and a leading colon on a map key is
    // ignored, so ":ID" binds both :Id and :id. The text "2" finds integer Id 2, Currency matches
    // even at four decimals, and a DateTime compares with the stored time. A parameter absent from
    // the map binds NULL, as does an invalid QVariant, so "is :Nothing" finds the all-NULL row 3.
    const ParameterCase cases[] = {
        {"Name = :Name", {{"Name", "Alpha"}}, {"1"}},
        {"Name = :NAME", {{"name", "Bèta €"}}, {"2"}},
        {"Id = :Id", {{"Id", 2}}, {"2"}},
        {"Id = :Id", {{"Id", "2"}}, {"2"}},
        {"Big = :Big", {{"Big", qint64(5000000000)}}, {"1"}},
        {"Active = :On", {{"On", true}}, {"1"}},
        {"Ratio = :Ratio", {{"Ratio", -1.25}}, {"2"}},
        {"Amount = :Amount", {{"Amount", money("2.50")}}, {"1"}},
        {"Amount = :Amount", {{"Amount", money("0.0001")}}, {"2"}},
        {"At = :At", {{"At", Morning}}, {"2"}},
        {"At < :At", {{"At", Evening}}, {"2"}},
        {":Missing is null and Id = :Id", {{"Id", 1}}, {"1"}},
        {"Name is :Nothing", {{"Nothing", QVariant()}}, {"3"}},
        {"Id = :Id or Id = :id", {{":ID", 3}}, {"3"}},
    };
    for (const ParameterCase &c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(query(QStringLiteral("select Id from Lines where ") + QString::fromUtf8(c.where) +
                              QStringLiteral(" order by Id"),
                          c.params))
            << error.toStdString();
        EXPECT_EQ(column(result, QStringLiteral("Id")), c.ids);
    }
}

TEST_F(LocalSqlTest, ParameterTextIsNeverExecuted)
{
    // The text holds a quote, a statement separator and a comment marker. Bound as a parameter it
    // is only a value, so it is stored and matched as written, and Lines still counts 3 rows.
    const QString hostile = QStringLiteral("'; drop table Lines; --");
    // execute may create tables of SQL's own; open rejects such a statement, as a later test
    // shows.
    ASSERT_TRUE(sql.execute(QStringLiteral("create table x(v text)"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(sql.execute(QStringLiteral("insert into x values (:V)"), {{"V", hostile}}, &error));
    ASSERT_TRUE(query(QStringLiteral("select count(*) as \"N::INT\" from Lines where Name = :Name"), {{"Name", hostile}}));
    EXPECT_EQ(result.asInteger(QStringLiteral("N")), 0);
    ASSERT_TRUE(query(QStringLiteral("select v from x where v = :V"), {{"V", hostile}})) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("v")), (std::vector<std::string>{hostile.toStdString()}));
    ASSERT_TRUE(query(QStringLiteral("select count(*) as \"N::INT\" from Lines")));
    EXPECT_EQ(result.asInteger(QStringLiteral("N")), 3);
}

TEST_F(LocalSqlTest, QuotingHelpersKeepTextAsData)
{
    const QString name = QStringLiteral("Zaal \"Groot\" 'boven'");
    EXPECT_EQ(LocalSql::quoteIdentifier(name), QStringLiteral("\"Zaal \"\"Groot\"\" 'boven'\""));
    EXPECT_EQ(LocalSql::quoteLiteral(name), QStringLiteral("'Zaal \"Groot\" ''boven'''"));
    ASSERT_TRUE(query(QStringLiteral("select ") + LocalSql::quoteLiteral(name) + QStringLiteral(" as ") +
                      LocalSql::quoteIdentifier(name)))
        << error.toStdString();
    ASSERT_EQ(result.fieldCount(), 1);
    EXPECT_EQ(result.fieldDef(0).name, name);
    EXPECT_EQ(result.asString(name), name);
}

TEST_F(LocalSqlTest, SourceCursorStaysAndOnlyVisibleRowsAreRead)
{
    // The cursor is put on record 2 and a filter hides Id 2. The query must see only the rows the
    // filter lets through, and read them without moving the cursor or emitting cursorMoved.
    lines.setRecNo(2);
    ASSERT_TRUE(lines.setFilterText(QStringLiteral("Id <> 2")));
    lines.setFiltered(true);
    const int recNo = lines.recNo();
    QSignalSpy moved(&lines, &MemTable::cursorMoved);

    ASSERT_TRUE(query(QStringLiteral("select Id from Lines order by Id"))) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(lines.recNo(), recNo);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(LocalSqlTest, ClosedOrDeletedSourceReadsAsEmpty)
{
    // A closed table counts as having no rows rather than failing the query.
    lines.close();
    ASSERT_TRUE(query(QStringLiteral("select count(*) as \"N::INT\" from Lines"))) << error.toStdString();
    EXPECT_EQ(result.asInteger(QStringLiteral("N")), 0);

    auto transient = std::make_unique<MemTable>();
    defineTable(*transient, {{QStringLiteral("Id"), FieldType::Integer}}, {{1}});
    sql.registerTable(QStringLiteral("Transient"), transient.get());
    ASSERT_TRUE(query(QStringLiteral("select Id from Transient")));
    EXPECT_EQ(result.recordCount(), 1);
    // After the registered table is destroyed, the name still answers a query, with zero rows.
    transient.reset();
    ASSERT_TRUE(query(QStringLiteral("select Id from Transient"))) << error.toStdString();
    EXPECT_EQ(result.recordCount(), 0);
}

TEST_F(LocalSqlTest, SqlFollowsTheTablesFieldsAndRegistration)
{
    MemTable later;
    sql.registerTable(QStringLiteral("Later"), &later);
    // Registered before its fields exist (a JSON fill creates them later): unknown to SQL.
    EXPECT_FALSE(query(QStringLiteral("select * from Later")));
    EXPECT_NE(error.indexOf(QStringLiteral("no such table")), -1) << error.toStdString();

    defineTable(later, {{QStringLiteral("A"), FieldType::Integer}}, {{1}});
    // Table names match without regard to case.
    ASSERT_TRUE(query(QStringLiteral("select A from later"))) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("A")), (std::vector<std::string>{"1"}));

    // Refilled with other fields: the old column is gone, the new ones are there.
    defineTable(later, {{QStringLiteral("B"), FieldType::Currency}, {QStringLiteral("C"), FieldType::String}},
                {{money("1.25"), "x"}});
    // Refilling removes A from what SQL sees.
    EXPECT_FALSE(query(QStringLiteral("select A from Later")));
    ASSERT_TRUE(query(QStringLiteral("select B, C from Later"))) << error.toStdString();
    EXPECT_EQ(fieldType(result, QStringLiteral("B")), "Currency");
    EXPECT_EQ(column(result, QStringLiteral("B")), (std::vector<std::string>{"1.25"}));

    // Another table under the same name replaces it.
    MemTable other;
    defineTable(other, {{QStringLiteral("B"), FieldType::Currency}, {QStringLiteral("C"), FieldType::String}},
                {{money("9"), "y"}, {money("8"), "z"}});
    // "LATER" names the same registration, so this replaces the table.
    sql.registerTable(QStringLiteral("LATER"), &other);
    ASSERT_TRUE(query(QStringLiteral("select C from Later"))) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("C")), (std::vector<std::string>{"y", "z"}));

    // Unregistering by name in any case makes the name unknown until it is registered again.
    sql.unregisterTable(QStringLiteral("later"));
    EXPECT_FALSE(query(QStringLiteral("select C from Later")));
    sql.registerTable(QStringLiteral("Later"), &later);
    ASSERT_TRUE(query(QStringLiteral("select C from Later"))) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("C")), (std::vector<std::string>{"x"}));
}

// The same text is prepared once and run again: every run must still read the tables as
// they are then, their rows, fields, types, sizes and registration.
TEST_F(LocalSqlTest, ARepeatedQueryFollowsEveryChangeOfWhatItReads)
{
    const QString all = QStringLiteral("select * from Later");
    // Renders the result's fields as name:type:size, so a single compare checks the whole layout
    // after each change.
    const auto shape = [&] {
        QStringList fields;
        for (const FieldDef &field : result.fieldDefs())
            fields << QStringLiteral("%1:%2:%3").arg(field.name, fieldTypeName(field.type)).arg(field.size);
        return fields.join(u' ').toStdString();
    };
    MemTable later;
    defineTable(later, {{QStringLiteral("A"), FieldType::Integer}}, {{1}});
    sql.registerTable(QStringLiteral("Later"), &later);
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("A")), (std::vector<std::string>{"1"}));

    // A row appended after the first run must appear in the next run of the same text.
    later.appendRecord({2});
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("A")), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(later.setFilterText(QStringLiteral("A = 2")));
    later.setFiltered(true);
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("A")), (std::vector<std::string>{"2"}));
    // The filter is turned off so both rows are back for the next step.
    later.setFiltered(false);

    // A field added to a filled table reads as NULL in the existing rows.
    later.addField(QStringLiteral("B"), FieldType::String, 20);
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(shape(), "A:Integer:0 B:String:20");
    EXPECT_EQ(column(result, QStringLiteral("B")), (std::vector<std::string>{"<null>", "<null>"}));

    // Another table under the name: the same columns with another size, then another type.
    MemTable other;
    defineTable(other, {{QStringLiteral("A"), FieldType::Integer}, {QStringLiteral("B"), FieldType::String, 80}},
                {{7, "z"}});
    // Same column names, but B is wider: the run must report size 80, not the 20 of the table
    // before.
    sql.registerTable(QStringLiteral("Later"), &other);
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(shape(), "A:Integer:0 B:String:80");
    EXPECT_EQ(column(result, QStringLiteral("B")), (std::vector<std::string>{"z"}));
    defineTable(other, {{QStringLiteral("A"), FieldType::Currency}, {QStringLiteral("B"), FieldType::String, 80}},
                {{money("1.5"), "y"}});
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(shape(), "A:Currency:0 B:String:80");
    EXPECT_EQ(column(result, QStringLiteral("A")), (std::vector<std::string>{"1.5"}));

    sql.unregisterTable(QStringLiteral("Later"));
    EXPECT_FALSE(query(all));
    EXPECT_NE(error.indexOf(QStringLiteral("no such table")), -1) << error.toStdString();

    // Tables made by SQL itself: a statement that created or dropped one is followed too.
    ASSERT_TRUE(sql.execute(QStringLiteral("create table Later(x); insert into Later values (5)"), {}, &error));
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("x")), (std::vector<std::string>{"5"}));
    // Dropping Later and recreating it with other columns must leave the next run with the two new
    // columns.
    ASSERT_TRUE(sql.execute(QStringLiteral("drop table Later; create table Later(y, z); insert into Later values (6, 'w')"),
                            {}, &error));
    ASSERT_TRUE(query(all)) << error.toStdString();
    EXPECT_EQ(result.fieldCount(), 2);
    EXPECT_EQ(column(result, QStringLiteral("z")), (std::vector<std::string>{"w"}));

    // A parameter left out the next time is NULL, not the value of the run before.
    const QString withParameter = QStringLiteral("select :P as \"P::INT\"");
    ASSERT_TRUE(query(withParameter, {{"P", 4}})) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("P")), (std::vector<std::string>{"4"}));
    ASSERT_TRUE(query(withParameter)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("P")), (std::vector<std::string>{"<null>"}));
}

TEST_F(LocalSqlTest, AResultsViewsMayRunTheSameQueryAgain)
{
    const QString text = QStringLiteral("select Id, Name from Lines where Id < 3 order by Id");
    MemTable copy;
    bool nested = false;
    // result's dataReset fires inside open, and this slot opens the same text again into copy.
    // std::exchange lets only the first reset do this, so the second outer query runs without it.
    // Both runs must succeed: the nested one gives the same Names, and the later outer run still
    // gives Ids 1 and 2.
    QObject::connect(&result, &MemTable::dataReset, &result, [&] {
        if (std::exchange(nested, true))
            return;
        QString nestedError;
        EXPECT_TRUE(sql.open(text, copy, {}, &nestedError)) << nestedError.toStdString();
    });
    ASSERT_TRUE(query(text)) << error.toStdString();
    ASSERT_TRUE(nested);
    EXPECT_EQ(column(copy, QStringLiteral("Name")), column(result, QStringLiteral("Name")));
    ASSERT_TRUE(query(text)) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"1", "2"}));
}

TEST_F(LocalSqlTest, TableThatCannotBeDeclaredBreaksOnlyTheQueriesThatReadIt)
{
    // A table created by SQL as Taken clashes with the MemTable registered under that name.
    // Queries on other tables still run. Reading Taken fails with a message naming the undeclared
    // table and giving the engine's "already exists".
    ASSERT_TRUE(sql.execute(QStringLiteral("create table Taken(a)"), {}, &error)) << error.toStdString();
    MemTable taken;
    defineTable(taken, {{QStringLiteral("B"), FieldType::Integer}}, {{1}});
    sql.registerTable(QStringLiteral("Taken"), &taken);

    ASSERT_TRUE(query(QStringLiteral("select Id from Lines where Id = 1"))) << error.toStdString();
    EXPECT_EQ(result.recordCount(), 1);
    EXPECT_FALSE(query(QStringLiteral("select B from Taken")));
    EXPECT_NE(error.indexOf(QStringLiteral("memory tables not declared: Taken:")), -1) << error.toStdString();
    EXPECT_NE(error.indexOf(QStringLiteral("already exists")), -1) << error.toStdString();
}

TEST_F(LocalSqlTest, ResultIsFilledOnceWithCursorOnFirstRow)
{
    // result starts with a stale field and its cursor on the last row. open must replace the
    // fields, fill all rows with one dataReset and no rowInserted, put the cursor on record 1 (Id
    // 3 in desc order) and leave controls enabled.
    defineTable(result, {{QStringLiteral("Old"), FieldType::String}}, {{"stale"}, {"rows"}});
    result.last();
    QSignalSpy reset(&result, &MemTable::dataReset);
    QSignalSpy inserted(&result, &MemTable::rowInserted);

    ASSERT_TRUE(query(QStringLiteral("select Id, Name from Lines order by Id desc"))) << error.toStdString();
    EXPECT_TRUE(result.isActive());
    EXPECT_EQ(result.fieldIndex(QStringLiteral("Old")), -1);
    EXPECT_EQ(result.recordCount(), 3);
    EXPECT_EQ(result.recNo(), 1);
    EXPECT_EQ(result.asInteger(QStringLiteral("Id")), 3);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_FALSE(result.controlsDisabled());

    // An empty answer still defines the fields.
    ASSERT_TRUE(query(QStringLiteral("select Id, Amount from Lines where Id > 99")));
    EXPECT_TRUE(result.isActive());
    EXPECT_EQ(result.recordCount(), 0);
    EXPECT_EQ(fieldType(result, QStringLiteral("Amount")), "Currency");
}

TEST_F(LocalSqlTest, ResultMayBeTheSourceTable)
{
    // result is both source and target. The second open reads Ids 1, 2 and 3 from the first
    // answer, keeps 2 and 3, and writes 20 and 30 back into the same table.
    sql.registerTable(QStringLiteral("Result"), &result);
    ASSERT_TRUE(query(QStringLiteral("select Id, Name from Lines"))) << error.toStdString();
    ASSERT_TRUE(query(QStringLiteral("select Id * 10 as \"Id::INT\" from Result where Id > 1 order by Id")))
        << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("Id")), (std::vector<std::string>{"20", "30"}));
}

struct ErrorCase {
    const char *sql;
    const char *message;
};

TEST_F(LocalSqlTest, ErrorsReturnTheEngineMessageAndLeaveTheResultClosed)
{
    // open refuses writes to registered tables, statements without result columns, more than one
    // statement and empty text. For anything else it passes the engine's message through.
    const ErrorCase cases[] = {
        {"select Id fromm Lines", "syntax error"},
        {"select Nope from Lines", "no such column: Nope"},
        {"select * from NoTable", "no such table: NoTable"},
        {"delete from Lines", "may not be modified"},
        {"update Lines set Id = 4", "may not be modified"},
        {"create table y(a)", "no result columns"},
        {"select 1; select 2", "one statement"},
        {"", "no statement"},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case starts with an open result holding a stale row, so the check shows that a
        // failure closes it.
        defineTable(result, {{QStringLiteral("Old"), FieldType::String}}, {{"stale"}});
        EXPECT_FALSE(query(QString::fromUtf8(c.sql)));
        EXPECT_NE(error.indexOf(QString::fromUtf8(c.message)), -1) << error.toStdString();
        EXPECT_FALSE(result.isActive());
    }
    // Nothing of the failed statements ran: the rows are still there, no table was created.
    EXPECT_EQ(lines.recordCount(), 3);
    EXPECT_FALSE(query(QStringLiteral("select * from y")));
}

TEST_F(LocalSqlTest, ExecuteRunsStatementsInOrderAndStopsAtTheFirstError)
{
    // Statements run in order, so each insert finds table t, and the map key "id" binds :Id. Line
    // Id 2 gives a = 2 with b taken from Lines. Then 2 + 10 = 12 goes in with "quoted", which
    // names no column and so is stored as text. The trailing -- comment is accepted.
    ASSERT_TRUE(sql.execute(QStringLiteral("create table t(a integer, b text);\n"
                                           "insert into t select Id, Name from Lines where Id = :Id;\n"
                                           "insert into t values (:Id + 10, \"quoted\"); -- done"),
                            {{"id", 2}}, &error))
        << error.toStdString();
    ASSERT_TRUE(query(QStringLiteral("select a, b from t order by a"))) << error.toStdString();
    EXPECT_EQ(column(result, QStringLiteral("b")), (std::vector<std::string>{"Bèta €", "quoted"}));

    // The second statement names an unknown table, so execute returns false with the engine's
    // message.
    EXPECT_FALSE(sql.execute(QStringLiteral("insert into t values (1, 'x'); insert into nope values (1)"), {}, &error));
    EXPECT_NE(error.indexOf(QStringLiteral("no such table: nope")), -1) << error.toStdString();
    // execute cannot write to a registered table either.
    EXPECT_FALSE(sql.execute(QStringLiteral("insert into Lines(Id) values (9)"), {}, &error));
    EXPECT_NE(error.indexOf(QStringLiteral("may not be modified")), -1) << error.toStdString();
}

} // namespace
