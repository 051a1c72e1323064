#pragma once

#include <QList>
#include <QWidget>

class MemTable;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TTLButton;

// A titled tree of check boxes with a select-all toggle: the visitor's characteristics. The
// groups (rows without a parent) are not shown; their members stand on one flat level.
class TframeHierarchy : public QWidget {
    Q_OBJECT
public:
    explicit TframeHierarchy(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    TTLButton *btnSelectAll = nullptr;
    QTreeWidget *TreeView = nullptr;
    // The items of the last Bind, in creation order (the tree owns them).
    QList<QTreeWidgetItem *> treeList;
    // Ticked ids the tree does not show (a group itself): they stay ticked.
    QList<int> UnshownSelected;

    void Bind(MemTable *dataset, const QString &valueField, const QList<int> &selected, const QString &displayField,
              const QString &parentField);
    void DoEnable(bool enabled);
    void SelectAll(bool value);
    // The ticked items' ids in creation order, then the ticked ids the tree does not show.
    QString SelectedValueListAsString() const;
};
