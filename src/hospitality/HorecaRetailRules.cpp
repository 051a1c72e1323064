#include "hospitality/HorecaRetailRules.h"

#include <algorithm>

#include "platform/DutchDates.h"
#include "platform/MemTable.h"
#include "platform/OrderedJson.h"

namespace {

// |value| rounded to the nearest multiple of `unit`, halves away from zero.
__int128 roundHalfAway(__int128 value, __int128 unit)
{
    const bool negative = value < 0;
    const __int128 magnitude = negative ? -value : value;
    // Adding half a unit before the integer division rounds halves up in magnitude. For example,
    // magnitude 150 with unit 100 gives 250/100 = 2. The sign is put back afterwards, so -150
    // gives -2.
    const __int128 rounded = (magnitude + unit / 2) / unit;
    return negative ? -rounded : rounded;
}

} // namespace

QStringList ProductSearchWords(const QString &searchText)
{
    QStringList words;
    // Only the blank splits the text, so a tab stays inside a part; trimmed() then removes it from
    // the part's ends.
    for (const QString &part : searchText.split(u' ', Qt::SkipEmptyParts)) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

bool ProductMatchesSearch(const QStringList &words, const QString &name, const QString &barcode)
{
    for (const QString &word : words) {
        if (!name.contains(word, Qt::CaseInsensitive) && !barcode.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool ProductShownInGrid(const RecordView &record)
{
    bool ok = false;
    // A missing or non-numeric view type fails toInt, and such a record is hidden from the grid.
    const int viewType = record.value(QStringLiteral("HorecaRetailViewType")).toInt(&ok);
    return ok && (viewType == 0 || viewType == 2);
}

bool ProductShownInMatrix(int viewType)
{
    return viewType == 0 || viewType == 1;
}

std::optional<Currency> DiscountFraction(Currency fraction)
{
    // Both bounds are inclusive: exactly 0 and exactly 1 are accepted.
    if (fraction < Currency() || fraction > Currency::fromUnits(1))
        return std::nullopt;
    return fraction;
}

Currency DiscountAmount(Currency amount, Currency fraction, bool toCents)
{
    // The exact product in units of 1e-8; rounding once, from it, avoids a second rounding
    // at four decimals pushing a half cent over.
    const __int128 exact = __int128(amount.raw()) * fraction.raw();
    // Each raw value has four decimals, so the product has eight. For example, 12.3450 × 0.15
    // gives 185175000. To cents: (185175000 + 500000) / 1000000 = 185, times 100 is 1.85. To four
    // decimals: (185175000 + 5000) / 10000 = 18518, which is 1.8518. The result is then negated.
    const __int128 raw = toCents ? roundHalfAway(exact, __int128(1000000)) * 100 : roundHalfAway(exact, 10000);
    return Currency::fromRaw(-int64_t(raw));
}

QString ProductDiscountLineName(const QString &productName, const QString &discountName)
{
    return productName + QStringLiteral(" / ") + discountName;
}

QString MatrixCapacityText(bool capacityIsUnlimited, int capacity)
{
    return capacityIsUnlimited ? QString() : QStringLiteral("Bs: ") + QString::number(capacity);
}

QString ProductCapacityText(bool capacityIsUnlimited, int capacity)
{
    return capacityIsUnlimited ? QString() : QStringLiteral("Bes: ") + QString::number(capacity);
}

QString AreaNameLabel(const QString &name, int tablesTotal, int tablesInUse)
{
    // The free count is total minus in use and is not clamped, so more tables in use than exist
    // shows a negative number.
    return QStringLiteral("%1 / %2 vrij").arg(name.trimmed()).arg(tablesTotal - tablesInUse);
}

QString CheckGuestText(const QString &organisation, const QString &infix, const QString &lastName)
{
    // Trimming removes the joining blank when the infix is empty: "" + " " + "Jansen" becomes
    // "Jansen".
    const QString name = (infix + QLatin1Char(' ') + lastName).trimmed();
    const QString org = organisation.trimmed();
    if (!org.isEmpty())
        return name.isEmpty() ? org : org + QStringLiteral(", ") + name;
    return name;
}

QString ShowStartTitle(const QDateTime &start, const QString &title)
{
    if (!start.isValid())
        return title;
    return dutchDateTimeText(start, QStringLiteral("ddd d-M-yy H:mm ")) + title;
}

int CategoryButtonRows(int realCategories, int columns)
{
    // Clamping to at least one column keeps the division defined. The division rounds up: 11
    // categories in 5 columns gives (11 + 4) / 5 = 3 rows.
    columns = std::max(1, columns);
    return realCategories <= 0 ? 0 : (realCategories + columns - 1) / columns;
}

int CategoryButtonColumns(int rowWidth, int spacing, int chrome, int wordWidth)
{
    // Tries from MatrixColumns downward, so the first fit is the largest count. Each button gets
    // an equal share of the row less the gaps, minus its chrome. With row 600, spacing 6, chrome
    // 20 and word 90, five columns give (600 − 24) / 5 − 20 = 95 ≥ 90, so the answer is 5.
    for (int columns = MatrixColumns; columns > 1; --columns)
        if ((rowWidth - spacing * (columns - 1)) / columns - chrome >= wordWidth)
            return columns;
    return 1;
}

bool MatrixCellIsValid(int productColumn, int productRow)
{
    // Columns and rows are counted from 1.
    return productColumn >= 1 && productColumn <= MatrixColumns && productRow >= 1 && productRow <= MatrixMaxRows;
}

QByteArray SaveHorecaTableJson(const TSaveHorecaTable &info)
{
    OrderedJson json = OrderedJson::object();
    json["Id"] = info.Id;
    json["TableIds"] = OrderedJson::array();
    for (const TTableIds &table : info.TableIds) {
        OrderedJson t = OrderedJson::object();
        t["TableId"] = table.TableId;
        t["SeatCount"] = table.SeatCount;
        json["TableIds"].push_back(t);
    }
    json["TransactionId"] = info.TransactionId;
    json["VisitorId"] = info.VisitorId;
    json["SeatCount"] = info.SeatCount;
    json["Memo"] = toStd(info.Memo);
    json["LastName"] = toStd(info.LastName);
    json["FirstName"] = toStd(info.FirstName);
    json["Infix"] = toStd(info.Infix);
    json["Organisation"] = toStd(info.Organisation);
    // The writer already escapes everything above 127; the server wants the control
    // characters in the \u form too, not as \n or \t.
    const QByteArray text = toJsonBody(json);
    QByteArray out;
    out.reserve(text.size());
    // The text is scanned in pairs: a backslash and the character after it are copied or replaced
    // together. An escaped backslash followed by "n" therefore stays a backslash and a letter, not
    // a newline.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text.at(i + 1);
            const char *replacement = nullptr;
            switch (next) {
            case 'n': replacement = "\\u000a"; break;
            case 'r': replacement = "\\u000d"; break;
            case 't': replacement = "\\u0009"; break;
            case 'b': replacement = "\\u0008"; break;
            case 'f': replacement = "\\u000c"; break;
            default: break;
            }
            if (replacement) {
                out.append(replacement);
            } else {
                out.append(c);
                out.append(next);
            }
            // Skips the character that was just handled with its backslash.
            ++i;
            continue;
        }
        out.append(c);
    }
    return out;
}

QString CheckCardGuestName(const QString &firstName, const QString &infix, const QString &lastName)
{
    // The inner trim removes the blank left by an empty infix, and the outer trim removes the
    // blank left by an empty first name.
    const QString name = (firstName + u' ' + (infix + u' ' + lastName).trimmed()).trimmed();
    return name.isEmpty() ? QStringLiteral("Niet op naam") : name;
}

QString GuestCountText(int seatCount)
{
    // Zero and negative seat counts both mean that no count was given.
    return seatCount < 1 ? QStringLiteral("-") : QString::number(seatCount);
}

QString CheckCardDateTime(const QDateTime &value)
{
    return dutchDateTimeText(value, QStringLiteral("ddd d-M-yy H:mm"));
}

QString DetailCardDateTime(const QDateTime &value)
{
    return dutchDateTimeText(value, QStringLiteral("ddd dd-MMM H:mm"));
}

QString OpenBillsSortIndexFields(int sortIndex)
{
    switch (sortIndex) {
    case 1: return QStringLiteral("TableName:AN");
    case 2: return QStringLiteral("OrderTimeDateStamp:A");
    case 3: return QStringLiteral("TotalAmount:A");
    case 4: return QStringLiteral("AreaName:A");
    default: return QStringLiteral("SortOrder");
    }
}

bool CheckMatchesOpenBillsFilter(const RecordView &record, const QString &accountName, const QString &searchText)
{
    // The owner test comes first. An empty search then lets through every row that the owner test
    // passed.
    if (!accountName.isEmpty()
        && record.asString(QStringLiteral("AccountName")).compare(accountName, Qt::CaseInsensitive) != 0)
        return false;
    if (searchText.isEmpty())
        return true;
    static const char *const fields[] = {"EmailAddress", "Organisation", "LastName", "FirstName", "AreaName", "TableName"};
    for (const char *field : fields) {
        if (record.asString(QString::fromLatin1(field)).contains(searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
