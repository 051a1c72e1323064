#pragma once

// The till's read-only list control: a table view over a MemTable with user-sized columns that
// persist between runs, a sort that cycles ascending, descending and none, a filter drop-down
// per column, and a row click (or Enter) that moves the table to the clicked record.

#include "core/AppSetting.h"

#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <optional>

#include "platform/MemTable.h"
class MemTableModel;
class TTLGridModel;
class TTLGridGroupModel;
class TTLGridFooter;
class QMenu;

// One choice of a pick-list column: the value stored and the text shown.
struct TTLGridPick {
    QVariant Key;
    QString Text;
};

// One column of a grid: the field it shows and how. A bind without fields shows every field
// of the table with its name as caption.
struct TTLGridField {
    QString FieldName;
    QString DisplayLabel;            // the caption; empty: the field name
    int DisplayWidth = 100;          // pixels, before saved widths and the bind's bounds
    Qt::Alignment Alignment = {};    // Qt::AlignLeft/Right/HCenter; none: by the field's type
    int Tag = 0;                     // -1: the column has no filter button
    QString DisplayFormat;           // date-times: a QDateTime format; empty: the grid's default
    bool Visible = true;

    QString Caption() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }
};

// A column of `field` captioned `label` (UTF-8 text), `width` pixels wide.
TTLGridField GridColumn(const char *field, const char *label, int width, Qt::Alignment alignment = {});
// The same for a date-time, shown short as the counter reads it elsewhere ("5-3-2025 19:30").
TTLGridField GridDateColumn(const char *field, const char *label, int width);

using TLoadAppSettings = std::function<QList<TAppSetting>(const QString &gridId)>;
using TSaveAppSettings = std::function<void(const QString &gridId, const QList<TAppSetting> &list)>;
// Called once per record while binding, with the table's cursor on that record; `row` is the
// record's 0-based position in the table's order.
using TOnDataRow = std::function<void(int row)>;

struct TTLGridBindOptions {
    TLoadAppSettings LoadAppSettings;
    qreal MaxColumnWidth = -1;       // -1: no maximum
    TOnDataRow OnDataRow;
    bool StretchLastColumn = true;
    qreal MinColumnWidth = 50;
    bool RemoveColumns = true;
    QList<TTLGridField> Fields;      // empty: every field of the table
    TSaveAppSettings SaveAppSettings;
    // The key field (normally the table's first field). With a key the grid remembers the
    // clicked record's key and selects that record again after a rebind.
    QString KeyFields;
};

// Bind options with the settings module's column-layout callbacks (dmHelper's
// LoadAppSettings / SaveAppSettings, looked up when called, so a grid works before or without
// the module) and the usual bounds: no maximum, minimum 50, last column stretched.
TTLGridBindOptions AppSettingsBindOptions(const QString &keyFields = {});

// The header of a grid: draws a filter button at the right of every filterable section and the
// sort mark left of it, and tells apart the user's own column drags from programmatic resizes.
class TTLGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TTLGridHeader(QWidget *parent = nullptr);

    void setFilterButtonsVisible(bool visible);
    bool filterButtonsVisible() const { return m_filterButtons; }
    void setSectionFilterable(int section, bool filterable);
    bool sectionFilterable(int section) const;
    void setSectionFiltered(int section, bool filtered);
    // The filter button's rectangle of a section, in header coordinates (empty when none).
    QRect filterButtonRect(int section) const;
    // The width a section's filter button takes at its right, with its margin (0 without one):
    // the caption is written left of it, so a column holds its caption whole only this much wider.
    int filterButtonRoom(int section) const;
    // The sorted section (-1: none) and its direction, drawn as an arrow beside the filter button.
    void setSortMark(int section, Qt::SortOrder order);
    int sortMarkSection() const { return m_sortSection; }
    Qt::SortOrder sortMarkOrder() const { return m_sortOrder; }

Q_SIGNALS:
    void filterButtonClicked(int section);
    // A section's width changed by the user's drag of its edge; and the drag ended.
    void sectionResizedByUser(int section, int newSize);
    void userResizeFinished();
    // A click on a section outside its filter button.
    void sortClicked(int section);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_filterButtons = true;
    QList<int> m_unfilterable;
    QList<int> m_filtered;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_userDragging = false;        // the left button is down on a section (not its filter)
    bool m_resizedDuringPress = false;
    int m_pressedSection = -1;
    bool m_pressedOnFilter = false;
    QPoint m_pressPos;
};

class TTLGrid : public QTableView {
    Q_OBJECT
    // The active style gives the grid its two colours (the line between cells and the border,
    // which is the style's alternating row colour) through these properties.
    Q_PROPERTY(QColor GridCellColor READ GridCellColor WRITE setGridCellColor)
    Q_PROPERTY(QColor GridBorderColor READ GridBorderColor WRITE setGridBorderColor)
public:
    explicit TTLGrid(QWidget *parent = nullptr);
    ~TTLGrid() override;

    // Fills the grid from the table. Without a settings list in memory the grid first asks
    // LoadAppSettings for the widths saved under its object name; later binds reuse that list.
    void BindGrid(MemTable *DataSet, const TTLGridBindOptions &options);
    // The table last bound (not owned).
    MemTable *BindedDataSet() const { return m_dataSet; }
    // Off by default. When on, binding the table bound already with the same columns again,
    // and a refill of that table with as many rows, change the cells in place: the view keeps
    // its scroll position and its layout. For grids rebound after every change, such as the
    // capacities of the current show.
    void SetRefreshInPlace(bool inPlace);

    // The key of the row last clicked (invalid when none): selected again after a rebind.
    QVariant LastKeyValue;
    int LastRowClicked() const { return fLastRowClicked; }

    // Rows and cells as the grid shows them (after sorting, filtering and grouping), 0-based.
    // A group's header row counts as a row; it maps to no table row.
    int RowCount() const;
    int ColumnCount() const;
    QString CellText(int column, int row) const;
    QString ColumnCaption(int column) const;
    int ColumnOfCaption(const QString &caption) const;   // -1 when none
    // The table row of a shown row (-1 when out of range) and the shown row of a table row.
    int DataRowOf(int row) const;
    int RowOfDataRow(int dataRow) const;
    void SelectRow(int row);
    // Selects a table row, opening its group when it is closed.
    void SelectDataRow(int dataRow);
    // Where a cell stands in the viewport.
    QRect CellRect(int column, int row) const;

    // Columns the cashier never sees (an id a click reads); kept over rebinds and refills.
    void SetFieldHidden(const QString &fieldName, bool hidden);
    // The height of each table row (e.g. taller rows with a subtitle); header rows and grids
    // without one keep the default height. Applied whenever the rows change.
    void SetDataRowHeight(std::function<int(int dataRow)> height);

    // Grouping on a field (also one that has no column): the rows of each value stand under a
    // header row with the value and the number of rows, groups in the field's order. A click
    // on a header row (or Enter on it) opens or closes it. Survives rebinds.
    void GroupByField(const QString &fieldName, const QString &displayFormat = {});
    void Ungroup();
    QString GroupField() const { return m_groupField; }
    bool IsGroupRow(int row) const;
    bool IsGroupExpanded(int row) const;
    void SetGroupExpanded(int row, bool expanded);
    void CollapseAllGroups();
    void ExpandAllGroups();

    // Per-column minimum width, kept on the user's drags too.
    // Widens a column to its widest text (caption included), up to maxWidth when that is
    // above 0; a text still wider is elided, with the whole text as the cell's hint.
    void FitColumnToText(int column, int maxWidth);
    // The width a column needs for its caption and its widest text whole.
    int ColumnTextWidth(int column) const;
    // On: every shown column is at least as wide as its caption and its widest text, fitted
    // again whenever rows arrive; the grid scrolls sideways where it is narrower than its columns.
    void SetColumnsFitText(bool on);
    void SetColumnMinWidth(int column, int width);
    int ColumnMinWidth(int column) const { return m_columnMinWidths.value(column, 0); }
    // Column widths and moves made while one lives reach the view once, when the outermost
    // ends: its scroll bars and rows settle in the same paint, not on a timer after it. In a
    // grid that refreshes in place, a batch that left every column where it stood repaints
    // nothing.
    class TColumnBatch {
    public:
        explicit TColumnBatch(TTLGrid *grid);
        ~TColumnBatch();
        TColumnBatch(const TColumnBatch &) = delete;
        TColumnBatch &operator=(const TColumnBatch &) = delete;

    private:
        TTLGrid *m_grid;
        bool m_wasBlocked;
        QList<int> m_columnsBefore;     // the outermost batch's ColumnPlacement at its start, when it looks
    };

    // Sorting: the cycle ascending, descending, none on header clicks.
    void setSortingOn(bool on);
    bool sortingOn() const { return m_sortingOn; }
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // What a click on a column's header does: ascending, then descending, then the table's order.
    void SortClick(int column);
    void ClearSort();

    // Filtering: the drop-down lists a column's texts; choosing one keeps only its rows.
    void setFilterDropDown(bool on);
    bool filterDropDown() const { return m_filterDropDown; }
    void SetColumnFilter(int column, const QStringList &acceptedTexts);
    void ClearColumnFilter(int column);
    void ClearFilters();
    // Opens the drop-down of a column under its header (what the filter button does).
    void ShowFilterDropDown(int column);
    QMenu *FilterDropDown() const { return m_filterMenu; }

    // The grid's colours (grey until a style sets them).
    static QColor DefaultGridCellColor() { return QColor(0xFF808080u); }
    static QColor DefaultGridBorderColor() { return QColor(0xFF808080u); }
    QColor GridCellColor() const { return m_gridCellColor; }
    void setGridCellColor(const QColor &color);
    QColor GridBorderColor() const { return m_gridBorderColor; }
    void setGridBorderColor(const QColor &color);

    // Editing (off by default): a cell edit writes and posts the field of its record. A
    // pick-list column stores the chosen key and shows its text; its list opens as soon as
    // the cell is entered. Set after BindGrid.
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    void SetColumnPickList(const QString &fieldName, const QList<TTLGridPick> &picks);
    // Writes what an open cell editor holds into its record and closes the editor.
    void CommitEditor();
    // A footer line under the rows, one text per field's column (e.g. a column total).
    void SetFooterText(const QString &fieldName, const QString &text);
    QString FooterText(const QString &fieldName) const;
    void SetFooterHeight(int height);
    TTLGridFooter *Footer() const { return m_footer; }

    TTLGridModel *GridModel() const { return m_proxy; }
    TTLGridGroupModel *GroupModel() const { return m_groups; }
    TTLGridHeader *GridHeader() const { return m_header; }

    // The settings this grid saves: one per column, in column order.
    QList<TAppSetting> Settings() const { return fSettings; }

    // Reads a saved width ("120", "120,5", "120.5"): rounded to the nearest whole pixel, ties
    // to even; nullopt for a text that is no number.
    static std::optional<int> ParseSavedWidth(const QString &text);

Q_SIGNALS:
    // A row was clicked or Enter was pressed on the selected row; `row` is the shown row.
    void CellClick(int column, int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;

private:
    // The stretched last column never narrower than its minimum: where the room left is
    // narrower, it keeps its minimum and the grid scrolls sideways; with room, it stretches.
    void KeepStretchedColumnWhole();
    void FitColumnsToTextWhenAsked();
    // Where every column stands: its place, width and whether it is hidden, and the
    // sideways scroll.
    QList<int> ColumnPlacement() const;
    void OnCellClicked(const QModelIndex &index);
    void MoveTableToRow(int row);
    void OnUserResizedColumn(int column, int newSize);
    void SaveColumnWidths();
    void ApplyColours();
    void ReapplyColumnLayout();
    void RecordColumnWidth(int logical, int width);
    void UpdateSortIndicator();
    int ClampWidth(int width) const;
    // Grid columns are the bound fields in their order; the model keeps the table's field
    // order, so each grid column maps to a model column (the header shows them in grid order).
    int LogicalColumn(int column) const { return column >= 0 && column < m_logical.size() ? m_logical[column] : -1; }
    int GridColumnOfLogical(int logical) const { return int(m_logical.indexOf(logical)); }
    void ApplyFilters();
    // Header rows span the visible columns; rows take their heights.
    void ApplyRowLayout();

    TTLGridHeader *m_header = nullptr;
    MemTableModel *m_source = nullptr;
    TTLGridModel *m_proxy = nullptr;
    TTLGridGroupModel *m_groups = nullptr;
    QString m_groupField;
    QSet<QString> m_hiddenFields;                 // lower-case field names
    std::function<int(int dataRow)> m_dataRowHeight;
    QPointer<MemTable> m_dataSet;
    QMenu *m_filterMenu = nullptr;

    QList<TTLGridField> fFields;
    QList<TAppSetting> fSettings;
    bool m_settingsLoaded = false;
    TSaveAppSettings fSaveAppSettings;
    QString m_keyField;
    int fLastRowClicked = -1;
    qreal m_minColumnWidth = 50;
    qreal m_maxColumnWidth = -1;
    QHash<int, int> m_columnMinWidths;            // grid column -> minimum width
    QList<int> m_logical;                         // grid column -> model column
    QList<int> m_columnWidths;                    // grid column -> width to keep over resets
    bool m_applyingLayout = false;
    int m_columnBatchDepth = 0;
    bool m_stretchLast = false;                   // the bind's choice; the header's may be held off
    QHash<QString, QStringList> m_filters;        // caption -> accepted texts; survives rebinds

    bool m_sortingOn = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_filterDropDown = true;

    bool m_editable = false;
    bool m_columnsFitText = false;
    TTLGridFooter *m_footer = nullptr;
    QHash<QString, QString> m_footerTexts;        // lower-case field name -> text
    int m_footerHeight = 30;

    QColor m_gridCellColor = DefaultGridCellColor();
    QColor m_gridBorderColor = DefaultGridBorderColor();
};
