/*
 * Lists the till's past orders in a grid, fed by a REST-backed memory table whose request carries
 * a search text and a period. Each of the Today, Yesterday and past-range actions first sets
 * fFromDate and fToDate, then calls DoFetchOrderHistory. That call copies the search text and both
 * dates into the request parameters and runs the request asynchronously; when it answers,
 * BindHistoryGrid lays out the columns. A click on a row hands the order id in that row's first
 * column to OnOrderSelected. Init and DoFetchOrderHistory both attach the data module's REST
 * client when the table has none, so a fetch works even before Init.
 */
#include "sales/uFrameOrderHistory.h"

#include "core/Helpers.h"
#include "ui/ControlLines.h"
#include "ui/TLComponents.h"
#include "ui/PopupKeys.h"
#include "ui/TLGrids.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "ui/uDateRangePopup.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/ServerDateTime.h"
#include "sales/OrderHistoryRules.h"
#include "ui/OrderStatusCellDelegate.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace tabledesign;
using F = FieldType;

// The delegate is given this caption together with the Status field name; the StatusToLabel column
// in BindHistoryGrid carries the same caption, "Stat.".
const QString HistoryStatusCaption = QStringLiteral("Stat.");

// Describes the GetOrderHistory request: four parameters, rows read from the "orderHistory"
// element, and the field list. StatusToLabel is not read from the response; the calc handler set
// in BuildTable fills it.
TRestTableDesign historyDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetOrderHistory");
    // The dates go as the server reads them; the typed search text travels encoded.
    d.Params = {unencodedHeader("toDateTime"), unencodedHeader("fromDateTime"), header("searchstring"), header("visitorId")};
    d.RootElement = QStringLiteral("orderHistory");
    d.Fields = {
        field("orderId", F::Integer),
        field("Status", F::Integer),
        calculated("StatusToLabel", F::String, 50),
        field("orderDateTime", F::DateTime),
        field("title", F::String, 150),
        field("showDate", F::DateTime),
        field("ticketTypeName", F::String, 255),
        field("Count", F::Integer),
        field("totalPrice", F::Currency),
        field("accountNameSold", F::String, 255),
        field("paymentTypeName", F::String, 255),
        field("ShowId", F::Integer),
        field("Id", F::Integer),
        field("visitorId", F::Integer),
    };
    return d;
}

// The three filter buttons are checkable so that the exclusive group built in BuildLayout can keep
// exactly one of them checked.
TTLButton *filterButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new TTLButton(text, TTLButtonType::btNormalButton, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    return button;
}

} // namespace

// BuildLayout creates PopupCalendarRange, and the date range control is handed that frame, so the
// control can only be made after BuildLayout; it stays hidden until OpenPastSearch shows it in the
// popup.
TframeOrderHistory::TframeOrderHistory(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TframeOrderHistory"));
    BuildTable();
    BuildLayout();
    fControlHistoryDateRange = new TControlDateRange(PopupCalendarRange);
    fControlHistoryDateRange->hide();
}

TframeOrderHistory::~TframeOrderHistory() = default;

void TframeOrderHistory::BuildTable()
{
    TableOrderHistory = new TVXRestFDMemTable(QStringLiteral("TableOrderHistory"), this);
    TableOrderHistory->setObjectName(QStringLiteral("TableOrderHistory"));
    TableOrderHistory->Configure(historyDesign());
    // visitorId starts at "0" and nothing in this file changes it, so every fetch sends that
    // value.
    TableOrderHistory->RestRequestParams().SetValue(QStringLiteral("visitorId"), QStringLiteral("0"));
    TableOrderHistory->setIndexFieldNames(QStringLiteral("orderDateTime:D"));
    // Runs for each record and turns the integer Status into text through OrderStatusToLabel, so
    // the label needs no field from the server.
    TableOrderHistory->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("StatusToLabel"), OrderStatusToLabel(record.asInteger(QStringLiteral("Status"))));
    });
}

void TframeOrderHistory::BuildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The search, the period and the filter buttons wrap to a second line where the panel is
    // narrow, each whole.
    auto *toolbar = new TControlLinesLayout();
    toolbar->setSpacing(6);
    root->addLayout(toolbar);

    tbSearchEdit = new QLineEdit(this);
    tbSearchEdit->setObjectName(QStringLiteral("tbSearchEdit"));
    tbSearchEdit->setProperty("styleLookup", QStringLiteral("searcheditstyle"));
    tbSearchEdit->setMinimumWidth(140);
    // Key releases in the search edit reach SearchKeyUp through eventFilter.
    tbSearchEdit->installEventFilter(this);
    // The clear button sits inside the edit; its click (connected below) clears the text and
    // fetches again.
    btnClearShowSearchEdit = AddClearButtonInside(tbSearchEdit, QStringLiteral("btnClearShowSearchEdit"));
    toolbar->addWidget(tbSearchEdit);

    tbShowsRangeSelect = new QLineEdit(this);
    tbShowsRangeSelect->setObjectName(QStringLiteral("tbShowsRangeSelect"));
    // Read-only, so the field cannot be typed in; a mouse release on it is caught by eventFilter
    // and opens the range picker.
    tbShowsRangeSelect->setReadOnly(true);
    tbShowsRangeSelect->setPlaceholderText(QStringLiteral("Verleden"));
    tbShowsRangeSelect->setMinimumWidth(140);
    tbShowsRangeSelect->installEventFilter(this);
    toolbar->addWidget(tbShowsRangeSelect);

    // A Qt::Popup frame, so it behaves as a popup window and closes when the user clicks outside
    // it.
    PopupCalendarRange = new QFrame(this, Qt::Popup);
    PopupCalendarRange->setObjectName(QStringLiteral("PopupCalendarRange"));
    TPopupKeys::Install(PopupCalendarRange);

    btnToday = filterButton("btnToday", QStringLiteral("Vandaag"), this);
    btnYesterday = filterButton("btnYesterday", QStringLiteral("Gisteren"), this);
    btnInPast = filterButton("btnInPast", QStringLiteral("Verleden"), this);
    fFilterGroup = new QButtonGroup(this);
    fFilterGroup->setObjectName(QStringLiteral("OrderHistoryFilter"));
    // Exclusive: checking one of the three filter buttons unchecks the other two.
    fFilterGroup->setExclusive(true);
    for (TTLButton *button : {btnToday, btnYesterday, btnInPast}) {
        fFilterGroup->addButton(button);
        toolbar->addWidget(button);
    }
    toolbar->addStretch();
    btnShowListRefresh = new TTLButton(QStringLiteral("Ververs"), TTLButtonType::btNormalButton, this);
    btnShowListRefresh->setObjectName(QStringLiteral("btnShowListRefresh"));
    toolbar->addWidget(btnShowListRefresh);

    GridOrderHistory = new TTLGrid(this);
    GridOrderHistory->setObjectName(QStringLiteral("GridOrderHistory"));
    GridOrderHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    GridOrderHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridOrderHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOrderHistory->verticalHeader()->setDefaultSectionSize(36);
    // The delegate draws the status cell; it receives the caption and the name of the Status field
    // that BindHistoryGrid keeps hidden.
    GridOrderHistory->setItemDelegate(new TOrderStatusCellDelegate(GridOrderHistory, HistoryStatusCaption, QStringLiteral("Status")));
    root->addWidget(GridOrderHistory, 1);

    connect(btnClearShowSearchEdit, &QToolButton::clicked, this, [this] {
        tbSearchEdit->clear();
        DoFetchOrderHistory();
    });
    // Both ends are the same moment; SetPeriod widens them to the start and the end of the
    // business day that holds it.
    connect(btnToday, &QToolButton::clicked, this, [this] {
        const QDateTime now = Clock::now();
        SetPeriod(now, now);
        DoFetchOrderHistory();
    });
    connect(btnYesterday, &QToolButton::clicked, this, [this] {
        // Goes back 24 hours rather than one calendar date, then SetPeriod turns that moment into
        // its business day. Example: at 10:00 on the 5th this gives 10:00 on the 4th, and so the
        // business day that holds that moment.
        const QDateTime then = Clock::now().addSecs(-24 * 3600);
        SetPeriod(then, then);
        DoFetchOrderHistory();
    });
    // This button only opens the picker; a fetch happens once a range has been picked, in the
    // callback set in OpenPastSearch.
    connect(btnInPast, &QToolButton::clicked, this, &TframeOrderHistory::OpenPastSearch);
    connect(btnShowListRefresh, &QToolButton::clicked, this, &TframeOrderHistory::DoFetchOrderHistory);
    connect(GridOrderHistory, &TTLGrid::CellClick, this, &TframeOrderHistory::GridCellClick);
}

// Only watches events and always hands them on to the base class, so the edits still receive every
// key and click.
bool TframeOrderHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbSearchEdit && event->type() == QEvent::KeyRelease) {
        SearchKeyUp(static_cast<QKeyEvent *>(event)->key());
    } else if (watched == tbShowsRangeSelect && event->type() == QEvent::MouseButtonRelease) {
        // Checks the past-range button so the exclusive group matches the picker that is being
        // opened.
        btnInPast->setChecked(true);
        OpenPastSearch();
    }
    return QWidget::eventFilter(watched, event);
}

// Enter and Return fetch with the current text. Escape only clears the edit and does not fetch,
// whereas the clear button does both.
void TframeOrderHistory::SearchKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        DoFetchOrderHistory();
    else if (key == Qt::Key_Escape)
        tbSearchEdit->clear();
}

// Attaches the client if needed, then resets to Today with an empty search and an empty period
// field (showing its placeholder), and fetches.
void TframeOrderHistory::Init()
{
    if (!TableOrderHistory->RestRequest().Client && dmMain)
        TableOrderHistory->RestRequest().Client = dmMain->RESTClientMain;
    btnToday->setChecked(true);
    tbSearchEdit->clear();
    tbShowsRangeSelect->clear();
    const QDateTime now = Clock::now();
    SetPeriod(now, now);
    DoFetchOrderHistory();
}

// Closes the table, so the list stays empty until the next DoFetchOrderHistory opens it again.
void TframeOrderHistory::Reset()
{
    TableOrderHistory->close();
}

// From gives the start and To gives the end of their business days; when both are the same moment,
// the period is one whole business day.
void TframeOrderHistory::SetPeriod(const QDateTime &From, const QDateTime &To)
{
    fFromDate = OrderHistoryRules::BusinessDayOf(From).From;
    fToDate = OrderHistoryRules::BusinessDayOf(To).To;
}

// The range may span at most 31 days. The first callback writes the picker's text into the field,
// converts the picked dates with PickedDatesPeriod and fetches. The second callback only puts the
// translated text back into the field and leaves the dates and the list as they were.
void TframeOrderHistory::OpenPastSearch()
{
    fControlHistoryDateRange->MaxDaysDifference = 31;
    fControlHistoryDateRange->ShowInPopup(
        PopupCalendarRange, tbShowsRangeSelect,
        [this](const QString &text, QDate from, QDate to) {
            tbShowsRangeSelect->setText(text);
            const OrderHistoryRules::TPeriod period = OrderHistoryRules::PickedDatesPeriod(from, to);
            fFromDate = period.From;
            fToDate = period.To;
            DoFetchOrderHistory();
        },
        [this] { tbShowsRangeSelect->setText(Translate(TLangRes::Verleden)); });
}

void TframeOrderHistory::DoFetchOrderHistory()
{
    if (!TableOrderHistory->RestRequest().Client && dmMain)
        TableOrderHistory->RestRequest().Client = dmMain->RESTClientMain;
    TRestParams &params = TableOrderHistory->RestRequestParams();
    params.SetValue(QStringLiteral("searchstring"), tbSearchEdit->text());
    params.SetValue(QStringLiteral("fromDateTime"), formatServerDateTime(fFromDate));
    params.SetValue(QStringLiteral("toDateTime"), formatServerDateTime(fToDate));
    // The reply comes asynchronously and the frame may be deleted before then; the guarded pointer
    // turns null in that case, and the callback then does nothing.
    QPointer<TframeOrderHistory> self(this);
    TableOrderHistory->RestRequestExecuteAsync(
        [self](const TServerResult &) {
            if (self)
                self->BindHistoryGrid();
        },
        true);
}

void TframeOrderHistory::BindHistoryGrid()
{
    // Starts from the application's grid settings and turns off stretching of the last column.
    // Nine columns are bound in this order; by that order, index 1 is Status and index 4 is title.
    TTLGridBindOptions options = AppSettingsBindOptions();
    options.StretchLastColumn = false;
    options.Fields = {GridColumn("orderId", "Tr.", 80),
                      GridColumn("Status", "Status", 1),
                      GridColumn("StatusToLabel", "Stat.", 40),
                      GridDateColumn("orderDateTime", "Transactietijd", 110),
                      GridColumn("title", "Titel", 120),
                      GridColumn("showDate", "Datum", 110),
                      GridColumn("ticketTypeName", "Kaart", 75),
                      GridColumn("Count", "#", 25),
                      GridColumn("totalPrice", "Prijs", 15)};
    // The status stays in the grid's data for the label's colour; the cashier reads the label.
    GridOrderHistory->SetFieldHidden(QStringLiteral("Status"), true);
    GridOrderHistory->BindGrid(TableOrderHistory, options);
    // Lets the hidden Status column shrink to nothing, gives title at least 20 and the last
    // column, totalPrice, at least 50 even though its declared width is 15.
    GridOrderHistory->SetColumnMinWidth(1, 0);
    GridOrderHistory->SetColumnMinWidth(4, 20);
    GridOrderHistory->SetColumnMinWidth(GridOrderHistory->ColumnCount() - 1, 50);
    // Every caption and text is read whole: each column takes the width of its longest text
    // (the grid scrolls sideways when the panel is narrower than the columns).
    GridOrderHistory->SetColumnsFitText(true);
    GridOrderHistory->setFocusPolicy(Qt::NoFocus);
}

// The clicked column is ignored: the id is always read from column 0, the orderId column, of the
// clicked row. Only a positive id is passed on, and only when a handler is set.
void TframeOrderHistory::GridCellClick(int, int row)
{
    const int orderId = OrderHistoryRules::OrderIdOfCell(GridOrderHistory->CellText(0, row));
    if (orderId > 0 && OnOrderSelected)
        OnOrderSelected(orderId);
}
