/*
 * Builds a flat, checkable list from a dataset of rows that have parents, under the title bar
 * shared with the association picker. Bind keeps only rows whose parent id is positive and
 * remembers ticked ids that got no item. SelectedValueListAsString adds those ids back, so ids
 * from rows without an item are still returned.
 */
#include "visitors/uFrameHierarchy.h"

#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "visitors/uFrameAssociation.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data roles that hold the row's own id and its parent's id.
constexpr int ValueRole = Qt::UserRole;
constexpr int ParentRole = Qt::UserRole + 1;
}

TframeHierarchy::TframeHierarchy(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameHierarchy"));
    QVBoxLayout *root = CreatePickerTitleBar(this, &lblTitle, &btnSelectAll);

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setRootIsDecorated(false);
    root->addWidget(TreeView, 1);

    connect(btnSelectAll, &QToolButton::toggled, this, [this](bool on) { SelectAll(on); });
}

void TframeHierarchy::Bind(MemTable *dataset, const QString &valueField, const QList<int> &selected,
                           const QString &displayField, const QString &parentField)
{
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    treeList.clear();
    // Starts with every selected id, and each id that gets an item is removed below. For example,
    // selected {3, 7} where only row 7 has an item leaves {3}.
    UnshownSelected = selected;
    if (dataset && dataset->isActive()) {
        for (int row = 0; row < dataset->recordCount(); ++row) {
            const int parentId = dataset->valueAt(row, parentField).toInt();
            // Rows whose parent id is not positive, such as 0 or an empty value converted to 0,
            // get no item.
            if (parentId <= 0)
                continue;
            const int id = dataset->valueAt(row, valueField).toInt();
            auto *item = new QTreeWidgetItem(TreeView, {dataset->valueAt(row, displayField).toString()});
            item->setData(0, ValueRole, id);
            item->setData(0, ParentRole, parentId);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, selected.contains(id) ? Qt::Checked : Qt::Unchecked);
            treeList.append(item);
            UnshownSelected.removeAll(id);
        }
    }
    TreeView->expandAll();
    TreeView->setUpdatesEnabled(true);
}

// Only the toggle and the tree follow the flag; the title label stays as it is.
void TframeHierarchy::DoEnable(bool enabled)
{
    btnSelectAll->setEnabled(enabled);
    TreeView->setEnabled(enabled);
}

void TframeHierarchy::SelectAll(bool value)
{
    // Affects only shown items; the ids in UnshownSelected stay in the result whatever the toggle
    // says.
    for (QTreeWidgetItem *item : treeList)
        item->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
}

QString TframeHierarchy::SelectedValueListAsString() const
{
    QStringList parts;
    for (const QTreeWidgetItem *item : treeList) {
        if (item->checkState(0) == Qt::Checked)
            parts << QString::number(item->data(0, ValueRole).toInt());
    }
    // Appended after the shown items' ids, so they come last in the string.
    for (int id : UnshownSelected)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
