/*
 * Builds the classic programme list: a toolbar of search, genre, date-range, package and series
 * filters; a bar that groups the grid by a column header dragged onto it; hidden package and
 * series lists; and the grid of shows from dmShows. Loads go through DoRefresh, whose callback
 * rebinds. Bind lays out the columns and, through OnShowRow, stores each show's look by show id in
 * m_rowLooks. ProgramRowDelegate reads those looks to paint titles, colours and icons, and they
 * also set the row heights. A cell click uses the press position caught by the event filter to
 * tell an icon click from a row pick. SelectShow then sets CurrentShowId and the other
 * current-show values.
 */
#include "sales/uFrameProgramList.h"

#include "core/Helpers.h"
#include "ui/TLCalendar.h"
#include "ui/PopupKeys.h"
#include "ui/TLComponents.h"
#include "ui/TLGridGroupModel.h"
#include "ui/TLGridModel.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/ProgramListRules.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>

namespace PL = ProgramListRules;

namespace {

// A private drag format: only header drags started by this frame carry it, and the group bar
// accepts no other drop. Its data is the visual column index written as text.
const char *const GroupColumnMime = "application/x-tillora-group-column";
// The side in pixels of both row icons. It also sizes their hit rectangles and sets the room-map
// column's least width.
constexpr int IconSize = 34;

// One column of the show grid, in grid order.
struct TShowColumn {
    QString Field;
    QString Label;
    QString Format;
};

// Looks up the field's label case-insensitively in the shows field list; an unknown field shows
// its own name. GroupFieldName relies on this same mapping to turn a dropped caption back into a
// field.
QString displayLabel(const QString &field)
{
    for (const TFieldDisplay &display : TdmShows::ShowsFieldDisplays())
        if (display.FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return display.Label;
    return field;
}

// The same lookup for the display format; an unknown field gets an empty format.
QString displayFormat(const QString &field)
{
    for (const TFieldDisplay &display : TdmShows::ShowsFieldDisplays())
        if (display.FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return display.DisplayFormat;
    return {};
}

// The room-map icon: a small block of seats facing a stage, in the icon colour.
QPixmap drawRoommapIcon(const QColor &colour)
{
    // Drawn in code, so LoadIcons can redraw it in a new icon colour. It is a bar across the top,
    // then three rows of four 5 px squares at 6.5 px steps, reaching x 29.5, about the bar's right
    // edge.
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(5, 4, 24, 4), 1, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            painter.drawRoundedRect(QRectF(5 + c * 6.5, 12 + r * 6.5, 5, 5), 1, 1);
    return pixmap;
}

// Draws a show's row as the row procedure decided: the title with its subtitle, the font
// colour and the icons.
class ProgramRowDelegate : public QStyledItemDelegate {
public:
    // The frame is the delegate's QObject parent. The delegate reads the frame's row looks and
    // icon rectangles on every paint.
    ProgramRowDelegate(TFrameProgramListClassic *frame) : QStyledItemDelegate(frame), m_frame(frame) {}

    // The title cell shows title and subtitle; its hint holds both whole.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // A tooltip with the title and subtitle whole shows only on a data row's title cell; group
        // rows and other cells get the default tip. The header's visual index is what gets
        // compared with TitleColumn.
        const TProgramRowLook *look = m_frame->RowLook(index.row());
        if (look && !index.data(TTLGridGroupModel::GroupRowRole).toBool()
            && m_frame->GridShowList->GridHeader()->visualIndex(index.column()) == m_frame->TitleColumn()) {
            QToolTip::showText(event->globalPos(), look->TitleText, view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Group header rows are drawn as the group model gives them; no row look applies to them.
        if (index.data(TTLGridGroupModel::GroupRowRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Columns are compared by visual index, because TitleColumn and RoommapColumn are
        // positions that shift with the column grouped away.
        const int column = m_frame->GridShowList->GridHeader()->visualIndex(index.column());
        const TProgramRowLook *look = m_frame->RowLook(index.row());
        const bool roommapCell = m_frame->MemberOption(QStringLiteral("HasRoommap")) && column == m_frame->RoommapColumn();
        if (look) {
            if (column == m_frame->TitleColumn())
                opt.text = look->TitleText;
            // The row colour tints only the columns from PL::DateColumn on, for both normal and
            // selected text; a row without a colour keeps the style's.
            if (look->FontColour && column >= PL::DateColumn) {
                opt.palette.setColor(QPalette::Text, *look->FontColour);
                opt.palette.setColor(QPalette::HighlightedText, *look->FontColour);
            }
        }
        // The room-map column shows only its icon, never the RoommapId value.
        if (roommapCell)
            opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        if (look && column == m_frame->TitleColumn() && look->HasMemoIcon) {
            // The title ends (cut with "…", whole in its hint) before the memo icon, not under it.
            QStyleOptionViewItem cell = opt;
            cell.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            // The cell's background and selection are drawn first with no text. The text is then
            // drawn in a rect narrowed by the icon width plus 4 px, so the style cuts it before
            // the icon. Example: a 200 px cell with a 34 px icon leaves 162 px for the text.
            opt.rect.setRight(opt.rect.right() - m_frame->MemoIconRect(index.row()).width() - 4);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (!look)
            return;
        // Icons are drawn last, over the cell, and only where the row look says the show has them.
        if (column == m_frame->TitleColumn() && look->HasMemoIcon)
            painter->drawPixmap(m_frame->MemoIconRect(index.row()), m_frame->fDocumentBitmap);
        if (roommapCell && look->HasRoommapIcon)
            painter->drawPixmap(m_frame->RoommapIconRect(index.row()), m_frame->fRoomMapBitmap);
    }

private:
    TFrameProgramListClassic *m_frame;
};

// The button is fitted to its caption once, at creation; a caption set later, as on the group
// button, is not refitted here.
TTLButton *toolButton(const QString &text, QWidget *parent)
{
    auto *button = new TTLButton(text, TTLButtonType::btNormalButton, parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FitButtonToText(button);
    return button;
}

// A small square button with a cross that empties the field beside it.
TTLButton *clearButton(const QString &hint, QWidget *parent)
{
    auto *button = new TTLButton(QStringLiteral("\u2715"), TTLButtonType::btToolButtonSmall, parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setToolTip(hint);
    return button;
}

TTLButton *iconButton(const QString &icon, const QString &hint, QWidget *parent)
{
    // The icon comes from dmHelper when there is one. With no helper, or when the named icon is
    // empty, the button shows an arrow character, so it is never blank.
    auto *button = new TTLButton(QString(), TTLButtonType::btToolButtonSmall, parent);
    if (dmHelper)
        button->setIcon(dmHelper->Icon(icon));
    if (button->icon().isNull())
        button->setText(QStringLiteral("\u21bb"));
    button->setToolTip(hint);
    return button;
}

} // namespace

// ------------------------------------------------------------------------------ creation

TFrameProgramListClassic::TFrameProgramListClassic(QWidget *parent) : TframeBase(parent)
{
    // Builds the toolbar, the group bar and the body from top to bottom. The range popup is left
    // for BuildRangePopup.
    setObjectName(QStringLiteral("FrameProgramListClassic"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar(layout);
    BuildGroupBar(layout);

    auto *body = new QHBoxLayout();
    body->setSpacing(0);
    GridPackage = new QTableWidget(this);
    GridPackage->setObjectName(QStringLiteral("GridPackage"));
    GridPackage->setColumnCount(2);
    GridPackage->setHorizontalHeaderLabels({QString(), QStringLiteral("Package / route")});
    GridSerial = new QTableWidget(this);
    GridSerial->setObjectName(QStringLiteral("GridSerial"));
    GridSerial->setColumnCount(6);
    GridSerial->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Serie"), QStringLiteral("Vereist"),
                                           QStringLiteral("Besteld"), QStringLiteral("Korting(%)")});
    // The package and series lists share one setup: 36 px rows and header, read-only, one whole
    // row selected at a time. Both start hidden and take one share of the width against the show
    // grid's three.
    for (QTableWidget *list : {GridPackage, GridSerial}) {
        list->verticalHeader()->hide();
        list->verticalHeader()->setDefaultSectionSize(36);
        list->horizontalHeader()->setFixedHeight(36);
        list->horizontalHeader()->setStretchLastSection(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->hide();
        body->addWidget(list, 1);
    }
    GridShowList = new TTLGrid(this);
    GridShowList->setObjectName(QStringLiteral("GridShowList"));
    GridShowList->setItemDelegate(new ProgramRowDelegate(this));
    GridShowList->setFilterDropDown(false);
    GridShowList->setSortingOn(false);
    // The grid viewport and the header viewport report to eventFilter. A press on the grid gives
    // the position OnGridCellClick tests against the icon rects, and a header drag can start a
    // grouping.
    GridShowList->viewport()->installEventFilter(this);
    GridShowList->GridHeader()->viewport()->installEventFilter(this);
    connect(GridShowList, &TTLGrid::CellClick, this, &TFrameProgramListClassic::OnGridCellClick);
    // The columns keep the widths the list gives them; a drag on the header groups instead.
    GridShowList->GridHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridShowList->SetFieldHidden(QStringLiteral("Id"), true);
    // Row heights come from the look stored for the row's show id. A show without a look in
    // m_rowLooks gets the plain height.
    GridShowList->SetDataRowHeight([this](int dataRow) {
        const auto found = m_rowLooks.constFind(ShowIdOfDataRow(dataRow));
        return found == m_rowLooks.cend() ? PL::PlainRowHeight : found->Height;
    });
    body->addWidget(GridShowList, 3);
    layout->addLayout(body, 1);

    // Tables, icons and an empty column set come last. Icons are redrawn and the grid repainted
    // when dmHelper's icon colours change, because a row look only records whether a row has an
    // icon.
    CreateTables();
    LoadIcons();
    if (dmHelper)
        connect(dmHelper, &TdmHelper::IconColorsChanged, this, [this] {
            LoadIcons();
            GridShowList->viewport()->update();
        });
    InitShowColumns();
}

TFrameProgramListClassic::~TFrameProgramListClassic() = default;

void TFrameProgramListClassic::BuildToolbar(QVBoxLayout *layout)
{
    ToolbarProgram = new TTLToolbar(this);
    ToolbarProgram->setObjectName(QStringLiteral("ToolbarProgram"));
    ToolbarProgram->setResponsiveModeText(QStringLiteral("Filters"));
    // Room for the 40 high buttons in the 50 high bar.
    ToolbarProgram->ContentLayout()->setContentsMargins(10, 5, 10, 5);
    // Refresh reloads the default period; LoadDefaultPeriod also empties the range box.
    btnRefresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Vernieuwen"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    connect(btnRefresh, &QToolButton::clicked, this, &TFrameProgramListClassic::LoadDefaultPeriod);

    // A filter and its clear button stay together, also in the toolbar's drop-down.
    const auto pair = [this](QWidget *field, TTLButton *clear) {
        // The box is parented to the frame, and the field and button become its children once
        // added to its row.
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(field, 1);
        row->addWidget(clear);
        return box;
    };

    cmbGenre = new QComboBox(this);
    cmbGenre->setObjectName(QStringLiteral("cmbGenre"));
    cmbGenre->setMinimumWidth(140);
    cmbGenre->setPlaceholderText(QStringLiteral("Genre"));
    // The genres arrive with the reference data, after the frame was made.
    if (dmMain)
        connect(dmMain->TableGenres, &MemTable::dataReset, this, &TFrameProgramListClassic::FillGenres);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in FillGenres and
    // SelectFirstGenre, so filling the list never filters.
    connect(cmbGenre, &QComboBox::activated, this, &TFrameProgramListClassic::OnGenreChosen);
    btnClearGenre = clearButton(QStringLiteral("Genre wissen"), this);
    connect(btnClearGenre, &QToolButton::clicked, this, &TFrameProgramListClassic::ClearGenre);
    LayoutGenre = pair(cmbGenre, btnClearGenre);

    tbSearchEdit = new QLineEdit(this);
    tbSearchEdit->setObjectName(QStringLiteral("tbSearchEdit"));
    tbSearchEdit->setPlaceholderText(QStringLiteral("Zoeken"));
    tbSearchEdit->setMinimumWidth(120);
    tbSearchEdit->installEventFilter(this);
    // Every change of the text filters, also the emptying when the search controls are reset.
    connect(tbSearchEdit, &QLineEdit::textChanged, this, &TFrameProgramListClassic::ApplyShowFilter);
    btnClearSearch = clearButton(QStringLiteral("Zoektekst wissen"), this);
    connect(btnClearSearch, &QToolButton::clicked, this, &TFrameProgramListClassic::ClearSearch);

    // Read-only: a press opens the calendar popup through the event filter instead of taking typed
    // text.
    tbShowsRangeSelect = new QLineEdit(this);
    tbShowsRangeSelect->setObjectName(QStringLiteral("tbShowsRangeSelect"));
    tbShowsRangeSelect->setReadOnly(true);
    tbShowsRangeSelect->setPlaceholderText(QStringLiteral("Datum selectie"));
    // Room for the placeholder and for a picked range ("31-12-26  / 31-12-26").
    tbShowsRangeSelect->setMinimumWidth(
        tbShowsRangeSelect->fontMetrics().horizontalAdvance(QStringLiteral("31-12-26  / 31-12-26")) + 24);
    tbShowsRangeSelect->installEventFilter(this);
    btnClearRange = clearButton(QStringLiteral("Datum selectie wissen"), this);
    connect(btnClearRange, &QToolButton::clicked, this, &TFrameProgramListClassic::ClearRangeClick);
    LayoutRange = pair(tbShowsRangeSelect, btnClearRange);

    // The package and series buttons are checkable and start hidden; Reset shows them according to
    // the member's options.
    btnPackages = toolButton(QStringLiteral("Pakketten"), this);
    btnPackages->setObjectName(QStringLiteral("btnPackages"));
    btnPackages->setCheckable(true);
    connect(btnPackages, &QToolButton::clicked, this, &TFrameProgramListClassic::btnPackagesClick);
    btnSerials = toolButton(QStringLiteral("Series"), this);
    btnSerials->setObjectName(QStringLiteral("btnSerials"));
    btnSerials->setCheckable(true);
    connect(btnSerials, &QToolButton::clicked, this, &TFrameProgramListClassic::btnSerialsClick);
    btnPackages->hide();
    btnSerials->hide();

    // Refresh and the search box (which takes the stretch) come first and are never moved into the
    // responsive drop-down.
    ToolbarProgram->AddControl(btnRefresh);
    ToolbarProgram->AddControl(tbSearchEdit, 1);
    ToolbarProgram->AddControl(btnClearSearch);
    for (QWidget *widget : std::initializer_list<QWidget *>{LayoutGenre, LayoutRange, btnPackages, btnSerials})
        ToolbarProgram->AddControl(widget);
    layout->addWidget(ToolbarProgram);
    RegisterResponsiveFilters();
}

void TFrameProgramListClassic::RegisterResponsiveFilters()
{
    // The search box and the refresh button stay in sight; the other filters move into the
    // drop-down when the tab is too narrow for them.
    ToolbarProgram->AddToResponsiveControls({LayoutGenre, LayoutRange, btnPackages, btnSerials});
    ToolbarProgram->setUseResponsive(true);
}

void TFrameProgramListClassic::BuildGroupBar(QVBoxLayout *layout)
{
    // The group bar takes drops through eventFilter, which accepts only this frame's column format
    // and only while nothing is grouped.
    GroupBar = new QFrame(this);
    GroupBar->setObjectName(QStringLiteral("GroupBar"));
    GroupBar->setAcceptDrops(true);
    GroupBar->installEventFilter(this);
    GroupBar->setMinimumHeight(40);
    auto *bar = new QHBoxLayout(GroupBar);
    bar->setContentsMargins(10, 2, 10, 2);
    // btnGroup shows the grouped column's caption. It, the cross and the collapse button stay
    // hidden until a column is grouped; the hint text then hides instead.
    btnGroup = toolButton(QString(), GroupBar);
    btnGroup->setObjectName(QStringLiteral("btnGroup"));
    // The small cross of the frame's other clear buttons: the bar keeps room for the rest.
    btnClear = clearButton(QStringLiteral("Groepering opheffen"), GroupBar);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    connect(btnClear, &QToolButton::clicked, this, &TFrameProgramListClassic::ClearGrouping);
    auto *groupText = new TElidedLabel(QStringLiteral("Sleep een kolomkop hierheen om te groeperen"), GroupBar);
    // In a narrow window the hint is written smaller before it is cut.
    groupText->SetShrinkToFit(8);
    lblGroupText = groupText;
    lblGroupText->setObjectName(QStringLiteral("lblGroupText"));
    bar->addWidget(btnGroup);
    bar->addWidget(btnClear);
    // The hint takes all the free room (no stretch beside it), so it reads whole.
    bar->addWidget(lblGroupText, 1);
    btnCollapsAll = toolButton(QStringLiteral("Alles inklappen"), GroupBar);
    btnCollapsAll->setObjectName(QStringLiteral("btnCollapsAll"));
    connect(btnCollapsAll, &QToolButton::clicked, this, [this] {
        GridShowList->CollapseAllGroups();
    });
    bar->addWidget(btnCollapsAll);
    btnGroup->hide();
    btnClear->hide();
    btnCollapsAll->hide();
    layout->addWidget(GroupBar);
}

void TFrameProgramListClassic::BuildRangePopup()
{
    // Built when the range box is first clicked: until then no one sees the calendar, and a
    // frame without it is ready sooner. Until then PopupDateRange and its controls are null.
    if (PopupDateRange)
        return;
    // A panel raised over the frame rather than a window of its own: it stays where the
    // cashier expects it and never blocks.
    PopupDateRange = new QFrame(this);
    PopupDateRange->setObjectName(QStringLiteral("PopupDateRange"));
    PopupDateRange->setFrameShape(QFrame::StyledPanel);
    PopupDateRange->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(PopupDateRange);
    layout->addWidget(new QLabel(QStringLiteral("Klik een datum of selecteer een bereik"), PopupDateRange));
    CalendarDateRange = new TStyledCalendarWithHolidayDays(PopupDateRange);
    CalendarDateRange->setObjectName(QStringLiteral("CalendarDateRange"));
    // The calendar opens on today's date, with days that have events marked.
    CalendarDateRange->setSelectedDate(Clock::now().date());
    TCalendarModelHelper::SetShowEvents(CalendarDateRange, true);
    layout->addWidget(CalendarDateRange);
    auto *buttons = new QHBoxLayout();
    btnRangeOk = toolButton(QStringLiteral("Ok"), PopupDateRange);
    btnRangeCancel = toolButton(QStringLiteral("Cancel"), PopupDateRange);
    connect(btnRangeOk, &QToolButton::clicked, this, &TFrameProgramListClassic::RangeOkClick);
    connect(btnRangeCancel, &QToolButton::clicked, this, &TFrameProgramListClassic::RangeCancelClick);
    buttons->addStretch(1);
    buttons->addWidget(btnRangeOk);
    buttons->addWidget(btnRangeCancel);
    layout->addLayout(buttons);
    PopupDateRange->hide();
    TPopupKeys::Install(PopupDateRange);
}


// The room-map icon is drawn in the current icon colour, or in white when there is no helper or
// the colour is invalid. Without a helper there is no memo bitmap, so OnShowRow flags no row with
// a memo icon.
void TFrameProgramListClassic::LoadIcons()
{
    const QColor colour = dmHelper ? QColor(dmHelper->CurrentIconColor) : QColor(Qt::white);
    fRoomMapBitmap = drawRoommapIcon(colour.isValid() ? colour : QColor(Qt::white));
    fDocumentBitmap = dmHelper ? dmHelper->Icon(QStringLiteral("info")).pixmap(IconSize, IconSize) : QPixmap();
}

// ------------------------------------------------------------------------------ port

void TFrameProgramListClassic::Restart()
{
    // Returns to the first state: the package and series lists hidden, packages closed, the shows
    // module reset and the filters reset. The buttons are hidden here and shown again by Reset
    // from the member's options. The grid loses its columns and looks, and the shows close, so
    // WasLoadedBefore reads false.
    ShowPackageList(false);
    btnPackages->hide();
    if (TablePackages->isActive())
        TablePackages->close();
    ShowSerialList(false);
    btnSerials->hide();
    if (dmShows)
        dmShows->Reset();
    Reset();
    InitShowColumns();
    if (dmShows && dmShows->TableShows->isActive())
        dmShows->TableShows->close();
}

void TFrameProgramListClassic::Reset()
{
    // The buttons come back into the row before their visibility changes, so that the
    // drop-down is rebuilt from what the member has.
    ToolbarProgram->setToolbarMode(TTLToolbarMode::TTLToolbarModeNormal);
    // A member without the option gets no button. RegisterResponsiveFilters then registers the
    // drop-down set afresh.
    btnPackages->setVisible(MemberOption(QStringLiteral("HasPackages")));
    btnSerials->setVisible(MemberOption(QStringLiteral("HasSeries")));
    RegisterResponsiveFilters();
    // Genres are refilled and the search, genre and range are cleared. Emptying a search box that
    // held text fires textChanged, which filters the list too.
    FillGenres();
    ClearSearchControls();
}

void TFrameProgramListClassic::LoadAndBind()
{
    LoadDefaultPeriod();
}

// A load leaves the show table open and Restart closes it, so an open table means a load has run
// since the last restart.
bool TFrameProgramListClassic::WasLoadedBefore() const
{
    return dmShows && dmShows->TableShows->isActive();
}

// ------------------------------------------------------------------------------ loading

void TFrameProgramListClassic::DoRefresh(const TShowFilter &filter)
{
    // The busy mask shows only when the frame sits in a form. The QPointer makes the callback do
    // nothing if the frame is gone when the load answers. The current show is located in the table
    // before the rebind.
    if (!dmShows)
        return;
    if (FormBase())
        ShowBusyMask(true, {});
    QPointer<TFrameProgramListClassic> self(this);
    dmShows->ShowsLoad(filter, [self] {
        if (!self)
            return;
        if (self->FormBase())
            self->HideBusyMask();
        if (CurrentShowId > 0)
            dmShows->TableShows->locate(QStringLiteral("Id"), CurrentShowId);
        self->Bind(true);
    });
}

void TFrameProgramListClassic::LoadDefaultPeriod()
{
    tbShowsRangeSelect->clear();
    TShowFilter filter;
    // Without dmHelper the start lies 12 hours back; otherwise the setting gives the hours.
    // Example: 6 hours at 20:00 sets the filter start to 14:00. No end is set.
    const int hoursInPast = dmHelper ? dmHelper->TableSettings->asInteger(QStringLiteral("ShowListHoursInPast")) : 12;
    filter.StartDateTime = Clock::now().addSecs(-qint64(hoursInPast) * 3600);
    DoRefresh(filter);
}

void TFrameProgramListClassic::OpenRangePopup()
{
    // Building returns at once after the first time, so every open reuses the same popup. It is
    // placed under the range box and raised over the grid.
    BuildRangePopup();
    PlaceRangePopup();
    PopupDateRange->show();
    PopupDateRange->raise();
}

void TFrameProgramListClassic::PlaceRangePopup()
{
    // The range box's bottom-left corner, in the frame's coordinates, because the popup is a child
    // of the frame.
    const QPoint below = tbShowsRangeSelect->mapTo(this, QPoint(0, tbShowsRangeSelect->height()));
    PopupDateRange->adjustSize();
    PopupDateRange->move(below);
}

void TFrameProgramListClassic::RangeOkClick()
{
    // Only an open popup has an "Ok" to click; a popup never built has no marked days.
    if (!PopupDateRange)
        return;
    PopupDateRange->hide();
    QDate first;
    QDate last;
    // When GetEventsRange finds no marked range, the popup closes and both the box and the list
    // stay as they were.
    if (!TCalendarModelHelper::GetEventsRange(CalendarDateRange, first, last))
        return;
    tbShowsRangeSelect->setText(PL::PickedRangeText(first, last));
    // PickedPeriod turns the picked days into the filter's From and To; both ends are set here,
    // unlike in the default period.
    const PL::TPickedPeriod period = PL::PickedPeriod(first, last);
    TShowFilter filter;
    filter.StartDateTime = period.From;
    filter.EndDateTime = period.To;
    DoRefresh(filter);
}

// Cancel empties the range box but does not reload, so the list keeps the period it had.
void TFrameProgramListClassic::RangeCancelClick()
{
    if (PopupDateRange)
        PopupDateRange->hide();
    tbShowsRangeSelect->clear();
}

// Returns to the default period, then applies the search, genre and package filters again.
void TFrameProgramListClassic::ClearRangeClick()
{
    tbShowsRangeSelect->clear();
    if (PopupDateRange)
        PopupDateRange->hide();
    LoadDefaultPeriod();
    ApplyShowFilter();
}

// ------------------------------------------------------------------------------ binding

void TFrameProgramListClassic::InitShowColumns()
{
    // Binding nothing empties the grid's columns; the sort and the row looks are cleared along
    // with them.
    GridShowList->BindGrid(nullptr, TTLGridBindOptions());
    GridShowList->ClearSort();
    m_rowLooks.clear();
}

// The bold caption's advance plus 20 px for the header's padding.
int TFrameProgramListClassic::HeaderTextWidth(const QString &caption) const
{
    // The style may set the header bold; measured bold, a caption never comes out short.
    QFont font = GridShowList->GridHeader()->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + 20;
}

// Formats 23:59 on seven days in a row and keeps the widest text plus padding, so long day or
// month names in the format are never cut. The caption's width is the lower bound.
int TFrameProgramListClassic::DateColumnWidth(const QString &format, const QString &caption) const
{
    // Cell and header padding of the grid's style, and the header's sort mark.
    constexpr int Padding = 20;
    const QFontMetrics metrics = GridShowList->fontMetrics();
    int widest = HeaderTextWidth(caption);
    const QDate monday(2026, 12, 21);
    for (int day = 0; day < 7; ++day) {
        const QString text = TTLGridModel::textOf(QDateTime(monday.addDays(day), QTime(23, 59)), FieldType::DateTime, format);
        widest = std::max(widest, metrics.horizontalAdvance(text) + Padding);
    }
    return widest;
}

// Columns come in a fixed order: Id, date, start, title, room map (only for members with it), end,
// location, Vpn (only for cinemas), then capacity, sold, reserved and scans. The grouped field is
// left out, which is why the title and room-map positions depend on the grouping.
void TFrameProgramListClassic::Bind(bool RemoveColumns)
{
    if (!dmShows)
        return;
    MemTable *shows = dmShows->TableShows;
    const QString groupField = GroupFieldName();

    QList<TTLGridField> fields;
    QStringList order = {QStringLiteral("Id"), QStringLiteral("DateShow"), QStringLiteral("DateTimeStart"),
                         QStringLiteral("Title")};
    if (MemberOption(QStringLiteral("HasRoommap")))
        order.append(QStringLiteral("RoommapId"));
    order << QStringLiteral("DateTimeEnd") << QStringLiteral("location");
    if (MemberOption(QStringLiteral("IsCinema")))
        order.append(QStringLiteral("Vpn"));
    order << QStringLiteral("capacity") << QStringLiteral("Sold") << QStringLiteral("Reserved")
          << QStringLiteral("scanCount");
    for (const QString &name : order) {
        if (!groupField.isEmpty() && name.compare(groupField, Qt::CaseInsensitive) == 0)
            continue;
        TTLGridField field;
        field.FieldName = name;
        // Room map and Id have fixed labels; every other column takes its display label from the
        // shows field list.
        field.DisplayLabel = name == QLatin1String("RoommapId") ? QStringLiteral("Zaalplan")
                             : name == QLatin1String("Id")      ? QStringLiteral("Id")
                                                                : displayLabel(name);
        field.DisplayFormat = displayFormat(name);
        field.Tag = -1;
        // The room-map column takes the wider of the icon plus 10 px and its header text.
        if (name == QLatin1String("RoommapId"))
            field.DisplayWidth = std::max(IconSize + 10, HeaderTextWidth(field.DisplayLabel));
        // A text column is as wide as its field's text size, so titles and halls read whole.
        const int at = shows->fieldIndex(name);
        if (at >= 0 && shows->fieldDef(at).type == FieldType::String && shows->fieldDef(at).size > 0)
            field.DisplayWidth = shows->fieldDef(at).size;
        // Dates and times are never cut: the column holds the widest day of a week.
        if (at >= 0 && shows->fieldDef(at).type == FieldType::DateTime)
            field.DisplayWidth = DateColumnWidth(field.DisplayFormat, field.Caption());
        fields.append(field);
    }

    TTLGridBindOptions options = AppSettingsBindOptions();
    options.MinColumnWidth = 30;
    options.RemoveColumns = RemoveColumns;
    options.Fields = fields;
    // One moment and one member for every row of the bind: a list of thousands of shows asked
    // the clock and the member's options once per row.
    const QDateTime now = Clock::now();
    const bool hasRoommap = MemberOption(QStringLiteral("HasRoommap"));
    // Each bound row calls OnShowRow with field indexes looked up once, instead of by name on
    // every row.
    options.OnDataRow = [this, at = ShowRowFields(), now, hasRoommap](int row) { OnShowRow(row, at, now, hasRoommap); };
    // The looks and the row to select are reset before BindGrid, because OnShowRow fills them
    // during the bind. Afterwards the current show's row is selected if it was bound.
    m_rowLooks.clear();
    m_rowLooks.reserve(shows->recordCount());
    m_rowToSelect = -1;
    GridShowList->BindGrid(shows, options);
    // The start column may narrow to 20 px, but only when the column list reaches that far.
    if (fields.size() > PL::StartColumn)
        GridShowList->SetColumnMinWidth(PL::StartColumn, 20);
    if (m_rowToSelect >= 0)
        GridShowList->SelectDataRow(m_rowToSelect);
}

TFrameProgramListClassic::TShowRowFields TFrameProgramListClassic::ShowRowFields() const
{
    const MemTable *shows = dmShows->TableShows;
    const auto at = [shows](const char *name) { return shows->fieldIndex(QString::fromLatin1(name)); };
    return {at("Title"), at("SubTitle"), at("capacity"), at("DateTimeStart"), at("Memo"), at("RoommapId"), at("Id")};
}

// Reads the row being bound through the cached indexes. The look is keyed by show id, not by row,
// so it still holds when grouping or sorting moves rows. The first row whose id equals the current
// show becomes the row to select.
void TFrameProgramListClassic::OnShowRow(int dataRow, const TShowRowFields &at, const QDateTime &now, bool hasRoommap)
{
    MemTable *shows = dmShows->TableShows;
    TProgramRowLook look;
    const QString title = shows->asString(at.Title);
    const QString subTitle = shows->asString(at.SubTitle);
    look.Height = PL::RowHeight(subTitle);
    look.TitleText = PL::TitleText(title, subTitle);
    look.FontColour = PL::RowColour(shows->asInteger(at.Capacity), shows->asDateTime(at.Start), now, IsDarkStyle);
    // A memo of only spaces gets no icon, and no icon is flagged when its bitmap is empty.
    look.HasMemoIcon = !shows->asString(at.Memo).trimmed().isEmpty() && !fDocumentBitmap.isNull();
    look.HasRoommapIcon = hasRoommap && shows->asInteger(at.RoommapId) > 0 && !fRoomMapBitmap.isNull();
    const int id = shows->asInteger(at.Id);
    m_rowLooks.insert(id, look);
    if (m_rowToSelect < 0 && CurrentShowId != 0 && id == CurrentShowId)
        m_rowToSelect = dataRow;
}

// With no shows module, or a negative data row, the result is 0.
int TFrameProgramListClassic::ShowIdOfDataRow(int dataRow) const
{
    if (!dmShows || dataRow < 0)
        return 0;
    return dmShows->TableShows->valueAt(dataRow, QStringLiteral("Id")).toInt();
}

int TFrameProgramListClassic::ShowIdOfRow(int row) const { return ShowIdOfDataRow(GridShowList->DataRowOf(row)); }

const TProgramRowLook *TFrameProgramListClassic::RowLook(int row) const
{
    const auto found = m_rowLooks.constFind(ShowIdOfRow(row));
    return found == m_rowLooks.cend() ? nullptr : &found.value();
}

// The room-map position given the grouped column; the -1 of no grouping is passed on as is.
int TFrameProgramListClassic::RoommapColumn() const
{
    return PL::RoommapColumnWhenGrouped(lastGroupInfo.Column);
}

int TFrameProgramListClassic::TitleColumn() const
{
    return PL::TitleColumnWhenGrouped(lastGroupInfo.Column);
}

// Placed 2 px in from the left and centred in height. A row without an icon gets an empty rect, so
// contains() fails and the click counts as a row click.
QRect TFrameProgramListClassic::RoommapIconRect(int row) const
{
    const TProgramRowLook *look = RowLook(row);
    if (!look || !look->HasRoommapIcon)
        return {};
    const QRect cell = GridShowList->CellRect(RoommapColumn(), row);
    return QRect(cell.left() + 2, cell.center().y() - IconSize / 2, IconSize, IconSize);
}

QRect TFrameProgramListClassic::MemoIconRect(int row) const
{
    const TProgramRowLook *look = RowLook(row);
    if (!look || !look->HasMemoIcon)
        return {};
    const QRect cell = GridShowList->CellRect(TitleColumn(), row);
    // Placed 2 px from the right edge, in the same space the delegate keeps free for it.
    return QRect(cell.right() - IconSize - 2, cell.center().y() - IconSize / 2, IconSize, IconSize);
}

// ------------------------------------------------------------------------------ selecting

void TFrameProgramListClassic::OnGridCellClick(int column, int row)
{
    // The press position is used once and then reset to (-1,-1), so a click with no recorded press
    // never hits an icon.
    const QPoint press = m_pressPos;
    m_pressPos = QPoint(-1, -1);
    const bool onRoommapIcon = column == RoommapColumn() && RoommapIconRect(row).contains(press);
    const bool onMemoIcon = column == TitleColumn() && MemoIconRect(row).contains(press);
    if (onRoommapIcon || onMemoIcon) {
        OnIconClick(column, row);
        return;
    }
    // The id is read from the row's Id column. A cell that holds no valid id ends the click with
    // nothing selected.
    const std::optional<int> id = PL::ShowIdOfCell(GridShowList->CellText(PL::IdColumn, row));
    if (!id)
        return;
    SelectShow(*id);
    if (OnItemClick)
        OnItemClick();
}

void TFrameProgramListClassic::OnIconClick(int column, int row)
{
    const std::optional<int> id = PL::ShowIdOfCell(GridShowList->CellText(PL::IdColumn, row));
    if (!id)
        return;
    if (column == RoommapColumn()) {
        // The main window loads the current show before it opens its room map, so the show
        // becomes current and loaded together.
        SelectShow(*id);
        TMsg::Send(TShowRoommapMessage{}, this);
        return;
    }
    // The memo is read from the clicked show itself: the current show stays the loaded one, so
    // the next ticket never pairs this show's id with another show's ticket types.
    if (dmShows) {
        // The memo is found by searching the table for the id, not by moving the current record.
        const int dataRow = dmShows->TableShows->findRow({QStringLiteral("Id")}, {*id});
        if (dataRow >= 0)
            fHotMemo = dmShows->TableShows->valueAt(dataRow, QStringLiteral("Memo")).toString();
    }
    TMsg::Send(TShowMemoMessage{fHotMemo}, this);
}

void TFrameProgramListClassic::SelectShow(int id)
{
    if (!dmShows)
        return;
    MemTable *shows = dmShows->TableShows;
    // Controls are disabled while the cursor moves and enabled again afterwards. A show that is
    // not found leaves every current value as it was.
    shows->disableControls();
    if (shows->locate(QStringLiteral("Id"), id)) {
        fHotMemo = shows->asString(QStringLiteral("Memo"));
        CurrentShowId = id;
        CurrentShowTitle = shows->asString(QStringLiteral("Title"));
        CurrentShowLocation = shows->asString(QStringLiteral("location"));
        CurrentShowStart = shows->asDateTime(QStringLiteral("DateTimeStart"));
    }
    shows->enableControls();
}

// ------------------------------------------------------------------------------ filtering

void TFrameProgramListClassic::FillGenres()
{
    // The combo mirrors the genre table row by row, so index i is record i+1 (recNo counts from
    // 1). The current item follows the table's current record.
    cmbGenre->clear();
    MemTable *genres = dmMain ? dmMain->TableGenres : nullptr;
    if (genres && genres->isActive()) {
        for (int row = 0; row < genres->recordCount(); ++row)
            cmbGenre->addItem(genres->valueAt(row, QStringLiteral("name")).toString());
        cmbGenre->setCurrentIndex(genres->recNo() - 1);
    }
}

// Moves both the table and the combo to the first genre; an empty combo is left with no selection.
void TFrameProgramListClassic::SelectFirstGenre()
{
    if (dmMain && dmMain->TableGenres->isActive())
        dmMain->TableGenres->first();
    cmbGenre->setCurrentIndex(cmbGenre->count() > 0 ? 0 : -1);
}

// The chosen index moves the genre table to the matching record, whose Id ApplyShowFilter then
// reads.
void TFrameProgramListClassic::OnGenreChosen(int index)
{
    if (!dmMain || !dmMain->TableGenres->isActive() || index < 0)
        return;
    dmMain->TableGenres->setRecNo(index + 1);
    ApplyShowFilter();
}

// Clearing the genre also clears the module's filter, then applies the remaining filters again.
void TFrameProgramListClassic::ClearGenre()
{
    SelectFirstGenre();
    if (dmShows)
        dmShows->ShowsClearFilter();
    ApplyShowFilter();
}

void TFrameProgramListClassic::ApplyShowFilter()
{
    if (!dmShows)
        return;
    QString showIds;
    // The package filter applies only while the package list shows and has a current package. Its
    // description5 is parsed into show ids; an invalid id raises an error notification and drops
    // the package filter.
    if (!GridPackage->isHidden() && !DataSetIsEmpty(TablePackages)) {
        const std::optional<QString> ids = PL::PackageShowIds(TablePackages->asString(QStringLiteral("description5")));
        if (ids)
            showIds = *ids;
        else
            SendNotification(QStringLiteral("Het pakket bevat een ongeldig voorstellingsnummer"),
                             TNotificationType::Error);
    }
    // Before the reference data arrive there is no genre to filter on (-1, as " Geen").
    int genreId = -1;
    if (dmMain && !DataSetIsEmpty(dmMain->TableGenres))
        genreId = dmMain->TableGenres->asInteger(QStringLiteral("Id"));
    // The search text, genre id and show ids go to the shows module together, and the grid rebinds
    // with its columns rebuilt.
    dmShows->ShowsSetFilter(tbSearchEdit->text(), genreId, showIds);
    Bind(true);
}

// The module filter is cleared first. The box is then emptied with its signals blocked, so
// ApplyShowFilter runs exactly once, at the end.
void TFrameProgramListClassic::ClearSearch()
{
    if (dmShows)
        dmShows->ShowsClearFilter();
    {
        // Filtered once, below, also when the box was empty already.
        const QSignalBlocker quiet(tbSearchEdit);
        tbSearchEdit->clear();
    }
    tbSearchEdit->setFocus();
    ApplyShowFilter();
}

// Emptying a box that held text fires ApplyShowFilter through textChanged. Genre and range are
// reset without a reload.
void TFrameProgramListClassic::ClearSearchControls()
{
    tbSearchEdit->clear();
    SelectFirstGenre();
    tbShowsRangeSelect->clear();
    // A popup not built yet shows its marked days when it is built.
    if (PopupDateRange) {
        TCalendarModelHelper::SetShowEvents(CalendarDateRange, true);
        PopupDateRange->hide();
    }
}

// ------------------------------------------------------------------------------ grouping

QString TFrameProgramListClassic::GroupFieldName() const
{
    // Maps the grouped caption back to a field by comparing labels with lastGroupInfo.Name. Id is
    // not a candidate, and a caption that matches nothing gives an empty field, so Bind leaves no
    // column out.
    if (lastGroupInfo.Column < 0)
        return {};
    static const QStringList candidates = {QStringLiteral("DateShow"), QStringLiteral("DateTimeStart"),
                                           QStringLiteral("Title"), QStringLiteral("DateTimeEnd"),
                                           QStringLiteral("location"), QStringLiteral("Vpn"),
                                           QStringLiteral("capacity"), QStringLiteral("Sold"),
                                           QStringLiteral("Reserved"), QStringLiteral("scanCount")};
    for (const QString &field : candidates)
        if (displayLabel(field) == lastGroupInfo.Name)
            return field;
    if (lastGroupInfo.Name == QLatin1String("Zaalplan"))
        return QStringLiteral("RoommapId");
    return {};
}

void TFrameProgramListClassic::GroupByColumn(int column, const QString &caption)
{
    // The Id column and any column before it cannot be grouped, and nothing happens without a
    // shows module.
    if (!dmShows || column <= PL::IdColumn)
        return;
    lastGroupInfo = {column, caption};
    btnGroup->setText(caption);
    btnGroup->show();
    btnClear->show();
    lblGroupText->hide();
    btnCollapsAll->show();
    // Groups stand in the order of their values; inside a group the list keeps its order, and
    // a header click sorts within every group.
    const QString field = GroupFieldName();
    // A caption that maps to no field still changes the bar and rebinds, but the grid is not
    // grouped.
    if (!field.isEmpty())
        GridShowList->GroupByField(field, displayFormat(field));
    GridShowList->ClearSort();
    // Sorting by header click is on only while the grid is grouped.
    GridShowList->setSortingOn(true);
    Bind(true);
}

void TFrameProgramListClassic::ClearGrouping()
{
    // Rebinding brings the grouped column back. Without an open show table, the grid is left as it
    // is.
    lastGroupInfo.Column = -1;
    lastGroupInfo.Name.clear();
    btnGroup->hide();
    btnClear->hide();
    lblGroupText->show();
    btnCollapsAll->hide();
    GridShowList->Ungroup();
    GridShowList->ClearSort();
    GridShowList->setSortingOn(false);
    if (dmShows && dmShows->TableShows->isActive())
        Bind(true);
}

void TFrameProgramListClassic::StartHeaderDrag(int section)
{
    // The drag carries the visual index, the same index GroupByColumn stores and the column rules
    // read. The caption travels as text, for the group button.
    const int column = GridShowList->GridHeader()->visualIndex(section);
    auto *mime = new QMimeData();
    mime->setData(QString::fromLatin1(GroupColumnMime), QByteArray::number(column));
    mime->setText(GridShowList->ColumnCaption(column));
    auto *drag = new QDrag(GridShowList->GridHeader());
    drag->setMimeData(mime);
    // exec blocks until the drop ends; the link action matches what the group bar accepts.
    drag->exec(Qt::LinkAction);
}

// ------------------------------------------------------------------------------ events

bool TFrameProgramListClassic::eventFilter(QObject *watched, QEvent *event)
{
    // Children announce themselves while the frame is still being built.
    if (!GridShowList || !btnCollapsAll)
        return TframeBase::eventFilter(watched, event);
    // The press position is only recorded, and the event passes on, so the grid still handles the
    // click.
    if (watched == GridShowList->viewport() && event->type() == QEvent::MouseButtonPress) {
        m_pressPos = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (watched == GridShowList->GridHeader()->viewport()) {
        // Only mouse events are QMouseEvents: the viewport gets paints and resizes too.
        const bool isMouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                             || event->type() == QEvent::MouseButtonRelease;
        auto *mouse = isMouse ? static_cast<QMouseEvent *>(event) : nullptr;
        if (!mouse) {
            // not ours
        } else if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // A left press records where it landed and on which section, for the drag test.
            m_headerPressPos = mouse->position().toPoint();
            m_headerPressSection = GridShowList->GridHeader()->logicalIndexAt(m_headerPressPos);
        } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)
                   && lastGroupInfo.Column < 0 && m_headerPressSection >= 0
                   && (mouse->position().toPoint() - m_headerPressPos).manhattanLength()
                          > QApplication::startDragDistance() * 3
                   && mouse->position().toPoint().y() < 0) {
            // Dragged up out of the header, towards the grouping bar: not a column resize.
            const int section = m_headerPressSection;
            // A drag starts only when nothing is grouped yet, the press hit a section, the move
            // exceeds three start-drag distances and the cursor is above the header. Example: with
            // a 10 px distance, a 31 px move up past the header's top starts it. The section is
            // then forgotten, so one press starts at most one drag.
            m_headerPressSection = -1;
            StartHeaderDrag(section);
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerPressSection = -1;
        }
    } else if (watched == GroupBar) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // Enter and move events are always consumed. The drag is accepted only for this
            // frame's format while nothing is grouped, so the cursor shows no drop otherwise.
            if (lastGroupInfo.Column < 0 && drag->mimeData()->hasFormat(QString::fromLatin1(GroupColumnMime))) {
                drag->setDropAction(Qt::LinkAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            bool ok = false;
            // A drop whose data is not a number, or that arrives once a column is grouped, is
            // consumed with no effect.
            const int column = drop->mimeData()->data(QString::fromLatin1(GroupColumnMime)).toInt(&ok);
            if (ok && lastGroupInfo.Column < 0) {
                drop->setDropAction(Qt::LinkAction);
                drop->accept();
                GroupByColumn(column, drop->mimeData()->text());
            }
            return true;
        }
    } else if (watched == tbSearchEdit && event->type() == QEvent::KeyPress) {
        // Escape in the search box clears the search and is not passed on.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            ClearSearch();
            return true;
        }
    } else if (watched == tbShowsRangeSelect && event->type() == QEvent::MouseButtonPress) {
        // Any press on the range box opens the popup, and the press itself is consumed.
        OpenRangePopup();
        return true;
    }
    return TframeBase::eventFilter(watched, event);
}

void TFrameProgramListClassic::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    // An open popup follows the range box when the frame resizes; a closed popup is placed when it
    // is next opened.
    if (PopupDateRange && PopupDateRange->isVisible())
        PlaceRangePopup();
}
