#include "platform/DutchDates.h"

#include <QLocale>

namespace {

const char *const ShortMonths[] = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
// Monday first, as QDate::dayOfWeek counts.
const char *const ShortDays[] = {"ma", "di", "wo", "do", "vr", "za", "zo"};

void appendNumber(QString &text, int value, int minDigits)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < minDigits; ++i)
        text += u'0';
    while (count > 0)
        text += QLatin1Char(digits[--count]);
}

// The formats the till uses, written directly: the grouped order lines format a start for
// every line on every refill, and Qt's formatter reads the locale and the format anew each
// time. Only unquoted text and the fields below are taken; false for anything else, which
// then goes the general way.
bool writeSimple(const QDateTime &value, const QString &format, QString *out)
{
    const QDate date = value.date();
    const QTime time = value.time();
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999)
        return false;
    QString text;
    text.reserve(format.size() + 8);
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'')
            return false;
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const char16_t u = c.unicode();
        if (u >= 0x80 || !QChar::isLetter(u)) {
            text.append(format.constData() + i, run);
        } else if (u == u'd' && run <= 3) {
            if (run == 3)
                text += QLatin1String(ShortDays[date.dayOfWeek() - 1]);
            else
                appendNumber(text, day, int(run));
        } else if (u == u'M' && run <= 3) {
            if (run == 3)
                text += QLatin1String(ShortMonths[month - 1]);
            else
                appendNumber(text, month, int(run));
        } else if (u == u'y' && run == 4) {
            appendNumber(text, year, 4);
        } else if (u == u'y' && run == 2) {
            appendNumber(text, year % 100, 2);
        } else if (u == u'H' && run <= 2) {
            appendNumber(text, time.hour(), int(run));
        } else if (u == u'm' && run <= 2) {
            appendNumber(text, time.minute(), int(run));
        } else if (u == u's' && run <= 2) {
            appendNumber(text, time.second(), int(run));
        } else {
            return false;
        }
        i += run;
    }
    *out = std::move(text);
    return true;
}

} // namespace

QString dutchDateTimeText(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    QString simple;
    if (writeSimple(value, format, &simple))
        return simple;
    // The short names become quoted text; everything else is Qt's. Quoted text of the format
    // and the names are gathered into one quoted run, since two quoted runs side by side read
    // as one holding a quote ("MMM'.'" would give "dec'.").
    QString rewritten;
    QString literal;
    const auto flush = [&] {
        if (literal.isEmpty())
            return;
        rewritten += u'\'' + literal.replace(u'\'', QStringLiteral("''")) + u'\'';
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                literal += c;                       // '' outside quotes is a quote
                i += 2;
                continue;
            }
            // Up to the closing quote, or the end; '' inside is a quote.
            for (++i; i < format.size(); ++i) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        literal += u'\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format[i];
            }
            continue;
        }
        qsizetype run = 1;
        while ((c == u'M' || c == u'd') && i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'M' && run == 3) {
            literal += QLatin1String(ShortMonths[value.date().month() - 1]);
        } else if (c == u'd' && run == 3) {
            literal += QLatin1String(ShortDays[value.date().dayOfWeek() - 1]);
        } else {
            flush();
            rewritten += format.mid(i, run);
        }
        i += run;
    }
    flush();
    return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value, rewritten);
}
