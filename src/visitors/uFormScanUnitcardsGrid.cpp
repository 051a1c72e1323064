/*
 * Shows the scan dialog's lines in a grid. A table model reads row by row straight from the
 * order-line MemTable and writes only the card code back into it. The model resets on every
 * structural change of the table and redraws a single row when that row's values change. A
 * delegate paints the Remove and Action cells as buttons and reports clicks on them. It also opens
 * a line edit for the code, whose Enter commits the code and signals it, and a combo for the
 * voucher, whose choice is signalled but not written. The view wires in the delegate, fixes the
 * row height and stretches the message column itself.
 */
#include "visitors/uFormScanUnitcardsGrid.h"

#include "core/uTranslatorHelp.h"
#include "platform/DutchDates.h"
#include "platform/MemTable.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// An opaque light green used as the background of validated rows.
constexpr QRgb ValidatedGreen = 0xFF90EE90;
// Used both for every row and for the header, and neither can be resized by the user.
constexpr int RowHeight = 36;

// The enum's values are the column indexes, and TScanColumn::Count is the number of columns.
int col(TScanColumn column)
{
    return int(column);
}

bool isButtonColumn(int column)
{
    return column == col(TScanColumn::Remove) || column == col(TScanColumn::Action);
}

} // namespace

// ------------------------------------------------------------------------------------- model

TScanUnitCardsModel::TScanUnitCardsModel(MemTable *lines, TGiftCardKind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , fLines(lines)
    , fKind(kind)
{
    // The header has to cover both captions, since each row's button shows whichever of the two
    // fits its state.
    ActionCaption = Translate(TLangRes::Redeem) + u'/' + Translate(TLangRes::UnRedeem);
    // Inserts, removals, reloads and opening or closing all reset the whole model rather than
    // reporting exact ranges.
    connect(lines, &MemTable::dataReset, this, &TScanUnitCardsModel::Reset);
    connect(lines, &MemTable::rowInserted, this, &TScanUnitCardsModel::Reset);
    connect(lines, &MemTable::rowRemoved, this, &TScanUnitCardsModel::Reset);
    connect(lines, &MemTable::activeChanged, this, &TScanUnitCardsModel::Reset);
    // The whole row is reported, because validation changes the colours of every cell in it, not
    // just the changed field.
    connect(lines, &MemTable::rowChanged, this, [this](int row) {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TScanUnitCardsModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// Reads by row index without moving the table's cursor. Returns an invalid QVariant when the model
// has no table.
QVariant TScanUnitCardsModel::Value(int row, const char *field) const
{
    return fLines ? fLines->valueAt(row, QString::fromLatin1(field)) : QVariant();
}

int TScanUnitCardsModel::rowCount(const QModelIndex &parent) const
{
    // A closed table shows zero rows, so the view never asks for values from it.
    return parent.isValid() || !fLines || !fLines->isActive() ? 0 : fLines->recordCount();
}

int TScanUnitCardsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : col(TScanColumn::Count);
}

// InternalCardOk drives the row's colours, the Ok check, the action text and which cells can be
// edited.
bool TScanUnitCardsModel::RowValidated(int row) const
{
    return Value(row, "InternalCardOk").toBool();
}

QString TScanUnitCardsModel::ActionText(int row) const
{
    return RowValidated(row) ? Translate(TLangRes::UnRedeem) : Translate(TLangRes::Redeem);
}

QVariant TScanUnitCardsModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index past the table's end, for example one kept by the view across a
    // removal.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const auto column = TScanColumn(index.column());
    if (role == Qt::BackgroundRole)
        return RowValidated(row) ? QVariant(QColor::fromRgba(ValidatedGreen)) : QVariant();
    if (role == Qt::ForegroundRole)
        return RowValidated(row) ? QVariant(QColor(Qt::black)) : QVariant();
    // The Ok column shows only a check box; its display text is empty.
    if (role == Qt::CheckStateRole && column == TScanColumn::Ok)
        return RowValidated(row) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && column == TScanColumn::Message)
        return Value(row, "InternalCardMessage");
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case TScanColumn::Remove:
        // This text is the caption that the delegate draws on the row's button.
        return QStringLiteral("Verwijder");
    case TScanColumn::Action:
        return ActionText(row);
    case TScanColumn::Code:
        return Value(row, "ExternalRef1");
    case TScanColumn::TicketType:
        return Value(row, "TicketTypeName");
    case TScanColumn::Voucher:
        return Value(row, "InterSolveChosenVoucherTitle");
    case TScanColumn::Start:
        return dutchDateTimeText(Value(row, "ShowDateTimeStart").toDateTime(), QStringLiteral("ddd d MMM HH:mm"));
    case TScanColumn::Title:
        return Value(row, "ShowTitle");
    case TScanColumn::Ok:
        return {};
    case TScanColumn::Message:
        return Value(row, "InternalCardMessage");
    case TScanColumn::Count:
        break;
    }
    return {};
}

QVariant TScanUnitCardsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (TScanColumn(section)) {
    case TScanColumn::Remove: return QStringLiteral("Verwijder");
    case TScanColumn::Action: return ActionCaption;
    case TScanColumn::Code: return QStringLiteral("Barcode pas");
    case TScanColumn::TicketType: return QStringLiteral("Kaartsoort");
    case TScanColumn::Voucher: return QStringLiteral("Voucher");
    case TScanColumn::Start: return QStringLiteral("Start");
    case TScanColumn::Title: return QStringLiteral("Titel");
    case TScanColumn::Ok: return QStringLiteral("Ok");
    case TScanColumn::Message: return QStringLiteral("Kaart bericht");
    case TScanColumn::Count: break;
    }
    return {};
}

Qt::ItemFlags TScanUnitCardsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool validated = RowValidated(index.row());
    switch (TScanColumn(index.column())) {
    case TScanColumn::Code:
        // A registered visit or a charge is cancelled with the code it was made with: that
        // code stays until the card is handed back. A unit card has done nothing on the server
        // yet, so its code may change (and loses its check).
        if (fKind == TGiftCardKind::VeltrixWalletAsUnit || !validated)
            result |= Qt::ItemIsEditable;
        break;
    case TScanColumn::Voucher:
        // A voucher can be picked only for a coupon line that is not yet validated, and only when
        // VouchersAvailable says the card carries vouchers.
        if (fKind == TGiftCardKind::InterSolveCoupon && !validated && VouchersAvailable)
            result |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return result;
}

// Only the Code column accepts edits, and only while flags allows them. The row is made current in
// the table with the 1-based setRecNo, so row 0 is record 1. Writing back the same code returns
// true without an edit or an OnCodeEdited call, so committing an unchanged code leaves the line's
// check as it is.
bool TScanUnitCardsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !fLines || !(flags(index) & Qt::ItemIsEditable)
        || TScanColumn(index.column()) != TScanColumn::Code)
        return false;
    const QString code = value.toString();
    if (!fLines->setRecNo(index.row() + 1))
        return false;
    if (fLines->asString(QStringLiteral("ExternalRef1")) == code)
        return true;
    fLines->edit();
    fLines->setValue(QStringLiteral("ExternalRef1"), code);
    fLines->post();
    if (OnCodeEdited)
        OnCodeEdited(index.row());
    return true;
}

// ---------------------------------------------------------------------------------- delegate

void TScanUnitCardsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Only the Remove and Action cells are drawn as raised push buttons, inset by 2 pixels. Their
    // text comes from the model's display role.
    if (!isButtonColumn(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(2, 2, -2, -2);
    button.text = index.data(Qt::DisplayRole).toString();
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget *widget = option.widget;
    // Uses the view's own style when there is a widget, otherwise the application style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

// The voucher combo lists "title  (id)" with the id as item data and starts with nothing selected.
// An unset Vouchers function gives an empty list. The code editor is remembered together with its
// row, so eventFilter can recognise it and know which line it belongs to.
QWidget *TScanUnitCardsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (TScanColumn(index.column()) == TScanColumn::Voucher) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbVoucher"));
        const QList<TScanVoucherChoice> vouchers = Vouchers ? Vouchers() : QList<TScanVoucherChoice>();
        for (const TScanVoucherChoice &voucher : vouchers)
            combo->addItem(voucher.Title + QStringLiteral("  (") + voucher.VoucherId + u')', voucher.VoucherId);
        combo->setCurrentIndex(-1);
        const int row = index.row();
        // The captured copy of the list lets the chosen index map onto exactly the entries shown,
        // and the captured row ties the choice to the line the editor was opened for.
        connect(combo, &QComboBox::activated, this, [this, combo, row, vouchers](int chosen) {
            if (chosen < 0 || chosen >= vouchers.size())
                return;
            const TScanVoucherChoice voucher = vouchers.at(chosen);
            // Signals cannot be emitted from a const member, and createEditor is const.
            auto *self = const_cast<TScanUnitCardsDelegate *>(this);
            Q_EMIT self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            Q_EMIT self->VoucherChosen(row, voucher);
        });
        return combo;
    }
    if (TScanColumn(index.column()) == TScanColumn::Code) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edtCardCode"));
        fCodeEditor = edit;
        fCodeRow = index.row();
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TScanUnitCardsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The combo always opens with nothing selected, so the cashier must make a choice for
        // VoucherChosen to fire.
        combo->setCurrentIndex(-1);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TScanUnitCardsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The voucher is written into its line only once the line carries the voucher's ticket type.
    if (qobject_cast<QComboBox *>(editor))
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

// In button cells, only a left-button release inside the cell counts as a click, and it reports
// the column and row. Presses and double clicks there are consumed so they start no editing. All
// other cells get the default handling.
bool TScanUnitCardsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (isButtonColumn(index.column())) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            Q_EMIT ButtonClicked(TScanColumn(index.column()), index.row());
            return true;
        }
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// fCodeEditor is cleared before anything else, so a further Enter from the closing editor goes the
// default way. The data is committed before CodeEntered, so whoever handles the signal already
// finds the new code in ExternalRef1.
bool TScanUnitCardsDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // A scanner ends its code with Enter: the code is written into its line and checked.
    if (watched == fCodeEditor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *editor = static_cast<QWidget *>(watched);
            const int row = fCodeRow;
            fCodeEditor = nullptr;
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            Q_EMIT CodeEntered(row);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// -------------------------------------------------------------------------------------- grid

TScanUnitCardsGrid::TScanUnitCardsGrid(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("GridLines"));
    fDelegate = new TScanUnitCardsDelegate(this);
    setItemDelegate(fDelegate);
    // With every trigger on, a cell becoming current is enough to open its editor, which EditCode
    // takes into account.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(RowHeight);
    // The message column fills the rest itself (FillMessageColumn): a stretched last section
    // would shrink below its caption in a narrow dialog.
    horizontalHeader()->setStretchLastSection(false);
    setWordWrap(false);
}

// Pushes an open editor's text into the model before the dialog reads the line. Does nothing when
// no editor is open.
void TScanUnitCardsGrid::CommitPendingEdit()
{
    QWidget *editor = OpenEditor();
    if (editor && state() == QAbstractItemView::EditingState) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget *TScanUnitCardsGrid::OpenEditor() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

// Rows out of range are ignored. The Code cell is made current, scrolled into view and given
// focus, and an editor is opened only if the cell is editable and none is open yet.
void TScanUnitCardsGrid::EditCode(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex cell = model()->index(row, int(TScanColumn::Code));
    setCurrentIndex(cell);
    scrollTo(cell);
    setFocus();
    // Becoming current may have opened the editor already.
    if ((model()->flags(cell) & Qt::ItemIsEditable) && !indexWidget(cell))
        edit(cell);
}

// The cell's rectangle in viewport coordinates; empty when there is no model.
QRect TScanUnitCardsGrid::ButtonRect(TScanColumn column, int row) const
{
    return model() ? visualRect(model()->index(row, int(column))) : QRect();
}

// Takes effect at once, without waiting for the next resize.
void TScanUnitCardsGrid::SetLeastMessageWidth(int width)
{
    fLeastMessageWidth = width;
    FillMessageColumn();
}

void TScanUnitCardsGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    FillMessageColumn();
}

// The message column gets the viewport width left over after the visible columns before it, but
// never less than fLeastMessageWidth. With a viewport of 1200, 700 used by the other columns and a
// minimum of 250, it gets 500. With a viewport of 900 it would get 200, so it gets 250 and the
// view scrolls sideways.
void TScanUnitCardsGrid::FillMessageColumn()
{
    if (!model())
        return;
    const int message = int(TScanColumn::Message);
    int others = 0;
    for (int column = 0; column < message; ++column) {
        if (!isColumnHidden(column))
            others += horizontalHeader()->sectionSize(column);
    }
    horizontalHeader()->resizeSection(message, qMax(fLeastMessageWidth, viewport()->width() - others));
}
