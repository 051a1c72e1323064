/*
 * A horizontal header view that draws a sort mark and, when switched on, a drop-down filter button
 * at the right of each filterable section wide enough to hold one. It turns mouse input into
 * separate signals: a filter button click, a sort click, a user resize, and the end of a resize
 * drag. Press and release share state (the pressed section, whether the press hit a filter button,
 * whether a drag resized a section). A release counts as a click only when it uses the left button
 * on the section pressed and no resize happened in between.
 */
#include "ui/TLGrids.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int FilterButtonWidth = 18;
constexpr int FilterButtonRightMargin = 4;
} // namespace

TTLGridHeader::TTLGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Programmatic resizes (binding, the stretched last column) are no user choice to save.
    connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        // sectionResized fires for every resize; only those during a left-button drag are
        // reported.
        if (m_userDragging) {
            // A resize cancels the filter press and marks the press as a resize, so its release
            // sorts nothing.
            m_pressedOnFilter = false;
            m_resizedDuringPress = true;
            Q_EMIT sectionResizedByUser(section, newSize);
        }
    });
}

void TTLGridHeader::setFilterButtonsVisible(bool visible)
{
    m_filterButtons = visible;
    viewport()->update();
}

void TTLGridHeader::setSectionFilterable(int section, bool filterable)
{
    // removeAll before append keeps each section listed at most once.
    m_unfilterable.removeAll(section);
    if (!filterable)
        m_unfilterable.append(section);
    viewport()->update();
}

bool TTLGridHeader::sectionFilterable(int section) const { return !m_unfilterable.contains(section); }

void TTLGridHeader::setSectionFiltered(int section, bool filtered)
{
    m_filtered.removeAll(section);
    if (filtered)
        m_filtered.append(section);
    viewport()->update();
}

QRect TTLGridHeader::filterButtonRect(int section) const
{
    if (!m_filterButtons || section < 0 || section >= count() || isSectionHidden(section)
        || !sectionFilterable(section))
        return {};
    const int size = sectionSize(section);
    // Sections narrower than two buttons (36 px) get no button.
    if (size < FilterButtonWidth * 2)
        return {};
    // In viewport coordinates: a section at 100 with width 120 gives right 216, so the button
    // spans x 198 to 215.
    const int right = sectionViewportPosition(section) + size - FilterButtonRightMargin;
    return QRect(right - FilterButtonWidth, 0, FilterButtonWidth, height());
}

int TTLGridHeader::filterButtonRoom(int section) const
{
    // Unlike filterButtonRect this does not check the section's width: it gives the room a
    // filterable section shown with buttons on would use.
    if (!m_filterButtons || section < 0 || section >= count() || isSectionHidden(section) || !sectionFilterable(section))
        return 0;
    return FilterButtonWidth + FilterButtonRightMargin;
}

void TTLGridHeader::setSortMark(int section, Qt::SortOrder order)
{
    m_sortSection = section;
    m_sortOrder = order;
    viewport()->update();
}

void TTLGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const QRect button = filterButtonRect(logicalIndex);
    const bool sorted = logicalIndex == m_sortSection;
    if (button.isEmpty() && !sorted)
        return;
    painter->save();
    // The style may leave an empty clip behind after drawing the section.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::ButtonText);
    if (sorted) {
        // Left of the filter button, or at the right edge when the section has none.
        const int right = button.isEmpty() ? rect.right() - FilterButtonRightMargin : button.left();
        const QPointF tip(right - 8, rect.center().y());
        QPainterPath mark;
        // Ascending puts the base 3 px below centre and the point 3 px above, so the triangle
        // points up; descending points down.
        const qreal dy = m_sortOrder == Qt::AscendingOrder ? -3 : 3;
        mark.moveTo(tip.x() - 4, tip.y() - dy);
        mark.lineTo(tip.x() + 4, tip.y() - dy);
        mark.lineTo(tip.x(), tip.y() + dy);
        mark.closeSubpath();
        painter->fillPath(mark, colour);
    }
    if (button.isEmpty()) {
        painter->restore();
        return;
    }
    const QPointF centre = QRectF(button).center();
    QPainterPath arrow;
    // A downward triangle 10 px wide and 6 px tall, filled while the section is filtered and
    // outlined otherwise.
    arrow.moveTo(centre.x() - 5, centre.y() - 3);
    arrow.lineTo(centre.x() + 5, centre.y() - 3);
    arrow.lineTo(centre.x(), centre.y() + 3);
    arrow.closeSubpath();
    if (m_filtered.contains(logicalIndex))
        painter->fillPath(arrow, colour);
    else
        painter->strokePath(arrow, QPen(colour, 1));
    painter->restore();
}

void TTLGridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    m_pressedSection = logicalIndexAt(pos);
    m_resizedDuringPress = false;
    // A press on a filter button never reaches QHeaderView, so it starts no sort, resize or move.
    m_pressedOnFilter = event->button() == Qt::LeftButton && filterButtonRect(m_pressedSection).contains(pos);
    if (m_pressedOnFilter)
        return;
    m_userDragging = event->button() == Qt::LeftButton;
    QHeaderView::mousePressEvent(event);
}

void TTLGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    // The press flags are read and reset before the base release runs, so the next press starts
    // clean.
    const bool wasPressedOnFilter = m_pressedOnFilter;
    const bool wasDragging = m_userDragging;
    m_pressedOnFilter = false;
    // The base handler only gets the release when it also got the press.
    if (!wasPressedOnFilter)
        QHeaderView::mouseReleaseEvent(event);
    m_userDragging = false;
    // A drag resizes a column pixel by pixel; the cashier's choice is what stands at release.
    if (wasDragging && m_resizedDuringPress)
        Q_EMIT userResizeFinished();
    // A click needs the left button and must end on the section it started on.
    if (event->button() != Qt::LeftButton || section < 0 || section != m_pressedSection)
        return;
    if (wasPressedOnFilter) {
        // The filter click counts only if the release is still inside the button.
        if (filterButtonRect(section).contains(pos))
            Q_EMIT filterButtonClicked(section);
    } else if (wasDragging && !m_resizedDuringPress) {
        Q_EMIT sortClicked(section);
    }
}
