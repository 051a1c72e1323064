/*
 * Builds a check-box picker with a title bar and a toggle that ticks or unticks every box, over a
 * scrollable grid holding one box per dataset row. Bind rebuilds the boxes from scratch and stores
 * each row's integer id in a dynamic property on its box. SelectedValueList and
 * SelectedValueListAsString read the ticked boxes' ids back in box order.
 */
#include "visitors/uFrameAssociation.h"

#include "platform/MemTable.h"
#include "ui/TLComponents.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Name of the dynamic property under which each box keeps its row's id.
const char *ValueProperty = "valueId";
}

QVBoxLayout *CreatePickerTitleBar(QWidget *picker, QLabel **title, TTLButton **selectAll)
{
    // No margins or spacing, so the toolbar sits flush with the picker's edges; callers add their
    // list below it in this layout.
    auto *root = new QVBoxLayout(picker);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *toolbar = new TTLToolbar(picker);
    *title = new QLabel(toolbar);
    (*title)->setObjectName(QStringLiteral("lblTitle"));
    toolbar->AddControl(*title, 1);
    *selectAll = new TTLButton(QStringLiteral("Alles"), TTLButtonType::btNormalButton, toolbar);
    (*selectAll)->setObjectName(QStringLiteral("btnSelectAll"));
    // Stays pressed: pressed ticks every box, released unticks them.
    (*selectAll)->setCheckable(true);
    toolbar->AddControl(*selectAll);
    root->addWidget(toolbar);
    return root;
}

TfrmAssociation::TfrmAssociation(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAssociation"));
    QVBoxLayout *root = CreatePickerTitleBar(this, &lblTitle, &btnSelectAll);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Container = new QWidget(ScrollBox);
    fGrid = new QGridLayout(Container);
    fGrid->setContentsMargins(0, 0, 0, 0);
    fGrid->setAlignment(Qt::AlignTop);
    ScrollBox->setWidget(Container);
    root->addWidget(ScrollBox, 1);

    // The toggle's pressed state is pushed to every box, so one click ticks or unticks them all.
    connect(btnSelectAll, &QToolButton::toggled, this, [this](bool on) { SelectAll(on); });
}

void TfrmAssociation::Bind(MemTable *dataset, const QString &valueField, const QList<int> &selected,
                           const QString &displayField)
{
    // Old boxes are deleted before the dataset check, so binding to a null or closed dataset
    // leaves an empty picker.
    qDeleteAll(fBoxes);
    fBoxes.clear();
    if (!dataset || !dataset->isActive())
        return;
    Container->setUpdatesEnabled(false);
    // A ColumnCount of zero or less is treated as one column. Boxes fill each row left to right:
    // with two columns, the fifth box (index 4) lands in grid row 2, column 0.
    const int columns = std::max(1, ColumnCount);
    // Read by row, so the dataset's cursor and bound controls stay as they are.
    for (int row = 0; row < dataset->recordCount(); ++row) {
        const int id = dataset->valueAt(row, valueField).toInt();
        auto *box = new QCheckBox(dataset->valueAt(row, displayField).toString(), Container);
        box->setProperty(ValueProperty, id);
        box->setContentsMargins(CheckboxMargin);
        // Each row gets its own box, so an id that appears twice gets two boxes, both ticked if it
        // is selected.
        box->setChecked(selected.contains(id));
        fGrid->addWidget(box, int(fBoxes.size()) / columns, int(fBoxes.size()) % columns);
        fBoxes.append(box);
    }
    Container->setUpdatesEnabled(true);
}

void TfrmAssociation::SelectAll(bool value)
{
    for (QCheckBox *box : fBoxes)
        box->setChecked(value);
}

QList<int> TfrmAssociation::SelectedValueList() const
{
    QList<int> ids;
    for (const QCheckBox *box : fBoxes) {
        if (box->isChecked())
            ids << box->property(ValueProperty).toInt();
    }
    return ids;
}

QString TfrmAssociation::SelectedValueListAsString() const
{
    QStringList parts;
    // For example, ticked boxes for 4 and 9 give "4,9".
    for (int id : SelectedValueList())
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
