/*
 * Lists the loaded visitor's orders in a grid for a period and a search text, and sends the order
 * id of a clicked row on as a message. The period lives in fFromDate and fToDate, which ResetRange
 * or the range pop-up set through SetPeriod. Every fetch passes the period and search text to the
 * data module. That includes the fetch on load, on Refresh, on Enter in the search box, on
 * clearing either box and on picking a range. The module's callback then binds the grid to
 * ReqVisitorHistory and lifts the busy mask raised before the request.
 */
#include "visitors/uFormVisitorOrderHistory.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "ui/OrderStatusCellDelegate.h"
#include "ui/PopupKeys.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "ui/uDateRangePopup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Same caption as the StatusToLabel column in BindHistoryGrid; it is handed to the status delegate
// together with the name of the hidden Status field.
const QString HistoryStatusCaption = QStringLiteral("Stat.");

} // namespace

TFormVisitorOrderHistory::TFormVisitorOrderHistory(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FormVisitorOrderHistory"));
    BuildLayout();
    btnNo->hide();
    // The range control is placed in the pop-up frame that BuildLayout creates, so BuildLayout has
    // to run before it.
    fControlHistoryDateRange = new TControlDateRange(PopupCalendarRange);
    // The control's own default period is turned off; the twelve-month default comes from
    // ResetRange instead.
    fControlHistoryDateRange->UseDefaultLastMonth = false;
    fControlHistoryDateRange->hide();
    // An earlier visitor's list must never show for this one.
    if (dmMain)
        dmMain->ReqVisitorHistory->close();
    // Starts on the last twelve months with an empty range box, so the box's placeholder shows.
    ResetRange();
    resize(1000, 640);
}

void TFormVisitorOrderHistory::BuildLayout()
{
    auto *root = new QVBoxLayout(LayoutContent);
    auto *bar = new QHBoxLayout();
    root->addLayout(bar);

    tbSearchEdit = new QLineEdit(LayoutContent);
    tbSearchEdit->setObjectName(QStringLiteral("tbSearchEdit"));
    tbSearchEdit->setMinimumWidth(180);
    // Enter and Escape in this box are handled in eventFilter.
    tbSearchEdit->installEventFilter(this);
    btnClearSearchEdit = AddClearButtonInside(tbSearchEdit, QStringLiteral("btnClearSearchEdit"));
    bar->addWidget(tbSearchEdit, 2);

    tbRangeSelect = new QLineEdit(LayoutContent);
    tbRangeSelect->setObjectName(QStringLiteral("tbRangeSelect"));
    tbRangeSelect->setReadOnly(true);
    tbRangeSelect->setPlaceholderText(QStringLiteral("Verleden"));
    tbRangeSelect->setMinimumWidth(200);
    // A click on this read-only box opens the period pop-up through eventFilter.
    tbRangeSelect->installEventFilter(this);
    btnClearRange = AddClearButtonInside(tbRangeSelect, QStringLiteral("btnClearRange"));
    bar->addWidget(tbRangeSelect, 1);
    bar->addStretch(1);
    btnRefresh = new TTLButton(QStringLiteral("Ververs"), TTLButtonType::btNormalButton, LayoutContent);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    bar->addWidget(btnRefresh);

    // As a Qt::Popup window the frame closes itself when the user clicks outside it.
    PopupCalendarRange = new QFrame(this, Qt::Popup);
    PopupCalendarRange->setObjectName(QStringLiteral("PopupCalendarRange"));
    TPopupKeys::Install(PopupCalendarRange);

    GridHistory = new TTLGrid(LayoutContent);
    GridHistory->setObjectName(QStringLiteral("GridVisitorHistory"));
    GridHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    GridHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridHistory->verticalHeader()->setDefaultSectionSize(36);
    GridHistory->setItemDelegate(new TOrderStatusCellDelegate(GridHistory, HistoryStatusCaption, QStringLiteral("Status")));
    root->addWidget(GridHistory, 1);

    connect(btnClearSearchEdit, &QToolButton::clicked, this, [this] {
        tbSearchEdit->clear();
        // Unlike Escape, which only empties the box, the clear button fetches again at once.
        DoFetchOrderHistory();
    });
    connect(btnClearRange, &QToolButton::clicked, this, [this] {
        ResetRange();
        DoFetchOrderHistory();
    });
    connect(btnRefresh, &QAbstractButton::clicked, this, &TFormVisitorOrderHistory::DoFetchOrderHistory);
    // The column argument is ignored, so a click on any cell of a row selects that row's order.
    connect(GridHistory, &TTLGrid::CellClick, this, [this](int, int row) { HistoryRowClicked(row); });
}

bool TFormVisitorOrderHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbSearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoFetchOrderHistory();
            // Returning true stops the key here, so the search box itself never receives it.
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape empties the box here; it does not close the dialog.
            tbSearchEdit->clear();
            return true;
        }
    } else if (watched == tbRangeSelect && event->type() == QEvent::MouseButtonRelease) {
        // The release still goes on to the base filter below, so the box gets its normal mouse
        // handling.
        OpenRangePopup();
    }
    return TDialogBase::eventFilter(watched, event);
}

void TFormVisitorOrderHistory::ResetRange()
{
    // Gives the period from the business day twelve months back to today's business day, with the
    // box text cleared so the placeholder marks the default.
    const QDateTime now = Clock::now();
    SetPeriod(now.addMonths(-12), now);
    tbRangeSelect->clear();
}

// Converts each date to its business-day range and keeps only the first date's start and the
// second date's end, so both whole business days are inside the period.
void TFormVisitorOrderHistory::SetPeriod(const QDateTime &from, const QDateTime &to)
{
    QDateTime start;
    QDateTime end;
    GetBusinessDayRange(from, &start, &end);
    fFromDate = start;
    GetBusinessDayRange(to, &start, &end);
    fToDate = end;
}

void TFormVisitorOrderHistory::OpenRangePopup()
{
    fControlHistoryDateRange->ShowInPopup(
        PopupCalendarRange, tbRangeSelect,
        [this](const QString &text, QDate from, QDate to) {
            tbRangeSelect->setText(text);
            // Noon is used as a moment inside each picked day, and the business day found is the
            // one that holds it.
            SetPeriod(QDateTime(from, QTime(12, 0)), QDateTime(to, QTime(12, 0)));
            DoFetchOrderHistory();
        },
        [this] { tbRangeSelect->setText(Translate(TLangRes::Verleden)); });
}

void TFormVisitorOrderHistory::LoadData()
{
    TDialogBase::LoadData();
    // The list is fetched each time the dialog loads, with the period and search text it holds at
    // that moment.
    DoFetchOrderHistory();
}

void TFormVisitorOrderHistory::DoFetchOrderHistory()
{
    if (!dmMain || dmMain->LoadedVisitorId() <= 0 || IsInRole(TRolls::UserCannotAccessVisitorData))
        return;
    // The mask stays up until the load callback. If the dialog is destroyed first, the QPointer
    // check skips both the binding and the hiding of the mask.
    ShowBusyMask(false, QString());
    QPointer<TFormVisitorOrderHistory> self(this);
    dmMain->VisitorHistoryLoad(fFromDate, fToDate, tbSearchEdit->text(), [self] {
        if (!self)
            return;
        // The grid is bound again after every load so the column set below applies to the
        // refreshed table.
        self->BindHistoryGrid();
        self->HideBusyMask();
    });
}

void TFormVisitorOrderHistory::BindHistoryGrid()
{
    TTLGridBindOptions options = AppSettingsBindOptions(QStringLiteral("Id"));
    // Columns keep the widths listed below instead of the last one filling the remaining width.
    options.StretchLastColumn = false;
    options.Fields = {GridColumn("OrderId", "Tr.", 80),
                      GridColumn("Status", "Status", 0),
                      GridColumn("StatusToLabel", "Stat.", 45),
                      GridDateColumn("OrderDateTime", "Transactietijd", 120),
                      GridColumn("Title", "Titel", 180),
                      GridDateColumn("ShowDate", "Datum", 120),
                      GridColumn("TicketTypeName", "Kaart", 110),
                      GridColumn("Count", "#", 30),
                      GridColumn("TotalPrice", "Prijs", 80),
                      GridColumn("PaymentTypeName", "Betaalwijze", 110)};
    // Status is bound but hidden; the delegate set in BuildLayout was given this field's name, and
    // the visible StatusToLabel column sits beside it.
    GridHistory->SetFieldHidden(QStringLiteral("Status"), true);
    GridHistory->BindGrid(dmMain->ReqVisitorHistory, options);
}

void TFormVisitorOrderHistory::HistoryRowClicked(int row)
{
    MemTable *table = GridHistory->BindedDataSet();
    // The grid row is mapped to a data row through DataRowOf; a negative result means there is no
    // data row and the click is ignored.
    const int dataRow = GridHistory->DataRowOf(row);
    if (!table || dataRow < 0)
        return;
    bool isNumber = false;
    // Only a numeric, positive OrderId is sent on. For example, an empty value converts with
    // isNumber false and is dropped.
    const int orderId = table->valueAt(dataRow, QStringLiteral("OrderId")).toInt(&isNumber);
    if (isNumber && orderId > 0)
        SendOrderIdMessage(orderId);
}
