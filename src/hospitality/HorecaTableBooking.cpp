/*
 * Keeps the table plan of a single booking. Rebuild turns the data module's table-count and check
 * datasets into plan tables with their guests, while a list of seat counts records which tables
 * the cashier has chosen and how many seats each one gets. The booking in hand, set by
 * SetBookingInHand, decides which check rows belong to it, and its seats seed the selection once
 * per booking. touch, minus, setCount and remove change the selection; BookingToSave and save turn
 * it into a server request. SetBookingInHand must come before Rebuild, since both the marking and
 * the seeding read it.
 */
#include "hospitality/HorecaTableBooking.h"

#include "core/VeltrixRest.h"
#include "core/Helpers.h"
#include "hospitality/uDmHorecaRetail.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

#include <QHash>
#include <QPointer>

// Sums the seats of guests whose check differs from the table's own TransactionId. For example,
// guests of 2 (another check) and 3 (own check) give 2.
int THorecaPlanTable::SeatsOfOtherOrders() const
{
    int seats = 0;
    for (const TGuest &guest : Guests) {
        if (guest.TransactionId != TransactionId)
            seats += guest.SeatCount;
    }
    return seats;
}

THorecaTableBooking::THorecaTableBooking(TdmHorecaAndRetail *dm) : fDm(dm) {}

void THorecaTableBooking::SetBookingInHand(int transactionId, int visitorId)
{
    // Non-positive ids are normalised to -1 (no transaction) and 0 (no visitor), so the "> 0"
    // tests in RowBelongsToBookingInHand reject both.
    fCurrentTransactionId = transactionId > 0 ? transactionId : -1;
    fCurrentVisitorId = visitorId > 0 ? visitorId : 0;
}

bool THorecaTableBooking::RowBelongsToBookingInHand(int transactionId, int visitorId) const
{
    // A match on either the visitor or the transaction is enough.
    return (fCurrentVisitorId > 0 && visitorId == fCurrentVisitorId)
           || (fCurrentTransactionId > 0 && transactionId == fCurrentTransactionId);
}

bool THorecaTableBooking::Rebuild()
{
    // Cleared first, so a rebuild that fails leaves an empty plan and returns false.
    fTables.clear();
    fBookingWasEdit = false;
    if (!fDm || !fDm->TableHorecaTableTransactions->isActive() || !fDm->OpenHorecaTableCount())
        return false;
    MemTable &count = *fDm->QryHorecaTableCount;
    MemTable &checks = *fDm->TableHorecaTableTransactions;
    // Maps each table id to its index in fTables, so every check row finds its table without a
    // scan. If a table id repeats in the count, the last index wins.
    QHash<int, int> indexOfTable;
    for (int row = 0; row < count.recordCount(); ++row) {
        THorecaPlanTable table;
        table.TableId = count.valueAt(row, QStringLiteral("TableId")).toInt();
        table.TableText = count.valueAt(row, QStringLiteral("TableName")).toString();
        table.SeatCountMax = count.valueAt(row, QStringLiteral("SeatCountMax")).toInt();
        table.IsBlocked = count.valueAt(row, QStringLiteral("Blocked")).toBool();
        table.OrganisationAndPersonName = count.valueAt(row, QStringLiteral("Name")).toString();
        table.TotalTransactions = count.valueAt(row, QStringLiteral("CountTransactions")).toInt();
        indexOfTable.insert(table.TableId, int(fTables.size()));
        fTables.append(table);
    }
    for (int row = 0; row < checks.recordCount(); ++row) {
        auto found = indexOfTable.constFind(checks.valueAt(row, QStringLiteral("TableId")).toInt());
        // Checks on tables missing from the count dataset are skipped.
        if (found == indexOfTable.constEnd())
            continue;
        THorecaPlanTable &table = fTables[*found];
        // The area is taken before the transaction test, so a row without a check still places its
        // table in an area.
        table.AreaId = checks.valueAt(row, QStringLiteral("HorecaAreaId")).toInt();
        const int transactionId = checks.valueAt(row, QStringLiteral("TransactionId")).toInt();
        const int visitorId = checks.valueAt(row, QStringLiteral("visitorId")).toInt();
        if (transactionId <= 0)
            continue;
        TGuest guest;
        // A guest's Id is its position among that table's guests.
        guest.Id = int(table.Guests.size());
        guest.TransactionId = transactionId;
        guest.LastName = checks.valueAt(row, QStringLiteral("LastName")).toString();
        guest.Organisation = checks.valueAt(row, QStringLiteral("Organisation")).toString();
        guest.Memo = checks.valueAt(row, QStringLiteral("Memo")).toString();
        guest.TableId = table.TableId;
        guest.SeatCount = checks.valueAt(row, QStringLiteral("SeatCount")).toInt();
        guest.VisitorId = visitorId;
        table.Guests.append(guest);
        // The table is marked with the booking in hand's transaction. The booking counts as an
        // edit only when the transaction itself matched, not just the visitor.
        if (RowBelongsToBookingInHand(transactionId, visitorId)) {
            table.TransactionId = transactionId;
            if (transactionId == fCurrentTransactionId)
                fBookingWasEdit = true;
        }
    }
    // The seat counts start from the booking in hand once; a rebuild for the same booking
    // keeps what the cashier chose and drops tables that are gone or blocked meanwhile.
    const std::pair<int, int> bookingInHand{fCurrentTransactionId, fCurrentVisitorId};
    if (fSeededFor != bookingInHand) {
        fSeededFor = bookingInHand;
        SeedFromBookingInHand();
    } else {
        // Keeps the cashier's choices but drops tables that vanished from the plan or became
        // blocked.
        fSeatCounts.removeIf([this](const TSeatCount &s) {
            const THorecaPlanTable *table = Table(s.TableId);
            return !table || table->IsBlocked;
        });
    }
    return true;
}

void THorecaTableBooking::SeedFromBookingInHand()
{
    fSeatCounts.clear();
    MemTable &checks = *fDm->TableHorecaTableTransactions;
    for (int row = 0; row < checks.recordCount(); ++row) {
        const int transactionId = checks.valueAt(row, QStringLiteral("TransactionId")).toInt();
        if (transactionId <= 0
            || !RowBelongsToBookingInHand(transactionId, checks.valueAt(row, QStringLiteral("visitorId")).toInt()))
            continue;
        const int tableId = checks.valueAt(row, QStringLiteral("TableId")).toInt();
        const THorecaPlanTable *table = Table(tableId);
        // Skips tables not in the plan and tables that IsSelected already reports, so a repeated
        // row does not add a second entry.
        if (!table || IsSelected(tableId))
            continue;
        const int seats = checks.valueAt(row, QStringLiteral("SeatCount")).toInt();
        // The stored seats are clamped to 0..SeatCountMax; a check with 6 seats on a 4-seat table
        // seeds 4.
        fSeatCounts.append({tableId, fCurrentTransactionId, qBound(0, seats, table->SeatCountMax), table->SeatCountMax});
    }
}

const THorecaPlanTable *THorecaTableBooking::Table(int tableId) const
{
    for (const THorecaPlanTable &table : fTables) {
        if (table.TableId == tableId)
            return &table;
    }
    return nullptr;
}

QList<const THorecaPlanTable *> THorecaTableBooking::TablesOfArea(int areaId) const
{
    QList<const THorecaPlanTable *> tables;
    for (const THorecaPlanTable &table : fTables) {
        // An areaId of 0 or less lists every table.
        if (areaId <= 0 || table.AreaId == areaId)
            tables.append(&table);
    }
    return tables;
}

int THorecaTableBooking::CheckIdOfBookingInHand() const
{
    if (!fDm || fCurrentTransactionId <= 0)
        return 0;
    MemTable &checks = *fDm->TableHorecaTableTransactions;
    // The active test is repeated on each pass, so an inactive dataset yields 0 without reading
    // any row.
    for (int row = 0; checks.isActive() && row < checks.recordCount(); ++row) {
        if (checks.valueAt(row, QStringLiteral("TransactionId")).toInt() == fCurrentTransactionId)
            return checks.valueAt(row, QStringLiteral("Id")).toInt();
    }
    return 0;
}

std::optional<THorecaGuestNames> THorecaTableBooking::NamesOfBookingInHand() const
{
    if (!fDm || fCurrentTransactionId <= 0)
        return std::nullopt;
    MemTable &checks = *fDm->TableHorecaTableTransactions;
    for (int row = 0; checks.isActive() && row < checks.recordCount(); ++row) {
        if (checks.valueAt(row, QStringLiteral("TransactionId")).toInt() != fCurrentTransactionId)
            continue;
        THorecaGuestNames names;
        names.FirstName = checks.valueAt(row, QStringLiteral("FirstName")).toString();
        names.Infix = checks.valueAt(row, QStringLiteral("Infix")).toString();
        names.LastName = checks.valueAt(row, QStringLiteral("LastName")).toString();
        names.Organisation = checks.valueAt(row, QStringLiteral("Organisation")).toString();
        names.Memo = checks.valueAt(row, QStringLiteral("Memo")).toString();
        return names;
    }
    return std::nullopt;
}

THorecaTableBooking::TSeatCount *THorecaTableBooking::Find(int tableId)
{
    for (TSeatCount &s : fSeatCounts) {
        if (s.TableId == tableId)
            return &s;
    }
    return nullptr;
}

int THorecaTableBooking::SeatCountOf(int tableId) const
{
    for (const TSeatCount &s : fSeatCounts) {
        if (s.TableId == tableId)
            return s.SeatCount;
    }
    // -1 means the table is not selected, which is different from a selected table with 0 seats.
    return -1;
}

int THorecaTableBooking::touch(int tableId)
{
    const int current = SeatCountOf(tableId);
    const THorecaPlanTable *table = Table(tableId);
    if (!table)
        return -1;
    // The first touch selects a table with 0 seats, and each later touch adds one up to the
    // maximum: on a 4-seat table, touches give 0, 1, 2, 3, 4, 4. A blocked table gives -1 when
    // unselected, or keeps its current count.
    if (current < 0)
        return setCount(tableId, 0) ? 0 : -1;
    const int next = qMin(current + 1, table->SeatCountMax);
    return setCount(tableId, next) ? next : current;
}

int THorecaTableBooking::minus(int tableId)
{
    const int current = SeatCountOf(tableId);
    // Pressing minus at 0, or on an unselected table, removes the table from the selection.
    if (current <= 0) {
        remove(tableId);
        return -1;
    }
    setCount(tableId, current - 1);
    return current - 1;
}

bool THorecaTableBooking::setCount(int tableId, int count)
{
    const THorecaPlanTable *table = Table(tableId);
    // Blocked tables, unknown tables and counts outside 0..SeatCountMax are refused, and the
    // selection stays as it was.
    if (!table || table->IsBlocked || count < 0 || count > table->SeatCountMax)
        return false;
    if (TSeatCount *s = Find(tableId)) {
        s->SeatCount = count;
        return true;
    }
    // A new entry carries the transaction of the booking in hand, or -1 without one.
    fSeatCounts.append({tableId, fCurrentTransactionId, count, table->SeatCountMax});
    return true;
}

void THorecaTableBooking::remove(int tableId)
{
    fSeatCounts.removeIf([tableId](const TSeatCount &s) { return s.TableId == tableId; });
}

QStringList THorecaTableBooking::SelectedTableTexts() const
{
    QStringList texts;
    // Walks the plan rather than the selection, so the texts follow the plan's order.
    for (const THorecaPlanTable &table : fTables) {
        if (IsSelected(table.TableId))
            texts.append(table.TableText);
    }
    return texts;
}

bool THorecaTableBooking::SelectionHasRunningCheck() const
{
    for (const TSeatCount &s : fSeatCounts) {
        const THorecaPlanTable *table = Table(s.TableId);
        if (table && table->TotalTransactions > 0)
            return true;
    }
    return false;
}

QString THorecaTableBooking::StatusText() const
{
    const int count = SelectedCount();
    if (count == 0)
        return QString();
    const QString format = count == 1 ? QStringLiteral("Er is %1 tafel nu geselecteerd: (%2). ")
                                      : QStringLiteral("Er zijn %1 tafels nu geselecteerd: (%2). ");
    return format.arg(count).arg(SelectedTableTexts().join(QStringLiteral(",")));
}

QString THorecaTableBooking::SaveQuestion() const
{
    // An empty result means no question: an edit of an existing check is never asked about.
    if (fBookingWasEdit)
        return QString();
    QStringList parts;
    if (SelectedCount() > 1)
        parts << QStringLiteral("U heeft meerdere tafels geselecteerd voor deze gast. Is dit de bedoeling?");
    if (SelectionHasRunningCheck())
        parts << QStringLiteral("Er bestaat op een of meerdere gekozen tafel(s) lopende transactie(s). Wilt u een "
                                "extra rekening openen aan deze tafel(s).");
    // The two questions are joined with a blank paragraph and "en" between them.
    return parts.join(QStringLiteral("<br><br> en <br><br>"));
}

TSaveHorecaTable THorecaTableBooking::BookingToSave(const THorecaGuestNames &names) const
{
    TSaveHorecaTable booking;
    for (const TSeatCount &s : fSeatCounts)
        booking.TableIds.append({s.TableId, s.SeatCount});
    booking.Id = CheckIdOfBookingInHand();
    // A missing transaction (-1) is sent as 0.
    booking.TransactionId = qMax(fCurrentTransactionId, 0);
    booking.VisitorId = fCurrentVisitorId;
    // The booking itself always carries 1 seat; the real per-table counts travel in TableIds.
    booking.SeatCount = 1;
    booking.Memo = names.Memo;
    booking.FirstName = names.FirstName;
    booking.Infix = names.Infix;
    booking.LastName = names.LastName;
    booking.Organisation = names.Organisation;
    return booking;
}

void THorecaTableBooking::save(const THorecaGuestNames &names, std::function<void(const TServerResult &)> done)
{
    // An empty selection, or no data module, is reported through done as an error, and nothing is
    // sent to the server.
    if (fSeatCounts.isEmpty() || !fDm) {
        if (done)
            done(TServerResult::MakeError(QStringLiteral("Kies eerst een tafel.")));
        return;
    }
    // The guarded pointer lets the reply notice a data module destroyed while the request was
    // running.
    QPointer<TdmHorecaAndRetail> dm(fDm);
    fDm->SaveHorecaTableInfo(BookingToSave(names), [dm, done = std::move(done)](const TServerResult &result) {
        // The order id is broadcast only on success, with the module still alive and a non-empty
        // save result.
        if (!result.HasError() && dm && !DataSetIsEmpty(dm->TableSaveHorecaTable))
            TMsg::Send(TOrderIdMessage{dm->TableSaveHorecaTable->asInteger(QStringLiteral("orderId"))});
        if (done)
            done(result);
    });
}

int THorecaTableBooking::Columns(int tableCount)
{
    // Up to five tables fit in one column; more tables use two.
    return tableCount <= 5 ? 1 : 2;
}

QString THorecaTableBooking::Title(bool visitorLoaded, const QString &organisation, const QString &infix,
                                   const QString &lastName)
{
    QStringList parts;
    if (!organisation.trimmed().isEmpty())
        parts << QStringLiteral("Organisatie: ") + organisation.trimmed();
    if (!lastName.trimmed().isEmpty())
        parts << QStringLiteral("Naam: ") + (infix.trimmed() + u' ' + lastName.trimmed()).trimmed();
    return QStringLiteral("Tafel(s) voor ")
           + (visitorLoaded ? QStringLiteral("bestaande bezoeker: ") : QStringLiteral("nieuwe bezoeker: "))
           + JoinNonEmpty(parts);
}
