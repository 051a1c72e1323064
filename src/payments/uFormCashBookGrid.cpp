/*
 * Shows a cash book's payment rows in a table view. The model over the payment MemTable lets only
 * the counted amount ("OmzetKas") be edited, and not on the cash payment type's row; it also picks
 * each cell's colours. The delegate turns typed text into whole-cent Currency. The grid starts an
 * edit on Enter and asks for a width that fits every visible column. Because setData checks flags,
 * ReadOnly and the cash-row rule apply to every writer, not only the view. CommitPendingEdit
 * depends on the delegate recording the editor it last created.
 */
#include "payments/uFormCashBookGrid.h"

#include "core/Helpers.h"
#include "platform/MemTable.h"
#include "payments/CashBookRules.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace {

// Background of every counted-amount cell, whatever the row's till or value.
constexpr QRgb SteelBlue = 0xFFB0C4DE;

} // namespace

TCashBookPaymentModel::TCashBookPaymentModel(MemTable *table, QObject *parent) : MemTableModel(table, parent)
{
    // The base model is made editable, but flags below takes editing back from every cell except
    // the counted amount.
    setEditable(true);
    setColumnLabel(QStringLiteral("name"), QStringLiteral("Betaalwijze"));
    setColumnLabel(QStringLiteral("TheoOmzet"), QStringLiteral("Theo. omzet"));
    setColumnLabel(QStringLiteral("OmzetKas"), QStringLiteral("Omzet kas"));
    setColumnLabel(QStringLiteral("Verschil"), QStringLiteral("Verschil"));
    setFieldHidden(QStringLiteral("id"), true);
    setFieldHidden(QStringLiteral("isInCurrentKassa"), true);
    setFieldHidden(QStringLiteral("sortOrder"), true);
}

// An invalid index never matches, so the colour and edit rules below skip it.
bool TCashBookPaymentModel::IsColumn(const QModelIndex &index, const char *field) const
{
    return index.isValid() && index.column() == columnOfField(QString::fromLatin1(field));
}

// Reads the row's value through its column when the field has one. Otherwise it reads the table
// directly at the same row. With no table the result is an invalid QVariant.
QVariant TCashBookPaymentModel::RowValue(const QModelIndex &index, const char *field) const
{
    const int column = columnOfField(QString::fromLatin1(field));
    if (column >= 0)
        return MemTableModel::data(this->index(index.row(), column), Qt::EditRole);
    MemTable *rows = table();
    return rows ? rows->valueAt(index.row(), QString::fromLatin1(field)) : QVariant();
}

QVariant TCashBookPaymentModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && IsColumn(index, "OmzetKas"))
        return QColor::fromRgba(SteelBlue);
    // The checks run in order. The counted amount is always black, even on another till's row. A
    // negative difference shows in the alert colour before the grey check, so another till's
    // shortage is still flagged. Grey applies only when neither rule matched.
    if (role == Qt::ForegroundRole) {
        if (IsColumn(index, "OmzetKas"))
            return QColor(Qt::black);
        if (IsColumn(index, "Verschil") && RowValue(index, "Verschil").value<Currency>() < Currency())
            return QColor::fromRgba(GetAlertColor());
        if (!RowValue(index, "isInCurrentKassa").toBool())
            return QColor::fromRgba(GetGrayColor());
    }
    return MemTableModel::data(index, role);
}

Qt::ItemFlags TCashBookPaymentModel::flags(const QModelIndex &index) const
{
    // Editing is cleared first and then given back only to the counted-amount cell of a non-cash
    // row while ReadOnly is false.
    Qt::ItemFlags result = MemTableModel::flags(index) & ~Qt::ItemIsEditable;
    if (!ReadOnly && IsColumn(index, "OmzetKas") && RowValue(index, "id").toInt() != CashPaymentTypeId)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TCashBookPaymentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Writes go through the same rule as the view, so code calling setData cannot fill a cash or
    // read-only cell either.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    return MemTableModel::setData(index, value, role);
}

QWidget *TCashBookAmountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("edtOmzetKas"));
    // Recorded so CommitPendingEdit can find the open editor.
    OpenEditor = editor;
    return editor;
}

void TCashBookAmountDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const Currency amount = index.data(Qt::EditRole).value<Currency>();
    // Shows the amount with a comma, and selects it all so the first keystroke replaces the old
    // value.
    line->setText(amount.toInvariantText().replace(u'.', u','));
    line->selectAll();
}

void TCashBookAmountDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    QString text = line->text().trimmed();
    // Both separators mean decimals here: nobody types thousands in a counted amount.
    text.replace(u'.', u',');
    bool ok = false;
    // A counted amount is whole cents, rounded once as typed ("10,005" counts 10,01).
    const Currency amount = text.isEmpty() ? Currency() : StrToCurrAsSingle(text, &ok).roundedToCents();
    // Text that does not parse leaves the row unchanged. Empty text writes a zero amount.
    if (!text.isEmpty() && !ok)
        return;
    model->setData(index, QVariant::fromValue(amount), Qt::EditRole);
}

TCashBookPaymentGrid::TCashBookPaymentGrid(QWidget *parent) : QTableView(parent)
{
    m_delegate = new TCashBookAmountDelegate(this);
    setItemDelegate(m_delegate);
    // AnyKeyPressed lets typing a digit on a selected cell open its editor straight away.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TCashBookPaymentGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    // New rows or amounts may ask for wider columns: the layout asks the grid again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
}

QSize TCashBookPaymentGrid::minimumSizeHint() const
{
    // Counts both frame edges and the vertical scroll bar's width, even when that bar is hidden.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->sizeHint().width();
    const QHeaderView *header = horizontalHeader();
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section))
            width += std::max(header->sectionSizeHint(section), sizeHintForColumn(section));
    return {width, QTableView::minimumSizeHint().height()};
}

void TCashBookPaymentGrid::CommitPendingEdit()
{
    QWidget *editor = m_delegate->OpenEditor;
    // Cleared before the check, so a later call never reuses the same editor. The QPointer is
    // already null if the editor was destroyed.
    m_delegate->OpenEditor = nullptr;
    // Commits only while the view is still editing, so an editor that was already closed is not
    // written twice.
    if (editor && state() == QAbstractItemView::EditingState) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TCashBookPaymentGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter in a row starts its edit; the editor's Enter commits it (the delegate's own rule).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().isValid() && (model()->flags(currentIndex()) & Qt::ItemIsEditable)) {
        // Returns here so the base class does not also move the cursor on this Enter.
        edit(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}
