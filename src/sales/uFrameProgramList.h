#pragma once

// The programme tab: the shows of a period in a grid with a word search, a genre filter, a
// date-range picker, grouping by a dragged column header, a room-map and a memo icon per
// show, and the optional package and series lists. A click on a show makes it the current
// show and asks the main window (OnItemClick) to load it.

#include "core/ShowFilter.h"
#include "ui/uFrameBase.h"
#include "ui/MainWindowFrames.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableWidget;
class TStyledCalendarWithHolidayDays;
class TTLButton;
class TTLToolbar;
class TTLGrid;
class TVXRESTResponseDataSetAdapter;
class TVXRestFDMemTable;

struct TGroupInfo {
    int Column = -1;   // -1: the list is not grouped
    QString Name;      // the column's caption
};

// How one show's row looks, worked out once per bind by the row procedure.
struct TProgramRowLook {
    int Height = 36;
    std::optional<QColor> FontColour;
    QString TitleText;
    bool HasMemoIcon = false;
    bool HasRoommapIcon = false;
};

class TFrameProgramListClassic : public TframeBase, public IProgramListFrame {
    Q_OBJECT
public:
    explicit TFrameProgramListClassic(QWidget *parent = nullptr);
    ~TFrameProgramListClassic() override;

    QWidget *Widget() override { return this; }

    // IProgramListFrame
    void Restart() override;
    void LoadAndBind() override;
    bool WasLoadedBefore() const override;

    // Shows the package and series buttons the member's options allow; clears the toolbar.
    void Reset();
    void Bind(bool RemoveColumns);
    void DoRefresh(const TShowFilter &filter);
    void LoadDefaultPeriod();
    void ApplyShowFilter();
    void ClearSearch();
    void ClearSearchControls();
    void SelectShow(int id);

    // Reloads the series list for the open order when it is shown; Finished runs when the
    // answer arrived, or at once when the list is hidden.
    void GetAvailableSerialsAndTotals(std::function<void()> Finished = {}) override;

    // What dropping a column header on the grouping bar does.
    void GroupByColumn(int column, const QString &caption);
    void ClearGrouping();

    // The range popup.
    void OpenRangePopup();
    void RangeOkClick();
    void RangeCancelClick();
    void ClearRangeClick();

    // Side lists.
    void btnPackagesClick();
    void btnSerialsClick();
    void SelectPackage(int row);
    void LoadSerieShows(int row);
    void btnApplySerialDiscountClick(int row);

    // The grid column of the room-map and title cells as the list is grouped now.
    int RoommapColumn() const;
    int TitleColumn() const;
    // Where the icons sit inside their cells (viewport coordinates); empty when the row has
    // no such icon.
    QRect RoommapIconRect(int row) const;
    QRect MemoIconRect(int row) const;
    const TProgramRowLook *RowLook(int row) const;
    // A Boolean option of the logged-in member (false before a login).
    bool MemberOption(const QString &name) const;

    TGroupInfo lastGroupInfo;
    QString fHotMemo;
    QPixmap fRoomMapBitmap;
    QPixmap fDocumentBitmap;

    // Widgets.
    TTLToolbar *ToolbarProgram = nullptr;
    TTLButton *btnRefresh = nullptr;
    QComboBox *cmbGenre = nullptr;
    TTLButton *btnClearGenre = nullptr;
    QWidget *LayoutGenre = nullptr;            // the genre combo with its clear button
    QLineEdit *tbSearchEdit = nullptr;
    TTLButton *btnClearSearch = nullptr;
    QLineEdit *tbShowsRangeSelect = nullptr;
    TTLButton *btnClearRange = nullptr;
    QWidget *LayoutRange = nullptr;            // the range box with its clear button
    TTLButton *btnPackages = nullptr;
    TTLButton *btnSerials = nullptr;
    QFrame *GroupBar = nullptr;
    TTLButton *btnGroup = nullptr;
    TTLButton *btnClear = nullptr;
    QLabel *lblGroupText = nullptr;
    TTLButton *btnCollapsAll = nullptr;
    QTableWidget *GridPackage = nullptr;
    QTableWidget *GridSerial = nullptr;
    TTLGrid *GridShowList = nullptr;
    QFrame *PopupDateRange = nullptr;
    TStyledCalendarWithHolidayDays *CalendarDateRange = nullptr;
    TTLButton *btnRangeOk = nullptr;
    TTLButton *btnRangeCancel = nullptr;

    // Server tables of the frame, on the application's REST client.
    TVXRestFDMemTable *TablePackages = nullptr;
    TVXRestFDMemTable *TableSerials = nullptr;
    TVXRestFDMemTable *TableUpdateSeriesDiscount = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildToolbar(class QVBoxLayout *layout);
    void RegisterResponsiveFilters();
    int DateColumnWidth(const QString &format, const QString &caption) const;
    int HeaderTextWidth(const QString &caption) const;
    void BuildGroupBar(class QVBoxLayout *layout);
    void BuildRangePopup();
    void CreateTables();
    void InitShowColumns();
    void LoadIcons();
    // The fields a row's look reads, found by name once per bind rather than for every show.
    struct TShowRowFields {
        int Title, SubTitle, Capacity, Start, Memo, RoommapId, Id;
    };
    TShowRowFields ShowRowFields() const;
    void OnShowRow(int dataRow, const TShowRowFields &at, const QDateTime &now, bool hasRoommap);
    void OnGridCellClick(int column, int row);
    void OnIconClick(int column, int row);
    void FillGenres();
    void OnGenreChosen(int index);
    void ClearGenre();
    void SelectFirstGenre();
    void GetPackages();
    void FillPackageList();
    void FillSerialList();
    void ShowPackageList(bool show);
    void ShowSerialList(bool show);
    std::optional<int> OpenOrderId() const;
    int ShowIdOfRow(int row) const;
    int ShowIdOfDataRow(int dataRow) const;
    QString GroupFieldName() const;
    void StartHeaderDrag(int section);
    void PlaceRangePopup();

    TVXRESTResponseDataSetAdapter *m_seriesDiscountOrderDetails = nullptr;
    QHash<int, TProgramRowLook> m_rowLooks;   // by show id
    int m_rowToSelect = -1;                    // table row of the current show, -1 when none
    QPoint m_pressPos{-1, -1};                 // last press in the grid, for icon hits
    QPoint m_headerPressPos{-1, -1};
    int m_headerPressSection = -1;
};
