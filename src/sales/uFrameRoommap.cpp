/*
 * Shows the seat map of the current show, with boxes to filter by section and rank and to colour
 * by status or payment type, seat lock, unlock, free and block actions, and a vertical zoom
 * slider. InitSeatMap prepares the boxes from the data module's show data. LoadSeatmap then
 * fetches the seats for the chosen show, rank and section into TableSeats, and BuildSeats turns
 * them into fSeatMap, which the TRoommapView draws. The lock, unlock and unreserve calls feed both
 * TableSeats and the order details through response adapters. PlaceTopControls wraps the top
 * controls onto extra lines as the frame narrows, and the scale and colour view are kept in the
 * helper's settings table.
 */
#include "sales/uFrameRoommap.h"

#include "ui/ControlLines.h"
#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "ui/TLComponents.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "sales/RoommapRules.h"
#include "sales/RoommapView.h"
#include "sales/TicketPanelRules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using namespace tabledesign;

// Field layout of one seat record in the seat answers. The seat Id is a 64-bit integer, while the
// other ids are plain integers.
QList<FieldDef> seatFields()
{
    return {field("row", FieldType::Integer),           field("column", FieldType::Integer),
            field("seatLabel", FieldType::String, 250), field("rowLabel", FieldType::String, 250),
            field("capacityGroupId", FieldType::Integer), field("orderId", FieldType::Integer),
            field("rankId", FieldType::Integer),        field("basResult", FieldType::Integer),
            field("tilloraName", FieldType::String, 255), field("dateTimeLocked", FieldType::DateTime),
            field("Status", FieldType::String, 1),      field("organisation", FieldType::String, 250),
            field("lastName", FieldType::String, 250),  field("sectionName", FieldType::String, 250),
            field("accountName", FieldType::String, 250), field("paymentIds", FieldType::String, 50),
            field("Id", FieldType::LargeInt)};
}

// Every server table in this frame is a GET request with the given parameters. The lock, unlock,
// unreserve and block calls pass an empty root and no fields; the lock, unlock and unreserve
// answers are read through the adapters made in CreateTables.
TRestTableDesign design(const char *resource, QList<TRestParam> params, const char *root, QList<FieldDef> fields = {})
{
    TRestTableDesign d;
    d.Resource = QString::fromLatin1(resource);
    d.Method = "GET";
    d.Params = std::move(params);
    d.RootElement = QString::fromLatin1(root);
    d.Fields = std::move(fields);
    return d;
}

QList<FieldDef> idNameSort()
{
    return {field("Id", FieldType::Integer), field("Name", FieldType::String, 250), field("SortOrder", FieldType::Integer)};
}

// Creates an in-memory table with the given fields and opens it at once. These tables hold lists
// built on the client rather than fetched from the server.
MemTable *localTable(const char *name, QObject *parent, const QList<FieldDef> &fields)
{
    auto *table = new MemTable(QString::fromLatin1(name), parent);
    for (const FieldDef &def : fields)
        table->addField(def.name, def.type, def.size);
    table->open();
    return table;
}

// Slider positions are hundredths of the scale.
constexpr int SliderFactor = 100;

} // namespace

// Tables are created before components because the widgets' handlers refer to them. A seat click
// selects that seat's order only when the seat belongs to one (OrderId > 0) and a SelectOrder
// handler is set. The count starts at zero, which disables the actions that need a selection, and
// the toolbars stay hidden until a seat map is loaded.
TFrameRoommap::TFrameRoommap(QWidget *parent) : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameRoommap"));
    CreateTables();
    CreateComponents();
    fSeatMap.SelectedSeatCountChanged = [this](int count) { UpdateSelectedCount(count); };
    fSeatMap.OnHoverSeat = [this](TSeat *seat) { ShowSeatInfo(seat); };
    fSeatMap.OnClickSeat = [this](TSeat *seat) {
        if (seat->OrderId > 0 && SelectOrder)
            SelectOrder(seat->OrderId);
    };
    UpdateSelectedCount(0);
    ShowToolbars(false);
}

TFrameRoommap::~TFrameRoommap() = default;

void TFrameRoommap::CreateTables()
{
    RestClient *client = mainRestClient();
    TableSeats = new TVXRestFDMemTable(QStringLiteral("TableSeats"), this);
    TableSeats->Configure(design("GetSeats", {header("showId"), header("rankId"), header("sectionId")}, "seats", seatFields()),
                          client);
    TableSeats->setIndexFieldNames(QStringLiteral("row;column"));
    TableSeats->open();

    TableLockSeats = new TVXRestFDMemTable(QStringLiteral("TableLockSeats"), this);
    TableLockSeats->Configure(design("LockSeats", {header("showId"), header("orderId"), header("rankId"),
                                                   unencodedHeader("seatsIdCsv")}, ""), client);
    TableUnlockSeats = new TVXRestFDMemTable(QStringLiteral("TableUnlockSeats"), this);
    TableUnlockSeats->Configure(design("UnlockSeats", {header("showId"), header("orderId"), header("rankId")}, ""), client);
    TableUnreserveSeats = new TVXRestFDMemTable(QStringLiteral("TableUnreserveSeats"), this);
    TableUnreserveSeats->Configure(design("UnReserve", {header("showId"), header("orderId")}, ""), client);
    TableBlockSeats = new TVXRestFDMemTable(QStringLiteral("TableBlockSeats"), this);
    TableBlockSeats->Configure(design("BlockadeSeatmapSeats", {header("showId"), header("rankId"), header("capacityGroupId"),
                                                               header("seatingblockingMode"), unencodedHeader("seats")}, ""),
                               client);

    // One answer fills the seats and the order's lines; the completion fills them only from
    // an answer that carries them.
    const auto feeder = [this](TVXRestFDMemTable *source, MemTable *target, const char *root) {
        auto *adapter = new TVXRESTResponseDataSetAdapter(this);
        adapter->SetVXRestFDMemTable(source);
        adapter->Dataset = target;
        adapter->RootElement = QString::fromLatin1(root);
        adapter->AutoUpdate = false;
        return adapter;
    };
    // Without a data module, the order-details adapters get a null dataset.
    MemTable *orderDetails = dmMain ? dmMain->TableOrderDetails : nullptr;
    fLockSeats = feeder(TableLockSeats, TableSeats, "seats");
    fLockOrderDetails = feeder(TableLockSeats, orderDetails, "orderDetails");
    fUnlockSeats = feeder(TableUnlockSeats, TableSeats, "seats");
    fUnlockOrderDetails = feeder(TableUnlockSeats, orderDetails, "orderDetails");
    fUnreserveSeats = feeder(TableUnreserveSeats, TableSeats, "seats");
    fUnreserveOrderDetails = feeder(TableUnreserveSeats, orderDetails, "orderDetails");

    // Ranks and sections are kept as client copies so that an "all" entry can be added without
    // touching the data module's tables.
    TableRanksLocal = localTable("TableRanksLocal", this, idNameSort());
    TableRanksLocal->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableSections = localTable("TableSections", this, idNameSort());
    TableSections->setIndexFieldNames(QStringLiteral("SortOrder"));
    TableCapacityGroups = localTable("TableCapacityGroups", this,
                                     {field("id", FieldType::Integer), field("Name", FieldType::String, 100)});
}

void TFrameRoommap::CreateComponents()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    ToolbarTop = new QWidget(this);
    ToolbarTop->setObjectName(QStringLiteral("ToolbarTop"));
    auto *top = new QHBoxLayout(ToolbarTop);
    top->setContentsMargins(0, 0, 0, 0);
    const auto combo = [](const char *name, QWidget *parent) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    cmbSelectSection = combo("cmbSelectSection", ToolbarTop);
    cmbRanks = combo("cmbRanks", ToolbarTop);
    cmbSelectSeatView = combo("cmbSelectSeatView", ToolbarTop);
    cmbSelectSeatView->addItems({QStringLiteral("Bezetting"), QStringLiteral("Betaalwijze")});
    cmbTargetCapacityGroup = combo("cmbTargetCapacityGroup", ToolbarTop);
    btnBlock = new TTLButton(QStringLiteral("(De)blokkeer"), TTLButtonType::btNormalButton, ToolbarTop);
    btnBlock->setObjectName(QStringLiteral("btnBlock"));
    // The whole caption reads: the button takes the size that holds it.
    FitButtonToText(btnBlock);
    top->addWidget(cmbSelectSection);
    top->addWidget(cmbRanks);
    top->addWidget(cmbSelectSeatView);
    top->addStretch(1);
    top->addWidget(cmbTargetCapacityGroup);
    top->addWidget(btnBlock);
    column->addWidget(ToolbarTop);
    fTopLines = {ToolbarTop};

    ToolbarActions = new QWidget(this);
    ToolbarActions->setObjectName(QStringLiteral("ToolbarActions"));
    auto *actions = new QHBoxLayout(ToolbarActions);
    actions->setContentsMargins(0, 0, 0, 0);
    // The buttons are as wide as their captions, so the row fits a narrow window.
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new TTLButton(text, TTLButtonType::tlPlainType, ToolbarActions);
        b->setObjectName(QString::fromLatin1(name));
        b->ensurePolished();
        b->setFixedWidth(ButtonTextWidth(b));
        return b;
    };
    btnLock = button("btnLock", QStringLiteral("Lock"));
    btnUnlock = button("btnUnlock", QStringLiteral("Unlock"));
    btnFree = button("btnFree", QStringLiteral("Vrijgeven"));
    // The refresh is the arrow the other refresh buttons show, its word in the hint.
    btnRefresh = button("btnRefresh", QStringLiteral("\u21bb"));
    btnRefresh->setToolTip(QStringLiteral("Vernieuwen"));
    // When the icon set has a refresh icon, the icon replaces the arrow text and the button grows
    // by the icon's width.
    if (dmHelper && !dmHelper->Icon(QStringLiteral("refresh")).isNull()) {
        btnRefresh->setText(QString());
        btnRefresh->setIcon(dmHelper->Icon(QStringLiteral("refresh")));
        btnRefresh->setFixedWidth(ButtonTextWidth(btnRefresh) + btnRefresh->iconSize().width());
    }
    btnLegend = button("btnLegend", QStringLiteral("Legenda"));
    for (TTLButton *b : {btnLock, btnUnlock, btnFree, btnRefresh, btnLegend})
        actions->addWidget(b);
    actions->addStretch(1);
    column->addWidget(ToolbarActions);

    auto *info = new QHBoxLayout();
    lblLocation = new QLabel(this);
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    lblSeat = new QLabel(this);
    lblSeat->setObjectName(QStringLiteral("lblSeat"));
    lblOrderInfo = new QLabel(this);
    lblOrderInfo->setObjectName(QStringLiteral("lblOrderInfo"));
    // The selected count leads the line under the buttons, clear of them.
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    info->addWidget(lblTotal);
    info->addWidget(lblLocation);
    info->addWidget(lblSeat, 1);
    info->addWidget(lblOrderInfo, 1);
    column->addLayout(info);

    auto *middle = new QHBoxLayout();
    auto *mapColumn = new QVBoxLayout();
    tbNoRoommapFound = new QLabel(QStringLiteral("Geen plattegrond gevonden."), this);
    tbNoRoommapFound->setObjectName(QStringLiteral("tbNoRoommapFound"));
    tbNoRoommapFound->setAlignment(Qt::AlignCenter);
    tbNoRoommapFound->hide();
    pnlRoommap = new QScrollArea(this);
    pnlRoommap->setObjectName(QStringLiteral("pnlRoommap"));
    pnlRoommap->setWidgetResizable(false);
    pnlRoommap->setBackgroundRole(QPalette::Mid);
    SeatsContainer = new TRoommapView(&fSeatMap);
    pnlRoommap->setWidget(SeatsContainer);
    mapColumn->addWidget(tbNoRoommapFound);
    mapColumn->addWidget(pnlRoommap, 1);
    middle->addLayout(mapColumn, 1);
    TrackBarScaling = new QSlider(Qt::Vertical, this);
    TrackBarScaling->setObjectName(QStringLiteral("TrackBarScaling"));
    // The slider works in hundredths of the scale, so each scale bound is multiplied by 100 and
    // rounded. For example, scale 0.5 is position 50, and the start position 100 is scale 1.0.
    TrackBarScaling->setRange(int(std::lround(RoommapMinScale * SliderFactor)), int(std::lround(RoommapMaxScale * SliderFactor)));
    TrackBarScaling->setValue(SliderFactor);
    TrackBarScaling->setInvertedAppearance(false);
    middle->addWidget(TrackBarScaling);
    column->addLayout(middle, 1);

    SeatsContainer->OnSeatClick = [this](const QPointF &point) { fSeatMap.OnClick(point); };
    // Dragging rescales the view live. The setting is saved only when the slider is released, so
    // it is written once per drag rather than once per step.
    connect(TrackBarScaling, &QSlider::valueChanged, this,
            [this](int value) { SeatsContainer->SetScale(double(value) / SliderFactor); });
    connect(TrackBarScaling, &QSlider::sliderReleased, this,
            [this] { SaveSetting(QStringLiteral("ScalingRoommap"), Scaling()); });
    connect(btnRefresh, &QAbstractButton::clicked, this, [this] { LoadSeatmap(); });
    // Loads caused by InitRanks filling the box are suppressed through fIsLoadingRanks.
    connect(cmbRanks, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!fIsLoadingRanks)
            LoadSeatmap();
    });
    // Choosing a section only moves TableSections' cursor to it. SelectedSectionId reads that
    // cursor at the next LoadSeatmap, so picking a section does not reload the map by itself.
    connect(cmbSelectSection, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            TableSections->locate(QStringLiteral("Id"), cmbSelectSection->itemData(index));
    });
    // Index 1 colours seats by payment type and any other index colours them by status. The loaded
    // seats are rebuilt at once and the choice is saved.
    connect(cmbSelectSeatView, &QComboBox::currentIndexChanged, this, [this](int index) {
        fSeatMap.SetColorType(index == 1 ? TSeatColorType::PaymentType : TSeatColorType::Status);
        RebuildSeats();
        SaveSetting(QStringLiteral("RoommapTypeIndexSelection"), index);
    });
    connect(btnLock, &QAbstractButton::clicked, this, [this] { btnLockClick(); });
    connect(btnUnlock, &QAbstractButton::clicked, this, [this] { btnUnlockClick(); });
    connect(btnFree, &QAbstractButton::clicked, this, [this] { btnFreeClick(); });
    connect(btnBlock, &QAbstractButton::clicked, this, [this] { btnBlockClick(); });
    connect(btnLegend, &QAbstractButton::clicked, this, [this] { btnLegendClick(); });
    // The block controls start hidden and Free starts disabled; LoadCapacities and BuildSeats turn
    // them on when allowed.
    btnBlock->hide();
    cmbTargetCapacityGroup->hide();
    btnFree->setEnabled(false);
}

// Converts the slider position back to a scale; for example, position 150 gives 1.5.
double TFrameRoommap::Scaling() const
{
    return double(TrackBarScaling->value()) / SliderFactor;
}

// The stored value passes through RoommapScaleFromSetting before it becomes a slider position. The
// view is then set from the slider's own value, which QSlider has clamped to its range. The
// explicit SetScale also covers the case where the position did not change and so no valueChanged
// was emitted.
void TFrameRoommap::SetScaling(double scale)
{
    TrackBarScaling->setValue(int(std::lround(RoommapScaleFromSetting(scale) * SliderFactor)));
    SeatsContainer->SetScale(Scaling());
}

void TFrameRoommap::ApplySavedScaling()
{
    MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    // Without an active settings table, the scale is 1.0.
    SetScaling(settings && settings->isActive() ? settings->asFloat(QStringLiteral("ScalingRoommap")) : 1.0);
}

// Writes only when the settings table is active, the stored value differs and the record can be
// put into edit mode; it then posts and saves the settings. An unchanged value therefore causes no
// save.
void TFrameRoommap::SaveSetting(const QString &field, const QVariant &value)
{
    MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    if (!settings || !settings->isActive() || settings->value(field) == value || !settings->edit())
        return;
    settings->setValue(field, value);
    settings->post();
    dmHelper->SaveSettings();
}

QString TFrameRoommap::GetHotSeatIdsCsv() const
{
    return fSeatMap.GetHotSeatIdsCsv();
}

// fToolbarsShown is kept so that PlaceTopControls shows the extra top lines only together with the
// toolbars.
void TFrameRoommap::ShowToolbars(bool visible)
{
    fToolbarsShown = visible;
    ToolbarTop->setVisible(visible);
    ToolbarActions->setVisible(visible);
    lblTotal->setVisible(visible);
    PlaceTopControls();
}

void TFrameRoommap::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    PlaceTopControls();
}

QWidget *TFrameRoommap::TopLine(int index)
{
    while (fTopLines.size() <= index) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("ToolbarTopLine%1").arg(fTopLines.size() + 1));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        line->hide();
        static_cast<QBoxLayout *>(layout())->insertWidget(layout()->indexOf(fTopLines.last()) + 1, line);
        fTopLines << line;
    }
    return fTopLines[index];
}

void TFrameRoommap::PlaceTopControls()
{
    // In their order: the filter boxes lead the first line, the capacity group and
    // "(De)blokkeer" stand at its right end after the stretch; a line further down holds what
    // the one above has no room for, each box as wide as its longest entry.
    const QList<QWidget *> controls{cmbSelectSection, cmbRanks, cmbSelectSeatView, cmbTargetCapacityGroup, btnBlock};
    // The first three controls are the filter boxes. Only the controls after them get their line-0
    // index moved past the stretch.
    const int filters = 3;
    QList<int> widths;
    // A hidden control counts as width 0, so it takes no room when the lines are worked out.
    for (QWidget *control : controls)
        widths << (control->isHidden() ? 0 : QWidgetItem(control).sizeHint().width());
    const QMargins margins = layout()->contentsMargins();
    // LineOfEachControl gives each control's line number from the widths, the toolbar's spacing
    // and the frame's inner width.
    const QList<int> lines =
        LineOfEachControl(widths, ToolbarTop->layout()->spacing(), width() - margins.left() - margins.right());
    // The layout item each control should stand at; nothing moves when all stand there.
    QList<QPair<QWidget *, int>> places;
    for (int i = 0; i < controls.size(); ++i) {
        int before = 0;
        for (int j = 0; j < i; ++j)
            before += lines[j] == lines[i] ? 1 : 0;
        // On the first line the stretch stands after the filters.
        places << qMakePair(TopLine(lines[i]), lines[i] == 0 && i >= filters ? before + 1 : before);
    }
    // Layouts are rebuilt only when some control is out of its place, so an ordinary resize that
    // keeps the lines moves nothing.
    bool placed = true;
    for (int i = 0; i < controls.size(); ++i)
        placed = placed && controls[i]->parentWidget() == places[i].first
            && places[i].first->layout()->indexOf(controls[i]) == places[i].second;
    if (!placed) {
        // Every control is removed first and then reinserted in order, so each insert index counts
        // only the controls already placed on that line.
        for (QWidget *control : controls)
            control->parentWidget()->layout()->removeWidget(control);
        for (int i = 0; i < controls.size(); ++i) {
            // Each control's visibility is read before the move and set again after it.
            const bool shown = !controls[i]->isHidden();
            static_cast<QBoxLayout *>(places[i].first->layout())->insertWidget(places[i].second, controls[i]);
            controls[i]->setVisible(shown);
        }
    }
    for (int line = 1; line < fTopLines.size(); ++line) {
        bool holds = false;
        for (int i = 0; i < controls.size(); ++i)
            holds = holds || (lines[i] == line && !controls[i]->isHidden());
        fTopLines[line]->setVisible(fToolbarsShown && holds);
    }
}

// Restores the colour view from settings, where 1 means payment type and anything else means
// status. The box's signals are blocked so that its handler neither rebuilds nor saves the value
// back. The map is then cleared. Without show status data, the toolbars stay hidden and nothing
// else is prepared; otherwise the lock button, the rank and section boxes and the capacity
// controls are set up, and the seats come later from LoadSeatmap.
void TFrameRoommap::InitSeatMap()
{
    MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    const int viewIndex = settings && settings->isActive() ? settings->asInteger(QStringLiteral("RoommapTypeIndexSelection")) : 0;
    {
        const QSignalBlocker blocker(cmbSelectSeatView);
        cmbSelectSeatView->setCurrentIndex(viewIndex == 1 ? 1 : 0);
    }
    fSeatMap.SetColorType(cmbSelectSeatView->currentIndex() == 1 ? TSeatColorType::PaymentType : TSeatColorType::Status);
    ClearSeatMap();
    if (!dmMain || DataSetIsEmpty(dmMain->RestShowStatus)) {
        ShowToolbars(false);
        return;
    }
    DetermineVisibilitySeatLockButton();
    InitRanks();
    InitSections();
    LoadCapacities();
}

// Adds one entry per record, with its text from nameField and its item data from idField. Signals
// are blocked, so filling the box triggers no load. The first entry is selected, or none when the
// table is empty.
void TFrameRoommap::FillCombo(QComboBox *combo, MemTable *table, const QString &idField, const QString &nameField)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int row = 0; row < table->recordCount(); ++row)
        combo->addItem(table->valueAt(row, nameField).toString(), table->valueAt(row, idField));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    // Longer entries may no longer fit where the box stands.
    PlaceTopControls();
}

// The rank box is visible only when the member has the HasRanks option and the rank table holds
// records. The local copy gets an extra entry with Id -1 and SortOrder -99, which the SortOrder
// index puts before any rank with a higher sort order. fIsLoadingRanks keeps the box's change
// handler from loading while it is filled.
void TFrameRoommap::InitRanks()
{
    MemTable *ranks = dmMain->TableRanks;
    cmbRanks->setVisible(MemberOptionOf(dmMain->TableMember, QStringLiteral("HasRanks")) && !DataSetIsEmpty(ranks));
    if (!ranks->isActive())
        return;
    fIsLoadingRanks = true;
    TableRanksLocal->copyFrom(*ranks, false);
    TableRanksLocal->appendRecord({-1, QStringLiteral("Alle rangen"), -99});
    TableRanksLocal->first();
    FillCombo(cmbRanks, TableRanksLocal, QStringLiteral("Id"), QStringLiteral("Name"));
    fIsLoadingRanks = false;
}

// The section box is visible only when sections exist and the current section record's Id is not
// 0. As with ranks, an entry with Id -1 and SortOrder -99 is added. first() puts TableSections'
// cursor, which SelectedSectionId reads, on the first record.
void TFrameRoommap::InitSections()
{
    MemTable *sections = dmMain->TableSections;
    cmbSelectSection->setVisible(!DataSetIsEmpty(sections) && sections->asInteger(QStringLiteral("Id")) != 0);
    if (!sections->isActive())
        return;
    TableSections->copyFrom(*sections, false);
    TableSections->appendRecord({-1, QStringLiteral("Alle vakken"), -99});
    TableSections->first();
    FillCombo(cmbSelectSection, TableSections, QStringLiteral("Id"), QStringLiteral("Name"));
}

// The block controls are hidden and the layout is redone first, so an account without capacity
// rights ends with them hidden. Otherwise, the capacity group names of the loaded show are copied
// into TableCapacityGroups, whose lowercase "id" field is what FillCombo reads as item data.
void TFrameRoommap::LoadCapacities()
{
    btnBlock->hide();
    cmbTargetCapacityGroup->hide();
    PlaceTopControls();
    if (!dmMain->AccountCanEditCapacities())
        return;
    btnBlock->show();
    dmMain->GetCurrentCapacityGroupNames();
    MemTable *names = dmMain->QryCapgroupNamesInLoadedShow;
    TableCapacityGroups->emptyDataSet();
    if (names && names->isActive()) {
        for (int row = 0; row < names->recordCount(); ++row)
            TableCapacityGroups->appendRecord({names->valueAt(row, QStringLiteral("Id")), names->valueAt(row, QStringLiteral("Name"))});
    }
    TableCapacityGroups->first();
    FillCombo(cmbTargetCapacityGroup, TableCapacityGroups, QStringLiteral("id"), QStringLiteral("Name"));
    cmbTargetCapacityGroup->show();
    PlaceTopControls();
}

// Returns -1 when there is no current show, the member lacks the HasRanks option or no entry is
// selected. Otherwise RoommapRankIdFromValue converts the box's item data.
int TFrameRoommap::SelectedRankId() const
{
    if (CurrentShowId == 0 || !dmMain || !MemberOptionOf(dmMain->TableMember, QStringLiteral("HasRanks")))
        return -1;
    if (cmbRanks->currentIndex() < 0)
        return -1;
    return RoommapRankIdFromValue(cmbRanks->currentData());
}

// The section comes from TableSections' current record, which the section box moves; the result is
// -1 when that table is empty.
int TFrameRoommap::SelectedSectionId() const
{
    if (DataSetIsEmpty(TableSections))
        return -1;
    return TableSections->asInteger(QStringLiteral("Id"));
}

// Refuses, calling Finished(false), when there is no show status or a load is already running;
// fBusy stays set until the answer arrives. Otherwise it clears the info labels, sends the show,
// rank and section ids as parameters and fetches the seats while the view's updates are suspended.
// Finished(true) runs after the map is rebuilt, even when no seats came back. If the frame is
// destroyed in the meantime, Finished is never called.
void TFrameRoommap::LoadSeatmap(std::function<void(bool loaded)> Finished)
{
    if (!dmMain || DataSetIsEmpty(dmMain->RestShowStatus) || fBusy) {
        if (Finished)
            Finished(false);
        return;
    }
    fBusy = true;
    ShowToolbars(true);
    for (QLabel *label : {lblLocation, lblOrderInfo, lblSeat, lblTotal})
        label->clear();
    TRestParams &params = TableSeats->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    params.SetValue(QStringLiteral("rankId"), SelectedRankId());
    params.SetValue(QStringLiteral("sectionId"), SelectedSectionId());
    if (RestClient *client = mainRestClient())
        TableSeats->RestRequest().Client = client;
    SeatsContainer->BeginUpdate();
    tbNoRoommapFound->hide();
    ShowBusyMask(true, QString());
    QPointer<TFrameRoommap> self(this);
    TableSeats->RestRequestExecuteAsync([self, Finished](const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        MemTable *seats = self->TableSeats;
        if (!seats->isActive())
            seats->open();
        // A refused or broken answer leaves the rows of the last show: drawn under this show's
        // hall they would be sold as its seats.
        if (result.HasError())
            seats->emptyDataSet();
        // A single record with Id 0 is treated as no seat map, so the "not found" label shows
        // instead of one empty seat.
        if (seats->recordCount() == 1 && seats->valueAt(0, QStringLiteral("Id")).toLongLong() == 0)
            seats->emptyDataSet();
        const bool hasSeats = !seats->isEmpty();
        self->tbNoRoommapFound->setVisible(!hasSeats);
        self->lblLocation->setVisible(hasSeats);
        self->ClearSeatMap();
        self->BuildSeats();
        self->SeatsContainer->EndUpdate();
        self->ApplySavedScaling();
        self->lblLocation->setText(CurrentShowLocation);
        self->fBusy = false;
        if (Finished)
            Finished(true);
    }, true);
}

// Collects the Id of every rank in the data module's rank table and passes them to
// fSeatMap.ClearSeatmap; with no active rank table, the list is empty.
void TFrameRoommap::ClearSeatMap()
{
    QList<int> rankIds;
    if (dmMain && dmMain->TableRanks && dmMain->TableRanks->isActive()) {
        MemTable *ranks = dmMain->TableRanks;
        for (int row = 0; row < ranks->recordCount(); ++row)
            rankIds.append(ranks->valueAt(row, QStringLiteral("Id")).toInt());
    }
    fSeatMap.ClearSeatmap(rankIds);
    SeatsContainer->ModelChanged();
}

// Free is disabled and the count reset to zero before anything is built. With no seats, only the
// lock button and the view are updated. The open order is the current order id when positive, and
// -1 otherwise. Free is enabled only when the order status is 2, an order is open and at least one
// built seat belongs to it, and then only while no unreserve is running.
void TFrameRoommap::BuildSeats()
{
    btnFree->setEnabled(false);
    UpdateSelectedCount(0);
    if (DataSetIsEmpty(TableSeats)) {
        DetermineVisibilitySeatLockButton();
        SeatsContainer->ModelChanged();
        return;
    }
    const int openOrderId = dmMain && dmMain->CurrentOrderId() > 0 ? dmMain->CurrentOrderId() : -1;
    fSeatMap.OpenOrderId = openOrderId;
    fSeatMap.PaymentColors = dmMain ? dmMain->PaymentColors : QHash<int, quint32>();
    // Bound controls are disabled while fSeatMap reads every seat record, and enabled again before
    // the lock button is checked.
    TableSeats->disableControls();
    fSeatMap.BuildSeats(*TableSeats);
    if (dmMain && dmMain->OrderStatus() == 2 && openOrderId > 0) {
        for (const auto &seat : fSeatMap.Seats) {
            if (seat->OrderId == openOrderId) {
                btnFree->setEnabled(!fUnreserveBusy);
                break;
            }
        }
    }
    TableSeats->enableControls();
    DetermineVisibilitySeatLockButton();
    SeatsContainer->ModelChanged();
}

// Rebuilds the map from the seats already loaded, without a server call, inside the view's
// BeginUpdate/EndUpdate pair as LoadSeatmap does.
void TFrameRoommap::RebuildSeats()
{
    SeatsContainer->BeginUpdate();
    ClearSeatMap();
    BuildSeats();
    SeatsContainer->EndUpdate();
}

// Lock, unlock, block and the target group are enabled only when at least one seat is selected.
// The count is then passed to SelectedSeatCountChanged when that handler is set.
void TFrameRoommap::UpdateSelectedCount(int n)
{
    lblTotal->setText(QString::number(n) + QStringLiteral(" geselecteerd"));
    const bool any = n > 0;
    btnLock->setEnabled(any);
    btnUnlock->setEnabled(any);
    btnBlock->setEnabled(any);
    cmbTargetCapacityGroup->setEnabled(any);
    if (SelectedSeatCountChanged)
        SelectedSeatCountChanged(n);
}

// The lock button is shown only when an order is open and it has a line for the current show whose
// RoommapRow is empty; the scan stops at the first such line. Without show status, the button is
// left as it was.
void TFrameRoommap::DetermineVisibilitySeatLockButton()
{
    if (!dmMain || DataSetIsEmpty(dmMain->RestShowStatus))
        return;
    bool show = false;
    MemTable *lines = dmMain->TableOrderDetails;
    if (dmMain->CurrentOrderId() > 0 && lines && lines->isActive()) {
        for (int row = 0; row < lines->recordCount() && !show; ++row) {
            show = lines->valueAt(row, QStringLiteral("RoommapRow")).toString().isEmpty()
                && lines->valueAt(row, QStringLiteral("ShowId")).toInt() == CurrentShowId;
        }
    }
    btnLock->setVisible(show);
}

// The rank name is looked up only when the rank table holds records; otherwise an empty name is
// passed.
void TFrameRoommap::ShowSeatInfo(TSeat *seat)
{
    const bool hasRanks = dmMain && !DataSetIsEmpty(dmMain->TableRanks);
    lblSeat->setText(RoommapSeatText(*seat, hasRanks, hasRanks ? dmMain->GetRankName(seat->RankId) : QString()));
    lblOrderInfo->setText(RoommapOrderInfoText(*seat));
}
