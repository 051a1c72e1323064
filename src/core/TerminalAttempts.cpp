/*
 * Keeps the highest terminal attempt number sent for each order id, in a list ordered by when each
 * was noted. The constructor reads the JSON file once. Note raises an order's number, moves the
 * order to the end of the list, prunes by age and count, and rewrites the whole file atomically.
 * Read and Write share one layout: an "orders" array of entries, each holding an order id, an
 * attempt and an ISO time in UTC.
 */
#include "core/TerminalAttempts.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/OrderedJson.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>

const QString TTerminalAttempts::FileName = QStringLiteral("TerminalAttempts.json");

namespace {

const char *const OrdersMember = "orders";
const char *const OrderIdMember = "orderId";
const char *const AttemptMember = "attempt";
const char *const NotedMember = "noted";

// Every noted time is held in UTC, the same form Read converts loaded times to.
QDateTime NowUtc()
{
    return Clock::now().toUTC();
}

} // namespace

TTerminalAttempts::TTerminalAttempts(const QString &settingsFolder)
    : m_path(QDir(settingsFolder).filePath(FileName))
{
    Read();
}

int TTerminalAttempts::Last(const QString &orderId) const
{
    const qsizetype index = IndexOf(orderId);
    return index < 0 ? 0 : m_noted.at(index).Attempt;
}

void TTerminalAttempts::Note(const QString &orderId, int attempt)
{
    // An attempt equal to or below the last changes nothing, so an order's number never goes down
    // and the file is not rewritten.
    if (attempt <= Last(orderId))
        return;
    const qsizetype index = IndexOf(orderId);
    // Removing the entry and appending it again keeps the list ordered by noted time. Prune's
    // count limit relies on that order to drop the oldest first.
    if (index >= 0)
        m_noted.removeAt(index);
    m_noted.append({orderId, attempt, NowUtc()});
    Prune();
    Write();
}

qsizetype TTerminalAttempts::IndexOf(const QString &orderId) const
{
    // Each order id appears at most once. Searching from the end finds recently noted orders
    // first.
    for (qsizetype i = m_noted.size() - 1; i >= 0; --i) {
        if (m_noted.at(i).OrderId == orderId)
            return i;
    }
    return -1;
}

void TTerminalAttempts::Prune()
{
    const QDateTime oldest = NowUtc().addDays(-KeptDays);
    // Age is applied first, then the count. For example, 520 recent entries lose their 20 oldest,
    // leaving 500.
    m_noted.removeIf([&](const TNoted &noted) { return noted.At < oldest; });
    if (m_noted.size() > KeptOrders)
        m_noted.remove(0, m_noted.size() - KeptOrders);
}

// A record the till cannot read is the state every till had before the record was kept: the
// till goes on with an empty one rather than refuse to take payments.
void TTerminalAttempts::Read()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warning(QStringLiteral("%1 cannot be read (%2); the terminal's attempts start empty")
                         .arg(FileName, file.errorString()));
        return;
    }
    const OrderedJson json = parseJson(file.readAll());
    // Unless the whole file is an object whose orders member is an array, none of it is used.
    if (json.is_discarded() || !json.is_object() || !json.contains(OrdersMember) || !json[OrdersMember].is_array()) {
        Log::warning(QStringLiteral("%1 cannot be read (not a record of attempts); the terminal's attempts start empty")
                         .arg(FileName));
        return;
    }
    int skipped = 0;
    for (const OrderedJson &entry : json[OrdersMember]) {
        const bool wellFormed = entry.is_object() && entry.contains(OrderIdMember) && entry[OrderIdMember].is_string()
                                && entry.contains(AttemptMember) && entry[AttemptMember].is_number_integer()
                                && entry.contains(NotedMember) && entry[NotedMember].is_string();
        const QDateTime at = wellFormed ? QDateTime::fromString(QString::fromStdString(entry[NotedMember].get<std::string>()),
                                                                Qt::ISODate)
                                        : QDateTime();
        const QString orderId = wellFormed ? QString::fromStdString(entry[OrderIdMember].get<std::string>()) : QString();
        const qint64 attempt = wellFormed ? entry[AttemptMember].get<qint64>() : 0;
        // An entry is skipped when it is malformed, has no parseable time, has an empty id, or has
        // an attempt outside 1 to the int range. This lets the attempt be stored as an int.
        if (!at.isValid() || orderId.isEmpty() || attempt < 1 || attempt > std::numeric_limits<int>::max()) {
            ++skipped;
            continue;
        }
        const qsizetype index = IndexOf(orderId);
        // A repeated id keeps only its higher attempt, together with the time of that entry.
        if (index >= 0 && m_noted.at(index).Attempt >= attempt)
            continue;
        if (index >= 0)
            m_noted.removeAt(index);
        m_noted.append({orderId, int(attempt), at.toUTC()});
    }
    if (skipped > 0)
        Log::warning(QStringLiteral("%1: %2 unreadable entries are skipped").arg(FileName).arg(skipped));
    // The file's order is not relied on. A stable sort by time restores oldest first before
    // pruning and keeps file order for equal times.
    std::stable_sort(m_noted.begin(), m_noted.end(), [](const TNoted &a, const TNoted &b) { return a.At < b.At; });
    Prune();
}

// Written after every attempt noted. A failed write leaves the attempt in memory, so this run
// still never repeats its id; only a restart before the next successful write could.
void TTerminalAttempts::Write() const
{
    // A record for the run only has no path and writes nothing.
    if (m_path.isEmpty())
        return;
    OrderedJson orders = OrderedJson::array();
    for (const TNoted &noted : m_noted) {
        orders.push_back(OrderedJson{{OrderIdMember, toStd(noted.OrderId)},
                                     {AttemptMember, noted.Attempt},
                                     {NotedMember, toStd(noted.At.toString(Qt::ISODate))}});
    }
    OrderedJson json = OrderedJson::object();
    json[OrdersMember] = std::move(orders);
    QString error;
    if (!writeFileAtomically(m_path, toFileText(json), &error))
        Log::error(QStringLiteral("%1 could not be written: %2").arg(FileName, error));
}
