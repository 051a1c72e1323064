#pragma once

#include <QStyledItemDelegate>

class TTLGrid;

// Paints the status label column of an order list in the colour of the row's order status.
// A status without a colour of its own keeps the grid's ordinary text colour.
class TOrderStatusCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `statusField` holds the status (hidden beside the label); the label column is found by
    // its caption each time, so saved column orders and rebinds do not matter.
    TOrderStatusCellDelegate(TTLGrid *grid, const QString &labelCaption, const QString &statusField);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    TTLGrid *m_grid;
    QString m_labelCaption;
    QString m_statusField;
};
