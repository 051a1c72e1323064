// A table that keeps unchanged rows takes a row of its last fill again only where the answer
// carries its text unchanged: after every fill it holds exactly what a table that reads every
// row holds, whatever was added, removed, changed or edited in between.

#include "platform/MemTable.h"
#include "platform/MemTableField.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An order's lines, the way the server sends them; Grouping is the table's own.
void defineLines(MemTable &table)
{
    table.addField("OrderItemId", FieldType::Integer);
    table.addField("Name", FieldType::String, 100);
    table.addField("Price", FieldType::Currency);
    table.addField("Start", FieldType::DateTime);
    table.addField("IsChecked", FieldType::Boolean);
    table.addCalculatedField("Grouping", FieldType::String, 200);
    table.setFieldDefault("IsChecked", true);
    table.setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue("Grouping", record.value("Name").toString() + " / " + record.value("Start").toString());
    });
    table.open();
}

QByteArray line(int id, const QString &name, const QString &price, const char *start = "2026-12-19T20:15:00Z")
{
    return QStringLiteral(R"({"OrderItemId":%1,"Name":"%2","Price":%3,"Start":"%4"})")
        .arg(id)
        .arg(name, price, QString::fromLatin1(start))
        .toUtf8();
}

QString amountText(int cents) { return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')); }

QByteArray answer(const QList<QByteArray> &lines)
{
    QByteArray body = R"({"order":{"id":7},"lines":[)";
    for (qsizetype i = 0; i < lines.size(); ++i)
        body += (i ? "," : "") + lines[i];
    return body + "]}";
}

// What the table shows, row by row in its own order.
QStringList contents(const MemTable &table)
{
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList values;
        for (int field = 0; field < table.fieldCount(); ++field)
            values << fieldValueToString(table.valueAt(row, field), table.fieldDef(field).type);
        rows << values.join(u'|');
    }
    return rows;
}

class UnchangedRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineLines(kept);
        kept.setKeepUnchangedRows(true);
        defineLines(read);
    }

    // Both tables take the answer; the keeping one must hold what the reading one holds.
    void fill(const QByteArray &body)
    {
        QString keptError, readError;
        const bool keptFilled = kept.fillFromJson(body, "lines", &keptError, JsonRootShape::Array, true);
        const bool readFilled = read.fillFromJson(body, "lines", &readError, JsonRootShape::Array, true);
        ASSERT_EQ(keptFilled, readFilled) << body.toStdString();
        EXPECT_EQ(keptError, readError);
        EXPECT_EQ(contents(kept), contents(read)) << body.toStdString();
    }

    MemTable kept;
    MemTable read;
};

TEST_F(UnchangedRowsTest, EveryRefillHoldsWhatReadingEveryRowHolds)
{
    const QList<QByteArray> base{line(1, "Volwassene", "25.5"), line(2, "Kind", "12"), line(3, "CJP", "20.25")};
    struct Step {
        const char *name;
        QList<QByteArray> lines;
        int taken;      // lines not read again
    };
    const QList<Step> steps{
        {"the first fill", base, 0},
        {"the same answer", base, 3},
        {"a line added at the end", base + QList<QByteArray>{line(4, "Senior", "22")}, 3},
        {"a line added in front", QList<QByteArray>{line(5, "Groep", "18")} + base, 3},
        {"a line added in the middle", {base[0], line(6, "Student", "15"), base[1], base[2]}, 3},
        {"two lines gone", {base[0], base[2]}, 2},
        {"a price changed", {base[0], line(2, "Kind", "11.5"), base[2]}, 2},
        {"a name longer by one letter", {base[0], line(2, "Kinds", "12"), base[2]}, 2},
        {"two lines the same", {base[0], base[0], base[2]}, 2},
        {"other spacing", {base[0], line(2, "Kind", "12").replace(",", ", "), base[2]}, 2},
        {"the lines turned round", {base[2], line(2, "Kind", "12"), base[0]}, 2},
        {"no lines", {}, 0},
        {"the lines again", base, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        fill(answer(step.lines));
        EXPECT_EQ(kept.rowsTakenUnchanged(), step.taken);
    }
}

// A line the till changed itself is read again: the answer's values replace the edit, as for
// a table that reads every row; so do new defaults, and another strictness.
TEST_F(UnchangedRowsTest, ALineChangedAtTheTillAndNewRulesAreReadAgain)
{
    const QByteArray body = answer({line(1, "Volwassene", "25.5"), line(2, "Kind", "12")});
    fill(body);
    for (MemTable *table : {&kept, &read}) {
        table->first();
        table->edit();
        table->setValue("IsChecked", false);
        table->setValue("Name", "Volwassene (gewijzigd)");
        table->post();
    }
    ASSERT_EQ(contents(kept), contents(read));
    fill(body);
    EXPECT_EQ(kept.valueAt(0, "IsChecked").toBool(), true);

    for (MemTable *table : {&kept, &read})
        table->setFieldDefault("IsChecked", false);
    fill(body);
    EXPECT_EQ(kept.valueAt(0, "IsChecked").toBool(), false);

    // Without strictness a text in a number field is read as null rather than refused.
    const QByteArray loose = answer({line(1, "Volwassene", "25.5"), line(2, "Kind", R"("twaalf")")});
    ASSERT_TRUE(kept.fillFromJson(loose, "lines", nullptr, JsonRootShape::Array, false));
    ASSERT_TRUE(read.fillFromJson(loose, "lines", nullptr, JsonRootShape::Array, false));
    EXPECT_EQ(contents(kept), contents(read));
    fill(loose);    // strict: refused by both
}

// An answer that is only a view of its caller's buffer is kept as a copy: the buffer may be
// reused for the next answer before the lines are compared with it.
TEST_F(UnchangedRowsTest, AnAnswerReadFromABorrowedBufferIsKeptAsItWas)
{
    QByteArray buffer = answer({line(1, "Volwassene", "25.5"), line(2, "Kind", "12")});
    ASSERT_TRUE(kept.fillFromJson(QByteArray::fromRawData(buffer.constData(), buffer.size()), "lines", nullptr,
                                  JsonRootShape::Array, true));
    buffer.replace("Volwassene", "Volwassenx");
    fill(answer({line(1, "Volwassene", "25.5"), line(2, "Kind", "12")}));
    EXPECT_EQ(kept.rowsTakenUnchanged(), 2);
    fill(buffer);
    EXPECT_EQ(kept.valueAt(0, "Name").toString(), "Volwassenx");
}

// A broken or refused answer leaves every line as it was, the lines it would have taken too,
// and the next good answer still finds them.
TEST_F(UnchangedRowsTest, ABrokenAnswerLeavesEveryLineAsItWas)
{
    const QByteArray body = answer({line(1, "Volwassene", "25.5"), line(2, "Kind", "12"), line(3, "CJP", "20.25")});
    fill(body);
    const QStringList before = contents(kept);
    for (const QByteArray &bad : {QByteArray(body).chopped(3), answer({line(1, "Volwassene", "25.5"), "{\"OrderItemId\":"}),
                                  answer({line(1, "Volwassene", "25.5"), line(2, "Kind", R"("twaalf")")})}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(kept.fillFromJson(bad, "lines", nullptr, JsonRootShape::Array, true));
        EXPECT_EQ(contents(kept), before);
    }
    fill(body);
    EXPECT_EQ(contents(kept), before);
}

// Many orders of change, chosen at random from a fixed seed: the lines always read the same.
TEST_F(UnchangedRowsTest, RandomChangesAlwaysReadTheSame)
{
    QRandomGenerator random(4711);
    QList<QByteArray> lines;
    int nextId = 1;
    int taken = 0;
    int lineCount = 0;
    for (int round = 0; round < 400; ++round) {
        const int change = int(random.bounded(6));
        const qsizetype at = lines.isEmpty() ? 0 : qsizetype(random.bounded(int(lines.size())));
        const QByteArray fresh = line(nextId++, QStringLiteral("Soort %1").arg(random.bounded(5)),
                                      amountText(int(random.bounded(4000))));
        if (change <= 1 || lines.isEmpty())
            lines.insert(change == 0 ? lines.size() : at, fresh);
        else if (change == 2)
            lines.removeAt(at);
        else if (change == 3)
            lines[at] = fresh;
        else if (change == 4 && kept.recordCount() > 0) {
            for (MemTable *table : {&kept, &read}) {
                table->setRecNo(int(at % table->recordCount()) + 1);
                table->edit();
                table->setValue("IsChecked", false);
                table->post();
            }
        }
        SCOPED_TRACE(round);
        fill(answer(lines));
        if (::testing::Test::HasFailure())
            return;
        taken += kept.rowsTakenUnchanged();
        lineCount += int(lines.size());
    }
    // Most lines stay from one answer to the next: most are not read again.
    EXPECT_GT(taken, lineCount / 2);
}

} // namespace

namespace {

QList<quint64> revisions(const MemTable &table)
{
    QList<quint64> all;
    for (int row = 0; row < table.recordCount(); ++row)
        all.append(table.revisionAt(row));
    return all;
}

} // namespace

// A row keeps its revision exactly while its values stand: through fills that take it
// unchanged, not through one that reads it again, an edit, a new field or calculated fields
// worked out anew. No two rows of any tables share one.
TEST_F(UnchangedRowsTest, ARowKeepsItsRevisionExactlyWhileItsValuesStand)
{
    const QList<QByteArray> base{line(1, "Volwassene", "25.5"), line(2, "Kind", "12"), line(3, "CJP", "20.25")};
    fill(answer(base));
    const QList<quint64> first = revisions(kept);
    ASSERT_EQ(first.size(), 3);
    EXPECT_FALSE(first.contains(0));
    EXPECT_EQ(QSet<quint64>(first.cbegin(), first.cend()).size(), 3);
    for (const quint64 other : revisions(read))
        EXPECT_FALSE(first.contains(other));
    EXPECT_EQ(kept.revisionAt(-1), 0u);
    EXPECT_EQ(kept.revisionAt(3), 0u);

    fill(answer(base));
    EXPECT_EQ(revisions(kept), first);

    fill(answer({base[0], line(2, "Kind", "11.5"), base[2]}));
    QList<quint64> now = revisions(kept);
    EXPECT_EQ(now[0], first[0]);
    EXPECT_FALSE(first.contains(now[1]));
    EXPECT_EQ(now[2], first[2]);

    const QList<quint64> beforeEdit = now;
    kept.setRecNo(3);
    kept.edit();
    kept.setValue("IsChecked", false);
    kept.post();
    now = revisions(kept);
    EXPECT_EQ(now[0], beforeEdit[0]);
    EXPECT_EQ(now[1], beforeEdit[1]);
    EXPECT_NE(now[2], beforeEdit[2]);

    const QList<quint64> beforeCalc = revisions(kept);
    kept.refreshCalculatedFields();
    for (const quint64 revision : revisions(kept))
        EXPECT_FALSE(beforeCalc.contains(revision));

    const QList<quint64> beforeField = revisions(kept);
    kept.addField("Note", FieldType::String, 50);
    for (const quint64 revision : revisions(kept))
        EXPECT_FALSE(beforeField.contains(revision));
}

// A copy takes again a row it copied from a source row whose revision stands, and holds
// exactly what a fresh copy holds, whatever changed in between: in the source, in the order
// asked for, in the copy's own rows, in its fields' mapping or defaults, or the source itself.
TEST_F(UnchangedRowsTest, ACopyTakesItsRowsAgainOnlyWhileTheirSourceRowsStand)
{
    const auto defineView = [](MemTable &view) {
        view.addField("Id", FieldType::LargeInt);
        view.addField("Label", FieldType::String, 100);
        view.addField("Price", FieldType::Currency);
        view.addField("Fresh", FieldType::Boolean);
    };
    MemTable view, fresh;
    defineView(view);
    defineView(fresh);
    QList<int> mapping{kept.fieldIndex("OrderItemId"), kept.fieldIndex("Grouping"), kept.fieldIndex("Price"), -1};
    const auto copy = [&](const MemTable &source, const QList<int> &order) {
        view.copyRowsFrom(source, order, mapping);
        // A table that copies every row afresh: no revision of it is ever one of the view's.
        fresh.close();
        fresh.copyRowsFrom(source, order, mapping);
        EXPECT_EQ(contents(view), contents(fresh));
    };
    const QList<QByteArray> base{line(1, "Volwassene", "25.5"), line(2, "Kind", "12"), line(3, "CJP", "20.25")};
    fill(answer(base));
    copy(kept, {2, 0, 1});
    const QList<quint64> first = revisions(view);

    fill(answer(base));
    copy(kept, {2, 0, 1});
    EXPECT_EQ(revisions(view), first);

    // The source's second line changed: its copy alone is made anew.
    fill(answer({base[0], line(2, "Kind", "11.5"), base[2]}));
    copy(kept, {2, 0, 1});
    QList<quint64> now = revisions(view);
    EXPECT_EQ(now[0], first[0]);
    EXPECT_EQ(now[1], first[1]);
    EXPECT_FALSE(first.contains(now[2]));

    // Another order: the copies go along with their source rows.
    const QList<quint64> before = now;
    copy(kept, {0, 1, 2});
    EXPECT_EQ(revisions(view), (QList<quint64>{before[1], before[2], before[0]}));

    // A row asked for twice: the second is a copy of its own.
    copy(kept, {0, 0, 1});
    now = revisions(view);
    EXPECT_NE(now[0], now[1]);

    // The copy's own edit goes with the next copy.
    copy(kept, {0, 1, 2});
    const QList<quint64> beforeEdit = revisions(view);
    view.setRecNo(2);
    view.edit();
    view.setValue("Label", "changed");
    view.post();
    copy(kept, {0, 1, 2});
    now = revisions(view);
    EXPECT_EQ(now[0], beforeEdit[0]);
    EXPECT_FALSE(beforeEdit.contains(now[1]));
    EXPECT_EQ(now[2], beforeEdit[2]);

    // A copy with calculated fields of its own works them out again on every copy, and a row's
    // revision follows them: a taken row may now hold other values.
    MemTable calculated;
    defineView(calculated);
    calculated.addCalculatedField("Seen", FieldType::Integer);
    int copies = 0;
    calculated.setCalcFieldsHandler([&copies](MemTable &, CalcRecord &record) { record.setValue("Seen", copies); });
    calculated.copyRowsFrom(kept, {0, 1, 2}, mapping);
    const QList<quint64> calculatedBefore = revisions(calculated);
    ++copies;
    calculated.copyRowsFrom(kept, {0, 1, 2}, mapping);
    EXPECT_EQ(calculated.valueAt(0, "Seen").toInt(), 1);
    for (const quint64 revision : revisions(calculated))
        EXPECT_FALSE(calculatedBefore.contains(revision));

    // Other rules: a default of the copy, another mapping, another source.
    for (const char *change : {"default", "mapping", "source"}) {
        SCOPED_TRACE(change);
        const QList<quint64> under = revisions(view);
        if (qstrcmp(change, "default") == 0) {
            view.setFieldDefault("Fresh", true);
            fresh.setFieldDefault("Fresh", true);
            copy(kept, {0, 1, 2});
        } else if (qstrcmp(change, "mapping") == 0) {
            mapping[1] = kept.fieldIndex("Name");
            copy(kept, {0, 1, 2});
        } else {
            copy(read, {0, 1, 2});
        }
        for (const quint64 revision : revisions(view))
            EXPECT_FALSE(under.contains(revision));
    }
}
