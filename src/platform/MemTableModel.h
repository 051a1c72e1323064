#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "platform/MemTableField.h"

class MemTable;
class QItemSelectionModel;

// A table model over one MemTable for grids: one column per shown field, the table's
// visible rows in its order. DisplayRole gives the text a grid shows (Currency as
// "€ 1.234,50", DateTime as "dd-MM-yyyy HH:mm", nothing for Booleans, which show as a check
// state in CheckStateRole); EditRole gives the stored value.
//
// It follows the table's signals, so it stays quiet while the table's controls are disabled
// and resets once when they are enabled again. With bindSelectionModel the table's cursor
// and the view's current row follow each other both ways.
class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(MemTable *table = nullptr, QObject *parent = nullptr);

    void setTable(MemTable *table);
    MemTable *table() const;

    // Per field name, without regard to case.
    void setColumnLabel(const QString &fieldName, const QString &label);
    void setFieldHidden(const QString &fieldName, bool hidden);
    bool isFieldHidden(const QString &fieldName) const;
    int fieldOfColumn(int column) const;            // -1 when out of range
    int columnOfField(const QString &fieldName) const;

    // Editing through the model (edit, set, post on the table); off by default.
    void setEditable(bool editable);

    // Off by default. When on, a refill of the table that keeps the shown columns (by name,
    // in order) and the number of rows changes the cells in place rather than resetting the
    // model: the views keep their scroll position and their layout, and repaint the rows
    // whose values changed (every row, for a table of more than RememberedValuesMax values).
    void setRefreshInPlace(bool inPlace);
    static constexpr int RememberedValuesMax = 10000;
    bool refreshesInPlace() const;

    void bindSelectionModel(QItemSelectionModel *selectionModel);

    // The text DisplayRole gives for a stored value of a field type.
    static QString displayText(const QVariant &stored, FieldType type);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void onReset();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onCursorMoved(int recNo);
    void onCurrentChanged(const QModelIndex &current);
    void rebuildColumns();
    QList<int> shownFields() const;
    bool refreshCellsInPlace();
    // The values of every row (hidden fields too: a row's look may follow them), kept while
    // refreshing in place so that a refill announces only the rows that changed.
    QList<QVariant> currentRowValues() const;
    void rememberRowValues();
    void forgetRowValues();
    void syncCurrentFromTable();
    int tableRow(int modelRow) const;

    // The table reports a row insert or removal after making it. While the model announces
    // it (between begin and end), the views must still see the rows as they were, so model
    // rows are mapped around the pending row.
    enum class Pending { None, Insert, Remove };

    QPointer<MemTable> m_table;
    QPointer<QItemSelectionModel> m_selection;
    QList<int> m_columns;                   // column -> field
    QStringList m_columnNames;              // column -> the name of its field when the views were told
    int m_rowCount = 0;                     // what the views were last told
    QHash<QString, QString> m_labels;       // lower-case field name -> label
    QSet<QString> m_hidden;                 // lower-case field names
    bool m_editable = false;
    bool m_refreshInPlace = false;
    QList<QVariant> m_rowValues;            // row-major, m_rowValuesWidth per row
    int m_rowValuesWidth = 0;
    bool m_rowValuesKnown = false;
    bool m_syncing = false;                 // true while the model moves the current index itself
    Pending m_pending = Pending::None;
    int m_pendingRow = -1;
};
