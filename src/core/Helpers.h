#pragma once

#include "core/ServerResult.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class MemTable;
class QObject;

// A colour as 32-bit ARGB (0xAARRGGBB), the form the notification records carry.
using TAlphaColor = quint32;

// The active style book is the dark one (set by TdmHelper::UpdateIconColors).
extern bool IsDarkStyle;

// --- Texts
QString BoolToYesNo(bool value);                          // "Ja" / "Nee"
// Empty when value is empty; value when caption is empty; else caption + ": " + value.
QString CaptionValueText(const QString &caption, const QString &value);
// One item: that item unchanged. More: the non-empty trimmed items joined by ", ", trimmed.
QString JoinNonEmpty(const QStringList &items);
// The first line, then every further line trimmed, joined by two blanks; the whole trimmed
// and a first letter a-z upper-cased.
QString StringsToSingleLine(const QStringList &lines);
// The text without any character that occurs in `chars`.
QString RemoveChars(const QString &text, const QString &chars);
bool ContainsDigit(const QString &text);                   // some character 0-9
bool IsAllDigits(const QString &text);                     // every character 0-9 (true when empty)
QString UpperFirstChar(const QString &text);               // first character a-z upper-cased
// "[Unit card] [Unit=<units>] <text>"
QString UnitCardLogText(const QString &text, int units);

// --- Money. The program's number format is the Dutch one: "," decimals, "." thousands.
// "1234.50": two decimals, "." separator, no grouping.
QString CurrToInvariantStr(Currency amount);
// The text read as an amount in the program's number format ("1.234,50", "12,5", "-3").
// The amount is a Currency, never a floating-point number; an unreadable
// text gives zero with *ok false.
Currency StrToCurrAsSingle(const QString &text, bool *ok = nullptr);
// Places the symbol around a number format: 0 "€#", 1 "#€", 2 "€ #", 3 "# €"; any other
// placement gives an empty text.
QString PlaceCurrencySymbol(const QString &format, const QString &symbol, int currencyFormat);
// "#,##0" (no decimals) or "#,##0.00..." with the symbol placed as above.
QString CurrencyDisplayFormat(int currencyDecimals, const QString &currencySymbol, int currencyFormat);

// --- Numbers and dates
// Integers of a JSON array text ("[1, 2, \"3\"]": each element's text read as an integer).
// An empty or blank text, or a text that is not JSON, gives an empty list. A JSON value that
// is not an array, or an element that is no integer, gives std::nullopt; nothing throws.
std::optional<QList<int>> JsonArrayToIntegerList(const QString &text);
// The wall-clock time as a .NET-style tick count: 100-nanosecond units since 0001-01-01 00:00.
qint64 DateTimeToTimeSpan(const QDateTime &dateTime);
// The business day (03:00 to 03:00) around the given date. The current clock hour (not the
// given date's) decides: before 03:00 the day started yesterday at 03:00.
void GetBusinessDayRange(const QDateTime &dateTime, QDateTime *start, QDateTime *end);

// --- Colours (ARGB)
// "#FF0000" and "FF0000" read as opaque, "#80FF0000" / "80FF0000" with their alpha; 0 for a
// text that is not hexadecimal.
TAlphaColor ColorTextToAlphaColor(const QString &text);
TAlphaColor GetAlertColor();      // orange in the dark style, red otherwise
TAlphaColor GetPanelColor();
TAlphaColor GetSteelBlueColor();
TAlphaColor GetTextColor();       // white in the dark style, black otherwise
TAlphaColor GetGreenColor();
TAlphaColor GetGrayColor();
// Order status 0 or 1: green; 2: alert; other: 0.
TAlphaColor OrderStatusToColor(int status);
// 0 "Bet.", 1 "Macht.", 2 "Res.", 3 "Lckd", 4 "Wacht.", 5 "xxx", other "Onbekend".
QString OrderStatusToLabel(int status);

// --- Notifications: publishes a TNotificationItem on the bus (the main window shows it).
// An empty text of an error type becomes the generic error text; an empty text of any other
// type sends nothing; a final "." is dropped.
void SendNotification(const QString &text, TNotificationType notificationType);

// --- Data sets
// True when the table is absent, closed or has no visible record.
bool DataSetIsEmpty(const MemTable *dataSet);
// Closes every active memory table (REST tables included) among the object's direct children.
void CloseAllDataSets(QObject *component);


// --- Pictures
// The rectangle of `source`'s shape scaled to fit inside `bounds`, aspect kept, centred.
QRectF FitRect(const QRectF &source, const QRectF &bounds);
// A transparent image of the given size with the picture drawn to fit inside it, centred.
// A null image when the bytes are no picture.
QImage LoadBitmapScaled(const QByteArray &pictureBytes, int width, int height);

// --- Server choice markers next to the executable ("TO-BETA-SERVER.txt", "TO-RC-SERVER.txt").
// The folder defaults to the program's folder.
bool UseBetaServer(const QString &folder = {});
bool UseRcServer(const QString &folder = {});

// --- Process and shell
using TProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
// Starts the program's own executable with "/pid:<this process id>". When it started, calls
// `quit` (the application's quit when empty) and returns true; otherwise returns false and
// the program keeps running. `start` replaces QProcess::startDetached (tests).
bool RestartApplication(const std::function<void()> &quit = {}, const TProcessStarter &start = {});
// Hands an existing file or an http/https address to the system's default program. Other
// texts are refused (false) so no command or unknown scheme is ever launched.
bool ShellOpen(const QString &path);

class TUrlOpen {
public:
    static bool Open(const QString &url) { return ShellOpen(url); }
};
