#pragma once

// The lines of the card scan as the cashier works them: a remove and an action button per row,
// the card code typed or scanned in place (a scanner's Enter validates it), the voucher picked
// from the looked-up card's list, and the line's card state. Rows whose card is validated are
// light green.

#include "core/uCommon.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class MemTable;

enum class TScanColumn { Remove, Action, Code, TicketType, Voucher, Start, Title, Ok, Message, Count };

// A voucher the drop-down offers.
struct TScanVoucherChoice {
    QString VoucherId;
    QString Title;
};

class TScanUnitCardsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TScanUnitCardsModel(MemTable *lines, TGiftCardKind kind, QObject *parent = nullptr);

    // The action column's caption; set again after every registration.
    QString ActionCaption;
    // The drop-down may be opened (a card with vouchers was looked up).
    bool VouchersAvailable = false;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The action button's text of a row: "Teruggeven" once its card is validated.
    QString ActionText(int row) const;
    bool RowValidated(int row) const;
    // Runs after the cashier changed a code in place (the dialog undoes a unit card's check).
    std::function<void(int row)> OnCodeEdited;

private:
    void Reset();
    QVariant Value(int row, const char *field) const;

    QPointer<MemTable> fLines;
    TGiftCardKind fKind;
};

class TScanUnitCardsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TScanUnitCardsDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    // What the voucher drop-down lists; asked when it opens.
    std::function<QList<TScanVoucherChoice>()> Vouchers;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void ButtonClicked(TScanColumn column, int row);
    // Enter in the code editor, after the code was written into its line.
    void CodeEntered(int row);
    void VoucherChosen(int row, const TScanVoucherChoice &voucher);

private:
    mutable QPointer<QWidget> fCodeEditor;
    mutable int fCodeRow = -1;
};

class TScanUnitCardsGrid : public QTableView {
    Q_OBJECT
public:
    explicit TScanUnitCardsGrid(QWidget *parent = nullptr);

    TScanUnitCardsDelegate *Delegate() const { return fDelegate; }
    // Writes a code still being typed into its line, as leaving the cell would.
    void CommitPendingEdit();
    // Puts the focus in the code cell of a row, its editor open.
    void EditCode(int row);
    QWidget *OpenEditor() const;
    QRect ButtonRect(TScanColumn column, int row) const;
    // The message column takes what the others leave, never less than this.
    void SetLeastMessageWidth(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillMessageColumn();

    int fLeastMessageWidth = 220;
    TScanUnitCardsDelegate *fDelegate = nullptr;
};
