/*
 * Tests MemTableModel, a Qt item model that shows a MemTable's fields as columns and its records
 * as rows, and ties the table's cursor to a QItemSelectionModel's current row in both directions.
 * A fixture fills and opens a three-record goods table, positions the cursor, then hands the table
 * to the model and binds the selection. Tests drive one side (navigation, edits, sorting, appends
 * under disabled controls, JSON refills, close) and watch the other, counting model signals with
 * QSignalSpy. A QAbstractItemModelTester watches each model throughout, so any inconsistent signal
 * sequence fails the test.
 */
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The fields of the goods the tests show; `nameField` names the second one.
void addGoodsFields(MemTable &table, const char *nameField = "Name")
{
    // Field order fixes the column numbers the tests use: 0 Id, 1 name, 2 Price, 3 Seen, 4
    // Checked.
    table.addField("Id", FieldType::Integer);
    table.addField(nameField, FieldType::String);
    table.addField("Price", FieldType::Currency);
    table.addField("Seen", FieldType::DateTime);
    table.addField("Checked", FieldType::Boolean);
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fields are defined before open(), the order every setup here keeps.
        addGoodsFields(table);
        table.open();
        // Price goes in as text and Seen as a UTC ISO string; both are read back converted, as the
        // first test shows.
        table.appendRecord({1, "Cola", "1234.5", "2026-12-12T20:05:00Z", true});
        table.appendRecord({2, "Bier", "3.75", QVariant(), false});
        table.appendRecord({3, "Wijn", "-0.5", QVariant(), QVariant()});
        // The cursor is placed before binding, so the selection's current row starts at 0.
        table.first();
        model.setTable(&table);
        selection.setModel(&model);
        model.bindSelectionModel(&selection);
    }

    // Members are destroyed in reverse order, so the table outlives the model and selection built
    // on it.
    MemTable table;
    MemTableModel model;
    QItemSelectionModel selection;
    // Checks the model's own consistency through every change the tests make.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ModelFixture, ShowsFieldsAsColumnsWithGridTexts)
{
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
    // Display text uses a euro sign, dot thousands, comma decimals and two places: 1234.5 gives "€
    // 1.234,50", and -0.5 gives "€ -0,50" with the sign after the symbol.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("€ 1.234,50"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QString::fromUtf8("€ -0,50"));
    // The edit role yields the Currency itself; 1234.5 is raw 12345000, i.e. four decimal places
    // held in the integer.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).value<Currency>(), Currency::fromRaw(12345000));
    // Shown day-month-year, with the UTC clock time 20:05 unchanged; a null time shows as empty
    // text.
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "12-12-2026 20:05");
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), "");
    // A boolean column has no display text; its value comes through the check-state role.
    EXPECT_FALSE(model.data(model.index(0, 4)).isValid());
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 4), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // Given "name" in lower case, the label still lands on the "Name" column.
    model.setColumnLabel("name", "Naam");
    // Hiding a field drops its column and shifts later ones left: Checked moves from 4 to 3, and
    // the hidden field maps to -1.
    model.setFieldHidden("Seen", true);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Naam");
    EXPECT_EQ(model.fieldOfColumn(3), table.fieldIndex("Checked"));
    EXPECT_EQ(model.columnOfField("Seen"), -1);
}

TEST_F(ModelFixture, CursorAndCurrentRowFollowEachOther)
{
    EXPECT_EQ(selection.currentIndex().row(), 0);
    // Moving the cursor moves the current row and also selects it.
    table.last();
    EXPECT_EQ(selection.currentIndex().row(), 2);
    EXPECT_TRUE(selection.isRowSelected(2));

    // Row 1 maps to record 2: recNo counts from 1.
    selection.setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(table.asString("Name"), "Bier");

    // The current row follows the record, not its position: Bier moves from row 1 to row 0.
    table.setIndexFieldNames("Name");                    // Bier Cola Wijn: the cursor stays on Bier
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Bier");

    table.deleteRecord();                                // Cola becomes current at row 0
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(table.asString("Name"), "Cola");

    // Only two values are given; the appended record becomes current and takes its sorted place.
    table.appendRecord({4, "Appelsap"});                 // sorted first, and current
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Appelsap");
    // Row-to-record mapping follows the sort order, so row 2 is Wijn.
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(table.asString("Name"), "Wijn");
}

TEST_F(ModelFixture, FollowsRowChangesAndStaysQuietWhileControlsAreDisabled)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Editing and posting one record announces one change starting at that record's row, 1.
    table.setRecNo(2);
    table.edit();
    table.setValue("Name", "Pils");
    table.post();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Pils");

    // While controls are disabled the model announces nothing; enableControls then resets it once
    // instead of inserting rows, giving 3 + 10 = 13 rows.
    table.disableControls();
    for (int id = 10; id < 20; ++id)
        table.appendRecord({id, "x"});
    table.first();
    EXPECT_EQ(model.rowCount(), 3);                      // nothing announced yet
    EXPECT_EQ(inserts.count(), 0);
    table.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(model.rowCount(), 13);
    EXPECT_EQ(selection.currentIndex().row(), 0);

    // Without refresh in place a JSON refill resets the model, here down to one row.
    table.fillFromJson(QByteArray(R"([{"id":7,"name":"a"}])"), QString());
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
    // Closing the table leaves the model with no rows.
    table.close();
    EXPECT_EQ(model.rowCount(), 0);
}

// A model that refreshes in place tells its views of a refill with as many rows under the
// same columns as changed cells; any other refill, or a model that does not, resets them.
TEST_F(ModelFixture, ARefillKeepsTheModelOnlyWhenItRefreshesInPlaceAndTheShapeStays)
{
    // inPlace sets the model's refresh-in-place mode; keepsModel says whether the refill must pass
    // without a reset.
    struct Case {
        const char *name;
        bool inPlace;
        std::function<void(MemTable &)> refill;
        bool keepsModel;
    };
    // Same three records and fields; only the first name differs, so one row changes.
    const auto sameShape = [](MemTable &t) {
        ASSERT_TRUE(t.fillFromJson(QByteArray(R"([{"Id":1,"Name":"Cola zero"},{"Id":2,"Name":"Bier"},{"Id":3,"Name":"Wijn"}])"),
                                   QString()));
    };
    const auto fewerRows = [](MemTable &t) {
        ASSERT_TRUE(t.fillFromJson(QByteArray(R"([{"Id":1,"Name":"Cola zero"},{"Id":2,"Name":"Bier"}])"), QString()));
    };
    // Same counts but the second field is renamed to Title, so the shape differs.
    const auto otherColumns = [](MemTable &t) {
        t.disableControls();
        t.clearFields();
        addGoodsFields(t, "Title");
        t.open();
        for (int id = 1; id <= 3; ++id)
            t.appendRecord({id, "Cola zero"});
        t.first();
        t.enableControls();
    };
    const auto closedAndOpened = [](MemTable &t) {
        t.close();
        t.open();
    };
    for (const Case &c : {Case{"same shape", true, sameShape, true}, Case{"same shape, not in place", false, sameShape, false},
                          Case{"fewer rows", true, fewerRows, false}, Case{"other columns", true, otherColumns, false},
                          Case{"closed and opened", true, closedAndOpened, false}}) {
        SCOPED_TRACE(c.name);
        // Each case builds its own table, model and selection, so no state carries between cases.
        MemTable t;
        addGoodsFields(t);
        t.open();
        for (const char *name : {"Cola", "Bier", "Wijn"})
            t.appendRecord({t.recordCount() + 1, name});
        // The cursor starts on the last record, so a current row of 0 afterwards shows the refill
        // moved it.
        t.setRecNo(3);
        MemTableModel m;
        m.setRefreshInPlace(c.inPlace);
        m.setTable(&t);
        QItemSelectionModel s(&m);
        m.bindSelectionModel(&s);
        QAbstractItemModelTester checked(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);

        c.refill(t);

        if (c.keepsModel)
            EXPECT_EQ(resets.count(), 0);
        else
            EXPECT_GE(resets.count(), 1);
        EXPECT_EQ(m.rowCount(), t.recordCount());
        if (c.keepsModel) {
            // Only the first row's name changed.
            ASSERT_EQ(changes.count(), 1);
            // A changed row is announced across all its columns, 0 to 4, not only the Name cell.
            EXPECT_EQ(changes.at(0).at(0).toModelIndex(), m.index(0, 0));
            EXPECT_EQ(changes.at(0).at(1).toModelIndex(), m.index(0, 4));
        }
        if (t.recordCount() > 0) {
            // The refill put the cursor on the first row; the current row follows, as after a reset.
            EXPECT_EQ(s.currentIndex().row(), 0);
            EXPECT_EQ(m.data(m.index(0, 1)).toString(), "Cola zero");
        }
    }
}

// A refill in place announces the rows whose values changed, each run of them once, so a view
// repaints those rows alone. A hidden field counts (a row's look may follow it). After a change
// the model heard of row by row, and for a table too large to remember, every row is announced.
TEST(MemTableModelInPlaceTest, ARefillAnnouncesOnlyTheRowsWhoseValuesChanged)
{
    MemTable t;
    addGoodsFields(t);
    // Builds a JSON array with Ids from 1; values go in unescaped, so the test data holds no
    // quotes or backslashes.
    const auto fill = [&t](const QStringList &names, const QStringList &prices) {
        QByteArray json = "[";
        for (qsizetype row = 0; row < names.size(); ++row)
            json += QStringLiteral(R"(%1{"Id":%2,"Name":"%3","Price":"%4"})")
                        .arg(row == 0 ? QString() : QStringLiteral(","))
                        .arg(row + 1)
                        .arg(names[row], prices[row])
                        .toUtf8();
        ASSERT_TRUE(t.fillFromJson(json + "]", QString()));
    };
    const QStringList names{"Cola", "Bier", "Wijn", "Thee", "Koffie"};
    const QStringList prices{"2.50", "3.75", "4.00", "2.00", "2.25"};
    fill(names, prices);
    MemTableModel m;
    m.setRefreshInPlace(true);
    m.setTable(&t);
    QAbstractItemModelTester checked(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    // Turns each change signal into a (first row, last row) run, checks it spans every visible
    // column, and clears the spy so the next call sees only the next refill.
    const auto announced = [&] {
        QList<std::pair<int, int>> rows;
        for (const QList<QVariant> &signal : std::as_const(changes)) {
            EXPECT_EQ(signal.at(0).toModelIndex().column(), 0);
            EXPECT_EQ(signal.at(1).toModelIndex().column(), m.columnCount() - 1);
            rows.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
        }
        changes.clear();
        return rows;
    };
    using Runs = QList<std::pair<int, int>>;

    // An identical refill announces nothing.
    fill(names, prices);
    EXPECT_EQ(announced(), Runs{});

    fill({"Cola", "Bier", "Rode wijn", "Groene thee", "Espresso"}, prices);
    // Rows 2, 3 and 4 changed and are adjacent, so they form one run.
    EXPECT_EQ(announced(), (Runs{{2, 4}}));
    fill({"Cola", "Pils", "Rode wijn", "Groene thee", "Cappuccino"}, prices);
    // Rows 1 and 4 are not adjacent, so each is its own run.
    EXPECT_EQ(announced(), (Runs{{1, 1}, {4, 4}}));
    EXPECT_EQ(m.data(m.index(4, 1)).toString(), "Cappuccino");

    EXPECT_EQ(resets.count(), 0);
    m.setFieldHidden("Price", true);
    // Hiding a field may itself signal, so the spies start over after it.
    resets.clear();
    changes.clear();
    fill({"Cola", "Pils", "Rode wijn", "Groene thee", "Cappuccino"}, {"2.50", "3.75", "4.00", "2.10", "2.25"});
    // Only row 3's hidden price changed (2.00 to 2.10), yet the row is announced, now ending at
    // column 3.
    EXPECT_EQ(announced(), (Runs{{3, 3}}));

    // A row posted on its own: what the model remembered is no longer what the views show.
    t.setRecNo(1);
    t.edit();
    t.setValue("Name", "Cola zero");
    t.post();
    changes.clear();
    fill({"Cola zero", "Pils", "Rode wijn", "Groene thee", "Cappuccino"}, {"2.50", "3.75", "4.00", "2.10", "2.25"});
    // The posted edit made the model's remembered values stale, so every row, 0 to 4, is announced
    // once.
    EXPECT_EQ(announced(), (Runs{{0, 4}}));
    fill({"Cola zero", "Pils", "Rode wijn", "Groene thee", "Cappuccino"}, {"2.50", "3.75", "4.00", "2.10", "2.25"});
    EXPECT_EQ(announced(), Runs{});
    EXPECT_EQ(resets.count(), 0);

    // More values than the model keeps: every refill announces every row.
    const int rows = MemTableModel::RememberedValuesMax / t.fieldCount() + 1;
    QStringList manyNames, manyPrices;
    for (int row = 0; row < rows; ++row) {
        manyNames.append(QStringLiteral("Artikel %1").arg(row));
        manyPrices.append(QStringLiteral("1.00"));
    }
    fill(manyNames, manyPrices);
    // The row count changed from 5, so this refill resets rather than refreshing in place.
    EXPECT_EQ(resets.count(), 1);
    changes.clear();
    fill(manyNames, manyPrices);
    // Too large to remember, the unchanged refill still announces every row as one run.
    EXPECT_EQ(announced(), (Runs{{0, rows - 1}}));
}

TEST_F(ModelFixture, EditingThroughTheModelPostsToTheTable)
{
    // Cells are read-only until setEditable, and setData is refused.
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 1), "Fanta"));
    model.setEditable(true);
    EXPECT_TRUE(model.flags(model.index(0, 4)).testFlag(Qt::ItemIsUserCheckable));
    // Checking row 1 posts true to record 2 and moves the cursor and current row there.
    EXPECT_TRUE(model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(table.valueAt(1, "Checked").toBool());
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    // Text that is not a number is refused for the Integer field; the table returns to Browse with
    // the old Id kept.
    EXPECT_FALSE(model.setData(model.index(1, 0), "not a number"));
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_EQ(table.valueAt(1, "Id").toInt(), 2);
}

} // namespace
