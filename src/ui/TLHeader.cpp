/*
 * A horizontal column header made of push-button items laid out left to right, ending in a filler
 * item that takes the remaining width. Each item owns a sort glyph, a hidden filter button and two
 * thin splitter widgets at its edges. The item's eventFilter on those splitters resizes it or its
 * left neighbour, and its mouse handlers turn a press, move and release into either a click that
 * cycles the sort order or a drag that moves the item. Items call back into the header (IndexOf,
 * IndexAtX, MoveItem, UpdateSortOrder, RealignItems) and emit the header's signals. The header
 * keeps the item order in m_items and the multi-column sort in m_sorted, and re-lays out and
 * re-styles corners after each add, remove or move.
 */
#include "ui/TLHeader.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

// Handed back through RemoveItem's error output when the filler or a null item is asked to be
// removed.
const QString TTLHeader::CannotDeleteLastItemText = QStringLiteral("You cannot delete a column by default");

// ---------------------------------------------------------------------------------------
// TTLHeaderItem
// ---------------------------------------------------------------------------------------

TTLHeaderItem::TTLHeaderItem(const QString &text, TTLHeader *header)
    : QPushButton(text, header)
    , m_header(header)
{
    setObjectName(QStringLiteral("headeritemstyle"));
    // With no focus policy, clicking an item does not take keyboard focus away from the widget
    // that has it.
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(MinimalWidth);

    // The glyph sits at a fixed 20x20 spot near the top-left corner and passes mouse events
    // through, so presses on it still reach the button's click and drag handling.
    m_sortGlyph = new QLabel(this);
    m_sortGlyph->setGeometry(5, 5, 20, 20);
    m_sortGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sortGlyph->hide();

    // The filter button stays hidden until setShowFilter, and its click is re-emitted as the
    // item's FilterClicked.
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("speedbuttonstyle"));
    m_filterButton->setFixedWidth(FilterButtonWidth);
    m_filterButton->setFocusPolicy(Qt::NoFocus);
    m_filterButton->hide();
    connect(m_filterButton, &QToolButton::clicked, this, &TTLHeaderItem::FilterClicked);

    // The item filters its own splitters' events in eventFilter; PlaceChildren gives them their
    // geometry.
    for (QWidget **splitter : {&m_leftSplitter, &m_rightSplitter}) {
        *splitter = new QWidget(this);
        (*splitter)->setCursor(Qt::SizeHorCursor);
        (*splitter)->setFixedWidth(SplitterWidth);
        (*splitter)->installEventFilter(this);
    }
    PlaceChildren();
    UpdateItemStyle();
}

// -1 for the filler, which is not in m_items, and also once the header is gone.
int TTLHeaderItem::Index() const { return m_header ? m_header->IndexOf(this) : -1; }

void TTLHeaderItem::setSortOrder(THeaderSortOrder order)
{
    m_sortOrder = order;
    UpdateGlyph();
}

void TTLHeaderItem::UpdateGlyph()
{
    // Sort order none only hides the glyph; the old pixmap stays on the label.
    if (m_sortOrder == THeaderSortOrder::sohNone) {
        m_sortGlyph->hide();
        return;
    }
    if (m_header) {
        // Image 0 is used for ascending and image 1 for descending; a missing image gives a null
        // icon and so an empty glyph that is still shown.
        const QIcon icon = m_header->Image(m_sortOrder == THeaderSortOrder::sohAscending ? 0 : 1);
        m_sortGlyph->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(20, 20));
    }
    m_sortGlyph->show();
}

void TTLHeaderItem::setShowFilter(bool show)
{
    m_showFilter = show;
    // The filter icon is reloaded from image 2 on every call, which is how setImages pushes new
    // images to the items.
    if (m_header)
        m_filterButton->setIcon(m_header->Image(2));
    m_filterButton->setVisible(show);
    PlaceChildren();
    // RightMargin switches between 30 and 4 with the filter, so the stylesheet padding must be
    // rebuilt.
    UpdateItemStyle();
}

void TTLHeaderItem::setAssociatedControl(QWidget *control)
{
    m_associated = control;
    // The control's width is pinned to the item's now, and resizeEvent keeps it in step
    // afterwards.
    if (control)
        control->setFixedWidth(width());
}

void TTLHeaderItem::PlaceChildren()
{
    // Example: at width 100 the left splitter covers x 0 to 3, the right one 97 to 100, and the
    // filter button 72 to 97, just left of the right splitter.
    m_leftSplitter->setGeometry(0, 0, SplitterWidth, height());
    m_rightSplitter->setGeometry(width() - SplitterWidth, 0, SplitterWidth, height());
    m_filterButton->setGeometry(width() - SplitterWidth - FilterButtonWidth, 0, FilterButtonWidth, height());
}

void TTLHeaderItem::UpdateItemStyle()
{
    // The whole stylesheet is rebuilt each time: padding-right leaves room for the filter button,
    // and the corner rule set by ApplyCorners is appended.
    setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px; padding-right: %1px; %2")
                      .arg(RightMargin())
                      .arg(m_cornerStyle));
}

void TTLHeaderItem::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // After the base resize, the splitters and filter button are re-anchored to the new edges and
    // the associated control follows the width.
    PlaceChildren();
    if (m_associated)
        m_associated->setFixedWidth(width());
}

void TTLHeaderItem::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms click or drag handling; whether it becomes a drag is decided in
    // mouseMoveEvent.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressPos = event->position().toPoint();
    }
    QPushButton::mousePressEvent(event);
}

void TTLHeaderItem::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts once the left button has moved more than 3 px (Manhattan distance) from the
    // press, with reordering on and not on the filler. setDown(false) drops the pressed look, and
    // the base handler is skipped while dragging.
    if (m_pressed && !m_dragging && !IsLastItem() && m_header && m_header->DragReorder()
        && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() > DragThreshold) {
        m_dragging = true;
        setDown(false);
    }
    if (!m_dragging)
        QPushButton::mouseMoveEvent(event);
}

void TTLHeaderItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Both flags are read and cleared before any return, so the next press starts fresh.
    const bool wasDragging = m_dragging;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    m_dragging = false;
    // Releases of other buttons go only to QPushButton: no sort change and no OnItemClick.
    if (event->button() != Qt::LeftButton || !m_header) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    if (wasDragging) {
        setDown(false);
        // The drop point is mapped into header coordinates. IndexAtX skips the dragged item, and
        // MoveItem clamps the index and emits OnRealignItem; a drag never counts as a click.
        const int target = m_header->IndexAtX(mapTo(m_header, event->position().toPoint()).x(), this);
        m_header->MoveItem(this, target);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
    // A release outside the item, or with no left press recorded, changes nothing further.
    if (!wasPressed || !rect().contains(event->position().toPoint()))
        return;
    // The filler never sorts, and with sorting disabled the order stays as it is, but OnItemClick
    // is still emitted in both cases.
    if (!IsLastItem() && m_header->SortingEnabled()) {
        switch (m_sortOrder) {
        case THeaderSortOrder::sohNone:
            setSortOrder(THeaderSortOrder::sohAscending);
            break;
        case THeaderSortOrder::sohAscending:
            setSortOrder(THeaderSortOrder::sohDescending);
            break;
        case THeaderSortOrder::sohDescending:
            setSortOrder(THeaderSortOrder::sohNone);
            break;
        }
        // Ctrl held adds this item to the multi-column sort instead of replacing it.
        m_header->UpdateSortOrder(this, event->modifiers() & Qt::ControlModifier);
    }
    Q_EMIT m_header->OnItemClick(this);
}

bool TTLHeaderItem::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object go to the base class.
    if (watched != m_leftSplitter && watched != m_rightSplitter)
        return QPushButton::eventFilter(watched, event);
    // Returning false lets the splitter handle the event normally, so no sizing happens.
    if (!m_header || !m_header->Sizing() || IsLastItem())
        return false;
    auto *splitter = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The left splitter sizes the neighbour on the left; the first item has none.
        TTLHeaderItem *target = splitter == m_rightSplitter ? this : m_header->GetHeaderItem(Index() - 1);
        // On the first item's left splitter the press is swallowed, but no sizing starts.
        if (!target)
            return true;
        m_activeSplitter = splitter;
        // Global coordinates are used because sizing the left neighbour realigns this item, and
        // with it the splitter, under the mouse.
        m_splitterStartX = int(mouse->globalPosition().x());
        m_splitterStartWidth = target->width();
        return true;
    }
    case QEvent::MouseMove: {
        if (m_activeSplitter != splitter)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        TTLHeaderItem *target = splitter == m_rightSplitter ? this : m_header->GetHeaderItem(Index() - 1);
        if (!target)
            return true;
        // Example: start width 100 at global x 500; the mouse at 460 gives 60, and at 430 gives
        // 30, which is raised to 50.
        const int newWidth = std::max(MinimalWidth, m_splitterStartWidth + int(mouse->globalPosition().x()) - m_splitterStartX);
        if (newWidth != target->width()) {
            target->resize(newWidth, target->height());
            // RealignItems shifts every later item. OnResizeItem fires on each width change, while
            // OnHeaderItemResized fires once on release.
            m_header->RealignItems();
            Q_EMIT m_header->OnResizeItem(target);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_activeSplitter != splitter)
            return false;
        m_activeSplitter = nullptr;
        TTLHeaderItem *target = splitter == m_rightSplitter ? this : m_header->GetHeaderItem(Index() - 1);
        if (target)
            Q_EMIT m_header->OnHeaderItemResized(target);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// TLastItem
// ---------------------------------------------------------------------------------------

TLastItem::TLastItem(TTLHeader *header)
    : TTLHeaderItem(QString(), header)
{
    // Hiding the splitters keeps the filler from being sized; eventFilter also refuses it through
    // IsLastItem.
    m_leftSplitter->hide();
    m_rightSplitter->hide();
}

// ---------------------------------------------------------------------------------------
// TTLHeader
// ---------------------------------------------------------------------------------------

TTLHeader::TTLHeader(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(30);
    // The filler must exist before RealignItems, which positions it unconditionally.
    m_lastItem = new TLastItem(this);
    RealignItems();
}

TTLHeader::~TTLHeader()
{
    // Qt deletes the items after this header's own part is gone; an event reaching an item
    // meanwhile (a hide, a leave) must not call into what is left of it.
    for (TTLHeaderItem *item : std::as_const(m_items))
        item->m_header = nullptr;
    if (m_lastItem)
        m_lastItem->m_header = nullptr;
}

TTLHeaderItem *TTLHeader::AddItem(const QString &text, int width)
{
    auto *item = new TTLHeaderItem(text, this);
    // Widths below MinimalWidth are raised to 50, and the height follows the header.
    item->resize(std::max(width, TTLHeaderItem::MinimalWidth), height());
    m_items.append(item);
    // A child added to an already visible header stays hidden unless it is shown explicitly.
    item->show();
    RealignItems();
    ApplyCorners();
    return item;
}

bool TTLHeader::RemoveItem(TTLHeaderItem *item, QString *error)
{
    if (!item || item->IsLastItem()) {
        if (error)
            *error = CannotDeleteLastItemText;
        return false;
    }
    // An item that is not in this header gives false with no error text.
    if (!m_items.removeOne(item))
        return false;
    // No OnHeaderSortUpdate is emitted here, even when the removed item was part of the sort.
    m_sorted.removeAll(item);
    delete item;
    RealignItems();
    ApplyCorners();
    return true;
}

// Out-of-range indexes, -1 included, give nullptr; the splitter code relies on this for the first
// item.
TTLHeaderItem *TTLHeader::GetHeaderItem(int index) const { return m_items.value(index, nullptr); }

int TTLHeader::IndexOf(const TTLHeaderItem *item) const
{
    return int(m_items.indexOf(const_cast<TTLHeaderItem *>(item)));
}

void TTLHeader::MoveItem(TTLHeaderItem *item, int newIndex)
{
    const int oldIndex = IndexOf(item);
    if (oldIndex < 0)
        return;
    // Example: with 4 items, MoveItem(item, 10) moves the item to index 3.
    newIndex = std::clamp(newIndex, 0, Count() - 1);
    if (newIndex == oldIndex) {
        // The same index still re-lays out the items, but emits nothing.
        RealignItems();
        return;
    }
    m_items.move(oldIndex, newIndex);
    RealignItems();
    ApplyCorners();
    Q_EMIT OnRealignItem(item, oldIndex, newIndex);
}

int TTLHeader::IndexAtX(int x, const TTLHeaderItem *dragged) const
{
    // The place among the other items: after every item whose middle lies left of x.
    int index = 0;
    // Example: items centred at x 50, 150 and 250, the first being dragged, dropped at x 200: only
    // centre 150 lies left of 200, so the index is 1.
    for (const TTLHeaderItem *item : m_items)
        if (item != dragged && item->geometry().center().x() < x)
            ++index;
    return index;
}

void TTLHeader::setCornerRadius(int radius)
{
    // A radius of 0 or less removes all rounded corners.
    m_cornerRadius = radius;
    ApplyCorners();
}

void TTLHeader::setImages(const QList<QIcon> &images)
{
    m_images = images;
    for (TTLHeaderItem *item : std::as_const(m_items)) {
        item->UpdateGlyph();
        item->setShowFilter(item->ShowFilter());
    }
}

void TTLHeader::UpdateSortOrder(TTLHeaderItem *item, bool withCtrl)
{
    // Entries for items deleted since the last call are dropped first.
    m_sorted.removeIf([](const QPointer<TTLHeaderItem> &p) { return p.isNull(); });
    if (withCtrl) {
        // With Ctrl the item is added at the end, so the string keeps the order in which columns
        // were first sorted; an item already in the list keeps its place.
        if (!m_sorted.contains(item))
            m_sorted.append(item);
    } else {
        // Without Ctrl every other sorted item goes back to none, which hides its glyph, and the
        // list becomes this item alone.
        for (const QPointer<TTLHeaderItem> &other : std::as_const(m_sorted))
            if (other != item)
                other->setSortOrder(THeaderSortOrder::sohNone);
        m_sorted = {item};
    }
    // An item cycled back to none leaves the list in both cases.
    if (item->SortOrder() == THeaderSortOrder::sohNone)
        m_sorted.removeAll(item);
    // While loading, the glyphs and m_sorted still change; only the signal is held back.
    if (!m_loading)
        Q_EMIT OnHeaderSortUpdate(BuildSortOrderString());
}

QList<TTLHeaderItem *> TTLHeader::SortedItems() const
{
    QList<TTLHeaderItem *> items;
    for (const QPointer<TTLHeaderItem> &item : m_sorted)
        if (item)
            items.append(item);
    return items;
}

QString TTLHeader::BuildSortOrderString() const
{
    QString text;
    for (const TTLHeaderItem *item : SortedItems()) {
        // Example: "name" ascending then "date" descending gives "name;date DESC;"; items with no
        // field name are skipped.
        if (item->FieldName().isEmpty() || item->SortOrder() == THeaderSortOrder::sohNone)
            continue;
        text += item->FieldName()
            + (item->SortOrder() == THeaderSortOrder::sohAscending ? QStringLiteral(";") : QStringLiteral(" DESC;"));
    }
    return text;
}

void TTLHeader::RealignItems()
{
    int x = 0;
    for (TTLHeaderItem *item : std::as_const(m_items)) {
        // Example: header 400 wide, items 100 and 120: the filler starts at 220 and is 180 wide.
        // With the header only 250 wide, the filler is still 50 and runs past the right edge.
        const int width = std::max(item->width(), TTLHeaderItem::MinimalWidth);
        item->setGeometry(x, 0, width, height());
        x += width;
    }
    m_lastItem->setGeometry(x, 0, std::max(TTLHeaderItem::MinimalWidth, width() - x), height());
}

void TTLHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RealignItems();
}

void TTLHeader::ApplyCorners()
{
    // The first item rounds the header's top-left corner, the filler its top-right one.
    const QString radius = QString::number(m_cornerRadius);
    // Every item is cleared first, so an item that was first before a move loses its rounding.
    for (TTLHeaderItem *item : std::as_const(m_items))
        item->m_cornerStyle.clear();
    if (m_cornerRadius > 0 && !m_items.isEmpty())
        m_items.first()->m_cornerStyle = QStringLiteral("border-top-left-radius: %1px;").arg(radius);
    // The filler keeps its right rounding even when there are no items.
    m_lastItem->m_cornerStyle
        = m_cornerRadius > 0 ? QStringLiteral("border-top-right-radius: %1px;").arg(radius) : QString();
    // The styles are reapplied because UpdateItemStyle builds each item's sheet from
    // m_cornerStyle.
    for (TTLHeaderItem *item : std::as_const(m_items))
        item->UpdateItemStyle();
    m_lastItem->UpdateItemStyle();
}
