#include "ui/TLGrids.h"
#include "ui/TLGridEditing.h"

#include "ui/TLGridGroupModel.h"
#include "ui/TLGridModel.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QScroller>

#include <algorithm>
#include <cmath>

namespace {

const QString SettingPropertyName = QStringLiteral("Visible");
// The first entry of a column's filter drop-down: shows all rows again.
const QString ShowAllText = QStringLiteral("(Alles tonen)");

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float
        || type == FieldType::Currency;
}

} // namespace

// A view hears of each resized or moved column on its own and settles its scroll bars on a
// timer, after the next paint, which then costs a repaint of its own. Within a batch the
// header keeps quiet; at its end the view settles once and repaints with the rest.
TTLGrid::TColumnBatch::TColumnBatch(TTLGrid *grid) : m_grid(grid), m_wasBlocked(grid->m_header->signalsBlocked())
{
    // Reading where the columns stand lays out what the header still has pending, at a cost a
    // large grid feels: only a grid that refreshes in place (bound again after every change)
    // looks.
    if (m_grid->m_columnBatchDepth++ == 0 && m_grid->m_source->refreshesInPlace())
        m_columnsBefore = m_grid->ColumnPlacement();
    m_grid->m_header->blockSignals(true);
}

TTLGrid::TColumnBatch::~TColumnBatch()
{
    if (m_grid->m_columnBatchDepth == 1) {
        // The header lays out what waits (the stretched last column) while its signals are
        // still held: each section it resizes would have the view repaint the column on a
        // timer, after the paint that follows. The view is laid out and repainted whole below.
        m_grid->KeepStretchedColumnWhole();
        m_grid->m_header->length();
    }
    m_grid->m_header->blockSignals(m_wasBlocked);
    if (--m_grid->m_columnBatchDepth > 0)
        return;
    // A bind within the batch left its rows to be laid out here, with the final widths (and a
    // layout repaints the rows itself).
    m_grid->executeDelayedItemsLayout();
    m_grid->updateGeometries();
    // The view heard nothing of the columns the batch moved or resized.
    if (!m_columnsBefore.isEmpty() && m_grid->ColumnPlacement() == m_columnsBefore)
        return;
    m_grid->viewport()->update();
    if (m_grid->m_footer)
        m_grid->m_footer->update();
}

QList<int> TTLGrid::ColumnPlacement() const
{
    QList<int> placement;
    placement.reserve(m_header->count() * 3 + 1);
    for (int logical = 0; logical < m_header->count(); ++logical)
        placement << m_header->visualIndex(logical) << m_header->sectionSize(logical)
                  << (m_header->isSectionHidden(logical) ? 1 : 0);
    placement << m_header->offset();
    return placement;
}

TTLGrid::TTLGrid(QWidget *parent)
    : QTableView(parent)
{
    m_header = new TTLGridHeader(this);
    setHorizontalHeader(m_header);
    m_source = new MemTableModel(nullptr, this);
    m_proxy = new TTLGridModel(this);
    m_proxy->setMemTableModel(m_source);
    m_groups = new TTLGridGroupModel(this);
    m_groups->setSourceModel(m_proxy);
    setModel(m_groups);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(36);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(false);
    setWordWrap(false);
    {
        // Latin cell texts are laid out without kerning: every repaint lays out each cell's
        // text several times. Scripts that need shaping still get it. Only the strategy is
        // set, so the grid keeps following the font of the screen it is on.
        QFont cells;
        cells.setStyleStrategy(QFont::PreferNoShaping);
        setFont(cells);
    }
    setSortingEnabled(false);
    m_header->setSortIndicatorShown(false);
    m_header->setMinimumSectionSize(1);
    // The counter's screens are touch screens: a finger drags the list.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);

    connect(this, &QTableView::clicked, this, &TTLGrid::OnCellClicked);
    // The view's reset (a bind, a refill) comes first: it gives the header back its defaults.
    connect(m_groups, &QAbstractItemModel::modelReset, this, [this]() {
        ReapplyColumnLayout();
        ApplyRowLayout();
        FitColumnsToTextWhenAsked();
    });
    connect(m_groups, &QAbstractItemModel::rowsInserted, this, &TTLGrid::FitColumnsToTextWhenAsked);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TTLGrid::ApplyFilters);
    connect(m_groups, &QAbstractItemModel::layoutChanged, this, &TTLGrid::ApplyRowLayout);
    connect(m_groups, &QAbstractItemModel::rowsInserted, this, &TTLGrid::ApplyRowLayout);
    connect(m_groups, &QAbstractItemModel::rowsRemoved, this, &TTLGrid::ApplyRowLayout);
    // Widths set by the host or the user stay when the table is refilled.
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { RecordColumnWidth(logical, newSize); });
    connect(m_header, &TTLGridHeader::sortClicked, this,
            [this](int logical) { SortClick(GridColumnOfLogical(logical)); });
    connect(m_header, &TTLGridHeader::sectionResizedByUser, this, &TTLGrid::OnUserResizedColumn);
    connect(m_header, &TTLGridHeader::userResizeFinished, this, &TTLGrid::SaveColumnWidths);
    connect(m_header, &TTLGridHeader::filterButtonClicked, this,
            [this](int logical) { ShowFilterDropDown(GridColumnOfLogical(logical)); });
    ApplyColours();
}

TTLGrid::~TTLGrid() = default;

void TTLGrid::RecordColumnWidth(int logical, int width)
{
    const int column = GridColumnOfLogical(logical);
    if (m_applyingLayout || column < 0 || column >= m_columnWidths.size())
        return;
    // The stretched last column's width follows the grid's, not a choice.
    if (m_stretchLast && m_header->visualIndex(logical) == m_header->count() - 1)
        return;
    m_columnWidths[column] = width;
    // Another column took or gave room: the stretched one may have to stop or start stretching.
    if (m_columnBatchDepth == 0)
        KeepStretchedColumnWhole();
}

void TTLGrid::KeepStretchedColumnWhole()
{
    if (!m_stretchLast || m_applyingLayout)
        return;
    int last = -1;
    for (int visual = m_header->count() - 1; visual >= 0 && last < 0; --visual)
        if (!m_header->isSectionHidden(m_header->logicalIndex(visual)))
            last = m_header->logicalIndex(visual);
    if (last < 0)
        return;
    // Without a minimum of the host's the header's own stretch stands.
    const int minimum = ColumnMinWidth(GridColumnOfLogical(last));
    if (minimum <= 0) {
        if (!m_header->stretchLastSection())
            m_header->setStretchLastSection(true);
        return;
    }
    int others = 0;
    for (int logical = 0; logical < m_header->count(); ++logical)
        if (logical != last && !m_header->isSectionHidden(logical))
            others += m_header->sectionSize(logical);
    const bool stretch = viewport()->width() - others >= minimum;
    if (stretch == m_header->stretchLastSection() && (stretch || m_header->sectionSize(last) == minimum))
        return;
    m_applyingLayout = true;
    m_header->setStretchLastSection(stretch);
    if (!stretch)
        m_header->resizeSection(last, minimum);
    m_applyingLayout = false;
}

void TTLGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    KeepStretchedColumnWhole();
}

std::optional<int> TTLGrid::ParseSavedWidth(const QString &text)
{
    QString number = text.trimmed();
    // Written with the number format of the machine that saved it: the last separator is the
    // decimal one, any other is grouping.
    const qsizetype decimal = std::max(number.lastIndexOf(QLatin1Char(',')), number.lastIndexOf(QLatin1Char('.')));
    if (decimal >= 0) {
        QString whole = number.left(decimal);
        whole.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        number = whole + QLatin1Char('.') + number.mid(decimal + 1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return int(std::nearbyint(value));   // the default rounding mode: ties to even
}

int TTLGrid::ClampWidth(int width) const
{
    width = std::max(width, int(std::ceil(m_minColumnWidth)));
    if (m_maxColumnWidth != -1)
        width = std::min(width, int(m_maxColumnWidth));
    return std::max(width, 1);
}

void TTLGrid::BindGrid(MemTable *DataSet, const TTLGridBindOptions &options)
{
    m_dataSet = DataSet;
    fSaveAppSettings = options.SaveAppSettings;
    m_minColumnWidth = options.MinColumnWidth;
    m_maxColumnWidth = options.MaxColumnWidth;

    // The fields: the given ones that the table has, or all of the table's.
    QList<TTLGridField> fields;
    if (DataSet) {
        if (!options.Fields.isEmpty()) {
            for (const TTLGridField &field : options.Fields)
                if (field.Visible && DataSet->hasField(field.FieldName))
                    fields.append(field);
        } else {
            for (const FieldDef &def : DataSet->fieldDefs()) {
                TTLGridField field;
                field.FieldName = def.name;
                fields.append(field);
            }
        }
    }

    // A grid reads its saved widths once; later binds use the list in memory.
    if (!m_settingsLoaded && options.LoadAppSettings) {
        fSettings = options.LoadAppSettings(objectName());
        m_settingsLoaded = true;
    }
    for (TTLGridField &field : fields) {
        const auto saved = std::find_if(fSettings.cbegin(), fSettings.cend(),
                                        [&](const TAppSetting &s) { return s.Id == field.Caption(); });
        if (saved != fSettings.cend())
            if (const std::optional<int> width = ParseSavedWidth(saved->Value))
                field.DisplayWidth = *width;
    }
    // Bound again to the same table with the same columns: the model stays, and so does what
    // the view shows until the cells change.
    const bool keepModel = m_source->refreshesInPlace() && DataSet && m_source->table() == DataSet
        && std::equal(fields.cbegin(), fields.cend(), fFields.cbegin(), fFields.cend(),
                      [](const TTLGridField &a, const TTLGridField &b) {
                          return a.FieldName == b.FieldName && a.Caption() == b.Caption();
                      });
    fFields = fields;
    m_columnWidths.clear();
    for (const TTLGridField &field : fFields)
        m_columnWidths.append(ClampWidth(field.DisplayWidth));

    m_keyField = DataSet && !options.KeyFields.isEmpty() && DataSet->hasField(options.KeyFields)
        ? options.KeyFields
        : QString();

    // Walk the records for the host's row procedure before the view reads them.
    if (DataSet && DataSet->isActive() && options.OnDataRow) {
        DataSet->disableControls();
        const Bookmark position = DataSet->bookmark();
        DataSet->first();
        for (int row = 0; !DataSet->eof(); ++row) {
            options.OnDataRow(row);
            DataSet->next();
        }
        DataSet->gotoBookmark(position);
        DataSet->enableControls();
    }

    if (!keepModel)
        m_source->setTable(nullptr);
    if (DataSet) {
        QStringList shown;
        for (const TTLGridField &field : fFields)
            shown.append(field.FieldName.toLower());
        for (const FieldDef &def : DataSet->fieldDefs())
            m_source->setFieldHidden(def.name, !shown.contains(def.name.toLower()));
        for (const TTLGridField &field : fFields)
            m_source->setColumnLabel(field.FieldName, field.Caption());
    }
    m_source->setTable(DataSet);
    ReapplyColumnLayout();
    m_stretchLast = options.StretchLastColumn && !fFields.isEmpty();
    m_header->setStretchLastSection(m_stretchLast);
    KeepStretchedColumnWhole();

    ApplyFilters();
    // The user's sort survives a rebind.
    if (m_sortColumn >= fFields.size())
        m_sortColumn = -1;
    m_proxy->sort(LogicalColumn(m_sortColumn), m_sortOrder);
    UpdateSortIndicator();

    ApplyRowLayout();
    // The row last clicked is selected again, wherever the rebind put it.
    int selectDataRow = -1;
    if (DataSet && DataSet->isActive() && !m_keyField.isEmpty() && LastKeyValue.isValid())
        selectDataRow = DataSet->findRow({m_keyField}, {LastKeyValue});
    if (selectDataRow >= 0 && m_proxy->viewRowOf(selectDataRow) >= 0) {
        SelectDataRow(selectDataRow);
    } else {
        // Nothing selected, the first row focused: Enter never acts on a row of the old data.
        clearSelection();
        fLastRowClicked = -1;
        if (m_groups->rowCount() > 0 && !m_logical.isEmpty())
            selectionModel()->setCurrentIndex(m_groups->index(0, LogicalColumn(0)), QItemSelectionModel::NoUpdate);
        else
            selectionModel()->clearCurrentIndex();
    }
    // The view lays out its rows now, not on a timer after the next paint: its scroll bars
    // and rows are right in that paint, with no repaint of their own after it. Within a
    // column batch that waits for the batch's widths: laid out with the bound widths first,
    // the scroll bar would go for a moment and the grid scroll back to its start.
    if (m_columnBatchDepth == 0)
        executeDelayedItemsLayout();
}

void TTLGrid::SetRefreshInPlace(bool inPlace) { m_source->setRefreshInPlace(inPlace); }

void TTLGrid::ReapplyColumnLayout()
{
    // A model reset (a bind, or the table refilled) gives the header its default order and
    // widths: put back the bound order, the widths and the columns' look.
    const TColumnBatch batch(this);
    m_applyingLayout = true;
    m_logical.clear();
    m_proxy->clearColumnInfo();
    const MemTable *table = m_source->table();
    for (int column = 0; column < fFields.size(); ++column) {
        const TTLGridField &field = fFields[column];
        const int logical = table ? m_source->columnOfField(field.FieldName) : -1;
        m_logical.append(logical);
        if (logical < 0)
            continue;
        m_header->moveSection(m_header->visualIndex(logical), column);
        TTLGridColumnInfo info;
        info.DisplayFormat = field.DisplayFormat;
        info.Alignment = field.Alignment;
        if (!info.Alignment)
            info.Alignment = isNumericType(table->fieldDef(table->fieldIndex(field.FieldName)).type) ? Qt::AlignRight
                                                                                                   : Qt::AlignLeft;
        m_proxy->setColumnInfo(logical, info);
        m_header->setSectionFilterable(logical, field.Tag != -1);
        setColumnWidth(logical, m_columnWidths.value(column, ClampWidth(field.DisplayWidth)));
        setColumnHidden(logical, m_hiddenFields.contains(field.FieldName.toLower()));
    }
    m_applyingLayout = false;
}

int TTLGrid::RowCount() const { return m_groups->rowCount(); }

int TTLGrid::ColumnCount() const { return int(m_logical.size()); }

QString TTLGrid::CellText(int column, int row) const
{
    const int logical = LogicalColumn(column);
    if (logical < 0 || row < 0 || row >= m_groups->rowCount())
        return {};
    // A pick-list column shows the text of its stored key.
    if (auto *picks = qobject_cast<TTLGridPickListDelegate *>(itemDelegateForColumn(logical)))
        return picks->TextOf(m_groups->index(row, logical).data(Qt::EditRole));
    return m_groups->index(row, logical).data(Qt::DisplayRole).toString();
}

QString TTLGrid::ColumnCaption(int column) const
{
    return column >= 0 && column < fFields.size() ? fFields[column].Caption() : QString();
}

int TTLGrid::ColumnOfCaption(const QString &caption) const
{
    for (int column = 0; column < fFields.size(); ++column)
        if (fFields[column].Caption() == caption)
            return column;
    return -1;
}

int TTLGrid::DataRowOf(int row) const { return m_proxy->sourceRowOf(m_groups->sourceRowOf(row)); }

int TTLGrid::RowOfDataRow(int dataRow) const { return m_groups->rowOfSource(m_proxy->viewRowOf(dataRow)); }

void TTLGrid::SelectRow(int row)
{
    if (row < 0 || row >= m_groups->rowCount() || m_logical.isEmpty() || m_groups->isGroupRow(row))
        return;
    const QModelIndex index = m_groups->index(row, LogicalColumn(0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TTLGrid::SelectDataRow(int dataRow)
{
    m_groups->expandGroupOf(m_proxy->viewRowOf(dataRow));
    SelectRow(RowOfDataRow(dataRow));
}

QRect TTLGrid::CellRect(int column, int row) const
{
    const int logical = LogicalColumn(column);
    if (logical < 0 || row < 0 || row >= m_groups->rowCount())
        return {};
    return visualRect(m_groups->index(row, logical));
}

void TTLGrid::SetFieldHidden(const QString &fieldName, bool hidden)
{
    if (hidden)
        m_hiddenFields.insert(fieldName.toLower());
    else
        m_hiddenFields.remove(fieldName.toLower());
    for (int column = 0; column < fFields.size(); ++column)
        if (fFields[column].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0 && LogicalColumn(column) >= 0)
            setColumnHidden(LogicalColumn(column), hidden);
    ApplyRowLayout();
}

void TTLGrid::SetDataRowHeight(std::function<int(int dataRow)> height)
{
    m_dataRowHeight = std::move(height);
    ApplyRowLayout();
}

// ------------------------------------------------------------------------------ grouping

void TTLGrid::GroupByField(const QString &fieldName, const QString &displayFormat)
{
    m_groupField = fieldName;
    m_groups->setGrouping([this, fieldName, displayFormat] { return m_proxy->groupRule(fieldName, displayFormat); });
}

void TTLGrid::Ungroup()
{
    m_groupField.clear();
    m_groups->clearGrouping();
}

bool TTLGrid::IsGroupRow(int row) const { return m_groups->isGroupRow(row); }

bool TTLGrid::IsGroupExpanded(int row) const { return m_groups->isExpanded(row); }

void TTLGrid::SetGroupExpanded(int row, bool expanded) { m_groups->setExpanded(row, expanded); }

void TTLGrid::CollapseAllGroups() { m_groups->collapseAll(); }

void TTLGrid::ExpandAllGroups() { m_groups->expandAll(); }

void TTLGrid::ApplyRowLayout()
{
    clearSpans();
    const int rows = m_groups->rowCount();
    if (m_groups->isGrouped()) {
        // A header row reads as one line over the columns the cashier sees.
        int firstVisual = 0;
        while (firstVisual < m_header->count() && m_header->isSectionHidden(m_header->logicalIndex(firstVisual)))
            ++firstVisual;
        const int span = m_header->count() - firstVisual;
        if (span > 1)
            for (int row = 0; row < rows; ++row)
                if (m_groups->isGroupRow(row))
                    setSpan(row, m_header->logicalIndex(firstVisual), 1, span);
    }
    if (m_dataRowHeight) {
        // Every resized row costs the header a round of its own: rows that already have their
        // height keep it. A header that may paint works out where each resized row stands on
        // screen, which walks every row before it: thousands of rows would cost a walk each.
        // Quiet while the heights are set, the header is laid out and painted once afterwards.
        QHeaderView *rowHeader = verticalHeader();
        const int plain = rowHeader->defaultSectionSize();
        const bool headerPaints = rowHeader->updatesEnabled();
        if (headerPaints)
            rowHeader->setUpdatesEnabled(false);
        for (int row = 0; row < rows; ++row) {
            const int dataRow = DataRowOf(row);
            const int height = dataRow >= 0 ? m_dataRowHeight(dataRow) : plain;
            if (rowHeader->sectionSize(row) != height)
                rowHeader->resizeSection(row, height);
        }
        if (headerPaints)
            rowHeader->setUpdatesEnabled(true);
    }
}

int TTLGrid::ColumnTextWidth(int column) const
{
    const int logical = LogicalColumn(column);
    if (logical < 0)
        return 0;
    // The cell's inner margins and the header's sort mark.
    constexpr int Padding = 20;
    // The style may set the header bold; measured bold, a caption never comes out short.
    QFont headerFont = horizontalHeader()->font();
    headerFont.setBold(true);
    int needed = QFontMetrics(headerFont).horizontalAdvance(ColumnCaption(column)) + Padding
        + m_header->filterButtonRoom(logical);
    const QFontMetrics metrics = fontMetrics();
    for (int row = 0; row < RowCount(); ++row)
        needed = std::max(needed, metrics.horizontalAdvance(CellText(column, row)) + Padding);
    return needed;
}

void TTLGrid::FitColumnToText(int column, int maxWidth)
{
    if (LogicalColumn(column) < 0)
        return;
    const int needed = ColumnTextWidth(column);
    SetColumnMinWidth(column, maxWidth > 0 ? std::min(needed, maxWidth) : needed);
}

void TTLGrid::SetColumnsFitText(bool on)
{
    m_columnsFitText = on;
    FitColumnsToTextWhenAsked();
}

void TTLGrid::FitColumnsToTextWhenAsked()
{
    if (!m_columnsFitText)
        return;
    for (int column = 0; column < ColumnCount(); ++column) {
        const int logical = LogicalColumn(column);
        if (logical >= 0 && !isColumnHidden(logical))
            FitColumnToText(column, 0);
    }
}

void TTLGrid::SetColumnMinWidth(int column, int width)
{
    m_columnMinWidths.insert(column, width);
    const int logical = LogicalColumn(column);
    if (logical >= 0 && columnWidth(logical) < width) {
        const TColumnBatch batch(this);
        setColumnWidth(logical, width);
        RecordColumnWidth(logical, width);
    } else if (m_columnBatchDepth == 0) {
        KeepStretchedColumnWhole();
    }
}

void TTLGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        fLastRowClicked = current.row();
}

void TTLGrid::OnCellClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (m_groups->isGroupRow(index.row())) {
        m_groups->setExpanded(index.row(), !m_groups->isExpanded(index.row()));
        return;
    }
    const int column = std::max(GridColumnOfLogical(index.column()), 0);
    MoveTableToRow(index.row());
    Q_EMIT CellClick(column, index.row());
}

void TTLGrid::MoveTableToRow(int row)
{
    fLastRowClicked = row;
    // The shown row is not the table's row once the user sorted or filtered: go through the
    // proxy to the record and move the table there by its bookmark.
    if (m_dataSet && m_dataSet->isActive()) {
        const int dataRow = DataRowOf(row);
        if (dataRow >= 0) {
            if (!m_keyField.isEmpty())
                LastKeyValue = m_dataSet->valueAt(dataRow, m_keyField);
            m_dataSet->gotoBookmark(m_dataSet->bookmarkAt(dataRow));
        }
    }
    viewport()->update();
}

void TTLGrid::keyPressEvent(QKeyEvent *event)
{
    // In an editable grid Enter edits the cell, as the view itself does.
    if (!m_editable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        const QModelIndex current = currentIndex();
        const int row = current.isValid() ? current.row() : fLastRowClicked;
        if (m_groups->isGroupRow(row)) {
            m_groups->setExpanded(row, !m_groups->isExpanded(row));
        } else if (row >= 0 && row < m_groups->rowCount()) {
            MoveTableToRow(row);
            Q_EMIT CellClick(0, row);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void TTLGrid::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_editable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void TTLGrid::OnUserResizedColumn(int logical, int newSize)
{
    const int column = GridColumnOfLogical(logical);
    if (column < 0)
        return;
    const int minimum = m_columnMinWidths.value(column, 0);
    if (newSize < minimum)
        setColumnWidth(logical, minimum);
}

void TTLGrid::SaveColumnWidths()
{
    // One entry per caption (the first column of a shared caption), in column order.
    fSettings.clear();
    QStringList captions;
    for (int column = 0; column < fFields.size(); ++column) {
        const QString caption = fFields[column].Caption();
        if (captions.contains(caption))
            continue;
        captions.append(caption);
        fSettings.append({caption, SettingPropertyName, QString::number(columnWidth(LogicalColumn(column)))});
    }
    m_settingsLoaded = true;
    if (fSaveAppSettings)
        fSaveAppSettings(objectName(), fSettings);
}

void TTLGrid::setSortingOn(bool on)
{
    m_sortingOn = on;
    if (!on)
        ClearSort();
}

void TTLGrid::SortClick(int column)
{
    if (!m_sortingOn || column < 0 || column >= ColumnCount())
        return;
    if (column == m_sortColumn && m_sortOrder == Qt::DescendingOrder) {
        ClearSort();
        return;
    }
    m_sortOrder = column == m_sortColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_proxy->sort(LogicalColumn(column), m_sortOrder);
    UpdateSortIndicator();
}

void TTLGrid::ClearSort()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_proxy->sort(-1);
    UpdateSortIndicator();
}

void TTLGrid::UpdateSortIndicator()
{
    m_header->setSortMark(LogicalColumn(m_sortColumn), m_sortOrder);
}

void TTLGrid::setFilterDropDown(bool on)
{
    m_filterDropDown = on;
    m_header->setFilterButtonsVisible(on);
}

void TTLGrid::SetColumnFilter(int column, const QStringList &acceptedTexts)
{
    const QString caption = ColumnCaption(column);
    if (caption.isEmpty())
        return;
    m_filters.insert(caption, acceptedTexts);
    ApplyFilters();
}

void TTLGrid::ClearColumnFilter(int column)
{
    if (m_filters.remove(ColumnCaption(column)))
        ApplyFilters();
}

void TTLGrid::ClearFilters()
{
    m_filters.clear();
    ApplyFilters();
}

void TTLGrid::ApplyFilters()
{
    m_proxy->clearColumnFilters();
    for (int logical = 0; logical < m_header->count(); ++logical)
        m_header->setSectionFiltered(logical, false);
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const int logical = LogicalColumn(ColumnOfCaption(it.key()));
        if (logical < 0)
            continue;
        m_proxy->setColumnFilter(logical, it.value());
        m_header->setSectionFiltered(logical, true);
    }
}

void TTLGrid::ShowFilterDropDown(int column)
{
    const int logical = LogicalColumn(column);
    if (!m_filterDropDown || logical < 0)
        return;
    if (!m_filterMenu) {
        m_filterMenu = new QMenu(this);
        m_filterMenu->setObjectName(QStringLiteral("FilterDropDown"));
    }
    m_filterMenu->clear();
    m_filterMenu->setMinimumWidth(300);
    m_filterMenu->setMaximumHeight(600);
    m_filterMenu->addAction(ShowAllText, this, [this, column]() { ClearColumnFilter(column); });
    m_filterMenu->addSeparator();
    const QStringList chosen = m_filters.value(ColumnCaption(column));
    for (const QString &text : m_proxy->distinctTexts(logical)) {
        QAction *action = m_filterMenu->addAction(text, this, [this, column, text]() { SetColumnFilter(column, {text}); });
        action->setCheckable(true);
        action->setChecked(chosen.contains(text));
    }
    const QPoint below(m_header->sectionViewportPosition(logical), m_header->height());
    m_filterMenu->popup(m_header->mapToGlobal(below));
}

void TTLGrid::setGridCellColor(const QColor &color)
{
    const QColor chosen = color.isValid() ? color : DefaultGridCellColor();
    // The style book sets the colour at every polish: an unchanged colour repaints nothing.
    if (chosen == m_gridCellColor)
        return;
    m_gridCellColor = chosen;
    ApplyColours();
}

void TTLGrid::setGridBorderColor(const QColor &color)
{
    const QColor chosen = color.isValid() ? color : DefaultGridBorderColor();
    if (chosen == m_gridBorderColor)
        return;
    m_gridBorderColor = chosen;
    ApplyColours();
}

void TTLGrid::ApplyColours()
{
    // The lines and the border are drawn in these colours by the application's style book,
    // which sets them for every grid at once; a sheet of the grid's own would make each grid
    // polish itself and its children apart. Without a style book the platform draws them.
    viewport()->update();
}

TTLGridField GridColumn(const char *field, const char *label, int width, Qt::Alignment alignment)
{
    TTLGridField f;
    f.FieldName = QString::fromLatin1(field);
    f.DisplayLabel = QString::fromUtf8(label);
    f.DisplayWidth = width;
    f.Alignment = alignment;
    return f;
}

TTLGridField GridDateColumn(const char *field, const char *label, int width)
{
    TTLGridField f = GridColumn(field, label, width);
    f.DisplayFormat = QStringLiteral("d-M-yyyy H:mm");
    return f;
}
