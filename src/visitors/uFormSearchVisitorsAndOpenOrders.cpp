/*
 * Runs a visitor search dialog in which one REST request, "GetVisitorsAndOpenOrders", carries the
 * search text and the "actual only" choice. Two adapters copy the answer's "openOrders" and
 * "visitors" lists into local in-memory tables, and a grid shows each table. The constructor runs
 * BuildTables and then BuildLayout once. LoadData starts the request asynchronously with both
 * child tables closed and their controls disabled. SearchDone runs from the callback: it drops the
 * server's empty placeholder row, binds or hides each grid, re-enables the controls and sets the
 * focus. A row click or "Nieuwe bezoeker" sends a message through the bus and closes the dialog.
 */
#include "visitors/uFormSearchVisitorsAndOpenOrders.h"

#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"
#include "ui/ControlLines.h"
#include "core/RestClientMain.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/OrderStatusCellDelegate.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "visitors/VisitorSearchRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace tabledesign;
using F = FieldType;

// The same text as the StatusToLabel column's caption in BindGrids; the status cell delegate gets
// it together with the OrderStatus field name.
const QString StatusLabelCaption = QStringLiteral("Stat");

// Layout of TableOrderDetails, filled from the answer's "openOrders" list. StatusToLabel is
// computed locally from OrderStatus and is never read from the answer. BindGrids uses the field
// name "VistorId" with this same spelling.
QList<FieldDef> openOrderFields()
{
    return {
        field("OrderId", F::Integer),
        field("OrderItemId", F::Integer),
        field("OrderDateTime", F::DateTime),
        field("VistorId", F::Integer),
        field("OrderStatus", F::Integer),
        calculated("StatusToLabel", F::String, 50),
        field("ShowId", F::Integer),
        field("ShowTitle", F::String, 250),
        field("ShowDateTimeStart", F::DateTime),
        field("RankName", F::String, 250),
        field("TicketTypeName", F::String, 250),
        field("Count", F::Integer),
        field("VisitorName", F::String, 250),
        field("Note", F::Memo),
        field("VisitorEmail", F::String, 250),
        field("VisitorZip", F::String, 50),
        field("VisitorHouseNumber", F::String, 50),
        field("VisitorPhone1", F::String, 50),
        field("Barcode", F::String, 250),
        field("TicketTaken", F::Boolean),
        field("IsProduct", F::Boolean),
    };
}

// Layout of TableVisitors, filled from the answer's "visitors" list; the two calculated name
// fields get their values from the handler set in BuildTables.
QList<FieldDef> foundVisitorFields()
{
    return {
        field("Id", F::Integer),
        field("Email", F::String, 250),
        field("Organisation", F::String, 250),
        field("Firstname", F::String, 250),
        field("Infix", F::String, 25),
        field("Lastname", F::String, 250),
        field("Street", F::String, 250),
        field("Housenumber", F::String, 50),
        field("Zipcode", F::String, 50),
        field("City", F::String, 250),
        calculated("FirstNameCalc", F::String, 250),
        calculated("LastNameWithInfix", F::String, 300),
    };
}

// Creates a MemTable with owner as its Qt parent. Calculated definitions go through
// addCalculatedField, so their values come from the table's calc handler rather than from loaded
// data.
MemTable *plainTable(const QString &name, QObject *owner, const QList<FieldDef> &fields)
{
    auto *table = new MemTable(name, owner);
    table->setObjectName(name);
    for (const FieldDef &def : fields) {
        if (def.calculated)
            table->addCalculatedField(def.name, def.type, def.size);
        else
            table->addField(def.name, def.type, def.size);
    }
    return table;
}

// The server answers "nothing found" with one row whose key is 0.
void EmptyPlaceholder(MemTable *table, const QString &keyField)
{
    // Only an open table with exactly one record can be the placeholder. Example: a single row
    // with OrderId 0 is emptied, so BindGrids shows "Niets gevonden". Two rows, or one row with
    // OrderId 5, are left as they are.
    if (!table->isActive() || table->recordCount() != 1)
        return;
    table->first();
    if (table->asInteger(keyField) == 0)
        table->emptyDataSet();
}

// Both grids are read-only, and each click selects one whole row; a choice is taken from the
// CellClick signal, never by editing a cell.
TTLGrid *makeGrid(const char *name, QWidget *parent)
{
    auto *grid = new TTLGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(36);
    // Each caption and text whole; the list scrolls sideways.
    grid->SetColumnsFitText(true);
    return grid;
}

// Stays hidden until BindGrids finds its table empty.
QLabel *nothingFound(const char *name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Niets gevonden"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    return label;
}

} // namespace

// The tables must exist before BuildLayout wires the grids. btnYes is hidden because the choice is
// made by clicking a row, not by confirming.
TfrmSearchVisitorsAndOpenOrders::TfrmSearchVisitorsAndOpenOrders(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmSearchVisitorsAndOpenOrders"));
    SetCaption(QStringLiteral("Zoeken"));
    BuildTables();
    BuildLayout();
    btnYes->hide();
    resize(1100, 700);
}

void TfrmSearchVisitorsAndOpenOrders::BuildTables()
{
    // Describes only the envelope: two header parameters and the message and error flags. The two
    // lists are not fields of this table; the adapters read them from its response.
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetVisitorsAndOpenOrders");
    d.Params = {header("searchstring"), header("getonlyActualData")};
    d.Fields = {field("hasMessage", F::Boolean), field("confirmationMessage", F::String, 250),
                field("hasError", F::Boolean), field("notification", F::Integer), field("message", F::String, 250)};
    TableSearchVisitorsAndOrders = new TVXRestFDMemTable(QStringLiteral("TableSearchVisitorsAndOrders"), this);
    TableSearchVisitorsAndOrders->setObjectName(QStringLiteral("TableSearchVisitorsAndOrders"));
    TableSearchVisitorsAndOrders->Configure(d, mainRestClient());

    TableOrderDetails = plainTable(QStringLiteral("TableOrderDetails"), this, openOrderFields());
    // Recomputed for each record, so the label always follows the record's own OrderStatus.
    TableOrderDetails->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("StatusToLabel"),
                        OrderStatusToLabel(record.asInteger(QStringLiteral("OrderStatus"))));
    });
    TableVisitors = plainTable(QStringLiteral("TableVisitors"), this, foundVisitorFields());
    // Both display names are derived from the raw Firstname, Lastname and Infix fields of the same
    // record.
    TableVisitors->setCalcFieldsHandler([](MemTable &, CalcRecord &record) {
        record.setValue(QStringLiteral("FirstNameCalc"),
                        VisitorFirstNameCalc(record.asString(QStringLiteral("Firstname"))));
        record.setValue(QStringLiteral("LastNameWithInfix"),
                        VisitorLastNameWithInfix(record.asString(QStringLiteral("Lastname")),
                                                 record.asString(QStringLiteral("Infix"))));
    });

    // Each adapter copies one root element of the envelope's response into its dataset. With
    // AutoUpdate off, nothing is copied until LoadData's callback calls UpdateDataSet.
    auto adapter = [this](MemTable *table, const char *root) {
        auto *a = new TVXRESTResponseDataSetAdapter(this);
        a->SetVXRestFDMemTable(TableSearchVisitorsAndOrders);
        a->Dataset = table;
        a->RootElement = QString::fromLatin1(root);
        a->AutoUpdate = false;
        return a;
    };
    fOrdersAdapter = adapter(TableOrderDetails, "openOrders");
    fVisitorsAdapter = adapter(TableVisitors, "visitors");

    // All three tables start closed until the first search. The cast gives the initializer list a
    // single element type.
    for (MemTable *table : {static_cast<MemTable *>(TableSearchVisitorsAndOrders), TableOrderDetails, TableVisitors})
        table->close();
}

void TfrmSearchVisitorsAndOpenOrders::BuildLayout()
{
    auto *root = new QVBoxLayout(LayoutContent);
    // The search box, "Zoek", the choice and "Nieuwe bezoeker", each whole: a second line where
    // the dialog is narrow.
    auto *bar = new TControlLinesLayout();
    bar->setSpacing(6);
    root->addLayout(bar);

    tbSearch = new QLineEdit(LayoutContent);
    tbSearch->setObjectName(QStringLiteral("tbSearch"));
    tbSearch->setMinimumWidth(260);
    // Lets eventFilter turn Enter in the search box into a search.
    tbSearch->installEventFilter(this);
    btnClearSearch = AddClearButtonInside(tbSearch, QStringLiteral("btnClearSearch"));
    bar->addWidget(tbSearch);

    btnSearch = new TTLButton(QStringLiteral("Zoek"), TTLButtonType::btNormalButton, LayoutContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    bar->addWidget(btnSearch);
    cbOnlyActual = new QCheckBox(QStringLiteral("Toon alleen de actuele stand"), LayoutContent);
    cbOnlyActual->setObjectName(QStringLiteral("cbOnlyActual"));
    // Checked by default, so a search sends getonlyActualData as "True" unless the cashier
    // unchecks it.
    cbOnlyActual->setChecked(true);
    bar->addWidget(cbOnlyActual);
    bar->addStretch();
    btnNewVisitor = new TTLButton(QStringLiteral("Nieuwe bezoeker"), TTLButtonType::btNormalButton, LayoutContent);
    btnNewVisitor->setObjectName(QStringLiteral("btnNewVisitor"));
    FitButtonToText(btnNewVisitor);
    bar->addWidget(btnNewVisitor);

    auto *ordersTitle = new QLabel(QStringLiteral("Af te halen kaarten/producten:"), LayoutContent);
    root->addWidget(ordersTitle);
    GridOrders = makeGrid("GridOrders", LayoutContent);
    // The delegate draws the status cells from the OrderStatus field, which BindGrids keeps
    // hidden.
    GridOrders->setItemDelegate(new TOrderStatusCellDelegate(GridOrders, StatusLabelCaption, QStringLiteral("OrderStatus")));
    // Both grids get stretch 1, so they share the spare height equally.
    root->addWidget(GridOrders, 1);
    lblOrdersNothing = nothingFound("lblOrdersNothing", LayoutContent);
    root->addWidget(lblOrdersNothing);

    auto *visitorsTitle = new QLabel(QStringLiteral("Gevonden bezoekers:"), LayoutContent);
    root->addWidget(visitorsTitle);
    GridVisitors = makeGrid("GridVisitors", LayoutContent);
    root->addWidget(GridVisitors, 1);
    lblVisitorsNothing = nothingFound("lblVisitorsNothing", LayoutContent);
    root->addWidget(lblVisitorsNothing);

    connect(btnClearSearch, &QToolButton::clicked, this, [this] {
        tbSearch->clear();
        tbSearch->setFocus();
    });
    // The button and Enter in the box both start a search through StartLoadData.
    connect(btnSearch, &QAbstractButton::clicked, this, [this] { StartLoadData(); });
    // The main window handles the new visitor after the message is sent; this dialog only closes.
    connect(btnNewVisitor, &QAbstractButton::clicked, this, [this] {
        TMsg::Send(TNewVisitorMessage{});
        close();
    });
    // The row passed on is the row as the grid shows it; the handlers map it back to a data row.
    connect(GridOrders, &TTLGrid::CellClick, this, [this](int, int row) { OrderRowClicked(row); });
    connect(GridVisitors, &TTLGrid::CellClick, this, [this](int, int row) { VisitorRowClicked(row); });
}

bool TfrmSearchVisitorsAndOpenOrders::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter on the search box are taken. Returning true stops the key from going
    // any further; every other event goes to the base filter.
    if (watched == tbSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StartLoadData();
            return true;
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

void TfrmSearchVisitorsAndOpenOrders::CustomShow(const QString &SearchText)
{
    // Only fills the box here; the search text is then used by whatever LoadData call follows.
    tbSearch->setText(SearchText);
    show();
}

void TfrmSearchVisitorsAndOpenOrders::LoadData()
{
    // A user kept from visitor data gets no search at all.
    if (tbSearch->text().trimmed().isEmpty() || IsInRole(TRolls::UserCannotAccessVisitorData)) {
        // Without a request the base LoadData still runs, and the focus returns to the box so the
        // cashier can type.
        TDialogBase::LoadData();
        tbSearch->setFocus();
        return;
    }
    // Both result areas are hidden while the request runs; BindGrids decides afterwards which of
    // each pair to show.
    GridOrders->hide();
    GridVisitors->hide();
    lblOrdersNothing->hide();
    lblVisitorsNothing->hide();

    TRestParams &params = TableSearchVisitorsAndOrders->RestRequestParams();
    params.SetValue(QStringLiteral("searchstring"), tbSearch->text());
    // The checkbox is sent as the text "True" or "False", not as a boolean.
    params.SetValue(QStringLiteral("getonlyActualData"),
                    cbOnlyActual->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    // A current main client replaces the request's client on each search; when there is none, the
    // client set in Configure stays.
    if (RestClient *client = mainRestClient())
        TableSearchVisitorsAndOrders->RestRequest().Client = client;
    // The old results are closed and their controls are disabled so that nothing stale shows;
    // UpdateDataSet refills the tables when the answer arrives.
    TableOrderDetails->disableControls();
    TableVisitors->disableControls();
    TableOrderDetails->close();
    TableVisitors->close();
    // The dialog can be destroyed before the answer comes in; the guarded pointer lets the
    // callback return without touching it.
    QPointer<TfrmSearchVisitorsAndOpenOrders> self(this);
    TableSearchVisitorsAndOrders->RestRequestExecuteAsync(
        [self](const TServerResult &result) {
            if (!self)
                return;
            // On a failed request both adapters are skipped, but SearchDone still runs, so the
            // controls are re-enabled and the focus is set.
            if (!result.HasError()) {
                QString error;
                // A list that fails to load is only logged and does not stop the other list from
                // loading; both calls reuse the same error string.
                if (!self->fOrdersAdapter->UpdateDataSet(&error))
                    self->Log(QStringLiteral("Visitor search: open orders: ") + error, LogLevel::Error);
                if (!self->fVisitorsAdapter->UpdateDataSet(&error))
                    self->Log(QStringLiteral("Visitor search: visitors: ") + error, LogLevel::Error);
            }
            self->SearchDone();
        },
        true);
}

void TfrmSearchVisitorsAndOpenOrders::SearchDone()
{
    // The placeholder must go before BindGrids tests for emptiness; otherwise a single zero-key
    // row would count as a result.
    EmptyPlaceholder(TableOrderDetails, QStringLiteral("OrderId"));
    EmptyPlaceholder(TableVisitors, QStringLiteral("Id"));
    BindGrids();
    TableOrderDetails->enableControls();
    TableVisitors->enableControls();
    TDialogBase::LoadData();
    FocusAfterSearch();
}

void TfrmSearchVisitorsAndOpenOrders::BindGrids()
{
    // Each table's emptiness is tested once. Only a table with rows is bound, and both flags also
    // drive the visibility at the end.
    const bool orders = !DataSetIsEmpty(TableOrderDetails);
    const bool visitors = !DataSetIsEmpty(TableVisitors);
    if (orders) {
        TTLGridBindOptions options = AppSettingsBindOptions(QStringLiteral("OrderItemId"));
        options.Fields = {GridColumn("OrderId", "Tr.", 70),
                          GridDateColumn("OrderDateTime", "transactietijd", 120),
                          GridColumn("VistorId", "Bez. nr", 0),
                          GridColumn("OrderStatus", "OrderStatus", 0),
                          GridColumn("StatusToLabel", "Stat", 45),
                          GridColumn("ShowTitle", "Titel", 160),
                          GridDateColumn("ShowDateTimeStart", "Start", 120),
                          GridColumn("TicketTypeName", "Kaartsoort", 110),
                          GridColumn("Count", "#", 30),
                          GridColumn("VisitorName", "Achternaam", 120),
                          GridColumn("Note", "Notitie", 120),
                          GridColumn("VisitorEmail", "E-mail", 160),
                          GridColumn("VisitorZip", "Postcode", 70),
                          GridColumn("VisitorHouseNumber", "Huis nr.", 60),
                          GridColumn("VisitorPhone1", "Telefoon", 100)};
        // The visitor number and the status stay in the grid's data; the cashier reads the label.
        GridOrders->SetFieldHidden(QStringLiteral("VistorId"), true);
        GridOrders->SetFieldHidden(QStringLiteral("OrderStatus"), true);
        // The two fields are hidden before binding, so they never show up as columns.
        GridOrders->BindGrid(TableOrderDetails, options);
    }
    if (visitors) {
        TTLGridBindOptions options = AppSettingsBindOptions(QStringLiteral("Id"));
        options.Fields = {GridColumn("Id", "Bez. nr", 70),
                          GridColumn("Email", "E-mail", 180),
                          GridColumn("Organisation", "Organisatie", 140),
                          GridColumn("FirstNameCalc", "Voornaam", 110),
                          GridColumn("LastNameWithInfix", "Achternaam", 140),
                          GridColumn("Street", "Straat", 140),
                          GridColumn("Housenumber", "Huis nr", 60),
                          GridColumn("Zipcode", "Postcode", 70),
                          GridColumn("City", "Woonplaats", 120),
                          GridColumn("Infix", "Infix", 60)};
        GridVisitors->BindGrid(TableVisitors, options);
    }
    // Each grid and its "Niets gevonden" label are always shown opposite each other.
    GridOrders->setVisible(orders);
    lblOrdersNothing->setVisible(!orders);
    GridVisitors->setVisible(visitors);
    lblVisitorsNothing->setVisible(!visitors);
}

void TfrmSearchVisitorsAndOpenOrders::FocusAfterSearch()
{
    // isVisibleTo(this) checks visibility relative to the dialog, so the result holds even while
    // the dialog itself is not yet shown.
    switch (VisitorSearchFocusAfter(GridOrders->isVisibleTo(this), GridVisitors->isVisibleTo(this))) {
    case TVisitorSearchFocus::Orders:
        GridOrders->setFocus();
        break;
    case TVisitorSearchFocus::Visitors:
        GridVisitors->setFocus();
        break;
    case TVisitorSearchFocus::SearchBox:
        tbSearch->setFocus();
        // Selecting all lets the cashier's next typing replace the old search text.
        tbSearch->selectAll();
        break;
    }
}

void TfrmSearchVisitorsAndOpenOrders::OrderRowClicked(int row)
{
    // The order comes from the row's own record, whatever the columns' order or sorting.
    const int dataRow = GridOrders->DataRowOf(row);
    if (dataRow >= 0) {
        bool isNumber = false;
        // Text that is not a number, or an id of 0 or less, sends nothing.
        const int orderId = TableOrderDetails->valueAt(dataRow, QStringLiteral("OrderId")).toInt(&isNumber);
        if (isNumber && orderId > 0)
            TMsg::Send(TOrderIdMessage{orderId});
    }
    // The dialog closes whether or not an order was sent.
    close();
}

void TfrmSearchVisitorsAndOpenOrders::VisitorRowClicked(int row)
{
    // With order items present and a visitor loaded, only a user with this role may switch
    // visitors. Anyone else gets the message, and the dialog stays open with nothing sent.
    if (dmMain && dmMain->HasOrderItems() && dmMain->VisitorIsLoaded()
        && !IsInRole(TRolls::CanEditTicketTypeAndPriceDirectlyTillora)) {
        ShowTextMessage(QStringLiteral("In een actieve transactie kan de bezoeker niet worden verwijderd of u heeft "
                                       "het recht niet (Het recht om direct kaarten aan te passen)."));
        return;
    }
    const int dataRow = GridVisitors->DataRowOf(row);
    if (dataRow >= 0) {
        bool isNumber = false;
        // Read from the data row the grid maps to, so sorting the grid cannot pick another
        // visitor; the same checks as for orders apply.
        const int visitorId = TableVisitors->valueAt(dataRow, QStringLiteral("Id")).toInt(&isNumber);
        if (isNumber && visitorId > 0)
            TMsg::Send(TVisitorMessage{visitorId});
    }
    // The dialog closes whether or not a visitor was sent.
    close();
}
