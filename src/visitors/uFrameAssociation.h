#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

class MemTable;
class QCheckBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TTLButton;

// The top of both pickers: the title and the select-all toggle in a toolbar, first in the
// picker's vertical layout (returned).
QVBoxLayout *CreatePickerTitleBar(QWidget *picker, QLabel **title, TTLButton **selectAll);

// A titled list of check boxes, one per row of a dataset, in ColumnCount columns, with a
// select-all toggle: the visitor's interests (genres).
class TfrmAssociation : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAssociation(QWidget *parent = nullptr);

    int ColumnCount = 2;
    QMargins CheckboxMargin{3, 3, 3, 3};

    QLabel *lblTitle = nullptr;
    TTLButton *btnSelectAll = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *Container = nullptr;

    // One box per row of the open dataset: text from the display field, ticked when its value
    // (an integer id) is among `selected`. The dataset's cursor stays where it was.
    void Bind(MemTable *dataset, const QString &valueField, const QList<int> &selected, const QString &displayField);
    void SelectAll(bool value);
    QList<int> SelectedValueList() const;
    // The ticked ids joined by "," in box order; empty when none is ticked.
    QString SelectedValueListAsString() const;
    const QList<QCheckBox *> &Boxes() const { return fBoxes; }

private:
    QGridLayout *fGrid = nullptr;
    QList<QCheckBox *> fBoxes;
};
