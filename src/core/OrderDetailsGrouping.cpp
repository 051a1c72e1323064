#include "core/OrderDetailsGrouping.h"

#include "platform/MemTable.h"
#include "platform/SqlValues.h"

#include <QByteArray>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A value as SQL orders it: none first, then numbers by value (whole and fractional numbers
// compared with each other), then texts by their UTF-8 bytes, then binary values.
struct SqlOrderValue {
    enum Class { None, Number, Text, Binary };
    Class kind = None;
    bool whole = true;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

SqlOrderValue orderValueOf(const QVariant &value)
{
    // Through the same storage form the SQL views read, so a value sorts here as it did there.
    const QVariant stored = sqlvalues::toSqlStorage(value);
    SqlOrderValue key;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        key.kind = SqlOrderValue::Number;
        key.integer = stored.toLongLong();
        break;
    case QMetaType::Double:
        key.real = stored.toDouble();
        // SQL keeps no NaN: it stores none instead.
        if (!std::isnan(key.real)) {
            key.kind = SqlOrderValue::Number;
            key.whole = false;
        }
        break;
    case QMetaType::QString:
        key.kind = SqlOrderValue::Text;
        key.bytes = stored.toString().toUtf8();
        break;
    case QMetaType::QByteArray:
        key.kind = SqlOrderValue::Binary;
        key.bytes = stored.toByteArray();
        break;
    default:
        break;
    }
    return key;
}

SqlOrderValue orZero(SqlOrderValue value)
{
    if (value.kind == SqlOrderValue::None) {
        value.kind = SqlOrderValue::Number;
        value.whole = true;
        value.integer = 0;
    }
    return value;
}

int compareNumbers(const SqlOrderValue &a, const SqlOrderValue &b)
{
    if (a.whole && b.whole)
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    // A long double holds every 64-bit whole number exactly, so a mixed pair compares by value.
    const long double x = a.whole ? static_cast<long double>(a.integer) : static_cast<long double>(a.real);
    const long double y = b.whole ? static_cast<long double>(b.integer) : static_cast<long double>(b.real);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a.constData());
    const auto *y = reinterpret_cast<const unsigned char *>(b.constData());
    if (std::lexicographical_compare(x, x + a.size(), y, y + b.size()))
        return -1;
    if (std::lexicographical_compare(y, y + b.size(), x, x + a.size()))
        return 1;
    return 0;
}

int compare(const SqlOrderValue &a, const SqlOrderValue &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SqlOrderValue::None:
        return 0;
    case SqlOrderValue::Number:
        return compareNumbers(a, b);
    case SqlOrderValue::Text:
    case SqlOrderValue::Binary:
        return compareBytes(a.bytes, b.bytes);
    }
    return 0;
}

struct GroupedRow {
    int row = 0;
    SqlOrderValue sortOrder;    // DefaultSortOrder, none as 0
    SqlOrderValue show;         // ShowId, none as 0
    SqlOrderValue item;         // OrderItemId
    const SqlOrderValue *newestOfShow = nullptr;  // the show's highest OrderItemId (none: none)
};

} // namespace

bool GroupedOrderRows(const MemTable &lines, QList<int> *rows, QString *error)
{
    rows->clear();
    const int itemField = lines.fieldIndex(QStringLiteral("OrderItemId"));
    const int showField = lines.fieldIndex(QStringLiteral("ShowId"));
    const int sortField = lines.fieldIndex(QStringLiteral("DefaultSortOrder"));
    for (const auto &[field, name] : {std::pair{itemField, "OrderItemId"}, std::pair{showField, "ShowId"},
                                      std::pair{sortField, "DefaultSortOrder"}}) {
        if (field < 0) {
            if (error)
                *error = QStringLiteral("no such column: ") + QLatin1String(name);
            return false;
        }
    }
    const int count = lines.isActive() ? lines.recordCount() : 0;
    std::vector<GroupedRow> grouped(size_t(std::max(count, 0)));
    for (int row = 0; row < count; ++row) {
        GroupedRow &g = grouped[size_t(row)];
        g.row = row;
        g.sortOrder = orZero(orderValueOf(lines.valueAt(row, sortField)));
        g.show = orZero(orderValueOf(lines.valueAt(row, showField)));
        g.item = orderValueOf(lines.valueAt(row, itemField));
    }

    // Each show's newest line: the rows of a show side by side, then the highest id of each run
    // (a line without an id counts for nothing; a show of such lines only has none).
    std::vector<GroupedRow *> byShow;
    byShow.reserve(grouped.size());
    for (GroupedRow &g : grouped)
        byShow.push_back(&g);
    std::stable_sort(byShow.begin(), byShow.end(),
                     [](const GroupedRow *a, const GroupedRow *b) { return compare(a->show, b->show) < 0; });
    for (size_t begin = 0; begin < byShow.size();) {
        size_t end = begin + 1;
        const SqlOrderValue *newest = &byShow[begin]->item;
        while (end < byShow.size() && compare(byShow[end]->show, byShow[begin]->show) == 0) {
            if (compare(byShow[end]->item, *newest) > 0)
                newest = &byShow[end]->item;
            ++end;
        }
        for (size_t i = begin; i < end; ++i)
            byShow[i]->newestOfShow = newest;
        begin = end;
    }

    std::vector<const GroupedRow *> ordered;
    ordered.reserve(grouped.size());
    for (const GroupedRow &g : grouped)
        ordered.push_back(&g);
    std::stable_sort(ordered.begin(), ordered.end(), [](const GroupedRow *a, const GroupedRow *b) {
        if (const int c = compare(a->sortOrder, b->sortOrder))
            return c > 0;
        if (const int c = compare(*a->newestOfShow, *b->newestOfShow))
            return c > 0;
        return compare(a->item, b->item) > 0;
    });
    rows->reserve(int(ordered.size()));
    for (const GroupedRow *g : ordered)
        rows->append(g->row);
    return true;
}
