// What only the till knows of an order line survives a refill of the lines from the server;
// the refills of the main data module are tested with the ticket type change.

#include "core/OrderLineLocalFields.h"
#include "platform/MemTable.h"

#include <gtest/gtest.h>

namespace {

void defineLines(MemTable &lines)
{
    for (const char *name : {"OrderItemId", "BookedBackIn"})
        lines.addField(QString::fromLatin1(name), FieldType::Integer);
    lines.addField(QStringLiteral("InternalCardAmountPerUnit"), FieldType::Integer);
    for (const char *name : {"IsChecked", "InternalCardOk", "InternalCardIsComplete", "InternalCardChargeUnknown"})
        lines.addField(QString::fromLatin1(name), FieldType::Boolean);
    for (const char *name : {"ExternalRef1", "ExternalRef2", "InternalCardMessage"})
        lines.addField(QString::fromLatin1(name), FieldType::String, 250);
    lines.open();
}

void appendLine(MemTable &lines, int id, const QVariantHash &values)
{
    lines.append();
    lines.setValue(QStringLiteral("OrderItemId"), id);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        lines.setValue(it.key(), it.value());
    lines.post();
}

QVariant valueOf(const MemTable &lines, int id, const char *field)
{
    const int row = lines.findRow({QStringLiteral("OrderItemId")}, {id});
    return row < 0 ? QVariant() : lines.valueAt(row, QString::fromLatin1(field));
}

} // namespace

// The till's own fields come back by line id; a code the server now holds wins over the
// till's, an empty one does not; lines that are new or gone are left alone.
TEST(OrderLineLocalFields, TheTillsValuesReturnByLineId)
{
    MemTable lines(QStringLiteral("lines"));
    defineLines(lines);
    appendLine(lines, 1, {{"IsChecked", false}, {"InternalCardOk", true}, {"InternalCardIsComplete", true},
                          {"InternalCardAmountPerUnit", 250}, {"InternalCardMessage", "Strip afgeschreven"},
                          {"ExternalRef1", "VXU-1"}, {"ExternalRef2", "REF-9"}});
    appendLine(lines, 2, {{"InternalCardOk", true}, {"InternalCardChargeUnknown", true}, {"ExternalRef1", "VXU-2"}});
    appendLine(lines, 3, {{"InternalCardOk", true}});
    TOrderLineLocalFields local;
    local.Take(lines);

    // The refill: line 3 is gone, line 4 is new, line 2's code is known to the server now.
    lines.emptyDataSet();
    appendLine(lines, 2, {{"IsChecked", true}, {"ExternalRef1", "VXU-2-SERVER"}});
    appendLine(lines, 1, {{"IsChecked", true}});
    appendLine(lines, 4, {{"IsChecked", true}});
    EXPECT_EQ(local.Restore(lines), 2);

    EXPECT_FALSE(valueOf(lines, 1, "IsChecked").toBool());
    EXPECT_TRUE(valueOf(lines, 1, "InternalCardOk").toBool());
    EXPECT_TRUE(valueOf(lines, 1, "InternalCardIsComplete").toBool());
    EXPECT_EQ(valueOf(lines, 1, "InternalCardAmountPerUnit").toInt(), 250);
    EXPECT_EQ(valueOf(lines, 1, "InternalCardMessage").toString(), QStringLiteral("Strip afgeschreven"));
    EXPECT_EQ(valueOf(lines, 1, "ExternalRef1").toString(), QStringLiteral("VXU-1"));
    EXPECT_EQ(valueOf(lines, 1, "ExternalRef2").toString(), QStringLiteral("REF-9"));
    EXPECT_TRUE(valueOf(lines, 2, "InternalCardChargeUnknown").toBool());
    EXPECT_EQ(valueOf(lines, 2, "ExternalRef1").toString(), QStringLiteral("VXU-2-SERVER"));
    EXPECT_TRUE(valueOf(lines, 4, "IsChecked").toBool());
    EXPECT_FALSE(valueOf(lines, 4, "InternalCardOk").toBool());
}

// A fill may make the table anew, its columns in the answer's order and without a column the
// answer lacks: the values still go back by name, and a field the new table lacks is skipped.
TEST(OrderLineLocalFields, ValuesReturnByNameWhateverTheNewTablesColumns)
{
    MemTable before(QStringLiteral("lines"));
    defineLines(before);
    appendLine(before, 7, {{"IsChecked", false}, {"InternalCardOk", true}, {"InternalCardMessage", "Geladen"},
                           {"InternalCardAmountPerUnit", 500}, {"ExternalRef2", "REF-7"}});
    TOrderLineLocalFields local;
    local.Take(before);

    MemTable after(QStringLiteral("lines"));
    for (const char *name : {"ExternalRef2", "InternalCardMessage"})
        after.addField(QString::fromLatin1(name), FieldType::String, 250);
    for (const char *name : {"InternalCardOk", "IsChecked"})
        after.addField(QString::fromLatin1(name), FieldType::Boolean);
    after.addField(QStringLiteral("OrderItemId"), FieldType::Integer);
    after.open();
    appendLine(after, 7, {{"IsChecked", true}});
    EXPECT_EQ(local.Restore(after), 1);

    EXPECT_FALSE(valueOf(after, 7, "IsChecked").toBool());
    EXPECT_TRUE(valueOf(after, 7, "InternalCardOk").toBool());
    EXPECT_EQ(valueOf(after, 7, "InternalCardMessage").toString(), QStringLiteral("Geladen"));
    EXPECT_EQ(valueOf(after, 7, "ExternalRef2").toString(), QStringLiteral("REF-7"));
    EXPECT_FALSE(after.hasField(QStringLiteral("InternalCardAmountPerUnit")));
}

// A field the server may fill keeps the server's value unless that is blank (null, an empty
// text, a zero): then the till's stands, and a blank of the till's never replaces anything.
TEST(OrderLineLocalFields, AServersBlankGivesWayToTheTillsValue)
{
    struct Case {
        const char *field;
        QVariant kept;
        QVariant server;
        QVariant after;
    };
    const Case cases[] = {
        {"ExternalType", 3, 0, 3},
        {"ExternalType", 3, QVariant(), 3},
        {"ExternalType", 3, 5, 5},
        {"ExternalType", 0, QVariant(), QVariant()},
        {"ExternalType", QVariant(), 7, 7},
        {"ExternalRef1", "VXU-1", "", "VXU-1"},
        {"ExternalRef1", "VXU-1", QVariant(), "VXU-1"},
        {"ExternalRef1", "VXU-1", "VXU-2", "VXU-2"},
        {"ExternalRef1", "", QVariant(), QVariant()},
        {"ExternalRef1", "0", "", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " kept " + c.kept.toString().toStdString() + " server "
                     + c.server.toString().toStdString());
        MemTable lines(QStringLiteral("lines"));
        defineLines(lines);
        lines.addField(QStringLiteral("ExternalType"), FieldType::Integer);
        appendLine(lines, 1, {{QString::fromLatin1(c.field), c.kept}});
        TOrderLineLocalFields local;
        local.Take(lines);
        lines.emptyDataSet();
        appendLine(lines, 1, {{QString::fromLatin1(c.field), c.server}});
        local.Restore(lines);
        const QVariant after = valueOf(lines, 1, c.field);
        EXPECT_EQ(after.isValid(), c.after.isValid());
        if (c.after.isValid()) {
            EXPECT_EQ(after.toString(), c.after.toString());
        }
    }
}

// Lines a refill takes unchanged still hold what was taken and are left alone; a line the
// cashier changed is read again from the answer and gets the till's values back.
TEST(OrderLineLocalFields, ALineTheRefillKeptIsLeftAloneAndAReadLineGetsItsValuesBack)
{
    MemTable lines(QStringLiteral("lines"));
    defineLines(lines);
    lines.setFieldDefault(QStringLiteral("IsChecked"), true);
    lines.setKeepUnchangedRows(true);
    const QByteArray answer = R"([{"OrderItemId":1,"ExternalRef1":"VXU-1"},{"OrderItemId":2},{"OrderItemId":3}])";
    ASSERT_TRUE(lines.fillFromJson(answer, QString(), nullptr, JsonRootShape::Array, true));
    ASSERT_TRUE(lines.locate(QStringLiteral("OrderItemId"), 2));
    lines.edit();
    lines.setValue(QStringLiteral("IsChecked"), false);
    lines.setValue(QStringLiteral("InternalCardOk"), true);
    lines.post();

    TOrderLineLocalFields local;
    local.Take(lines);
    ASSERT_TRUE(lines.fillFromJson(answer, QString(), nullptr, JsonRootShape::Array, true));
    EXPECT_EQ(lines.rowsTakenUnchanged(), 2);
    EXPECT_TRUE(valueOf(lines, 2, "IsChecked").toBool());
    EXPECT_EQ(local.Restore(lines), 1);

    EXPECT_FALSE(valueOf(lines, 2, "IsChecked").toBool());
    EXPECT_TRUE(valueOf(lines, 2, "InternalCardOk").toBool());
    EXPECT_TRUE(valueOf(lines, 1, "IsChecked").toBool());
    EXPECT_EQ(valueOf(lines, 1, "ExternalRef1").toString(), QStringLiteral("VXU-1"));
    EXPECT_TRUE(valueOf(lines, 3, "IsChecked").toBool());
}
