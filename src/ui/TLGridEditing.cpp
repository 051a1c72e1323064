/*
 * Holds the grid's editing pieces. A delegate shows a key column as the texts of key/text picks
 * and edits it with a combo box. TTLGrid methods switch editing, put pick lists on columns, commit
 * an open editor and set footer texts. The footer is painted in a strip kept below the viewport
 * and lined up with the header sections. A navigator row of four buttons acts on a MemTable and
 * enables its buttons from the table's state.
 */
#include "ui/TLGridEditing.h"

#include "ui/TLGridModel.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

// ---- TTLGridPickListDelegate --------------------------------------------------------------

TTLGridPickListDelegate::TTLGridPickListDelegate(const QList<TTLGridPick> &picks, QObject *parent)
    : QStyledItemDelegate(parent)
    , fPicks(picks)
{
}

// Keys are compared as strings, so an int key 3 matches a pick keyed "3". The first matching pick
// wins, and a null, invalid or unknown key gives an empty text.
QString TTLGridPickListDelegate::TextOf(const QVariant &key) const
{
    if (key.isNull() || !key.isValid())
        return {};
    for (const TTLGridPick &pick : fPicks) {
        if (pick.Key.toString() == key.toString())
            return pick.Text;
    }
    return {};
}

QString TTLGridPickListDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return TextOf(value);
}

QWidget *TTLGridPickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("PickList"));
    // Each item carries its pick's key as item data, which setModelData stores.
    for (const TTLGridPick &pick : fPicks)
        combo->addItem(pick.Text, pick.Key);
    // The choice is stored as soon as it is made, and the editor goes.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        // createEditor is const while the signals are not, so the delegate is cast to emit them.
        auto *self = const_cast<TTLGridPickListDelegate *>(this);
        Q_EMIT self->commitData(combo);
        Q_EMIT self->closeEditor(combo);
    });
    // The list opens on the next event-loop turn, once the view has placed and shown the editor.
    // It is tied to the combo, so it does not run if the combo is gone first.
    QTimer::singleShot(0, combo, [combo] {
        if (combo->isVisible())
            combo->showPopup();
    });
    return combo;
}

void TTLGridPickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QVariant key = index.data(Qt::EditRole);
    const QString text = TextOf(key);
    // The item is found by its text, so with duplicate texts the first is chosen. A key with no
    // pick leaves no item selected.
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text));
}

void TTLGridPickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // Without a choice the model keeps its value.
    if (combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentData(), Qt::EditRole);
}

// ---- TTLGrid editing ----------------------------------------------------------------------

void TTLGrid::SetEditable(bool editable)
{
    m_editable = editable;
    m_source->setEditable(editable);
    // An editable grid opens an editor on any trigger and selects single cells; otherwise whole
    // rows are selected and nothing opens.
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void TTLGrid::SetColumnPickList(const QString &fieldName, const QList<TTLGridPick> &picks)
{
    const int column = m_source->columnOfField(fieldName);
    // An unknown field name changes nothing.
    if (column < 0)
        return;
    if (QAbstractItemDelegate *old = itemDelegateForColumn(column))
        old->deleteLater();
    setItemDelegateForColumn(column, new TTLGridPickListDelegate(picks, this));
}

void TTLGrid::CommitEditor()
{
    // Only an editor that is open at the current cell is committed; closing it with NoHint keeps
    // the current cell where it is.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TTLGrid::SetFooterText(const QString &fieldName, const QString &text)
{
    // Names are stored lower-cased, so FooterText looks them up without regard to case.
    m_footerTexts.insert(fieldName.toLower(), text);
    // The footer is made with the first text, and updateGeometries then reserves its strip.
    if (!m_footer) {
        m_footer = new TTLGridFooter(this);
        m_footer->setObjectName(QStringLiteral("GridFooter"));
        m_footer->show();
        updateGeometries();
    }
    m_footer->update();
}

QString TTLGrid::FooterText(const QString &fieldName) const
{
    return m_footerTexts.value(fieldName.toLower());
}

void TTLGrid::SetFooterHeight(int height)
{
    m_footerHeight = height;
    updateGeometries();
}

void TTLGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_footer)
        return;
    // A bottom viewport margin of the footer's height leaves a strip under the viewport. The
    // footer fills it at the viewport's left and width. QRect::bottom is the last pixel row, hence
    // the +1.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != m_footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), m_footerHeight);
    const QRect view = viewport()->geometry();
    m_footer->setGeometry(view.left(), view.bottom() + 1, view.width(), m_footerHeight);
}

// ---- TTLGridFooter ------------------------------------------------------------------------

TTLGridFooter::TTLGridFooter(TTLGrid *grid)
    : QWidget(grid)
    , fGrid(grid)
{
    QHeaderView *header = grid->horizontalHeader();
    // Text rects follow the header sections, so resizing, moving or scrolling columns repaints the
    // footer.
    connect(header, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

QFont TTLGridFooter::TextFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QList<TTLGridFooter::TFooterText> TTLGridFooter::Texts() const
{
    QList<TFooterText> texts;
    const MemTableModel *model = fGrid->GridModel()->memTableModel();
    // Without a table there are no texts.
    if (!model->table())
        return texts;
    const QHeaderView *header = fGrid->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        // Hidden columns and columns without a field get no text.
        if (header->isSectionHidden(column))
            continue;
        const int field = model->fieldOfColumn(column);
        if (field < 0)
            continue;
        const QString text = fGrid->FooterText(model->table()->fieldDef(field).name);
        if (text.isEmpty())
            continue;
        // Section positions are relative to the viewport, which has the footer's left edge. For
        // example, a section at 100 and 80 wide gives a text rect from 104, 72 wide, after the 4
        // px inset on each side.
        const QRect rect(header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        texts.append({rect.adjusted(4, 0, -4, 0), text});
    }
    return texts;
}

QList<TPaintedText> TTLGridFooter::PaintedTexts() const
{
    QList<TPaintedText> painted;
    const QFont bold = TextFont();
    const QFontMetrics metrics(bold);
    for (const TFooterText &text : Texts()) {
        if (!text.Rect.intersects(rect()))
            continue;
        // Only texts that reach into the footer are listed. The flag marks a text wider than its
        // rect.
        painted.append({text.Text, bold, text.Rect, metrics.horizontalAdvance(text.Text) > text.Rect.width(), {}});
    }
    return painted;
}

void TTLGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(TextFont());
    for (const TFooterText &text : Texts())
        painter.drawText(text.Rect, Qt::AlignRight | Qt::AlignVCenter, text.Text);
}

// ---- TTLGridNavigator ---------------------------------------------------------------------

namespace {

QToolButton *navigatorButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    // Each button is at least 40x36.
    button->setMinimumSize(40, 36);
    return button;
}

} // namespace

TTLGridNavigator::TTLGridNavigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GridNavigator"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    btnInsert = navigatorButton("btnInsert", QStringLiteral("+"), QStringLiteral("Regel toevoegen"), this);
    btnDelete = navigatorButton("btnDelete", QStringLiteral("\u2212"), QStringLiteral("Regel verwijderen"), this);
    btnPost = navigatorButton("btnPost", QStringLiteral("\u2713"), QStringLiteral("Wijziging vastleggen"), this);
    btnCancel = navigatorButton("btnCancel", QStringLiteral("\u2715"), QStringLiteral("Wijziging ongedaan maken"), this);
    for (QToolButton *button : {btnInsert, btnDelete, btnPost, btnCancel})
        layout->addWidget(button);
    layout->addStretch(1);
    // Each action does nothing without a table. BeforeAction, when set, runs first. The buttons
    // are refreshed afterwards, whether or not the table emitted any of the watched signals.
    const auto act = [this](const std::function<void(MemTable &)> &action) {
        return [this, action] {
            if (!fTable)
                return;
            if (BeforeAction)
                BeforeAction();
            action(*fTable);
            UpdateButtons();
        };
    };
    // The table keeps a row being inserted out of its rows until it is posted; the grid edits
    // rows cell by cell, so the new (empty) row is posted at once and edited like any other.
    connect(btnInsert, &QToolButton::clicked, this, act([](MemTable &t) {
                t.append();
                t.post();
                // The current row moves to the table's last row.
                t.last();
            }));
    connect(btnDelete, &QToolButton::clicked, this, act([](MemTable &t) {
                // During an insert, deleting drops the pending row; otherwise a row is deleted
                // only when one exists.
                if (t.state() == DataSetState::Insert)
                    t.cancel();
                else if (t.recordCount() > 0)
                    t.deleteRecord();
            }));
    connect(btnPost, &QToolButton::clicked, this, act([](MemTable &t) { t.post(); }));
    connect(btnCancel, &QToolButton::clicked, this, act([](MemTable &t) { t.cancel(); }));
    UpdateButtons();
}

void TTLGridNavigator::SetDataSet(MemTable *table)
{
    // Connections to the previous table are dropped, so it no longer updates these buttons. A null
    // table leaves all but the button logic disconnected.
    for (const QMetaObject::Connection &connection : std::as_const(fConnections))
        disconnect(connection);
    fConnections.clear();
    fTable = table;
    if (table) {
        fConnections << connect(table, &MemTable::stateChanged, this, &TTLGridNavigator::UpdateButtons)
                     << connect(table, &MemTable::dataReset, this, &TTLGridNavigator::UpdateButtons)
                     << connect(table, &MemTable::rowInserted, this, &TTLGridNavigator::UpdateButtons)
                     << connect(table, &MemTable::rowRemoved, this, &TTLGridNavigator::UpdateButtons);
    }
    UpdateButtons();
}

void TTLGridNavigator::UpdateButtons()
{
    // Insert needs an active table. Delete also needs rows or a pending edit. Post and Cancel need
    // Edit or Insert state. For example, an empty active table that is not editing enables only
    // Insert.
    const bool active = fTable && fTable->isActive();
    const bool editing = active && (fTable->state() == DataSetState::Edit || fTable->state() == DataSetState::Insert);
    btnInsert->setEnabled(active);
    btnDelete->setEnabled(active && (fTable->recordCount() > 0 || editing));
    btnPost->setEnabled(editing);
    btnCancel->setEnabled(editing);
}
