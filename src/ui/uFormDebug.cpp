/*
 * Builds a top-level debug window that lists the main data module's tables in grids inside one
 * scroll area, plus a grid of the main REST client's headers. AddTable is the single path for
 * adding a grid: it keeps one grid per table in fGrids and binds it through BindWithoutSecrets,
 * which records the bound field names in fBoundFields. A dataReset handler compares the table's
 * current non-secret fields with that record and rebinds only when they differ. The header grid
 * reads from a local MemTable that RefreshClientHeaders empties and refills on construction, on
 * each show and on its button.
 */
#include "ui/uFormDebug.h"

#include "core/RestClientMain.h"
#include "core/RestRedaction.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QScreen>
#include <QVBoxLayout>

#include <csignal>

namespace {

// Minimum height of every table grid, so each one shows some rows inside the scrolling column.
constexpr int GridHeight = 180;

// Field names of the table that IsSecretName does not reject, in field-definition order; an empty
// list for a null table or one whose fields are all secret.
QStringList shownFields(const MemTable *table)
{
    QStringList fields;
    if (!table)
        return fields;
    for (const FieldDef &def : table->fieldDefs())
        if (!IsSecretName(def.name))
            fields.append(def.name);
    return fields;
}

// Creates a named push button owned by `parent` and appends it to the button row.
QPushButton *addButton(QHBoxLayout *layout, const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

} // namespace

TfrmDebug::TfrmDebug(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TfrmDebug"));
    setWindowTitle(QStringLiteral("Debug"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Wholly on a screen smaller than its own size.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1000, 800);
    // The window starts at the top-left of the available area and takes at most 1000 by 800; on a
    // 1280 by 720 area it becomes 1280-wide room bounded to 1000 by 720.
    setGeometry(QRect(room.topLeft(), QSize(1000, 800).boundedTo(room.size())));

    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    btnCauseException = addButton(buttons, QStringLiteral("Cause exception"), "btnCauseException", this);
    btnEnableRank = addButton(buttons, QStringLiteral("btnEnableRank"), "btnEnableRank", this);
    btnRe_enableDataSet = addButton(buttons, QStringLiteral("btnRe_enableDataSet"), "btnRe_enableDataSet", this);
    btnRefreshHeaders = addButton(buttons, QStringLiteral("Refresh headers"), "btnRefreshHeaders", this);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    auto *content = new QWidget(ScrollBox1);
    fGridsLayout = new QVBoxLayout(content);
    ScrollBox1->setWidget(content);
    layout->addWidget(ScrollBox1, 1);

    // Holds the header rows the header grid shows; owned by this window, with a Name column of
    // size 100 and a Value column of size 1000.
    fClientHeaders = new MemTable(QStringLiteral("ClientHeaders"), this);
    fClientHeaders->addField(QStringLiteral("Name"), FieldType::String, 100);
    fClientHeaders->addField(QStringLiteral("Value"), FieldType::String, 1000);
    fClientHeaders->open();
    GridClientHeaders = AddTable(QStringLiteral("REST client headers"), fClientHeaders);
    GridClientHeaders->setObjectName(QStringLiteral("GridClientHeaders"));
    // Runs after the header grid is added, so the header grid stays first in the column.
    AddMainModuleTables();
    // Grids that AddTable adds after this point are appended below this stretch.
    fGridsLayout->addStretch(1);

    connect(btnCauseException, &QPushButton::clicked, this, [] {
        // The processor's answer to an integer division by zero; the crash reporter writes
        // its report and the program ends, which is what this button is for.
        std::raise(SIGFPE);
    });
    // Does nothing when the data module or its ranks table is missing.
    connect(btnEnableRank, &QPushButton::clicked, this, [] {
        if (dmMain && dmMain->TableRanks)
            dmMain->TableRanks->open();
    });
    // Closes, reopens and then appends to the order lines, in that order; does nothing without the
    // module or the table.
    connect(btnRe_enableDataSet, &QPushButton::clicked, this, [] {
        if (!dmMain || !dmMain->TableOrderDetails)
            return;
        MemTable *lines = dmMain->TableOrderDetails;
        lines->close();
        lines->open();
        lines->append();
    });
    connect(btnRefreshHeaders, &QPushButton::clicked, this, &TfrmDebug::RefreshClientHeaders);
    // Fills the header grid once at construction; showEvent fills it again on every show.
    RefreshClientHeaders();
}

void TfrmDebug::AddMainModuleTables()
{
    if (!dmMain)
        return;
    // A table listed twice, or one added earlier, keeps its first grid and caption, because
    // AddTable returns the existing grid.
    const QList<QPair<QString, MemTable *>> tables = {
        {QStringLiteral("TableMember"), dmMain->TableMember},
        {QStringLiteral("TableTilloras"), dmMain->TableTilloras},
        {QStringLiteral("TableAccount"), dmMain->TableAccount},
        {QStringLiteral("TableRoles"), dmMain->TableRoles},
        {QStringLiteral("TableBarcodePreChars"), dmMain->TableBarcodePreChars},
        {QStringLiteral("TableProducts"), dmMain->TableProducts()},
        {QStringLiteral("TableGenres"), dmMain->TableGenres},
        {QStringLiteral("TableLocation"), dmMain->TableLocation},
        {QStringLiteral("TablePaymentTypes"), dmMain->TablePaymentTypes},
        {QStringLiteral("TableVisitorChar"), dmMain->TableVisitorChar},
        {QStringLiteral("TableSeries"), dmMain->TableSeries},
        {QStringLiteral("TableTimeSlots"), dmMain->TableTimeSlots},
        {QStringLiteral("TableCapacitiesAvailable"), dmMain->TableCapacitiesAvailable},
        {QStringLiteral("TableRanks"), dmMain->TableRanks},
        {QStringLiteral("TableCapacitiesView"), dmMain->TableCapacitiesView},
        {QStringLiteral("TableTicketTypes"), dmMain->TableTicketTypes},
        {QStringLiteral("TableTicketCategories"), dmMain->TableTicketCategories},
        {QStringLiteral("TableOrderDetails"), dmMain->TableOrderDetails},
        {QStringLiteral("TableVisitor"), dmMain->TableVisitor},
        {QStringLiteral("tableGenders"), dmMain->tableGenders},
        {QStringLiteral("FDQueryTicketTypesTotals"), dmMain->FDQueryTicketTypesTotals},
        {QStringLiteral("TablePromoCodes"), dmMain->TablePromoCodes},
        {QStringLiteral("TableOrderPaymentTypes"), dmMain->TableOrderPaymentTypes},
        {QStringLiteral("vqOrderDetailsGrouped"), dmMain->vqOrderDetailsGrouped},
        {QStringLiteral("TableVisitorPasses"), dmMain->TableVisitorPasses},
    };
    // Navigators on the two tables a developer steps through most: the ticket types and the
    // order lines.
    for (const auto &[caption, table] : tables) {
        // Tables the module has not created are left out rather than given an empty grid.
        if (!table)
            continue;
        const bool navigator = table == dmMain->TableTicketTypes || table == dmMain->TableOrderDetails;
        AddTable(caption, table, navigator);
    }
}

TTLGrid *TfrmDebug::AddTable(const QString &caption, MemTable *table, bool withNavigator)
{
    if (!table)
        return nullptr;
    // A table that already has a grid gets no second one; the caption and withNavigator of this
    // call are ignored.
    if (TTLGrid *existing = fGrids.value(table))
        return existing;
    QWidget *content = ScrollBox1->widget();
    auto *label = new QLabel(caption, content);
    label->setTextFormat(Qt::PlainText);
    fGridsLayout->addWidget(label);
    auto *grid = new TTLGrid(content);
    // The object name is "Grid" followed by the caption, for example "GridTableMember".
    grid->setObjectName(QStringLiteral("Grid") + caption);
    grid->setMinimumHeight(GridHeight);
    grid->setFilterDropDown(false);
    fGridsLayout->addWidget(grid);
    if (withNavigator)
        fGridsLayout->addWidget(Navigator(table));
    // Recorded before binding, so GridOf finds the grid as soon as AddTable returns.
    fGrids.insert(table, grid);

    // Connected before the grid binds, so this runs before the grid's model reads a reset:
    // a fill or query that brings new fields (a secret one among them) rebinds the grid
    // without it before anything is shown.
    QPointer<TTLGrid> guard(grid);
    connect(table, &MemTable::dataReset, grid, [this, guard, table] {
        // Rebinds only when the set of non-secret fields changed: if a reset keeps the fields
        // [Name, Value], the current bind stays.
        if (guard && fBoundFields.value(guard) != shownFields(table))
            BindWithoutSecrets(guard, table);
    });
    BindWithoutSecrets(grid, table);
    return grid;
}

// Returns null for a null table or a table that was never added.
TTLGrid *TfrmDebug::GridOf(const MemTable *table) const
{
    return fGrids.value(table);
}

void TfrmDebug::BindWithoutSecrets(TTLGrid *grid, MemTable *table)
{
    const QStringList names = shownFields(table);
    // Stores the names this grid is bound to, for the dataReset comparison in AddTable.
    fBoundFields.insert(grid, names);
    // A bind without fields would show every field, secrets included: bind nothing instead.
    if (names.isEmpty()) {
        grid->BindGrid(nullptr, {});
        return;
    }
    TTLGridBindOptions options;
    for (const QString &name : names) {
        TTLGridField field;
        field.FieldName = name;
        // Each column starts 120 wide and may grow to at most 400 (MaxColumnWidth below).
        field.DisplayWidth = 120;
        options.Fields.append(field);
    }
    options.MaxColumnWidth = 400;
    grid->BindGrid(table, options);
    // Every caption and value whole, the grid scrolling sideways.
    grid->SetColumnsFitText(true);
}

QWidget *TfrmDebug::Navigator(MemTable *table)
{
    auto *bar = new QWidget(ScrollBox1->widget());
    // The object name is "Navigator" followed by the table's own name, not the caption.
    bar->setObjectName(QStringLiteral("Navigator") + table->name());
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, void (MemTable::*)()>> steps = {
        {QStringLiteral("|<"), &MemTable::first},
        {QStringLiteral("<"), &MemTable::prior},
        {QStringLiteral(">"), &MemTable::next},
        {QStringLiteral(">|"), &MemTable::last},
    };
    for (const auto &[text, step] : steps) {
        auto *button = new QToolButton(bar);
        button->setText(text);
        // The init-capture copies the member pointer out of the structured binding into the
        // lambda; the connection uses the table as its context, so it ends when the table is
        // destroyed.
        connect(button, &QToolButton::clicked, table, [table, step = step] { (table->*step)(); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return bar;
}

void TfrmDebug::RefreshClientHeaders()
{
    // The table is emptied and refilled between disableControls and enableControls.
    fClientHeaders->disableControls();
    fClientHeaders->emptyDataSet();
    // Without a main REST client the table stays empty; otherwise each header passes through
    // RedactHeaders before it is stored.
    if (RestClient *client = mainRestClient()) {
        for (const auto &[name, value] : RedactHeaders(client->headers()))
            fClientHeaders->appendRecord({name, value});
    }
    // Puts the current record back on the first header once the refill is done.
    fClientHeaders->first();
    fClientHeaders->enableControls();
}

void TfrmDebug::showEvent(QShowEvent *event)
{
    // Refreshes before the window appears, so it shows the client's headers as they are at that
    // moment.
    RefreshClientHeaders();
    QWidget::showEvent(event);
}
