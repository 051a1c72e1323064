#pragma once

#include "ui/PaintedText.h"
#include "ui/TLGrids.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QToolButton;

// The cells of a pick-list column: the text of the stored key, and a list that opens as soon
// as the cell is entered; choosing an entry stores its key at once.
class TTLGridPickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTLGridPickListDelegate(const QList<TTLGridPick> &picks, QObject *parent = nullptr);

    const QList<TTLGridPick> &Picks() const { return fPicks; }
    // The text of a key; empty when the list does not hold it.
    QString TextOf(const QVariant &key) const;

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QList<TTLGridPick> fPicks;
};

// The footer line of a grid: its texts painted under the columns of their fields, following
// the columns' widths and the horizontal scroll.
class TTLGridFooter : public QWidget, public IPaintsTexts {
    Q_OBJECT
public:
    explicit TTLGridFooter(TTLGrid *grid);

    // The texts under their columns, as painted.
    QList<TPaintedText> PaintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct TFooterText {
        QRect Rect;
        QString Text;
    };
    // The footer's texts of the columns shown, each in its column's rect less the cell's padding.
    QList<TFooterText> Texts() const;
    QFont TextFont() const;

    TTLGrid *fGrid;
};

// The buttons that insert, delete, post and cancel rows of the table a grid edits.
class TTLGridNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TTLGridNavigator(QWidget *parent = nullptr);

    void SetDataSet(MemTable *table);
    MemTable *DataSet() const { return fTable; }

    QToolButton *btnInsert = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnPost = nullptr;
    QToolButton *btnCancel = nullptr;

    // Runs before the navigator changes the table (e.g. to close an open cell editor).
    std::function<void()> BeforeAction;

private:
    void UpdateButtons();

    QPointer<MemTable> fTable;
    QList<QMetaObject::Connection> fConnections;
};
