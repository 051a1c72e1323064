// The order panel's grouping, merging and line rules, on grouped rows as the order view gives
// them (no widgets, no server).

#include "platform/MemTable.h"
#include "sales/OrderPanelModel.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The grouped view's columns the panel reads.
std::unique_ptr<MemTable> groupedTable(const QJsonArray &rows)
{
    // Builds a table with the grouped view's columns and fills it from the given rows. It returns
    // the table through a unique_ptr, so each test owns its table and it is freed at the end of
    // that test. Fields a row leaves out are not set by the row itself, which is how shopRow and
    // ticketRow leave flags such as BookedBackIn or HasRoommap unset.
    auto owned = std::make_unique<MemTable>(QStringLiteral("grouped"));
    MemTable &table = *owned;
    // Wraps addField so each column fits on one line; size defaults to 0 for the non-text columns,
    // and only the String columns get a width.
    const auto add = [&table](const char *name, FieldType type, int size = 0) {
        table.addField(QString::fromLatin1(name), type, size);
    };
    add("OrderItemId", FieldType::Integer);
    add("ShowID", FieldType::Integer);
    add("ShowTitle", FieldType::String, 250);
    add("ShowDateTimeStart", FieldType::DateTime);
    add("Location", FieldType::String, 250);
    add("HasRoommap", FieldType::Boolean);
    add("IsProduct", FieldType::Boolean);
    add("IsShopProduct", FieldType::Boolean);
    add("TicketTypeId", FieldType::Integer);
    add("TicketTypeName", FieldType::String, 250);
    add("SalePrice", FieldType::Currency);
    add("Count", FieldType::Integer);
    add("BookedBackIn", FieldType::Integer);
    add("OrderItemRebookOrderId", FieldType::Integer);
    add("IsRebook", FieldType::Boolean);
    add("IsChecked", FieldType::Boolean);
    add("TicketTaken", FieldType::Boolean);
    add("Barcode", FieldType::String, 100);
    add("TicketScanStatus", FieldType::String, 5);
    add("RoommapSeat", FieldType::String, 50);
    add("RoommapRow", FieldType::String, 50);
    add("RoommapSection", FieldType::String, 250);
    add("RankName", FieldType::String, 250);
    add("RankId", FieldType::Integer);
    add("ExtraInfo", FieldType::String, 500);
    add("ExternalType", FieldType::Integer);
    add("ExternalRef1", FieldType::String, 250);
    add("ExternalRef2", FieldType::String, 250);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns the table. A failed fill is reported, and the test goes on with
    // whatever rows the table then holds.
    EXPECT_TRUE(table.fillFromJson(QJsonValue(rows), QString()));
    return owned;
}

// A checked bar product of count 1 under the show title "Bar", marked both IsProduct and
// IsShopProduct, with no start time or location. The price is given as decimal text and passed
// through testsupport::jsonAmount.
QJsonObject shopRow(int id, int showId, int typeId, const char *name, const char *price)
{
    return {{"OrderItemId", id}, {"ShowID", showId}, {"ShowTitle", "Bar"}, {"IsProduct", true},
            {"IsShopProduct", true}, {"TicketTypeId", typeId}, {"TicketTypeName", name},
            {"SalePrice", testsupport::jsonAmount(price)}, {"Count", 1}, {"IsChecked", true}};
}

// A checked ticket row of count 1 for "Hamlet" in "Grote zaal" at 2026-12-12T20:00Z, with neither
// product flag set, so it reads as a ticket line whose group has a time row.
QJsonObject ticketRow(int id, int showId, int typeId, const char *name, const char *price)
{
    return {{"OrderItemId", id}, {"ShowID", showId}, {"ShowTitle", "Hamlet"},
            {"ShowDateTimeStart", "2026-12-12T20:00:00.000Z"}, {"Location", "Grote zaal"},
            {"TicketTypeId", typeId}, {"TicketTypeName", name}, {"SalePrice", testsupport::jsonAmount(price)}, {"Count", 1},
            {"IsChecked", true}};
}

TEST(OrderPanelModel, ShopRowsOfOneProductAndPriceMergeIntoOneLine)
{
    // Rows 14, 13 and 12 share show, type, name and price 2.5, so they form one run; row 11 has
    // the same product at 3.0 and starts a line of its own.
    const auto grouped = groupedTable({shopRow(14, 900, 7, "Cola", "2.5"), shopRow(13, 900, 7, "Cola", "2.5"),
                                     shopRow(12, 900, 7, "Cola", "2.5"), shopRow(11, 900, 7, "Cola", "3.0")});
    const QList<TOrderPanelGroup> groups = BuildOrderPanelGroups(*grouped);

    ASSERT_EQ(groups.size(), 1);
    const TOrderPanelGroup &bar = groups.first();
    ASSERT_EQ(bar.Lines.size(), 2);
    // The merged line adds up its rows: count 3, total 3 × 250 = 750 cents, while Amount keeps the
    // single price of 250 cents.
    const TOrderPanelLine &merged = bar.Lines.at(0);
    EXPECT_TRUE(merged.IsShopProductLine);
    EXPECT_EQ(merged.Count, 3);
    EXPECT_EQ(merged.Total, Currency::fromCents(750));
    EXPECT_EQ(merged.Amount, Currency::fromCents(250));
    EXPECT_EQ(merged.OrderItemId, 14) << "the run's first row names the line";
    EXPECT_EQ(merged.RankId, 0);
    EXPECT_EQ(merged.TotalText, Currency::fromCents(750).toDisplayText());
    const TOrderPanelLine &otherPrice = bar.Lines.at(1);
    EXPECT_EQ(otherPrice.Count, 1);
    EXPECT_EQ(otherPrice.Total, Currency::fromCents(300));
    // The group's count sums the counts of all its lines (3 + 1 = 4), not the number of lines (2).
    EXPECT_EQ(bar.Count, 4) << "every merged row counts in the group's badge";
    EXPECT_FALSE(bar.ShowTimeRow) << "a shop product has no start time";
}

TEST(OrderPanelModel, OnlyConsecutiveRowsOfTheSameNameMerge)
{
    // Rows 4 and 2 are both Cola at 2.5 but have Bier between them, and row 1 differs only by
    // name. So no two neighbouring rows match, and all four rows stay separate lines.
    const auto grouped = groupedTable({shopRow(4, 900, 7, "Cola", "2.5"), shopRow(3, 900, 8, "Bier", "2.5"),
                                     shopRow(2, 900, 7, "Cola", "2.5"), shopRow(1, 900, 7, "Cola (Eigen gebruik)", "2.5")});
    const QList<TOrderPanelGroup> groups = BuildOrderPanelGroups(*grouped);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().Lines.size(), 4);
}

TEST(OrderPanelModel, GroupsFollowTheRowOrderOneGroupPerShow)
{
    // Show 2 comes first in the rows, so its group comes first even though show 1 has a lower id.
    // Rows 5 and 4 are tickets of one type and price but do not merge, which gives two lines.
    const auto grouped = groupedTable({ticketRow(5, 2, 1, "Normaal", "12"), ticketRow(4, 2, 1, "Normaal", "12"),
                                     ticketRow(3, 1, 1, "Normaal", "10"), shopRow(2, 900, 7, "Cola", "2.5")});
    const QList<TOrderPanelGroup> groups = BuildOrderPanelGroups(*grouped);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).ShowId, 2);
    EXPECT_EQ(groups.at(0).Lines.size(), 2);
    EXPECT_EQ(groups.at(0).Lines.at(0).OrderItemId, 5);
    EXPECT_EQ(groups.at(1).ShowId, 1);
    EXPECT_EQ(groups.at(2).ShowId, 900);
    EXPECT_TRUE(groups.at(0).ShowTimeRow);
    EXPECT_TRUE(groups.at(0).TimeText.startsWith(QStringLiteral("Start:  ")));
    EXPECT_TRUE(groups.at(0).TimeText.endsWith(QStringLiteral("20:00 / Grote zaal")));
    // Title 36 + time 24 + two ticket lines of 26.
    EXPECT_EQ(groups.at(0).Height(), 36 + 24 + 26 + 26);
}

TEST(OrderPanelModel, BookedBackTicketAndItsCounterLine)
{
    // The booked-back ticket points through BookedBackIn to row 31, the counter line in the same
    // order, and has a barcode so its number row shows.
    QJsonObject bookedBack = ticketRow(21, 1, 1, "Normaal", "10");
    bookedBack["BookedBackIn"] = 31;
    bookedBack["Barcode"] = "123456";
    // The counter line is a count of -1 at -10, and it is given first, so it becomes the group's
    // first line.
    QJsonObject counter = ticketRow(31, 1, 1, "Normaal", "-10");
    counter["Count"] = -1;
    const auto grouped = groupedTable({counter, bookedBack});
    const QList<TOrderPanelGroup> groups = BuildOrderPanelGroups(*grouped);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups.first().Lines.size(), 2);

    // The counter line cannot be checked and takes two rows, one for the name and one for its
    // "Terugboeking van" link.
    const TOrderPanelLine &twin = groups.first().Lines.at(0);
    EXPECT_TRUE(twin.ShowBookbackBy) << "\"Terugboeking van\"";
    EXPECT_FALSE(twin.CheckEnabled);
    EXPECT_EQ(twin.Rows, 2);

    const TOrderPanelLine &line = groups.first().Lines.at(1);
    EXPECT_FALSE(line.CheckEnabled);
    EXPECT_TRUE(line.ShowBookedBackIn) << "\"Teruggeboekt in\"";
    EXPECT_EQ(line.BookedbackInDetailId, 31);
    EXPECT_FALSE(line.ShowRebookBy);
    EXPECT_FALSE(line.ShowSeatingRow);
    EXPECT_EQ(line.LabelStyleName(), QStringLiteral("_labelBookedBackStyle"));
    // Two rows of 26 pixels each: the name row, and the row for the barcode and the "Teruggeboekt
    // in" link.
    EXPECT_EQ(line.Height(), 52);
}

TEST(OrderPanelModel, TicketLineStatesAndStyles)
{
    // Three variations on one ticket row: taken only, a taken rebook, and a seated ticket with
    // seat, row and rank but no section.
    QJsonObject taken = ticketRow(1, 1, 1, "Normaal", "10");
    taken["TicketTaken"] = true;
    QJsonObject rebook = ticketRow(2, 1, 1, "Normaal", "-10");
    rebook["IsRebook"] = true;
    rebook["TicketTaken"] = true;
    QJsonObject seated = ticketRow(3, 1, 1, "Normaal", "10");
    seated["HasRoommap"] = true;
    seated["RoommapSeat"] = "12";
    seated["RoommapRow"] = "4";
    seated["RankName"] = "Balkon";
    const auto grouped = groupedTable({taken, rebook, seated});
    // All three rows belong to show 1, so the first group holds every line, in row order.
    const QList<TOrderPanelLine> lines = BuildOrderPanelGroups(*grouped).first().Lines;

    EXPECT_EQ(lines.at(0).LabelStyleName(), QStringLiteral("_labelstyleTaken"));
    EXPECT_TRUE(lines.at(0).CheckEnabled);
    EXPECT_FALSE(lines.at(0).ShowNumber) << "no barcode and no seat: the number is hidden";
    EXPECT_EQ(lines.at(0).Rows, 1);
    // Row 1 is both taken and a rebook; the booked-back style is expected over the taken style,
    // and a rebook line cannot be checked.
    EXPECT_EQ(lines.at(1).LabelStyleName(), QStringLiteral("_labelBookedBackStyle")) << "the rebook style wins";
    EXPECT_FALSE(lines.at(1).CheckEnabled);
    EXPECT_TRUE(lines.at(2).ShowSeatingRow);
    EXPECT_EQ(lines.at(2).SeatText, QStringLiteral("stoel: 12"));
    EXPECT_EQ(lines.at(2).RowText, QStringLiteral("rij: 4"));
    // Seat and row both have text, so they get captions and fill a second row; the section stays
    // empty, so it adds nothing.
    EXPECT_TRUE(lines.at(2).SectionText.isEmpty()) << "no section: its caption is hidden";
    EXPECT_EQ(lines.at(2).Rows, 2);
}

// A shop row that differs from a plain live row in one respect: it must stay a line of its own,
// because the merged line would show the first row's links and check state and its check
// would reach the other row.
struct MergeCase {
    // description names the case in test output; field is the column changed; otherValue goes into
    // the second row.
    const char *description;
    const char *field;
    QJsonValue otherValue;
    // Left null, the first row keeps shopRow's value for the field. A non-null value also changes
    // the first row, as in "booked back elsewhere", where the two rows point to 55 and 56.
    QJsonValue firstValue = QJsonValue();
};

// gtest calls this overload to print a parameter in failure messages, so a failing case shows its
// description and not the raw bytes of the struct.
void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.description;
}

class OrderPanelProductMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(OrderPanelProductMerge, RowsThatShowOrActDifferentlyStaySeparate)
{
    const MergeCase &c = GetParam();
    QJsonObject first = shopRow(12, 900, 7, "Koffie", "2.5");
    QJsonObject other = shopRow(11, 900, 7, "Koffie", "2.5");
    // Because isNull() is the test here, a case cannot set the first row's field to JSON null; it
    // can only leave it as shopRow made it.
    if (!c.firstValue.isNull())
        first[QLatin1String(c.field)] = c.firstValue;
    other[QLatin1String(c.field)] = c.otherValue;
    const auto grouped = groupedTable({first, other});
    // Both rows are Koffie of type 7 at 2.5 in show 900, so the one field changed is the only
    // difference between them.
    const QList<TOrderPanelLine> lines = BuildOrderPanelGroups(*grouped).first().Lines;

    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).OrderItemIds, QList<int>{12});
    EXPECT_EQ(lines.at(1).OrderItemIds, QList<int>{11});
    // A first line of 250 cents shows that the second row's price did not flow into it, which it
    // would have done if the two rows had merged (500).
    EXPECT_EQ(lines.at(0).Total, Currency::fromCents(250));
}

// Each value changes one field that affects links, check state, taking, counter sign or extra
// text. Any one of these differences must stop the two rows from merging.
INSTANTIATE_TEST_SUITE_P(
    Differences, OrderPanelProductMerge,
    ::testing::Values(MergeCase{"booked back", "BookedBackIn", 55},
                      MergeCase{"booked back elsewhere", "BookedBackIn", 56, 55},
                      MergeCase{"rebook line", "IsRebook", true},
                      MergeCase{"taken", "TicketTaken", true},
                      MergeCase{"unchecked", "IsChecked", false},
                      MergeCase{"rebooked to another order", "OrderItemRebookOrderId", 77},
                      MergeCase{"counter line", "Count", -1},
                      MergeCase{"other information", "ExtraInfo", "met melk"}),
    [](const ::testing::TestParamInfo<MergeCase> &info) {
        return testsupport::caseName(info.index, info.param.description);
    });

TEST(OrderPanelModel, ALiveProductNeverMergesWithItsBookedBackTwin)
{
    // Rows 11 and 10 are both booked back into 55. They follow the live row 12, which has no
    // BookedBackIn.
    QJsonObject bookedBack = shopRow(11, 900, 7, "Koffie", "2.5");
    bookedBack["BookedBackIn"] = 55;
    QJsonObject alsoBookedBack = shopRow(10, 900, 7, "Koffie", "2.5");
    alsoBookedBack["BookedBackIn"] = 55;
    const auto grouped = groupedTable({shopRow(12, 900, 7, "Koffie", "2.5"), bookedBack, alsoBookedBack});
    const TOrderPanelGroup group = BuildOrderPanelGroups(*grouped).first();

    ASSERT_EQ(group.Lines.size(), 2);
    const TOrderPanelLine &live = group.Lines.at(0);
    EXPECT_EQ(live.Count, 1);
    EXPECT_EQ(live.Total, Currency::fromCents(250));
    EXPECT_TRUE(live.CheckEnabled);
    EXPECT_FALSE(live.ShowBookedBackIn);

    // Rows booked back into the same order still merge, as one line that cannot be checked.
    const TOrderPanelLine &returned = group.Lines.at(1);
    // The merged line lists every row id of its run in row order, so an action on the line can
    // reach both rows.
    EXPECT_EQ(returned.OrderItemIds, (QList<int>{11, 10}));
    EXPECT_EQ(returned.Count, 2);
    EXPECT_FALSE(returned.CheckEnabled);
    EXPECT_TRUE(returned.ShowBookedBackIn) << "\"Teruggeboekt in\"";
    EXPECT_EQ(returned.BookedbackInDetailId, 55);
    EXPECT_EQ(returned.LabelStyleName(), QStringLiteral("_labelBookedBackStyle"));
    // The group count is 1 live plus 2 returned, the same sum of line counts as in the plain merge
    // test.
    EXPECT_EQ(group.Count, 3);
}

// How high a line is: one row for the name, one for the number / seat / links, one for the
// extra information; ticket rows are 26 pixels, product rows 36.
struct LineHeightCase {
    // description names the case; changes are applied over the base row; shopProduct picks the
    // product base row over the ticket; rows is the expected number of rows.
    const char *description;
    QJsonObject changes;
    bool shopProduct;
    int rows;
};

void PrintTo(const LineHeightCase &c, std::ostream *os)
{
    *os << c.description;
}

class OrderPanelLineHeight : public ::testing::TestWithParam<LineHeightCase> {};

TEST_P(OrderPanelLineHeight, EveryShownRowCounts)
{
    const LineHeightCase &c = GetParam();
    // Row id 1 is used in both bases, so only the changes decide how many rows the line takes.
    QJsonObject row = c.shopProduct ? shopRow(1, 900, 7, "Koffie", "2.5") : ticketRow(1, 1, 1, "Normaal", "10");
    // Each key in changes replaces or adds that field of the base row before the table is filled.
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
        row[it.key()] = it.value();
    const auto grouped = groupedTable({row});
    const TOrderPanelLine line = BuildOrderPanelGroups(*grouped).first().Lines.first();

    EXPECT_EQ(line.Rows, c.rows);
    // Height is rows times the row height: for example, a ticket with barcode and action code has
    // 3 × 26 = 78, and a booked-back product has 2 × 36 = 72.
    EXPECT_EQ(line.Height(), c.rows * (c.shopProduct ? 36 : 26));
}

// The cases cover each source of a second or third row: barcode, seat, action code, card
// reference, booked-back link and extra information. They also cover the cases that stay at one
// row, such as a room map with only a rank name.
INSTANTIATE_TEST_SUITE_P(
    Lines, OrderPanelLineHeight,
    ::testing::Values(
        LineHeightCase{"ticket without number", {}, false, 1},
        LineHeightCase{"ticket with barcode", {{"Barcode", "8712345"}}, false, 2},
        LineHeightCase{"room map without number or seat", {{"HasRoommap", true}, {"RankName", "Zaal"}}, false, 1},
        LineHeightCase{"room map seat", {{"HasRoommap", true}, {"RoommapSeat", "12"}}, false, 2},
        LineHeightCase{"barcode and action code",
                       {{"Barcode", "8712345"}, {"ExternalType", 60}, {"ExternalRef1", "A1"}, {"ExternalRef2", "ZOMER"}},
                       false, 3},
        LineHeightCase{"action code only", {{"ExternalType", 61}, {"ExternalRef1", "A1"}}, false, 2},
        LineHeightCase{"booked back", {{"BookedBackIn", 31}, {"Barcode", "8712345"}}, false, 2},
        LineHeightCase{"booked back with information", {{"BookedBackIn", 31}, {"ExtraInfo", "retour"}}, false, 3},
        LineHeightCase{"counter line with barcode", {{"Count", -1}, {"Barcode", "8712345"}}, false, 2},
        LineHeightCase{"product", {}, true, 1},
        LineHeightCase{"product with card reference", {{"ExternalType", 2}, {"ExternalRef1", "GK1"}}, true, 2},
        LineHeightCase{"booked-back product", {{"BookedBackIn", 31}}, true, 2},
        LineHeightCase{"booked-back product with information", {{"BookedBackIn", 31}, {"ExtraInfo", "retour"}}, true,
                       3}),
    [](const ::testing::TestParamInfo<LineHeightCase> &info) {
        return testsupport::caseName(info.index, info.param.description);
    });

// One external type with its references and free text, plus the texts expected for a ticket line
// and for a product line.
struct ExtraInfoCase {
    int externalType;
    const char *ref1;
    const char *ref2;
    const char *extraInfo;
    const char *ticketText;
    const char *productText;
};

void PrintTo(const ExtraInfoCase &c, std::ostream *os)
{
    *os << "type " << c.externalType;
}

class OrderPanelExtraInfo : public ::testing::TestWithParam<ExtraInfoCase> {};

TEST_P(OrderPanelExtraInfo, TextByExternalType)
{
    const ExtraInfoCase &c = GetParam();
    // The references and the text are read as UTF-8, so a case may hold non-ASCII text.
    const QString ref1 = QString::fromUtf8(c.ref1), ref2 = QString::fromUtf8(c.ref2);
    const QString extra = QString::fromUtf8(c.extraInfo);
    // Only the ticket text receives ref2; the product text is built from the type, ref1 and the
    // extra information alone.
    EXPECT_EQ(TicketExtraInfoText(c.externalType, ref1, ref2, extra), QString::fromUtf8(c.ticketText));
    EXPECT_EQ(ProductExtraInfoText(c.externalType, ref1, extra), QString::fromUtf8(c.productText));
}

INSTANTIATE_TEST_SUITE_P(
    Types, OrderPanelExtraInfo,
    ::testing::Values(ExtraInfoCase{60, "A1", "ZOMER", " info ", "Unieke actie code: ZOMER(A1)", "info"},
                      ExtraInfoCase{61, "A1", "ZOMER", "", "Standaard actie code: ZOMER(A1)", ""},
                      ExtraInfoCase{51, "CJP", "77", "", "CJP(77)", ""},
                      ExtraInfoCase{1, "Pas 12", "x", "info", "Pas 12", "Pas 12"},
                      ExtraInfoCase{50, "code|rest|more", "", "", "code", ""},
                      ExtraInfoCase{2, "GIFT", "", " kaart ", "kaart", "GIFT"},
                      ExtraInfoCase{10, "W1", "", "", "", "W1"},
                      ExtraInfoCase{0, "", "", "  vrije tekst ", "vrije tekst", "vrije tekst"}),
    [](const ::testing::TestParamInfo<ExtraInfoCase> &info) {
        // Every case is named from its index plus "type", so the generated names differ by index
        // only.
        return testsupport::caseName(info.index, "type");
    });

TEST(OrderPanelModel, PaymentDetailLineOnlyForCardPayments)
{
    // For type 2 all three parts appear, as in "Barcode: 123 ref: R9) saldo". The expected strings
    // are exact, spaces and brackets included.
    EXPECT_EQ(PaymentDetailText(2, QStringLiteral("123"), QStringLiteral("R9"), QStringLiteral("saldo")),
              QStringLiteral("Barcode: 123 ref: R9) saldo"));
    // With no reference and no extra text, type 10 still gives the barcode part, with two trailing
    // spaces.
    EXPECT_EQ(PaymentDetailText(10, QStringLiteral("123"), QString(), QString()), QStringLiteral("Barcode: 123  "));
    EXPECT_TRUE(PaymentDetailText(1, QStringLiteral("123"), QStringLiteral("R9"), QString()).isEmpty());
}

std::unique_ptr<MemTable> paymentsTable(bool done, const QJsonArray &rows)
{
    // The same columns serve the payments made and the payments entered; only a done table gets
    // Name and timeDateStamp.
    auto table = std::make_unique<MemTable>(QStringLiteral("payments"));
    table->addField(QStringLiteral("PaymentTypeId"), FieldType::Integer);
    if (done) {
        table->addField(QStringLiteral("Name"), FieldType::String, 250);
        table->addField(QStringLiteral("timeDateStamp"), FieldType::DateTime);
    }
    table->addField(QStringLiteral("Amount"), FieldType::Currency);
    table->addField(QStringLiteral("ExternalTypeId"), FieldType::Integer);
    table->addField(QStringLiteral("ExternalRef1"), FieldType::String, 250);
    table->addField(QStringLiteral("ExternalRef2"), FieldType::String, 250);
    table->addField(QStringLiteral("ExtraInfo"), FieldType::String, 250);
    EXPECT_TRUE(table->fillFromJson(QJsonValue(rows), QString()));
    return table;
}

TEST(OrderPanelModel, PaymentsBoxPrefersThePaymentsMade)
{
    // Two payments made: 10 in cash and 2.50 by gift card, so 1250 cents together. Only the card
    // payment carries an external type and reference.
    const auto done = paymentsTable(true, {QJsonObject{{"PaymentTypeId", 1}, {"Name", "Contant"}, {"Amount", 10},
                                                       {"timeDateStamp", "2026-12-12T20:15:00.000Z"}},
                                           QJsonObject{{"PaymentTypeId", 2}, {"Name", "Cadeaukaart"}, {"Amount", 2.5},
                                                       {"ExternalTypeId", 2}, {"ExternalRef1", "GK1"}}});
    // An entered payment of 99. It is ignored while any payment has been made, and used only once
    // the done table is empty.
    const auto entered = paymentsTable(false, {QJsonObject{{"PaymentTypeId", 1}, {"Amount", 99}}});
    // The first till name is expected when the order is paid, and the second, "Kassa 18", when it
    // is not, as the later calls show.
    TOrderPanelPayments box = BuildOrderPanelPayments(done.get(), entered.get(), nullptr, true,
                                                      QStringLiteral("Kassa foyer"), QStringLiteral("Kassa 18"));
    ASSERT_TRUE(box.Visible);
    ASSERT_EQ(box.Payments.size(), 2);
    EXPECT_TRUE(box.ShowDate);
    EXPECT_TRUE(box.DateText.endsWith(QStringLiteral("12-12-2026 20:15")));
    EXPECT_EQ(box.TillName, QStringLiteral("Kassa foyer"));
    EXPECT_EQ(box.TotalText, Currency::fromCents(1250).toDisplayText());
    EXPECT_EQ(box.Payments.at(1).DetailText, QStringLiteral("Barcode: GK1  "));
    EXPECT_TRUE(box.Payments.at(0).DetailText.isEmpty());

    // Not paid yet: no date, the current till; with nothing made, the payments entered.
    box = BuildOrderPanelPayments(done.get(), entered.get(), nullptr, false, QStringLiteral("Kassa foyer"),
                                  QStringLiteral("Kassa 18"));
    EXPECT_FALSE(box.ShowDate);
    EXPECT_EQ(box.TillName, QStringLiteral("Kassa 18"));
    // A done table with no rows, so the entered payments fill the box.
    const auto none = paymentsTable(true, {});
    box = BuildOrderPanelPayments(none.get(), entered.get(), nullptr, false, QString(), QStringLiteral("Kassa 18"));
    ASSERT_EQ(box.Payments.size(), 1);
    EXPECT_EQ(box.TotalText, Currency::fromUnits(99).toDisplayText());
    // With nothing made and no entered table, the box is hidden.
    EXPECT_FALSE(BuildOrderPanelPayments(none.get(), nullptr, nullptr, false, QString(), QString()).Visible);
}

} // namespace

namespace {

// Everything a group shows, to compare two builds.
void expectSameGroups(const QList<TOrderPanelGroup> &built, const QList<TOrderPanelGroup> &expected)
{
    // A fatal assertion here returns from this void helper, so the loop below indexes only lists
    // of equal size.
    ASSERT_EQ(built.size(), expected.size());
    for (qsizetype i = 0; i < built.size(); ++i) {
        // Names the group's index in any failure raised below, since the same checks repeat for
        // every group.
        SCOPED_TRACE(i);
        const TOrderPanelGroup &a = built[i];
        const TOrderPanelGroup &b = expected[i];
        EXPECT_EQ(a.ShowId, b.ShowId);
        EXPECT_EQ(a.Title, b.Title);
        EXPECT_EQ(a.TimeText, b.TimeText);
        EXPECT_EQ(a.Start, b.Start);
        EXPECT_EQ(a.Location, b.Location);
        EXPECT_EQ(a.ShowTimeRow, b.ShowTimeRow);
        EXPECT_EQ(a.HasRoommap, b.HasRoommap);
        EXPECT_EQ(a.Count, b.Count);
        // Lines are compared as whole values with their own operator==, so any field of any line
        // counts.
        EXPECT_TRUE(a.Lines == b.Lines);
    }
}

} // namespace

// A build with a cache gives what a build without one gives, whatever changed between builds:
// rows the refill kept give their lines unread, every other row is read. The cache holds the
// rows of the last build only.
TEST(OrderPanelModel, ABuildWithTheLineCacheGivesWhatABuildWithoutOneGives)
{
    // Rows 31 and 32 are one Cola run at 2.5. Rows 21 and 22 are tickets of show 100, and row 33
    // is Bier.
    const QList<QJsonObject> base{ticketRow(21, 100, 3, "Volwassene", "25.5"), ticketRow(22, 100, 4, "Kind", "12"),
                                  shopRow(31, 900, 7, "Cola", "2.5"), shopRow(32, 900, 7, "Cola", "2.5"),
                                  shopRow(33, 900, 8, "Bier", "3.75")};
    // Three one-field changes: a ticket renamed, the second Cola made dearer so the run splits,
    // and the first ticket unchecked.
    QJsonObject renamed = base[1];
    renamed["TicketTypeName"] = "Kind tot 12";
    QJsonObject dearer = base[3];
    dearer["SalePrice"] = testsupport::jsonAmount("2.75");
    QJsonObject unchecked = base[0];
    unchecked["IsChecked"] = false;
    struct Step {
        const char *name;
        QList<QJsonObject> rows;
    };
    // The steps run in order against one table and one cache. Each step builds on the rows and
    // cache entries left by the step before, so reordering them changes what is tested.
    const QList<Step> steps{
        {"the first build", base},
        {"the same rows", base},
        {"a ticket renamed", {base[0], renamed, base[2], base[3], base[4]}},
        {"a product dearer: the run splits", {base[0], renamed, base[2], dearer, base[4]}},
        {"a line unchecked", {unchecked, renamed, base[2], dearer, base[4]}},
        {"a line gone", {unchecked, base[2], dearer, base[4]}},
        {"the shows turned round", {base[2], base[3], base[4], base[0], base[1]}},
        {"the rows as they were", base},
        {"no rows", {}},
    };
    // Filled from the answer's text, as the order's lines are: rows the text keeps stay.
    const auto grouped = groupedTable({});
    // With this set, rows the new text leaves unchanged are kept from the last fill. The cache
    // then has to tell kept rows from rows it must read again.
    grouped->setKeepUnchangedRows(true);
    // One cache lives through every step, so a stale entry from an earlier build would show up as
    // a difference in a later step.
    TOrderPanelLineCache cache;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        QJsonArray rows;
        for (const QJsonObject &row : step.rows)
            rows.append(row);
        // Fills from the JSON text, not from a QJsonValue, because kept rows are found by
        // comparing the answer's text, as the comment above says.
        ASSERT_TRUE(grouped->fillFromJson(QJsonDocument(rows).toJson(QJsonDocument::Compact), QString()));
        const QList<TOrderPanelGroup> cached = BuildOrderPanelGroups(*grouped, &cache);
        // The build without a cache is the reference: every group field and every line must match
        // what the cached build gave.
        expectSameGroups(cached, BuildOrderPanelGroups(*grouped));
        // After each build the cache holds one entry per current row, and no more. After "no rows"
        // it is empty, and a row dropped in "a line gone" does not linger.
        EXPECT_EQ(cache.size(), grouped->recordCount());
    }
}
