#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/PaintedText.h"

// A strip beside the day view's tile area (the time slots above the matrix, the sums below
// it, the hall names at the left of both views): texts painted at places in the tile area's
// coordinates and shifted by its scroll position, so the strip follows the tiles without a
// widget per text.
class TDayViewStrip : public QWidget, public IPaintsTexts {
    Q_OBJECT
public:
    struct TItem {
        QRect Rect;            // in the tile area's coordinates along the strip
        QString Text;
        bool Bold = false;
        bool Rotated = false;  // turned 90 degrees, read from bottom to top
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit TDayViewStrip(QWidget *parent = nullptr);

    void SetItems(const QList<TItem> &items);
    const QList<TItem> &Items() const { return fItems; }
    // The tile area's scroll position; a horizontal strip follows x, a vertical one y.
    void SetOffset(const QPoint &offset);
    QPoint Offset() const { return fOffset; }
    // The texts of the items in order (what a reader of the strip sees).
    QStringList Texts() const;

    // Whether the item's text is longer than its cell (it is then cut and read in the hint).
    bool IsElided(const TItem &item) const;
    // The texts of the items in sight, as they are painted.
    QList<TPaintedText> PaintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect TextRect(const TItem &item) const;
    QFont ItemFont(const TItem &item) const;

    QList<TItem> fItems;
    QPoint fOffset;
};
