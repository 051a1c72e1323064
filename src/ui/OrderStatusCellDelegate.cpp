/*
 * Recolours the text of one column's cells. For each cell it matches the header caption, maps the
 * view row to the grid's data row, reads the status field there and turns the status into a
 * colour.
 */
#include "ui/OrderStatusCellDelegate.h"

#include "core/Helpers.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"

TOrderStatusCellDelegate::TOrderStatusCellDelegate(TTLGrid *grid, const QString &labelCaption, const QString &statusField)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
    , m_labelCaption(labelCaption)
    , m_statusField(statusField)
{
}

void TOrderStatusCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant caption = index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole);
    if (caption.toString() != m_labelCaption)
        return;
    MemTable *table = m_grid->BindedDataSet();
    // A negative data row means the view row has no record behind it.
    const int dataRow = m_grid->DataRowOf(index.row());
    if (!table || dataRow < 0)
        return;
    bool ok = false;
    const int status = table->valueAt(dataRow, m_statusField).toInt(&ok);
    if (!ok)
        return;
    const TAlphaColor colour = OrderStatusToColor(status);
    // A colour of 0 counts as no colour for that status, so the default palette stays.
    if (colour == 0)
        return;
    option->palette.setColor(QPalette::Text, QColor::fromRgba(colour));
    // Both roles are set so that a selected row keeps the status colour.
    option->palette.setColor(QPalette::HighlightedText, QColor::fromRgba(colour));
}
