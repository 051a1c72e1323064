#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

#include "platform/MemTableField.h"
#include "ui/TLGridGroupModel.h"

class MemTableModel;

// What a grid column shows of its field beyond the table's own data.
struct TTLGridColumnInfo {
    QString DisplayFormat;   // date-times: a QDateTime format; empty for the default
    Qt::Alignment Alignment; // horizontal; none: the table model's (numbers right, texts left)
};

// The sort and filter layer between a grid and its MemTableModel.
//
// Sorting compares the stored values, not the texts: amounts as amounts, date-times in time
// order, numbers as numbers, texts alphabetically without regard to case, and rows whose
// values tie keep the table's order. sort(-1) gives the table's own order back.
//
// A column filter keeps the rows whose shown text in that column equals one of the accepted
// texts; the filters of several columns all apply.
class TTLGridModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // The default date-time text of a grid: Dutch short day name, day, month, two-digit year
    // and the time ("di 05-03-24 19:30").
    static const QString DefaultDateTimeFormat;

    explicit TTLGridModel(QObject *parent = nullptr);

    void setMemTableModel(MemTableModel *model);
    void setSourceModel(QAbstractItemModel *source) override;
    MemTableModel *memTableModel() const;

    void setColumnInfo(int column, const TTLGridColumnInfo &info);
    void clearColumnInfo();

    void setColumnFilter(int column, const QStringList &acceptedTexts);
    void clearColumnFilter(int column);
    void clearColumnFilters();
    bool hasColumnFilter(int column) const;
    QStringList columnFilter(int column) const;
    // The different texts of a column over the rows that the other columns' filters leave,
    // sorted like the column: what a filter drop-down offers.
    QStringList distinctTexts(int column) const;

    // The table row behind a view row, -1 when out of range; and back.
    int sourceRowOf(int viewRow) const;
    int viewRowOf(int sourceRow) const;

    // The text the grid shows of a field of a table row, also of a field without a column
    // (empty for an unknown field).
    QString fieldText(int sourceRow, const QString &fieldName, const QString &displayFormat = {}) const;

    // Grouping on a field: each view row's key is the field's text (as fieldText gives it),
    // and groups go in the order of their values (as sorting compares them). The field is
    // looked up once, and each different date-time is written once, so a rule holds only
    // while the table and the rows stay as they are. An unknown field gives empty keys in no
    // order.
    TTLGridGroupModel::TGroupRule groupRule(const QString &fieldName, const QString &displayFormat = {}) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A stored value as a cell shows it (date-times in the column's format).
    static QString textOf(const QVariant &stored, FieldType type, const QString &displayFormat);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString shownText(int sourceRow, int column) const;

    // The table row behind each view row, asked of the proxy once after each change of the
    // rows: grouping and the row heights ask it of every row, and the proxy's own answer
    // costs a lookup of its mapping each time. Empty until asked.
    static constexpr int UnknownSourceRow = -2;
    mutable std::vector<int> m_sourceRowOfView;
    // Every change of which row stands where, in the view or in its table, is announced
    // before and after it; each of these forgets the rows known.
    QList<QMetaObject::Connection> forgetSourceRowsOnEveryMoveOf(QAbstractItemModel *model);
    QList<QMetaObject::Connection> m_sourceMoveConnections;

    QHash<int, TTLGridColumnInfo> m_columnInfo;
    QHash<int, QStringList> m_columnFilters;
};
