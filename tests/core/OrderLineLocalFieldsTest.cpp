// What only the till knows of an order line survives every refill of the lines from the
// server: a validated or charged card never looks new again.

#include "core/DmMainOrderFixture.h"
#include "core/OrderLineLocalFields.h"

using namespace ordertest;
using testsupport::waitUntil;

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

class OrderLineRefills : public DmMainOrderFixture {
protected:
    void changeType(int orderItemId, const FakeTicketType &type)
    {
        bool finished = false;
        main->UpdateTicketTypeInOrder(main->CurrentOrderId(), orderItemId, type.id,
                                      Currency::fromCents(type.salePriceCents),
                                      Currency::fromCents(type.bookingPriceCents), 0, QString(), QString(), true,
                                      [&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }

    void markCharged(int orderItemId)
    {
        MemTable &lines = *main->TableOrderDetails;
        ASSERT_TRUE(lines.locate(QStringLiteral("OrderItemId"), orderItemId));
        lines.edit();
        lines.setValue(QStringLiteral("InternalCardOk"), true);
        lines.setValue(QStringLiteral("InternalCardIsComplete"), true);
        lines.setValue(QStringLiteral("InternalCardAmountPerUnit"), 250);
        lines.setValue(QStringLiteral("InternalCardMessage"), QStringLiteral("Strip afgeschreven"));
        lines.setValue(QStringLiteral("ExternalRef1"), QStringLiteral("VXU-0501-2208"));
        lines.post();
    }

    QVariant lineValue(int orderItemId, const char *field) const
    {
        return valueOf(*main->TableOrderDetails, orderItemId, field);
    }

    void expectCharged(int orderItemId)
    {
        EXPECT_TRUE(lineValue(orderItemId, "InternalCardOk").toBool());
        EXPECT_TRUE(lineValue(orderItemId, "InternalCardIsComplete").toBool());
        EXPECT_EQ(lineValue(orderItemId, "InternalCardAmountPerUnit").toInt(), 250);
        EXPECT_EQ(lineValue(orderItemId, "InternalCardMessage").toString(), QStringLiteral("Strip afgeschreven"));
        EXPECT_EQ(lineValue(orderItemId, "ExternalRef1").toString(), QStringLiteral("VXU-0501-2208"));
    }
};

// A ticket type change (the voucher choice of the scan dialog is one) and a further add both
// refill every line from the server's answer; the charged line stays charged through both.
TEST_F(OrderLineRefills, AChargedLineStaysChargedThroughTypeChangesAndAdds)
{
    const FakeShow &show = eveningShow();
    const Added first = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(first.result.HasError()) << first.result.Message.toStdString();
    markCharged(first.orderItemId);

    changeType(first.orderItemId, *show.ticketType(show.id * 100 + 2));
    EXPECT_EQ(lineValue(first.orderItemId, "TicketTypeId").toInt(), show.id * 100 + 2);
    expectCharged(first.orderItemId);

    const Added second = addTickets(show, show.id * 100 + 1, 1);
    ASSERT_FALSE(second.result.HasError()) << second.result.Message.toStdString();
    ASSERT_NE(second.orderItemId, first.orderItemId);
    expectCharged(first.orderItemId);
    EXPECT_FALSE(lineValue(second.orderItemId, "InternalCardOk").toBool());
    EXPECT_TRUE(lineValue(second.orderItemId, "IsChecked").toBool());
}
