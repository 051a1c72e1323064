#pragma once

// The payment rows of a cash book: a view over its payment table where only the counted
// amount is edited, with the colours that tell the cashier where to look.

#include "platform/MemTableModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

// Colours and editability of the payment rows: the cash row's counted amount follows the
// drawer and is not typed; rows of other tills are grey; a shortage shows in the alert colour.
class TCashBookPaymentModel : public MemTableModel {
    Q_OBJECT
public:
    explicit TCashBookPaymentModel(MemTable *table, QObject *parent = nullptr);

    bool ReadOnly = false;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool IsColumn(const QModelIndex &index, const char *field) const;
    QVariant RowValue(const QModelIndex &index, const char *field) const;
};

// Amounts are typed the Dutch way; a typed "." is the decimal separator too.
class TCashBookAmountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    mutable QPointer<QWidget> OpenEditor;
};

class TCashBookPaymentGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCashBookPaymentGrid(QWidget *parent = nullptr);
    TCashBookAmountDelegate *AmountDelegate() const { return m_delegate; }
    // Writes a cell still being edited into its row, as leaving the cell would.
    void CommitPendingEdit();
    // Each column as wide as its caption and its widest amount, the last one taking the rest:
    // the grid asks for the width that shows them all whole.
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TCashBookAmountDelegate *m_delegate = nullptr;
};
