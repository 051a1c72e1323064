#include "ui/TextLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QTextLayout>

#include <algorithm>

namespace {

// The text broken at `width` into at most `maxLines` lines, the last one taking the rest.
TTextLines breakInto(const QString &text, const QFont &font, int width, int maxLines)
{
    TTextLines result;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (result.lines.size() == maxLines - 1) {
            // The last line that fits takes the rest of the text, cut where it does not fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (result.lines.isEmpty())
        result.lines.append(QString());
    // Measured as a label measures its text.
    result.size = metrics.boundingRect(QRect(0, 0, width, 1 << 20), 0, result.lines.join(QLatin1Char('\n'))).size();
    return result;
}

} // namespace

TTextLines BreakIntoLines(const QString &text, const QFont &font, const QSize &room)
{
    const int width = std::max(1, room.width());
    int maxLines = std::max(1, room.height() / std::max(1, QFontMetrics(font).lineSpacing()));
    TTextLines result = breakInto(text, font, width, maxLines);
    while (maxLines > 1 && result.size.height() > room.height())
        result = breakInto(text, font, width, --maxLines);
    return result;
}

int LeastWidthOverLines(const QString &text, const QFont &font, int lines)
{
    // Asked for every button of a panel at every fit of its layout: measured once per text.
    static QHash<QString, int> measured;
    const QString key = font.key() + QChar(0x1f) + QString::number(lines) + QChar(0x1f) + text;
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    if (measured.size() > 4000)
        measured.clear();
    const QFontMetrics metrics(font);
    const int whole = metrics.horizontalAdvance(text);
    int least = whole;
    if (lines > 1 && whole > 0) {
        // The height of that many lines as the lines are measured (a line's box may stand taller
        // than the font's line spacing).
        const int height =
            metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, QStringList(lines, QStringLiteral("X")).join(QLatin1Char('\n')))
                .height();
        // The narrowest width whose lines, broken at the spaces, are no more than `lines`.
        int low = 1;
        int high = whole;
        while (low < high) {
            const int width = (low + high) / 2;
            const TTextLines broken = BreakIntoLines(text, font, QSize(width, height));
            const bool fits = !broken.elided && broken.lines.size() <= lines && broken.size.width() <= width;
            if (fits)
                high = width;
            else
                low = width + 1;
        }
        // A word is never broken: the room holds the longest one whole.
        int widestWord = 0;
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        least = std::max(low, widestWord);
    }
    measured.insert(key, least);
    return least;
}
