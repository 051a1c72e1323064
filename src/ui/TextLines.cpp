#include "ui/TextLines.h"

#include <QFont>
#include <QFontMetrics>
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
