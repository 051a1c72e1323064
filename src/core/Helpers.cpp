/*
 * Small helpers shared across the till: text formatting, amounts in the Dutch number format, JSON
 * integer lists, tick counts and the 03:00 business day, and ARGB colours. Also sending
 * notifications, closing memory tables, fitting pictures, server marker files, restarting and
 * opening files or web addresses. The functions do not depend on each other's state. The one
 * shared value is IsDarkStyle, which the colour getters read on every call, so a style switch
 * takes effect on their next use.
 */
#include "core/Helpers.h"

#include "core/uCommon.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/OrderedJson.h"
#include "platform/TMsg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <limits>

// Starts false, so the light colours apply until the flag is set.
bool IsDarkStyle = false;

namespace {

// The top byte is alpha: FF is opaque. NoColor 0 is fully transparent and also serves as the "no
// colour" result.
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Red = 0xFFFF0000;
constexpr TAlphaColor Orange = 0xFFFFA500;
constexpr TAlphaColor NoColor = 0;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLowerAsciiLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// Dutch grouping: "1.234" and "12.345.678" but not "12.5".
bool hasDutchGrouping(const QString &integerPart)
{
    const QStringList groups = integerPart.split(QLatin1Char('.'));
    // The first group needs 1 to 3 characters and every later group exactly 3. "12.345" passes;
    // "12.5" fails on the one-character "5"; ".123" fails on the empty first group.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return false;
    }
    return true;
}

QString markerFolder(const QString &folder)
{
    // An empty folder means the executable's own folder.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

bool isErrorType(TNotificationType type)
{
    // Only these four types count as errors for SendNotification's empty-text rule; Warning and
    // the rest do not.
    return type == TNotificationType::Critical || type == TNotificationType::Severe
        || type == TNotificationType::Error || type == TNotificationType::ErrorPopup;
}

} // namespace

// ------------------------------------------------------------------------------- texts

QString BoolToYesNo(bool value)
{
    return value ? QStringLiteral("Ja") : QStringLiteral("Nee");
}

QString CaptionValueText(const QString &caption, const QString &value)
{
    if (value.isEmpty())
        return {};
    if (caption.isEmpty())
        return value;
    return caption + QStringLiteral(": ") + value;
}

QString JoinNonEmpty(const QStringList &items)
{
    // A single item is returned untrimmed, even when it is blank. Only lists of two or more are
    // filtered.
    if (items.size() == 1)
        return items.first();
    QStringList kept;
    for (const QString &item : items) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    QString result = kept.join(QStringLiteral(", ")).trimmed();
    // Kept items are already trimmed and non-empty, so this only strips a first item that itself
    // began with ','. For example {",a", "b"} joins to ",a, b" and becomes "a, b".
    if (result.startsWith(QLatin1Char(',')))
        result = result.mid(1).trimmed();
    return result;
}

QString StringsToSingleLine(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    // The first line is not trimmed on its own, only the whole result. {" a ", " b"} gives " a
    // b", then "a   b", then "A   b".
    QString result = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i)
        result += QStringLiteral("  ") + lines.at(i).trimmed();
    return UpperFirstChar(result.trimmed());
}

QString RemoveChars(const QString &text, const QString &chars)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!chars.contains(c))
            result.append(c);
    }
    return result;
}

bool ContainsDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isAsciiDigit);
}

bool IsAllDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

QString UpperFirstChar(const QString &text)
{
    // Only a to z is changed; text starting with "é" or "1" comes back unchanged.
    if (text.isEmpty() || !isLowerAsciiLetter(text.at(0)))
        return text;
    QString result = text;
    result[0] = result.at(0).toUpper();
    return result;
}

QString UnitCardLogText(const QString &text, int units)
{
    return QStringLiteral("[Unit card] [Unit=%1] ").arg(units) + text;
}

// ------------------------------------------------------------------------------- money

QString CurrToInvariantStr(Currency amount)
{
    return amount.toInvariantText();
}

Currency StrToCurrAsSingle(const QString &text, bool *ok)
{
    // Cleared first, so every early return below leaves *ok false along with a default Currency.
    if (ok)
        *ok = false;
    QString number = text.trimmed();
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    // More than one comma is refused: "1,2,3" gives a first and last comma at different places.
    if (number.lastIndexOf(QLatin1Char(',')) != comma)
        return {};
    QString integerPart = comma < 0 ? number : number.left(comma);
    const QString fraction = comma < 0 ? QString() : number.mid(comma + 1);
    // The sign is dropped only for the grouping check; `number` keeps it, so "-1.234,5" still
    // parses as negative.
    if (integerPart.startsWith(QLatin1Char('-')) || integerPart.startsWith(QLatin1Char('+')))
        integerPart = integerPart.mid(1);
    if (integerPart.contains(QLatin1Char('.'))) {
        if (!hasDutchGrouping(integerPart))
            return {};
        // Dots are removed only after the grouping check passed. "1.5" with no comma is refused
        // there rather than read as one and a half.
        number.remove(QLatin1Char('.'));
    }
    // Tracing "1.234,50": comma at index 5, integer "1.234" passes grouping, number becomes
    // "1234,50", then "1234.50" for Currency::parse. A lone "-" or "," leaves both parts empty and
    // is refused.
    if (fraction.contains(QLatin1Char('.')) || (integerPart.isEmpty() && fraction.isEmpty()))
        return {};
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Currency> amount = Currency::parse(number);
    if (!amount)
        return {};
    if (ok)
        *ok = true;
    return *amount;
}

QString PlaceCurrencySymbol(const QString &format, const QString &symbol, int currencyFormat)
{
    // For example CurrencyDisplayFormat(2, "€", 3) yields "#,##0.00" then "#,##0.00 €".
    switch (currencyFormat) {
    case 0: return symbol + format;
    case 1: return format + symbol;
    case 2: return symbol + QLatin1Char(' ') + format;
    case 3: return format + QLatin1Char(' ') + symbol;
    default: return {};
    }
}

QString CurrencyDisplayFormat(int currencyDecimals, const QString &currencySymbol, int currencyFormat)
{
    QString format = QStringLiteral("#,##0");
    // Zero or negative decimals give no decimal point at all.
    if (currencyDecimals > 0)
        format += QLatin1Char('.') + QString(currencyDecimals, QLatin1Char('0'));
    return PlaceCurrencySymbol(format, currencySymbol, currencyFormat);
}

// ------------------------------------------------------------------------------- numbers and dates

std::optional<QList<int>> JsonArrayToIntegerList(const QString &text)
{
    QList<int> result;
    // Blank and unparsable text both give an empty list. That empty list differs from nullopt,
    // which means valid JSON of the wrong shape.
    if (text.trimmed().isEmpty())
        return result;
    // With the third argument false, the parse returns a discarded value instead of throwing on
    // bad JSON.
    const OrderedJson json = OrderedJson::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded())
        return result;
    if (!json.is_array())
        return std::nullopt;
    for (const OrderedJson &element : json) {
        // Non-negative integers are checked as unsigned first and must fit in int. Fractions such
        // as 1.5 reach the final else and give nullopt. Strings are trimmed, so " 7 " reads as 7
        // and "x" fails.
        if (element.is_number_unsigned()) {
            const quint64 value = element.get<quint64>();
            if (value > quint64(std::numeric_limits<int>::max()))
                return std::nullopt;
            result.append(int(value));
        } else if (element.is_number_integer()) {
            const qint64 value = element.get<qint64>();
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                return std::nullopt;
            result.append(int(value));
        } else if (element.is_string()) {
            bool ok = false;
            const int value = QString::fromStdString(element.get<std::string>()).trimmed().toInt(&ok);
            if (!ok)
                return std::nullopt;
            result.append(value);
        } else {
            return std::nullopt;
        }
    }
    return result;
}

qint64 DateTimeToTimeSpan(const QDateTime &dateTime)
{
    constexpr qint64 TicksPerMillisecond = 10000;
    constexpr qint64 TicksPerDay = qint64(86400000) * TicksPerMillisecond;
    // Only date() and time() are used, so the time zone and UTC offset play no part. For example
    // one second past midnight on day 0 gives 1000 ms × 10000 = 10,000,000 ticks.
    const qint64 days = QDate(1, 1, 1).daysTo(dateTime.date());
    return days * TicksPerDay + qint64(dateTime.time().msecsSinceStartOfDay()) * TicksPerMillisecond;
}

void GetBusinessDayRange(const QDateTime &dateTime, QDateTime *start, QDateTime *end)
{
    const QTime dayStart(3, 0);
    const QDate date = dateTime.date();
    // The given date's own time is ignored. With the clock at 02:30 the range is the day before
    // the given date 03:00 to the given date 03:00; at 10:00 it is the given date 03:00 to the
    // next day 03:00.
    const bool beforeDayStart = Clock::now().time().hour() < 3;
    const QDate first = beforeDayStart ? date.addDays(-1) : date;
    if (start)
        *start = QDateTime(first, dayStart);
    if (end)
        *end = QDateTime(first.addDays(1), dayStart);
}

// ------------------------------------------------------------------------------- colours

TAlphaColor ColorTextToAlphaColor(const QString &text)
{
    // Every text gets exactly one leading '$', which mid(1) strips again. Because replace changes
    // every '#', a second '#' becomes a '$' inside the digits and is refused.
    QString hex = text;
    if (hex.startsWith(QLatin1Char('#')))
        hex.replace(QLatin1Char('#'), QLatin1Char('$'));
    else
        hex.prepend(QLatin1Char('$'));
    // Six digits plus the marker make 7 characters, so "FF0000" becomes "FFFF0000", which is
    // opaque. Eight digits keep their own alpha; shorter texts such as "FFF" give 0x00000FFF.
    if (hex.size() == 7)
        hex.insert(1, QStringLiteral("FF"));
    const QString digits = hex.mid(1);
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    for (QChar c : digits) {
        if (!isAsciiDigit(c) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return 0;
    }
    return digits.toUInt(nullptr, 16);
}

TAlphaColor GetAlertColor()
{
    return IsDarkStyle ? Orange : Red;
}

TAlphaColor GetPanelColor()
{
    return IsDarkStyle ? 0xFF262835 : 0xFFC1CEDA;
}

TAlphaColor GetSteelBlueColor()
{
    return 0xFFB0C4DE;
}

TAlphaColor GetTextColor()
{
    return IsDarkStyle ? White : Black;
}

TAlphaColor GetGreenColor()
{
    return IsDarkStyle ? 0xFF90EE90 : 0xFF006400;
}

TAlphaColor GetGrayColor()
{
    return 0xFF808080;
}

TAlphaColor OrderStatusToColor(int status)
{
    switch (status) {
    case 0:
    // Statuses 0 and 1 share the green colour; 3 and above get NoColor.
    case 1: return GetGreenColor();
    case 2: return GetAlertColor();
    default: return NoColor;
    }
}

QString OrderStatusToLabel(int status)
{
    switch (status) {
    case 0: return QStringLiteral("Bet.");
    case 1: return QStringLiteral("Macht.");
    case 2: return QStringLiteral("Res.");
    case 3: return QStringLiteral("Lckd");
    case 4: return QStringLiteral("Wacht.");
    case 5: return QStringLiteral("xxx");
    default: return QStringLiteral("Onbekend");
    }
}

// ------------------------------------------------------------------------------- notifications

void SendNotification(const QString &text, TNotificationType notificationType)
{
    QString message = text;
    // A blank error text is replaced with the generic one, while a blank text of any other type is
    // dropped. Only one final '.' is chopped, so "Klaar.." becomes "Klaar.".
    if (message.trimmed().isEmpty()) {
        if (!isErrorType(notificationType))
            return;
        message = QStringLiteral("Er heeft een fout plaatsgevonden. Controleer de bestelling.");
    }
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);

    TNotificationItem item;
    item.msg = message;
    item.NotificationType = notificationType;
    // Severe counts as an error for the empty-text rule above but falls to the default colours
    // here.
    switch (notificationType) {
    case TNotificationType::Critical:
    case TNotificationType::Error:
    case TNotificationType::ErrorPopup:
        item.FrontColor = White;
        item.BackColor = Red;
        break;
    case TNotificationType::Warning:
        item.FrontColor = Orange;
        item.BackColor = NoColor;
        break;
    default:
        item.FrontColor = White;
        item.BackColor = NoColor;
        break;
    }
    TMsg::Send(item);
}

// ------------------------------------------------------------------------------- data sets

bool DataSetIsEmpty(const MemTable *dataSet)
{
    // The checks short-circuit, so a null table is never dereferenced.
    return !dataSet || !dataSet->isActive() || dataSet->recordCount() == 0;
}

void CloseAllDataSets(QObject *component)
{
    if (!component)
        return;
    // Only direct children are searched; tables nested deeper stay open, and inactive ones are
    // skipped.
    for (MemTable *table : component->findChildren<MemTable *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (table->isActive())
            table->close();
    }
}

// ------------------------------------------------------------------------------- controls


// ------------------------------------------------------------------------------- pictures

QRectF FitRect(const QRectF &source, const QRectF &bounds)
{
    // A shape with no area, or no room, gives a zero-size rectangle at the centre of `bounds`.
    if (source.width() <= 0 || source.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0)
        return QRectF(bounds.center(), QSizeF(0, 0));
    // The smaller ratio keeps the whole picture visible. A 200×100 source in 100×100 bounds scales
    // by 0.5 to 100×50, centred with 25 above and 25 below.
    const qreal scale = qMin(bounds.width() / source.width(), bounds.height() / source.height());
    QRectF fitted(0, 0, source.width() * scale, source.height() * scale);
    fitted.moveCenter(bounds.center());
    return fitted;
}

QImage LoadBitmapScaled(const QByteArray &pictureBytes, int width, int height)
{
    const QImage picture = QImage::fromData(pictureBytes);
    if (picture.isNull() || width <= 0 || height <= 0)
        return {};
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the margins around the fitted picture see-through.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitRect(QRectF(picture.rect()), QRectF(result.rect())), picture);
    return result;
}

// ------------------------------------------------------------------------------- server markers

bool UseBetaServer(const QString &folder)
{
    return QFileInfo::exists(QDir(markerFolder(folder)).filePath(QStringLiteral("TO-BETA-SERVER.txt")));
}

bool UseRcServer(const QString &folder)
{
    return QFileInfo::exists(QDir(markerFolder(folder)).filePath(QStringLiteral("TO-RC-SERVER.txt")));
}

// ------------------------------------------------------------------------------- process and shell

bool RestartApplication(const std::function<void()> &quit, const TProcessStarter &start)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments{QStringLiteral("/pid:%1").arg(QCoreApplication::applicationPid())};
    // A `start` function, when given, replaces startDetached; its result is trusted as is.
    const bool started = start ? start(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started) {
        Log::error(QStringLiteral("Restart failed: %1 could not be started").arg(program));
        return false;
    }
    // Quitting happens only after the new process has started, so a failed start leaves this
    // instance running.
    if (quit)
        quit();
    else
        QCoreApplication::quit();
    return true;
}

bool ShellOpen(const QString &path)
{
    const QUrl url(path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Web addresses need http or https and a host. Anything else is treated as a file: a file: URL
    // is turned into its local path, any other text is used as a path as it stands.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return QDesktopServices::openUrl(url);

    const QString localPath = scheme == QLatin1String("file") ? url.toLocalFile() : path;
    if (!localPath.isEmpty() && QFileInfo::exists(localPath))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()));

    Log::warning(QStringLiteral("Not opened: %1 is neither an existing file nor a web address").arg(path));
    return false;
}
