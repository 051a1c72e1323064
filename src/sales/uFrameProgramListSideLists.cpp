// The programme list's member-dependent helpers and its two side lists: packages narrow the
// show list, series load their shows and grant a series discount on the open order.

#include "sales/uFrameProgramList.h"
#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "sales/ProgramListRules.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>

namespace PL = ProgramListRules;

namespace {

// Builds a text-only button parented to the given list grid. The fill methods put one of these in
// a cell of each row.
TTLButton *listButton(const QString &text, QWidget *parent)
{
    auto *button = new TTLButton(text, TTLButtonType::btNormalButton, parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A side list fades in over 0.2 s when it appears; hiding is immediate.
void showSideList(QWidget *list, bool show)
{
    // Hiding, or showing a list that is already visible, only sets its visibility. Only a hidden
    // list that is being shown gets the fade, so a repeated show does not restart it.
    if (!show || list->isVisible()) {
        list->setVisible(show);
        return;
    }
    list->show();
    FadeInWidget(list, 200, 0);
}

} // namespace

// Sets up three server tables on the main REST client, which is null when there is no data module:
// the packages, the series possible for an order, and the call that applies a series discount. The
// discount call's answer is routed through an adapter into the order-details table under
// "orderDetails".
void TFrameProgramListClassic::CreateTables()
{
    RestClient *client = dmMain ? dmMain->RESTClientMain : nullptr;

    TablePackages = new TVXRestFDMemTable(QStringLiteral("TablePackages"), this);
    TRestTableDesign packages;
    packages.Resource = QStringLiteral("Package");
    packages.RootElement = QStringLiteral("packages");
    packages.Fields = {{QStringLiteral("name1"), FieldType::String, 250},
                       {QStringLiteral("description5"), FieldType::String, 250}};
    TablePackages->Configure(packages, client);

    TableSerials = new TVXRestFDMemTable(QStringLiteral("TableSerials"), this);
    TRestTableDesign serials;
    serials.Resource = QStringLiteral("GetSeriePossibilities");
    serials.RootElement = QStringLiteral("seriePosibilties");
    // The order id travels as an HTTP header and is set before each request in
    // GetAvailableSerialsAndTotals.
    serials.Params = {{QStringLiteral("orderId"), {}, TRestParamKind::HttpHeader}};
    serials.Fields = {{QStringLiteral("Name"), FieldType::String, 250},
                      {QStringLiteral("Id"), FieldType::Integer},
                      {QStringLiteral("MinimalCount"), FieldType::Integer},
                      {QStringLiteral("CurrentCount"), FieldType::Integer},
                      {QStringLiteral("DiscountPerc"), FieldType::Float},
                      {QStringLiteral("SortOrder"), FieldType::Integer}};
    TableSerials->Configure(serials, client);
    TableSerials->setIndexFieldNames(QStringLiteral("SortOrder"));

    TableUpdateSeriesDiscount = new TVXRestFDMemTable(QStringLiteral("TableUpdateSeriesDiscount"), this);
    TRestTableDesign discount;
    discount.Resource = QStringLiteral("UpdateSeriesDiscount");
    discount.Params = {{QStringLiteral("orderId"), {}, TRestParamKind::HttpHeader},
                       {QStringLiteral("serialId"), {}, TRestParamKind::HttpHeader}};
    TableUpdateSeriesDiscount->Configure(discount, client);
    // Without the main data module there is no order-details table to feed, so no adapter is made
    // and the discount answer only triggers the completion.
    if (dmMain) {
        m_seriesDiscountOrderDetails = new TVXRESTResponseDataSetAdapter(this);
        m_seriesDiscountOrderDetails->RootElement = QStringLiteral("orderDetails");
        m_seriesDiscountOrderDetails->Dataset = dmMain->TableOrderDetails;
        m_seriesDiscountOrderDetails->SetVXRestFDMemTable(TableUpdateSeriesDiscount);
    }
}

// Reads the Boolean field called name from the current record of the member table. With no data
// module or no member record, it answers false instead of reading an empty set.
bool TFrameProgramListClassic::MemberOption(const QString &name) const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableMember))
        return false;
    return dmMain->TableMember->asBoolean(name);
}

// The open order is the current record of the order table. nullopt is returned when there is none,
// and PL::OrderIdHeader turns either case into the header value that is sent.
std::optional<int> TFrameProgramListClassic::OpenOrderId() const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder))
        return std::nullopt;
    return dmMain->TableOrder->asInteger(QStringLiteral("Id"));
}

// Keeps the toggle button's checked state in step with the list's visibility.
void TFrameProgramListClassic::ShowPackageList(bool show)
{
    showSideList(GridPackage, show);
    btnPackages->setChecked(show);
}

void TFrameProgramListClassic::ShowSerialList(bool show)
{
    showSideList(GridSerial, show);
    btnSerials->setChecked(show);
}

// Only one side list is open at a time, so the series list is closed first. The package list's
// visibility is read afterwards, so the click toggles it: opening fetches the packages from the
// server, and closing applies the show filter again.
void TFrameProgramListClassic::btnPackagesClick()
{
    ShowSerialList(false);
    const bool show = !GridPackage->isVisible();
    ShowPackageList(show);
    if (show)
        GetPackages();
    else
        ApplyShowFilter();
}

// Toggles the series list in the same way. Opening fetches the series for the open order. Closing
// clears the search boxes and reloads the show list from twelve hours before now (-720 * 60
// seconds), the same start that LoadSerieShows uses.
void TFrameProgramListClassic::btnSerialsClick()
{
    ShowPackageList(false);
    const bool show = !GridSerial->isVisible();
    ShowSerialList(show);
    if (show) {
        GetAvailableSerialsAndTotals();
        return;
    }
    ClearSearchControls();
    TShowFilter filter;
    filter.StartDateTime = Clock::now().addSecs(-720 * 60);
    DoRefresh(filter);
}

// Fetches the packages asynchronously. The QPointer lets the completion do nothing when the frame
// was destroyed in the meantime. The cursor is put on the first record before the grid is filled.
void TFrameProgramListClassic::GetPackages()
{
    QPointer<TFrameProgramListClassic> self(this);
    TablePackages->RestRequestExecuteAsync([self](const TServerResult &) {
        if (!self)
            return;
        if (self->TablePackages->isActive())
            self->TablePackages->first();
        self->FillPackageList();
    });
}

// Rebuilds the package grid from scratch, with a select button bound to its row number in column 0
// and the package name in column 1. An inactive table, as after a failed request, leaves the grid
// empty.
void TFrameProgramListClassic::FillPackageList()
{
    GridPackage->setRowCount(0);
    if (!TablePackages->isActive())
        return;
    GridPackage->setRowCount(TablePackages->recordCount());
    for (int row = 0; row < TablePackages->recordCount(); ++row) {
        auto *select = listButton(QStringLiteral("Selecteer"), GridPackage);
        // The row is captured by value. SelectPackage checks it against the table again because
        // the table may have been reloaded since.
        connect(select, &QToolButton::clicked, this, [this, row] { SelectPackage(row); });
        GridPackage->setCellWidget(row, 0, select);
        GridPackage->setItem(row, 1, new QTableWidgetItem(TablePackages->valueAt(row, QStringLiteral("name1")).toString()));
    }
}

// An inactive table and out-of-range rows are ignored. setRecNo counts from 1, so grid row 0
// becomes record 1. That package is made the current record before the show filter is applied.
void TFrameProgramListClassic::SelectPackage(int row)
{
    if (!TablePackages->isActive() || row < 0 || row >= TablePackages->recordCount())
        return;
    TablePackages->setRecNo(row + 1);
    GridPackage->selectRow(row);
    ApplyShowFilter();
}

// When the list is hidden nothing is requested, but Finished still runs at once, so callers can
// chain on it either way. Otherwise the order id header is set and the series are fetched.
// Finished runs after the answer even when the frame is gone, but the list is filled only while
// the frame still exists.
void TFrameProgramListClassic::GetAvailableSerialsAndTotals(std::function<void()> Finished)
{
    // Shown in the frame counts, also while another tab covers the programme.
    if (GridSerial->isHidden()) {
        if (Finished)
            Finished();
        return;
    }
    TableSerials->RestRequestParams().SetValue(QStringLiteral("orderId"), PL::OrderIdHeader(OpenOrderId()));
    QPointer<TFrameProgramListClassic> self(this);
    TableSerials->RestRequestExecuteAsync(
        [self, Finished](const TServerResult &) {
            if (self)
                self->FillSerialList();
            if (Finished)
                Finished();
        },
        true);
}

// Rebuilds the series grid with a button in column 0 that loads the series' shows. Column 1 holds
// a discount button only where PL::SerialDiscountOffered(current, minimal) allows it. The name,
// minimal count, current count and discount percentage follow. The percentage uses Dutch
// formatting with two decimals, so 12.5 shows as 12,50.
void TFrameProgramListClassic::FillSerialList()
{
    GridSerial->setRowCount(0);
    if (!TableSerials->isActive())
        return;
    GridSerial->setRowCount(TableSerials->recordCount());
    for (int row = 0; row < TableSerials->recordCount(); ++row) {
        auto *select = listButton(QStringLiteral("Selecteer"), GridSerial);
        connect(select, &QToolButton::clicked, this, [this, row] { LoadSerieShows(row); });
        GridSerial->setCellWidget(row, 0, select);
        const int minimal = TableSerials->valueAt(row, QStringLiteral("MinimalCount")).toInt();
        const int current = TableSerials->valueAt(row, QStringLiteral("CurrentCount")).toInt();
        if (PL::SerialDiscountOffered(current, minimal)) {
            auto *apply = listButton(QStringLiteral("Voeg korting toe"), GridSerial);
            apply->setObjectName(QStringLiteral("btnApplySerialDiscount"));
            connect(apply, &QToolButton::clicked, this, [this, row] { btnApplySerialDiscountClick(row); });
            GridSerial->setCellWidget(row, 1, apply);
        }
        GridSerial->setItem(row, 2, new QTableWidgetItem(TableSerials->valueAt(row, QStringLiteral("Name")).toString()));
        GridSerial->setItem(row, 3, new QTableWidgetItem(QString::number(minimal)));
        GridSerial->setItem(row, 4, new QTableWidgetItem(QString::number(current)));
        GridSerial->setItem(row, 5, new QTableWidgetItem(QLocale(QLocale::Dutch).toString(
                                        TableSerials->valueAt(row, QStringLiteral("DiscountPerc")).toDouble(), 'f', 2)));
    }
}

// Makes the clicked series the current record (setRecNo counts from 1) and refreshes the show list
// to that series from twelve hours before now. The range box is cleared because the new filter
// sets no range of its own.
void TFrameProgramListClassic::LoadSerieShows(int row)
{
    if (!TableSerials->isActive() || row < 0 || row >= TableSerials->recordCount())
        return;
    TableSerials->setRecNo(row + 1);
    TShowFilter filter;
    filter.SerieId = TableSerials->asInteger(QStringLiteral("Id"));
    filter.StartDateTime = Clock::now().addSecs(-720 * 60);
    tbShowsRangeSelect->clear();
    DoRefresh(filter);
}

// Sends the open order and the row's series id to the discount call; an invalid row or an inactive
// table sends serial id "0". The order-details table's controls are disabled for the call while
// the adapter may refill it. They are enabled again in the completion even when the frame is gone.
// The busy mask is shown only when the frame has a form.
void TFrameProgramListClassic::btnApplySerialDiscountClick(int row)
{
    QString serialId = QStringLiteral("0");
    if (TableSerials->isActive() && row >= 0 && row < TableSerials->recordCount())
        serialId = QString::number(TableSerials->valueAt(row, QStringLiteral("Id")).toInt());
    TRestParams &params = TableUpdateSeriesDiscount->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), PL::OrderIdHeader(OpenOrderId()));
    params.SetValue(QStringLiteral("serialId"), serialId);
    MemTable *details = dmMain ? dmMain->TableOrderDetails : nullptr;
    if (details)
        details->disableControls();
    if (FormBase())
        ShowBusyMask(true, {});
    QPointer<TFrameProgramListClassic> self(this);
    // The details table gets its own guard because it belongs to the data module, not to this
    // frame, and can outlive it or go away separately.
    QPointer<MemTable> detailsGuard(details);
    TableUpdateSeriesDiscount->RestRequestExecuteAsync(
        [self, detailsGuard](const TServerResult &) {
            if (detailsGuard)
                detailsGuard->enableControls();
            if (!self)
                return;
            if (self->FormBase())
                self->HideBusyMask();
            // The owner learns through OnUpdateSerialDiscount that the order changed, after the
            // mask is hidden.
            if (self->OnUpdateSerialDiscount)
                self->OnUpdateSerialDiscount();
        },
        true);
}
