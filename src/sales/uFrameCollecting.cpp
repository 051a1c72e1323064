/*
 * Shows the order lines of the current show in three lists, tickets to be collected, tickets
 * already collected and the waiting list, and lets a cashier with the right role let whole groups
 * of those orders lapse. GetOrderDetailsForShow requests the lines of the show in the shared
 * CurrentShowId; LoadFinished has DSOrderDetails read the answer's orderDetails JSON into
 * TableOrderDetails, FillList copies that into each list table, whose filter keeps only its own
 * lines, and BindList puts each table in its grid. A drop checks the order on the till, asks for
 * confirmation, sends a GET and reloads the lists once any answer comes.
 */
#include "sales/uFrameCollecting.h"

#include "core/Helpers.h"
#include "ui/ControlLines.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/RestClient.h"
#include "sales/CollectingRules.h"
#include "sales/OrderHistoryRules.h"
#include "ui/OrderStatusCellDelegate.h"
#include "sales/TicketPanelRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using namespace tabledesign;
using F = FieldType;
using CollectingRules::TCollectList;

// Given to each grid's delegate together with the OrderStatus field name; it equals the caption
// BindList gives the StatusToLabel column.
const QString StatusLabelCaption = QStringLiteral("Stat");
const QString DropAccept = QStringLiteral("application/json, text/plain; q=0.9, text/html;q=0.8,");

// One field list for the full details table and all three list tables, so FillList's copy finds
// the same fields on both sides.
QList<FieldDef> orderDetailFields()
{
    return {
        field("OrderId", F::Integer),
        field("OrderItemId", F::Integer),
        field("OrderDateTime", F::DateTime),
        field("ShowId", F::Integer),
        field("ShowTitle", F::String, 250),
        field("ShowDateTimeStart", F::DateTime),
        field("RankName", F::String, 250),
        field("RankId", F::Integer),
        field("VistorId", F::Integer),
        field("VisitorName", F::String, 250),
        field("VisitorEmail", F::String, 250),
        field("VisitorZip", F::String, 100),
        field("VisitorHouseNumber", F::String, 50),
        field("VisitorPhone1", F::String, 250),
        field("TicketTypeId", F::Integer),
        field("TicketTypeName", F::String, 250),
        field("TicketScanStatus", F::String, 5),
        field("SalePrice", F::Currency),
        field("TicketId", F::Integer),
        field("Barcode", F::String, 100),
        field("PackageId", F::Integer),
        field("TicketTaken", F::Boolean),
        field("IsProduct", F::Boolean),
        field("IsShopProduct", F::Boolean),
        field("Count", F::Integer),
        field("BookedBackIn", F::Integer),
        field("RoommapRow", F::String, 50),
        field("RoommapSeat", F::String, 50),
        field("RoommapSection", F::String, 250),
        field("Location", F::String, 250),
        field("HasRoommap", F::Boolean),
        field("ExtraInfo", F::String, 500),
        field("WalletTypeId", F::Integer),
        field("OrderIsPayed", F::Boolean),
        field("VAT", F::Currency),
        field("ExternalRef1", F::String, 250),
        field("ExternalRef2", F::String, 250),
        field("ExternalType", F::Integer),
        field("MinutesBlockagePrinting", F::Integer),
        field("Note", F::Memo),
        field("PriceIsEditable", F::Boolean),
        field("IsChecked", F::Boolean),
        field("orderStatus", F::Integer),
        field("Organisation", F::String, 250),
    };
}

TRestTableDesign collectingDesign()
{
    TRestTableDesign d;
    // The show travels as the showId request header, filled for each load in
    // GetOrderDetailsForShow.
    d.Resource = QStringLiteral("GetOrderDetailsForShow");
    d.Params = {header("showId")};
    // No root: the envelope itself is the one record; the lines are read by DSOrderDetails.
    // The lines stay JSON here: a text of 255 would cut a show's list short.
    d.Fields = {
        field("orderDetails", F::Json),
        field("hasMessage", F::String, 255),
        field("confirmationMessage", F::String, 255),
        field("hasError", F::String, 255),
        field("notification", F::String, 255),
        field("message", F::String, 255),
    };
    return d;
}

MemTable *listTable(const char *name, TCollectList list, QObject *parent)
{
    auto *table = new MemTable(QString::fromLatin1(name), parent);
    table->setObjectName(QString::fromLatin1(name));
    for (const FieldDef &def : orderDetailFields())
        table->addField(def.name, def.type, def.size);
    // StatusToLabel is computed rather than copied: the handler turns each line's status into the
    // label text, and FillList refreshes it after every copy.
    table->addCalculatedField(QStringLiteral("StatusToLabel"), F::String, 50);
    table->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("StatusToLabel"), OrderStatusToLabel(record.asInteger(QStringLiteral("OrderStatus"))));
    });
    // The list kind is captured by value, so each table keeps only the lines
    // CollectingRules::AcceptedIn gives to its own list, judged by TicketTaken and the order
    // status; the predicate acts only while FillList has filtering switched on.
    table->setFilterPredicate([list](const RecordView &record) {
        return CollectingRules::AcceptedIn(list, record.asBoolean(QStringLiteral("TicketTaken")),
                                           record.asInteger(QStringLiteral("OrderStatus")));
    });
    return table;
}

TTLButton *dropButton(const char *name, const char *text, QWidget *parent)
{
    auto *button = new TTLButton(QString::fromUtf8(text), TTLButtonType::btNormalButton, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TframeCollecting::TframeCollecting(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("TframeCollecting"));
    BuildTables();
    BuildLayout();
}

void TframeCollecting::BuildTables()
{
    TableCollecting = new TVXRestFDMemTable(QStringLiteral("TableCollecting"), this);
    TableCollecting->setObjectName(QStringLiteral("TableCollecting"));
    TableCollecting->Configure(collectingDesign());

    TableOrderDetails = new MemTable(QStringLiteral("TableOrderDetails"), this);
    TableOrderDetails->setObjectName(QStringLiteral("TableOrderDetails"));
    for (const FieldDef &def : orderDetailFields())
        TableOrderDetails->addField(def.name, def.type, def.size);

    DSOrderDetails = new TVXRESTResponseDataSetAdapter(this);
    DSOrderDetails->setObjectName(QStringLiteral("DSOrderDetails"));
    DSOrderDetails->RootElement = QStringLiteral("orderDetails");
    DSOrderDetails->Dataset = TableOrderDetails;
    // With AutoUpdate off nothing is read when the answer arrives; LoadFinished calls
    // UpdateDataSet itself, after its error check, to move the orderDetails element into
    // TableOrderDetails.
    DSOrderDetails->AutoUpdate = false;
    DSOrderDetails->SetVXRestFDMemTable(TableCollecting);

    TableTicketsToBeTaken = listTable("TableTicketsToBeTaken", TCollectList::ToBeTaken, this);
    // Only the to-be-taken list gets true as the default of IsChecked.
    TableTicketsToBeTaken->setFieldDefault(QStringLiteral("IsChecked"), true);
    TableTicketsTaken = listTable("TableTicketsTaken", TCollectList::Taken, this);
    TableTicketsWaitingList = listTable("TableTicketsWaitingList", TCollectList::WaitingList, this);
}

QWidget *TframeCollecting::AddList(QVBoxLayout *column, const char *layoutName, const QString &heading,
                                   const char *gridName, TTLGrid **grid)
{
    auto *box = new QWidget(this);
    box->setObjectName(QString::fromLatin1(layoutName));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(heading, box);
    layout->addWidget(label);
    *grid = new TTLGrid(box);
    (*grid)->setObjectName(QString::fromLatin1(gridName));
    (*grid)->setSelectionMode(QAbstractItemView::SingleSelection);
    (*grid)->setSelectionBehavior(QAbstractItemView::SelectRows);
    (*grid)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (*grid)->verticalHeader()->setDefaultSectionSize(36);
    (*grid)->setItemDelegate(new TOrderStatusCellDelegate(*grid, StatusLabelCaption, QStringLiteral("OrderStatus")));
    // Each caption and text whole; the list scrolls sideways.
    (*grid)->SetColumnsFitText(true);
    layout->addWidget(*grid, 1);
    // The handler gets this very grid, so one GridCellClick serves all three lists and reads the
    // order id from the grid that was clicked; the column argument is ignored.
    TTLGrid *target = *grid;
    connect(target, &TTLGrid::CellClick, this, [this, target](int, int row) { GridCellClick(target, row); });
    // Stretch 1 for now; DoSecurityInits later sets the stretch by index 0, 1 and 2, so the lists
    // must be added in the order to be taken, taken, waiting list.
    column->addWidget(box, 1);
    return box;
}

void TframeCollecting::BuildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The buttons each whole, on a second line where the panel is narrow.
    auto *toolbar = new TControlLinesLayout();
    toolbar->setSpacing(6);
    root->addLayout(toolbar);
    btnDropReservations = dropButton("btnDropReservations", "Laat reserveringen vervallen", this);
    btnDropWaitingList = dropButton("btnDropWaitingList", "Laat wachtrij vervallen", this);
    btnDropCinevilleorders = dropButton("btnDropCinevilleorders", "Laat Cinevillers vervallen", this);
    toolbar->addWidget(btnDropReservations);
    toolbar->addWidget(btnDropWaitingList);
    toolbar->addWidget(btnDropCinevilleorders);
    toolbar->addStretch();
    btnRefresh = new TTLButton(QStringLiteral("Ververs"), TTLButtonType::btNormalButton, this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    toolbar->addWidget(btnRefresh);

    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("GridPanelLayoutCollections"));
    fColumn = new QVBoxLayout(grid);
    fColumn->setContentsMargins(0, 0, 0, 0);
    LayoutToBeCollected = AddList(fColumn, "LayoutToBeCollected", QStringLiteral("Af te halen kaarten:"),
                                  "GridTicketToBeTaken", &GridTicketToBeTaken);
    LayoutCollected = AddList(fColumn, "LayoutCollected", QStringLiteral("Reeds afgehaalde kaarten:"),
                              "GridTicketTaken", &GridTicketTaken);
    LayoutWaitingList = AddList(fColumn, "LayoutWaitingList", QStringLiteral("Wachtlijst:"), "GridWaitingList",
                                &GridWaitingList);
    root->addWidget(grid, 1);

    // One handler serves both drops: true means reservations, false the waiting list.
    connect(btnDropReservations, &QToolButton::clicked, this, [this] { DropReservationOrWaitingList(true); });
    connect(btnDropWaitingList, &QToolButton::clicked, this, [this] { DropReservationOrWaitingList(false); });
    connect(btnDropCinevilleorders, &QToolButton::clicked, this, &TframeCollecting::DropCinevilleOrders);
    connect(btnRefresh, &QToolButton::clicked, this, &TframeCollecting::GetOrderDetailsForShow);
}

void TframeCollecting::DoSecurityInits()
{
    const bool hasWaitingList = dmMain && MemberOptionOf(dmMain->TableMember, QStringLiteral("HasWaitingList"));
    const CollectingRules::TListHeights heights = CollectingRules::ListHeights(hasWaitingList);
    fColumn->setStretch(0, heights.ToBeTaken);
    fColumn->setStretch(1, heights.Taken);
    fColumn->setStretch(2, heights.WaitingList);
    LayoutWaitingList->setVisible(hasWaitingList);
    // mayDrop is false without dmMain, and && stops before dmMain->TableMember is read below. Each
    // drop button needs the role and the member option for its kind of order.
    const bool mayDrop = dmMain && dmMain->IsInRole(TRolls::ReserveringenLatenVervallen);
    btnDropReservations->setVisible(mayDrop && MemberOptionOf(dmMain->TableMember, QStringLiteral("HasReservations")));
    btnDropWaitingList->setVisible(mayDrop && hasWaitingList);
    btnDropCinevilleorders->setVisible(mayDrop && MemberOptionOf(dmMain->TableMember, QStringLiteral("HasCinevilleCard")));
}

void TframeCollecting::ClearLists()
{
    // Grids are unbound before their tables close, and filtering is switched off so the next
    // FillList copies into an unfiltered table.
    for (TTLGrid *grid : {GridTicketToBeTaken, GridTicketTaken, GridWaitingList})
        grid->BindGrid(nullptr, TTLGridBindOptions{});
    for (MemTable *list : {TableTicketsToBeTaken, TableTicketsTaken, TableTicketsWaitingList}) {
        list->close();
        list->setFiltered(false);
    }
}

void TframeCollecting::GetOrderDetailsForShow()
{
    // Clearing first means every early return below leaves empty lists instead of the previous
    // show's lines.
    ClearLists();
    if (CurrentShowId <= 0 || !dmMain)
        return;
    // When the member has the bar register module and its default show is current, the lists stay
    // empty.
    if (MemberOptionOf(dmMain->TableMember, QStringLiteral("HasBarRegisterModule"))
        && MemberIntegerOf(dmMain->TableMember, QStringLiteral("BarRegisterDefaultShowId")) == CurrentShowId)
        return;
    // Until a client is set, each load gives the request the main client.
    if (!TableCollecting->RestRequest().Client)
        TableCollecting->RestRequest().Client = dmMain->RESTClientMain;
    TableCollecting->RestRequestParams().SetValue(QStringLiteral("showId"), QString::number(CurrentShowId));
    ShowBusyMask(false, QString());
    // The answer may arrive after the frame is gone; the QPointer then turns the callback into
    // nothing.
    QPointer<TframeCollecting> self(this);
    TableCollecting->RestRequestExecuteAsync(
        [self](const TServerResult &result) {
            if (self)
                self->LoadFinished(result);
        },
        true);
}

void TframeCollecting::LoadFinished(const TServerResult &result)
{
    // The busy mask is taken down before any check so every outcome removes it; after an error the
    // lists stay empty from ClearLists.
    HideBusyMask();
    if (result.HasError())
        return;
    // A failed read leaves TableOrderDetails empty, so a later DropTakesTillsOrder finds none of
    // the server's lines.
    if (!DSOrderDetails->UpdateDataSet()) {
        TableOrderDetails->emptyDataSet();
        return;
    }
    // The server answers a show without lines with one empty line.
    if (TableOrderDetails->recordCount() == 1 && TableOrderDetails->valueAt(0, QStringLiteral("OrderId")).toInt() == 0) {
        TableOrderDetails->emptyDataSet();
        return;
    }
    // Each list is filled before its buttons are judged: the reservation drop and
    // btnDropCinevilleorders are enabled only when something is still to be taken, the
    // waiting-list drop only when the waiting list has lines. Three lines to be taken and none
    // waiting enable the first two and disable the third.
    FillList(TableTicketsToBeTaken);
    const bool hasToBeTaken = TableTicketsToBeTaken->recordCount() > 0;
    btnDropReservations->setEnabled(hasToBeTaken);
    btnDropCinevilleorders->setEnabled(hasToBeTaken);
    FillList(TableTicketsTaken);
    FillList(TableTicketsWaitingList);
    btnDropWaitingList->setEnabled(TableTicketsWaitingList->recordCount() > 0);

    // Only the to-be-taken grid leaves out the TicketTaken column and right-aligns the order time.
    BindList(GridTicketToBeTaken, TableTicketsToBeTaken, false, true);
    BindList(GridTicketTaken, TableTicketsTaken, true, false);
    BindList(GridWaitingList, TableTicketsWaitingList, true, false);
}

void TframeCollecting::FillList(MemTable *list)
{
    // Closing and unfiltering before the copy lets it take every line of TableOrderDetails; the
    // labels are refreshed for the new records and the filter goes on last to hide the lines of
    // the other lists.
    list->close();
    list->setFiltered(false);
    list->copyFrom(*TableOrderDetails, false);
    list->refreshCalculatedFields();
    list->setFiltered(true);
}

void TframeCollecting::BindList(TTLGrid *grid, MemTable *list, bool withTicketTaken, bool alignDateRight)
{
    TTLGridBindOptions options = AppSettingsBindOptions();
    // OrderId has to stay the first column: GridCellClick reads the order id from column 0.
    options.Fields = {GridColumn("OrderId", "Tr.", 100),
                      GridColumn("OrderStatus", "Status", 1),
                      GridColumn("OrderDateTime", "transactietijd", 110, alignDateRight ? Qt::AlignRight : Qt::Alignment{}),
                      GridColumn("StatusToLabel", "Stat", 40),
                      GridColumn("TicketTypeName", "Kaartsoort", 120),
                      GridColumn("Count", "#", 50),
                      GridColumn("VisitorName", "Achternaam", 120),
                      GridColumn("VisitorEmail", "E-mail", 120),
                      GridColumn("Note", "Notitie", 120),
                      GridColumn("Organisation", "Organisatie", 120),
                      GridColumn("VisitorZip", "Postcode", 120),
                      GridColumn("VisitorHouseNumber", "Huis nr.", 100),
                      GridColumn("VisitorPhone1", "Telefoon", 120)};
    if (withTicketTaken)
        options.Fields.append(GridColumn("TicketTaken", "TicketTaken", 100));
    // The status stays in the grid's data for the label's colour; the cashier reads the label.
    grid->SetFieldHidden(QStringLiteral("OrderStatus"), true);
    grid->BindGrid(list, options);
    // Column 1 of the list above is OrderStatus; dropping its minimum width to 0 lets the hidden
    // column take no room.
    grid->SetColumnMinWidth(1, 0);
}

void TframeCollecting::GridCellClick(TTLGrid *grid, int row)
{
    // Column 0 holds OrderId, as set in BindList; a row whose text gives an id of 0 or less is not
    // reported.
    const int orderId = OrderHistoryRules::OrderIdOfCell(grid->CellText(0, row));
    if (orderId > 0 && OnOrderSelected)
        OnOrderSelected(orderId);
}

bool TframeCollecting::DropTakesTillsOrder(CollectingRules::TDrop drop) const
{
    // Needs dmMain, which RefuseDropOfTillsMovedMoney checks before calling. Without an order on
    // the till no drop can take any of its lines.
    const int orderId = dmMain->CurrentOrderId();
    if (orderId <= 0)
        return false;
    // The lines as the server listed them at the last load...
    for (int row = 0; TableOrderDetails->isActive() && row < TableOrderDetails->recordCount(); ++row) {
        // A server line counts when it belongs to the till's order and the drop would take it,
        // judged by its collected state, order status and external type.
        if (TableOrderDetails->valueAt(row, QStringLiteral("OrderId")).toInt() == orderId
            && CollectingRules::DropTakesLine(drop, TableOrderDetails->valueAt(row, QStringLiteral("TicketTaken")).toBool(),
                                              TableOrderDetails->valueAt(row, QStringLiteral("OrderStatus")).toInt(),
                                              TableOrderDetails->valueAt(row, QStringLiteral("ExternalType")).toInt()))
            return true;
    }
    // ...and as the till holds them now: the lists may be older than the order.
    const MemTable &lines = *dmMain->TableOrderDetails;
    for (int row = 0; lines.isActive() && row < lines.recordCount(); ++row) {
        // The till's lines all belong to the till's order already, so they are matched by show
        // instead and all judged with the till's own order status.
        if (lines.valueAt(row, QStringLiteral("ShowId")).toInt() == CurrentShowId
            && CollectingRules::DropTakesLine(drop, lines.valueAt(row, QStringLiteral("TicketTaken")).toBool(),
                                              dmMain->OrderStatus(), lines.valueAt(row, QStringLiteral("ExternalType")).toInt()))
            return true;
    }
    return false;
}

bool TframeCollecting::RefuseDropOfTillsMovedMoney(CollectingRules::TDrop drop)
{
    // The tests run in order: only an order that holds moved money and would be hit by this drop
    // reaches RefuseDropOfMovedMoney, whose answer decides. True cancels the drop.
    return dmMain && dmMain->OrderHoldsMovedMoney() && DropTakesTillsOrder(drop) && dmMain->RefuseDropOfMovedMoney();
}

void TframeCollecting::DropReservationOrWaitingList(bool isReservation)
{
    if (CurrentShowId <= 0)
        return;
    // The order on the till would go with the money that moved for it.
    if (RefuseDropOfTillsMovedMoney(isReservation ? CollectingRules::TDrop::Reservations
                                                  : CollectingRules::TDrop::WaitingList))
        return;
    // The show is fixed now, so the drop still goes to the show the question named even if another
    // show is picked while the question is open.
    const int showId = CurrentShowId;
    QPointer<TframeCollecting> self(this);
    ShowTextMessage(CollectingRules::DropQuestion(isReservation, CurrentShowTitle), Translate(TLangRes::AreYouSure),
                    true, false, true,
                    [self, showId, isReservation] {
                        if (self)
                            self->SendDrop(QStringLiteral("DeleteAllReservationsOrWaitingListFromShow"),
                                           {{QStringLiteral("showId"), QString::number(showId)},
                                            {QStringLiteral("isReservation"),
                                             isReservation ? QStringLiteral("True") : QStringLiteral("False")}});
                    },
                    [] {});
}

void TframeCollecting::DropCinevilleOrders()
{
    // Same guards as the other drops: a show must be current, and the till's order must not be hit
    // while it holds moved money.
    if (CurrentShowId <= 0 || RefuseDropOfTillsMovedMoney(CollectingRules::TDrop::Cineville))
        return;
    const int showId = CurrentShowId;
    QPointer<TframeCollecting> self(this);
    ShowTextMessage(CollectingRules::DropCinevilleQuestion(CurrentShowTitle), Translate(TLangRes::AreYouSure), true,
                    false, true,
                    [self, showId] {
                        if (self)
                            self->SendDrop(QStringLiteral("DeleteAllNotTakenCinevilleTicketsFromShow"),
                                           {{QStringLiteral("showId"), QString::number(showId)}});
                    },
                    [] {});
}

void TframeCollecting::SendDrop(const QString &resource, const QList<QPair<QString, QString>> &headers)
{
    // Without a client nothing is sent and no busy mask is shown.
    if (!dmMain || !dmMain->RESTClientMain)
        return;
    RestClient &client = *dmMain->RESTClientMain;
    QList<QPair<QString, QString>> all = headers;
    // The Accept header goes first, ahead of the caller's headers such as showId.
    all.prepend({QStringLiteral("Accept"), DropAccept});
    ShowBusyMask(false, QString());
    QPointer<TframeCollecting> self(this);
    RestPlainRequestAsync(
        client, "GET", client.resourceUrl(resource), all, {},
        [self](const TPlainResponse &response) {
            if (self)
                self->DropFinished(response.StatusCode, response.ErrorText);
        },
        this);
}

void TframeCollecting::DropFinished(int statusCode, const QString &errorText)
{
    // What the server did shows in the reloaded lists; only a request that got no answer at
    // all is told, so the cashier does not take the unchanged lists for a refusal.
    HideBusyMask();
    // Status 0 means no HTTP answer came at all; any status from the server, even an error status,
    // only reloads.
    if (statusCode == 0)
        SendNotification(QStringLiteral("Vervallen laten is niet gelukt: %1").arg(errorText), TNotificationType::Error);
    GetOrderDetailsForShow();
    // The reload is asynchronous, so OnOrderDropped is called once the reload has been started,
    // not once the new lists are in.
    if (OnOrderDropped)
        OnOrderDropped();
}
