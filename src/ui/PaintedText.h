#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

// A text a widget paints itself (not through a label or a button of its own): what it writes,
// in which font, into which rect of the widget, and whether it is cut. The paint code and the
// report use the same layout, so whoever judges what the screen shows (the screen check) reads
// what is painted without painting.
struct TPaintedText {
    QString Text;
    QFont Font;
    QRect Rect;
    bool Cut = false;
    // What the widget's hint shows at that text (the whole text of a cut one), or empty.
    QString Hint;
};

// The smallest size a widget writes a text at to make it fit: smaller no longer reads at a
// glance.
inline constexpr qreal SmallestReadablePointSize = 8;

// A widget that paints texts of its own reports the ones it paints now.
class IPaintsTexts {
public:
    virtual ~IPaintsTexts() = default;
    virtual QList<TPaintedText> PaintedTexts() const = 0;
};
