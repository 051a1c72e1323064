/*
 * Lays a row of controls out on as many lines as its width needs. LineOfEachControl turns a list
 * of widths into a line number for each control. Arrange builds those widths from the items and
 * groups neighbouring items with the same line number. It gives each line the height of its
 * tallest shown control and, when asked to apply, shares out what a line leaves among its
 * horizontally expanding items. heightForWidth only measures through Arrange and setGeometry
 * places through it, so the height Qt is told matches the lines later placed; fItems owns the
 * items and the destructor frees them.
 */
#include "ui/ControlLines.h"

#include <QSpacerItem>

#include <algorithm>

QList<int> LineOfEachControl(const QList<int> &widths, int spacing, int room)
{
    QList<int> lines;
    lines.reserve(widths.size());
    int line = 0;
    int used = 0;
    for (const int width : widths) {
        if (width > 0) {
            const int needs = used > 0 ? used + spacing + width : width;
            // The used > 0 test keeps a control wider than room on the line it starts, rather than
            // leaving an empty line before it.
            if (used > 0 && needs > room) {
                ++line;
                used = width;
            } else {
                used = needs;
            }
        }
        // A zero width still gets the current line, so hidden controls and spacers travel with the
        // control before them.
        lines << line;
    }
    return lines;
}

TControlLinesLayout::TControlLinesLayout(QWidget *parent)
    : QLayout(parent)
{
}

TControlLinesLayout::~TControlLinesLayout()
{
    // The layout owns its items, so it frees each one it still holds.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TControlLinesLayout::addStretch()
{
    // In Arrange a spacer has zero width and so never opens a line, but as an expanding item it
    // takes a share of what its line leaves.
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void TControlLinesLayout::addItem(QLayoutItem *item)
{
    fItems.append(item);
    // Dropping the cached geometry makes the next layout pass work the lines out again.
    invalidate();
}

QLayoutItem *TControlLinesLayout::takeAt(int index)
{
    if (index < 0 || index >= fItems.size())
        return nullptr;
    QLayoutItem *item = fItems.takeAt(index);
    invalidate();
    return item;
}

int TControlLinesLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The margins come off the width and go back onto the height; the rect's zero height is not
    // used, since Arrange only steps down from its top.
    return Arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize TControlLinesLayout::minimumSize() const
{
    // As narrow as its widest control; as high as the lines at that width.
    int widest = 0;
    for (QLayoutItem *item : fItems)
        if (!item->isEmpty())
            widest = std::max(widest, item->minimumSize().width());
    const QMargins margins = contentsMargins();
    return {widest + margins.left() + margins.right(), heightForWidth(widest + margins.left() + margins.right())};
}

QSize TControlLinesLayout::sizeHint() const
{
    // Every control on one line.
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : fItems) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TControlLinesLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The margins come off first, so Arrange places items inside them.
    Arrange(rect.marginsRemoved(contentsMargins()), true);
}

int TControlLinesLayout::LineCount(int width) const
{
    const QMargins margins = contentsMargins();
    QList<int> widths;
    for (QLayoutItem *item : fItems)
        widths << (item->isEmpty() || item->spacerItem() ? 0 : item->sizeHint().width());
    int lines = 0;
    // A line counts only when a shown control stands on it, so a line of spacers alone adds
    // nothing.
    const QList<int> lineOf = LineOfEachControl(widths, std::max(0, spacing()), width - margins.left() - margins.right());
    for (int i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            lines = std::max(lines, lineOf[i] + 1);
    return lines;
}

int TControlLinesLayout::Arrange(const QRect &rect, bool apply) const
{
    // A negative spacing is taken as no gap.
    const int gap = std::max(0, spacing());
    QList<int> widths;
    for (QLayoutItem *item : fItems) {
        const bool shown = !item->isEmpty() && !item->spacerItem();
        // A shown control asks at least its minimum width, but never more than the row: a hint of
        // 80 and a minimum of 120 in a row of 100 gives 100.
        widths << (shown ? std::min(std::max(item->sizeHint().width(), item->minimumSize().width()), rect.width()) : 0);
    }
    const QList<int> lines = LineOfEachControl(widths, gap, rect.width());
    int top = rect.top();
    int placedLines = 0;
    for (int first = 0; first < fItems.size();) {
        int last = first;
        // LineOfEachControl never goes back to an earlier line, so the items of one line are
        // neighbours and first..last is the whole line.
        while (last + 1 < fItems.size() && lines[last + 1] == lines[first])
            ++last;
        // What the line leaves goes to its controls that grow, in equal parts.
        int used = 0;
        int growing = 0;
        int height = 0;
        int shownCount = 0;
        for (int i = first; i <= last; ++i) {
            QLayoutItem *item = fItems[i];
            // Hidden controls are skipped, but spacers, which Qt reports as empty, still count as
            // growing.
            if (item->isEmpty() && !item->spacerItem())
                continue;
            if (!item->spacerItem()) {
                used += widths[i] + (shownCount > 0 ? gap : 0);
                ++shownCount;
                // A control with a height for its width gets that height at its given width, so a
                // control that wraps its text makes its line taller.
                height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(widths[i]) : item->sizeHint().height());
            }
            growing += (item->expandingDirections() & Qt::Horizontal) ? 1 : 0;
        }
        // Never negative, so a full line gives nothing to its growing items.
        const int left = std::max(0, rect.width() - used);
        // The gap goes only between lines that have height, so a line of spacers alone adds
        // neither height nor gap.
        if (height > 0 && placedLines > 0)
            top += gap;
        if (apply) {
            int x = rect.left();
            int placed = 0;
            const int share = growing > 0 ? left / growing : 0;
            // The remainder goes one pixel each to the first growing items: 10 left over 3 growers
            // gives 4, 3, 3.
            int rest = growing > 0 ? left - share * growing : 0;
            for (int i = first; i <= last; ++i) {
                QLayoutItem *item = fItems[i];
                if (item->isEmpty() && !item->spacerItem())
                    continue;
                int width = item->spacerItem() ? 0 : widths[i];
                if (item->expandingDirections() & Qt::Horizontal) {
                    width += share + (rest > 0 ? 1 : 0);
                    rest = std::max(0, rest - 1);
                }
                // Only a control after an earlier placed control gets a gap; spacers never do.
                if (!item->spacerItem() && placed > 0)
                    x += gap;
                // A control keeps its own height, in the middle of its line.
                const int own = std::max(item->sizeHint().height(), item->minimumSize().height());
                const int itemHeight = own > 0 ? std::min(height, own) : height;
                item->setGeometry(QRect(x, top + (height - itemHeight) / 2, width, itemHeight));
                x += width;
                placed += item->spacerItem() ? 0 : 1;
            }
        }
        if (height > 0) {
            top += height;
            ++placedLines;
        }
        first = last + 1;
    }
    // The height of all lines with content and the gaps between them.
    return top - rect.top();
}
