/*
 * Tests the table-booking model on the fixture's demo floor plan: seat counting, saving a booking
 * as a server request, editing a booking from its own check, the question, status and title texts,
 * the server's refusals, and the check-card text helpers with the open-bills filter. Each fixture
 * test first waits for the plan's table transactions to load. It then builds a THorecaTableBooking
 * on the horeca module and calls Rebuild before touching any table. Choices survive a later
 * Rebuild, but a new order in hand makes the next Rebuild start again from that order's checks.
 */
#include "core/VeltrixRest.h"
#include "hospitality/HorecaRetailRules.h"
#include "hospitality/HorecaTableBooking.h"
#include "HorecaModuleFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using testsupport::waitUntil;

namespace {

class HorecaTableBookingTest : public testsupport::HorecaModuleFixture {
protected:
    // Waits for the load callback to set the flag. An ASSERT in a void helper only returns from
    // the helper, so a timeout fails the test while the caller goes on.
    void loadPlan()
    {
        bool done = false;
        horeca->LoadHorecaTableTransactions([&] { done = true; }, true);
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // The demo's check of the party on Tafel 1 and Tafel 2.
    const FakeHorecaCheck &partyCheck() const { return server->state().horeca.checks.first(); }

    // Table ids of the demo plan. Tafel4 is 305, not 304, and Terras2 is the table the plan
    // blocks, as the first test shows.
    static constexpr int Tafel1 = 301, Tafel2 = 302, Tafel3 = 303, Tafel4 = 305, Terras2 = 312;
};

TEST_F(HorecaTableBookingTest, TouchesMinusAndChosenCountsOwnTheSeats)
{
    loadPlan();
    THorecaTableBooking booking(horeca.get());
    ASSERT_TRUE(booking.Rebuild());
    // Tafel 3 has two seats: selected without a count, then 1, 2, and it stays at 2.
    EXPECT_EQ(booking.touch(Tafel3), 0);
    EXPECT_TRUE(booking.IsSelected(Tafel3));
    EXPECT_EQ(booking.touch(Tafel3), 1);
    EXPECT_EQ(booking.touch(Tafel3), 2);
    EXPECT_EQ(booking.touch(Tafel3), 2);
    EXPECT_EQ(booking.minus(Tafel3), 1);
    EXPECT_EQ(booking.minus(Tafel3), 0);
    // Going below zero returns -1 and drops the table from the selection.
    EXPECT_EQ(booking.minus(Tafel3), -1);
    EXPECT_FALSE(booking.IsSelected(Tafel3));

    EXPECT_TRUE(booking.setCount(Tafel1, 3));
    EXPECT_EQ(booking.SeatCountOf(Tafel1), 3);
    // A refused setCount does not select the table: the selected count below stays at one.
    EXPECT_FALSE(booking.setCount(Tafel3, 3));     // more than its seats
    EXPECT_FALSE(booking.setCount(Terras2, 0));    // blocked
    EXPECT_EQ(booking.touch(Terras2), -1);
    // Only Tafel1 is selected: neither the refused setCount nor the blocked touch added a table.
    EXPECT_EQ(booking.SelectedCount(), 1);

    // Another area's plan is a rebuild for the same booking: the choices stay.
    ASSERT_TRUE(booking.Rebuild());
    EXPECT_EQ(booking.SeatCountOf(Tafel1), 3);
}

TEST_F(HorecaTableBookingTest, SavingSendsEveryChosenTableAndLoadsTheNewOrder)
{
    loadPlan();
    QList<int> loaded;
    listen<TOrderIdMessage>([&](const TOrderIdMessage &m) { loaded.append(m.OrderId); });
    THorecaTableBooking booking(horeca.get());
    ASSERT_TRUE(booking.Rebuild());
    // A table touched once is sent with SeatCount 0, and the request lists tables in the order
    // they were chosen (305 before 303).
    booking.touch(Tafel4);                 // no count given
    booking.setCount(Tafel3, 2);
    THorecaGuestNames names{QStringLiteral(" Anna "), QString(), QStringLiteral("Bakker"), QString(), QStringLiteral("Raam")};
    std::optional<TServerResult> saved;
    booking.save(names, [&](const TServerResult &r) { saved = r; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    ASSERT_FALSE(saved->HasError()) << saved->Message.toStdString();

    const QByteArray body = server->requestsFor(QStringLiteral("SaveHorecaTable")).last().body;
    // Only a prefix of the body is pinned. The names go out as given, so the first name keeps its
    // blanks. A new booking sends Id and TransactionId 0 and a top-level SeatCount of 1.
    EXPECT_TRUE(body.startsWith(
        R"({"Id":0,"TableIds":[{"TableId":305,"SeatCount":0},{"TableId":303,"SeatCount":2}],"TransactionId":0,"VisitorId":0,"SeatCount":1,"Memo":"Raam","LastName":"Bakker","FirstName":" Anna ")"))
        << body.constData();
    // A successful save loads the new order exactly once through a TOrderIdMessage. Its id is the
    // order of the check the server added last.
    ASSERT_EQ(loaded.size(), 1);
    const FakeHorecaCheck &check = server->state().horeca.checks.last();
    EXPECT_EQ(loaded.first(), check.orderId);
    EXPECT_EQ(check.tables.size(), 2);
    EXPECT_EQ(check.accountName, QStringLiteral("Bart Bar"));  // the logged-in user, whom every request names

    THorecaTableBooking empty(horeca.get());
    saved.reset();
    // With nothing chosen, save answers through the callback before returning, with no server
    // round trip. That is why no waitUntil precedes the check.
    empty.save(names, [&](const TServerResult &r) { saved = r; });
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Message, QStringLiteral("Kies eerst een tafel."));
}

TEST_F(HorecaTableBookingTest, AnExistingBookingStartsFromItsOwnCheck)
{
    loadPlan();
    const int orderId = partyCheck().orderId;
    THorecaTableBooking booking(horeca.get());
    // With an order in hand, Rebuild takes the selection and seat counts from that order's check
    // and marks the booking as an edit.
    booking.SetBookingInHand(orderId, 0);
    ASSERT_TRUE(booking.Rebuild());
    EXPECT_TRUE(booking.BookingWasEdit());
    EXPECT_EQ(booking.SeatCountOf(Tafel1), 3);
    EXPECT_EQ(booking.SeatCountOf(Tafel2), 2);
    // Tafel 2 also carries another party's check: the booking names its own.
    EXPECT_EQ(booking.CheckIdOfBookingInHand(), partyCheck().id);
    const std::optional<THorecaGuestNames> names = booking.NamesOfBookingInHand();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->Memo, QStringLiteral("Verjaardag, taart om 21:00"));
    EXPECT_EQ(names->Organisation, QStringLiteral("Kaasclub"));
    // Only the edit case is asked here; a new booking can still ask questions, as the next test
    // shows.
    EXPECT_TRUE(booking.SaveQuestion().isEmpty());  // a change asks nothing

    // Guests lists every check on the table, the booking's own included, which is why Tafel 2 has
    // two.
    const THorecaPlanTable *tafel2 = booking.Table(Tafel2);
    ASSERT_TRUE(tafel2);
    EXPECT_EQ(tafel2->Guests.size(), 2);
    EXPECT_EQ(tafel2->SeatsOfOtherOrders(), 2);  // the other party sits there with two

    // A minus on a table from the check lowers its count from 3 to 2, and the edited count
    // survives the Rebuild.
    booking.minus(Tafel1);
    ASSERT_TRUE(booking.Rebuild());
    EXPECT_EQ(booking.SeatCountOf(Tafel1), 2);   // kept across a rebuild

    // An edit saves against the existing check's Id and the order in hand, where a new booking
    // sends zeros for both.
    const TSaveHorecaTable toSave = booking.BookingToSave({});
    EXPECT_EQ(toSave.Id, partyCheck().id);
    EXPECT_EQ(toSave.TransactionId, orderId);

    // Another order in hand starts again from that order's checks: none.
    booking.SetBookingInHand(-1, 0);
    ASSERT_TRUE(booking.Rebuild());
    EXPECT_EQ(booking.SelectedCount(), 0);
    EXPECT_FALSE(booking.BookingWasEdit());
    EXPECT_EQ(booking.CheckIdOfBookingInHand(), 0);
}

TEST_F(HorecaTableBookingTest, QuestionsStatusAndTitle)
{
    loadPlan();
    THorecaTableBooking booking(horeca.get());
    ASSERT_TRUE(booking.Rebuild());
    booking.touch(Tafel3);
    EXPECT_TRUE(booking.SaveQuestion().isEmpty());
    // The status text has a singular and a plural form. It joins table names with a bare comma and
    // ends with a blank.
    EXPECT_EQ(booking.StatusText(), QStringLiteral("Er is 1 tafel nu geselecteerd: (Tafel 3). "));
    booking.touch(Tafel4);
    EXPECT_EQ(booking.StatusText(), QStringLiteral("Er zijn 2 tafels nu geselecteerd: (Tafel 3,Tafel 4). "));
    EXPECT_EQ(booking.SaveQuestion(),
              QStringLiteral("U heeft meerdere tafels geselecteerd voor deze gast. Is dit de bedoeling?"));
    // Tafel 1 holds a running check, so the extra-bill question is appended to the multi-table
    // one, joined by "<br><br> en <br><br>".
    booking.touch(Tafel1);  // a running check
    EXPECT_EQ(booking.SaveQuestion(),
              QStringLiteral("U heeft meerdere tafels geselecteerd voor deze gast. Is dit de bedoeling?<br><br> en "
                             "<br><br>Er bestaat op een of meerdere gekozen tafel(s) lopende transactie(s). Wilt u een "
                             "extra rekening openen aan deze tafel(s)."));
    booking.remove(Tafel3);
    booking.remove(Tafel4);
    // With one table left, only the running-check part remains.
    EXPECT_TRUE(booking.SaveQuestion().startsWith(QStringLiteral("Er bestaat")));

    // Title trims the organisation, joins prefix and last name, and leaves out empty parts. The
    // flag chooses between existing and new visitor.
    EXPECT_EQ(THorecaTableBooking::Title(false, QStringLiteral(" Kaasclub "), QString(), QStringLiteral("Jansen")),
              QStringLiteral("Tafel(s) voor nieuwe bezoeker: Organisatie: Kaasclub, Naam: Jansen"));
    EXPECT_EQ(THorecaTableBooking::Title(true, QString(), QStringLiteral("de"), QStringLiteral("Vries")),
              QStringLiteral("Tafel(s) voor bestaande bezoeker: Naam: de Vries"));
    // The column count steps from one to two between five and six tables.
    EXPECT_EQ(THorecaTableBooking::Columns(5), 1);
    EXPECT_EQ(THorecaTableBooking::Columns(6), 2);
}

TEST_F(HorecaTableBookingTest, TheServerKeepsRunningChecksOnly)
{
    loadPlan();
    const int partyOrder = partyCheck().orderId;
    // A non-negative row means the order's check is among the loaded running checks.
    EXPECT_GE(horeca->TableHorecaTableTransactions->findRow({"TransactionId"}, {partyOrder}), 0);
    // The till releases the tables after a commit: the check no longer runs.
    for (FakeOrder &order : server->state().orders.orders) {
        if (order.id == partyOrder)
            order.horecaBookingClosed = true;
    }
    // After its order is marked closed, a reload no longer lists the check.
    loadPlan();
    EXPECT_LT(horeca->TableHorecaTableTransactions->findRow({"TransactionId"}, {partyOrder}), 0);
    // Seats above a table's maximum and another order's check are refused.
    TSaveHorecaTable tooMany;
    // Three seats on the two-seat Tafel 3 are more than its maximum.
    tooMany.TableIds = {{Tafel3, 3}};
    std::optional<TServerResult> saved;
    horeca->SaveHorecaTableInfo(tooMany, [&](const TServerResult &r) { saved = r; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->HasError());
    // The third check belongs to another order. Saving with its Id but TransactionId 0 claims a
    // check that is not this order's.
    const FakeHorecaCheck &terrace = server->state().horeca.checks.at(2);
    TSaveHorecaTable foreign;
    foreign.TableIds = {{311, 2}};
    foreign.Id = terrace.id;
    foreign.TransactionId = 0;
    saved.reset();
    horeca->SaveHorecaTableInfo(foreign, [&](const TServerResult &r) { saved = r; });
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->HasError());
}

TEST(HorecaCheckCardTexts, NamesCountsDatesAndTheOpenBillsFilter)
{
    // Without any name part the card says "Niet op naam"; a last name alone is used as it is.
    EXPECT_EQ(CheckCardGuestName(QString(), QString(), QString()), QStringLiteral("Niet op naam"));
    EXPECT_EQ(CheckCardGuestName(QString(), QString(), QStringLiteral("Jansen")), QStringLiteral("Jansen"));
    EXPECT_EQ(CheckCardGuestName(QStringLiteral("Eva"), QStringLiteral("de"), QStringLiteral("Vries")),
              QStringLiteral("Eva de Vries"));
    // Zero guests show as a dash.
    EXPECT_EQ(GuestCountText(0), QStringLiteral("-"));
    EXPECT_EQ(GuestCountText(4), QStringLiteral("4"));
    const QDateTime friday(QDate(2025, 12, 5), QTime(20, 15));
    // Both formats use the Dutch short weekday. The check card writes day, month and two-digit
    // year without leading zeros. The detail card writes a two-digit day and a month abbreviation,
    // with no leading zero on the hour.
    EXPECT_EQ(CheckCardDateTime(friday), QStringLiteral("vr 5-12-25 20:15"));
    EXPECT_EQ(DetailCardDateTime(friday), QStringLiteral("vr 05-dec 20:15"));
    EXPECT_EQ(DetailCardDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 5))), QStringLiteral("zo 01-mrt 9:05"));

    // The sort index picks the index fields; an index not in the table, such as 9, falls back to
    // "SortOrder".
    EXPECT_EQ(OpenBillsSortIndexFields(1), QStringLiteral("TableName:AN"));
    EXPECT_EQ(OpenBillsSortIndexFields(3), QStringLiteral("TotalAmount:A"));
    EXPECT_EQ(OpenBillsSortIndexFields(9), QStringLiteral("SortOrder"));

    MemTable table;
    for (const char *f : {"AccountName", "EmailAddress", "Organisation", "LastName", "FirstName", "AreaName", "TableName"})
        table.addField(QString::fromLatin1(f), FieldType::String, 100);
    table.open();
    table.appendRecord({"Bart Bar", "eva@example.nl", "100% Kaas", "O'Neil", "Eva", "Foyer", "Tafel 1"});
    // A filtered table with a single record: recordCount is 1 exactly when the predicate passes.
    table.setFiltered(true);
    struct Case {
        const char *account;
        const char *search;
        bool passes;
    };
    // The account match ignores case, and an empty account passes every record. The search ignores
    // case across e-mail, organisation, names, area and table name. "%" and the apostrophe match
    // only as literal characters, "_" is no wildcard, and a wrong account fails even when the
    // search matches.
    const Case cases[] = {{"", "", true},          {"bart bar", "", true},  {"Kees Kassa", "", false},
                          {"", "EXAMPLE", true},   {"", "o'neil", true},    {"", "100%", true},
                          {"", "%", true},         {"", "_", false},        {"", "foyer", true},
                          {"", "tafel 1", true},   {"", "Terras", false},   {"Kees Kassa", "eva", false}};
    for (const Case &c : cases) {
        const QString account = QString::fromLatin1(c.account), search = QString::fromLatin1(c.search);
        // The lambda captures account and search by reference. They live for the whole iteration
        // in which recordCount evaluates the filter.
        table.setFilterPredicate(
            [&](const RecordView &r) { return CheckMatchesOpenBillsFilter(r, account, search); });
        EXPECT_EQ(table.recordCount() == 1, c.passes) << c.account << " / " << c.search;
    }
}

} // namespace
