#pragma once

#include <QSize>
#include <QStringList>

class QFont;
class QString;

// A text broken at its spaces into the lines a room of `room` holds in `font`: as many lines as
// fit the room's height (one at the least), the last one cut with "…" when the text goes on.
struct TTextLines {
    QStringList lines;
    // What the lines take: the widest line, and the lines' height.
    QSize size;
    bool elided = false;
};

TTextLines BreakIntoLines(const QString &text, const QFont &font, const QSize &room);

// The narrowest width at which `text` in `font`, broken at its spaces, takes no more than
// `lines` lines, none of them cut: its whole width for one line. Measured once per text and font.
int LeastWidthOverLines(const QString &text, const QFont &font, int lines);
