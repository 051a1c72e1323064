#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The group rows of a grid. Without a grouping every row of the source passes through as it
// is. With one, the rows that share a key stand together under a header row that shows the
// key and the number of rows; a header row can be collapsed, which hides its rows. Header
// rows map to no source row and cannot be selected, so a click on one never picks a record.
//
// Groups follow the grouping's order between their first rows; inside a group the rows keep
// the source's order, so sorting on another column sorts within every group.
class TTLGridGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    // The key of a source row, and whether one source row's key comes before another's.
    using TGroupKey = std::function<QString(int sourceRow)>;
    using TGroupLess = std::function<bool(int sourceRowA, int sourceRowB)>;
    struct TGroupRule {
        TGroupKey Key;
        TGroupLess Less;   // empty: the groups keep the order of their first rows
    };
    // Makes the rule for one layout. Every row is asked for its key each time the rows are
    // laid out; what a rule looks up once (a field, a text already formatted) holds while
    // that one layout is built and is looked up anew for the next.
    using TGroupRuleMaker = std::function<TGroupRule()>;

    // True in this role on header rows.
    static constexpr int GroupRowRole = Qt::UserRole + 400;

    explicit TTLGridGroupModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    // Groups the rows; collapsed groups stay collapsed over later changes of the rows while
    // the grouping stands. An empty rule maker ends the grouping.
    void setGrouping(TGroupRuleMaker rule);
    void clearGrouping();
    bool isGrouped() const { return bool(m_rule); }

    bool isGroupRow(int row) const;
    QString groupKey(int row) const;                // a header row's key; empty otherwise
    int groupSize(int row) const;                   // the rows under a header row
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void collapseAll();
    void expandAll();
    // Opens the group that holds a source row (no effect when it is open or not grouped).
    void expandGroupOf(int sourceRow);

    // The source row of a row (-1 for header rows and out of range) and back (-1 when the row
    // sits in a collapsed group).
    int sourceRowOf(int row) const;
    int rowOfSource(int sourceRow) const;

    // What a header row shows: an open or closed mark, the key and the number of rows.
    static QString GroupText(const QString &key, int count, bool expanded);

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Group {
        QString Key;
        QList<int> SourceRows;
        bool Expanded = true;
    };
    // One shown row: a header (SourceRow -1) or a source row of a group (Group -1 ungrouped).
    struct Row {
        int Group = -1;
        int SourceRow = -1;
    };
    struct Layout {
        QList<Group> Groups;
        QList<Row> Rows;
        QList<int> RowOfSource;                     // source row -> row, -1 when hidden
    };

    // Groups the source rows (asks every row's key) and lays out the rows.
    Layout buildLayout() const;
    // The shown rows of the groups as they are, open or closed.
    static void layOutRows(Layout &layout);
    void finishLayoutChange(Layout next);
    void setAllExpanded(bool expanded);
    int headerRowOf(int group) const;

    void onSourceLayoutAboutToBeChanged();
    void onSourceLayoutChanged();
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    TGroupRuleMaker m_rule;
    Layout m_layout;
    QSet<QString> m_collapsedKeys;

    // Kept over a source layout change: our persistent indexes and where they pointed.
    QList<QPersistentModelIndex> m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutSourceIndexes;   // invalid for header rows
    QList<std::optional<QString>> m_layoutGroupKeys;   // set for header rows
    QList<QMetaObject::Connection> m_sourceConnections;
};
