/*
 * Edits the capacity scheme of the show in CurrentShowId: rows are fetched into
 * TableGetCapacities, edited in a grid, then sent back whole through TableSetCapacities. The
 * constructor configures both REST tables from CapacityEdit's designs and copies the ranks and
 * capacity groups from dmMain into local id/name tables that become the grid's pick lists.
 * LoadData must finish before anything can be saved: its callback sets fSchemeLoaded, binds the
 * grid and enables OK and the navigator only on success. DoOk posts any open edit, serialises the
 * rows into the "capacities" parameter and closes the dialog only when the server accepts.
 * vCapIsLoading keeps CalcTotals quiet during a load, and fSaving blocks a second save while one
 * is pending.
 */
#include "sales/uFormEditCapacity.h"

#include "core/RestClientMain.h"
#include "ui/TLComponents.h"
#include "ui/TLGridEditing.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/CapacityEdit.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Refills target with one (id, Name) record per source row, in source order; it is emptied first,
// so a null or closed source leaves it empty instead of holding earlier rows.
void copyIdNames(const MemTable *source, const char *idField, MemTable &target)
{
    target.emptyDataSet();
    if (!source || !source->isActive())
        return;
    for (int row = 0; row < source->recordCount(); ++row)
        target.appendRecord({source->valueAt(row, QString::fromLatin1(idField)),
                             source->valueAt(row, QStringLiteral("Name"))});
}

// Column 0 becomes the stored value and column 1 the shown text, so the table must hold id then
// name, as copyIdNames fills it.
QList<TTLGridPick> picksOf(const MemTable &table)
{
    QList<TTLGridPick> picks;
    for (int row = 0; row < table.recordCount(); ++row)
        picks.append({table.valueAt(row, 0), table.valueAt(row, 1).toString()});
    return picks;
}

} // namespace

TfrmEditCapacity::TfrmEditCapacity(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmEditCapacity"));
    SetCaption(QStringLiteral("Capaciteiten wijzigen"));
    resize(640, 460);

    TableGetCapacities = new TVXRestFDMemTable(QStringLiteral("TableGetCapacities"), this);
    TableGetCapacities->Configure(CapacityEdit::GetCapacitiesDesign(), mainRestClient());
    TableSetCapacities = new TVXRestFDMemTable(QStringLiteral("TableSetCapacities"), this);
    TableSetCapacities->Configure(CapacityEdit::SetCapacitiesDesign(), mainRestClient());
    // The save request sends its body as JSON.
    TableSetCapacities->RestRequest().ContentType = QStringLiteral("application/json");
    // Kept closed until LoadData's reply fills it; the callback uses isActive() to tell an arrived
    // scheme from a failed load.
    TableGetCapacities->close();

    // The choices: the show's ranks by their order, and the capacity groups of the show.
    TableRanks = new MemTable(QStringLiteral("TableRanks"), this);
    TableRanks->addField(QStringLiteral("Id"), FieldType::Integer);
    TableRanks->addField(QStringLiteral("Name"), FieldType::String, 250);
    TableRanks->open();
    // The ranks are copied only when the main module's table is open; otherwise the rank pick list
    // stays empty.
    if (dmMain && dmMain->TableRanks && dmMain->TableRanks->isActive())
        copyIdNames(dmMain->TableRanks, "Id", *TableRanks);
    TableCapacityGroups = new MemTable(QStringLiteral("TableCapacityGroups"), this);
    TableCapacityGroups->addField(QStringLiteral("id"), FieldType::Integer);
    TableCapacityGroups->addField(QStringLiteral("Name"), FieldType::String, 100);
    TableCapacityGroups->open();
    if (dmMain) {
        // Called before QryCapgroupNamesInLoadedShow is read; if that query is not active,
        // copyIdNames leaves the group list empty.
        dmMain->GetCurrentCapacityGroupNames();
        copyIdNames(dmMain->QryCapgroupNamesInLoadedShow, "Id", *TableCapacityGroups);
    }

    auto *column = new QVBoxLayout(LayoutContent);
    wwGridCapacities = new TTLGrid(LayoutContent);
    wwGridCapacities->setObjectName(QStringLiteral("wwGridCapacities"));
    wwGridCapacities->setSortingOn(false);
    wwGridCapacities->setFilterDropDown(false);
    wwGridCapacities->verticalHeader()->setDefaultSectionSize(36);
    wwGridCapacities->horizontalHeader()->setFixedHeight(36);
    // The footer row carries the totals that CalcTotals writes under count and countInternet.
    wwGridCapacities->SetFooterHeight(36);
    Navigator = new TTLGridNavigator(LayoutContent);
    // A cell still open in its editor is written before the navigator acts on the rows.
    Navigator->BeforeAction = [this] { PostPendingEdit(); };
    column->addWidget(wwGridCapacities, 1);
    column->addWidget(Navigator);
    // Hidden until a load completes; LoadData hides it again at every reload.
    wwGridCapacities->hide();

    // Totals follow every post and delete, not the fill while loading.
    TableGetCapacities->setAfterPostHandler([this](MemTable &) { CalcTotals(); });
    connect(TableGetCapacities, &MemTable::rowRemoved, this, [this] { CalcTotals(); });
    // A reset during a load does nothing here, because CalcTotals returns while vCapIsLoading is
    // set; the load callback computes the totals itself afterwards.
    connect(TableGetCapacities, &MemTable::dataReset, this, [this] { CalcTotals(); });
}

// OK is disabled when the request starts and enabled again only if the scheme arrived, so no save
// can run on a table a load has not filled.
void TfrmEditCapacity::LoadData()
{
    btnYes->setEnabled(false);
    TableGetCapacities->RestRequestParams().SetValue(QStringLiteral("showId"), CurrentShowId);
    wwGridCapacities->hide();
    // The main ranks table's controls stay disabled while the request is pending; the callback
    // enables them again.
    if (dmMain && dmMain->TableRanks)
        dmMain->TableRanks->disableControls();
    vCapIsLoading = true;
    // The dialog can be destroyed before the reply arrives; the guarded pointer is then null and
    // the callback returns at once.
    QPointer<TfrmEditCapacity> self(this);
    TableGetCapacities->RestRequestExecuteAsync(
        [self](const TServerResult &result) {
            if (!self)
                return;
            if (dmMain && dmMain->TableRanks)
                dmMain->TableRanks->enableControls();
            self->vCapIsLoading = false;
            // Only a scheme that arrived may be saved: saving what a failed load left would
            // wipe the show's capacities.
            self->fSchemeLoaded = !result.HasError() && self->TableGetCapacities->isActive();
            self->BindGrid();
            self->CalcTotals();
            self->wwGridCapacities->show();
            self->TDialogBase::LoadData();
            self->btnYes->setEnabled(self->fSchemeLoaded);
            self->Navigator->setEnabled(self->fSchemeLoaded);
        },
        true);
}

// Binds four visible columns in order and hides id. Rank and capacity group show names through
// pick lists built from the local tables while the rows keep the ids. The grid is editable only
// when fSchemeLoaded is set.
void TfrmEditCapacity::BindGrid()
{
    TTLGridBindOptions options;
    const auto column = [](const char *field, const char *caption, int width) {
        TTLGridField f;
        f.FieldName = QString::fromLatin1(field);
        f.DisplayLabel = QString::fromLatin1(caption);
        f.DisplayWidth = width;
        f.Tag = -1;
        return f;
    };
    options.Fields = {column("rankId", "Rang", 150), column("capacityGroupId", "Capaciteitsgroep", 180),
                      column("count", "Aantal", 110), column("countInternet", "Aantal Internet", 130)};
    options.StretchLastColumn = true;
    wwGridCapacities->BindGrid(TableGetCapacities, options);
    wwGridCapacities->SetFieldHidden(QStringLiteral("id"), true);
    wwGridCapacities->SetEditable(fSchemeLoaded);
    wwGridCapacities->SetColumnPickList(QStringLiteral("rankId"), picksOf(*TableRanks));
    wwGridCapacities->SetColumnPickList(QStringLiteral("capacityGroupId"), picksOf(*TableCapacityGroups));
    Navigator->SetDataSet(TableGetCapacities);
}

// Skipped during a load. Otherwise the sums come from CapacityEdit::Totals over all rows and are
// written as text into the count and countInternet footers.
void TfrmEditCapacity::CalcTotals()
{
    if (vCapIsLoading)
        return;
    const CapacityEdit::TTotals totals = CapacityEdit::Totals(*TableGetCapacities);
    wwGridCapacities->SetFooterText(QStringLiteral("count"), CapacityEdit::TotalText(totals.Count));
    wwGridCapacities->SetFooterText(QStringLiteral("countInternet"), CapacityEdit::TotalText(totals.CountInternet));
}

// The editor's text goes into the table first, and then a row still in edit or insert state is
// posted; without this, a value typed into a cell that was never left would miss the save or the
// navigator's action.
void TfrmEditCapacity::PostPendingEdit()
{
    wwGridCapacities->CommitEditor();
    const DataSetState state = TableGetCapacities->state();
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        TableGetCapacities->post();
}

// Returns without a word when no scheme has loaded or a save is still pending, so repeated clicks
// send only one request.
void TfrmEditCapacity::DoOk()
{
    if (!fSchemeLoaded || fSaving)
        return;
    // The right may have been taken away since the dialog opened.
    if (!dmMain || !dmMain->AccountCanEditCapacities()) {
        ShowTextMessage(QStringLiteral("U heeft geen recht om het capaciteitenschema te wijzigen."));
        return;
    }
    // Posted before the body is built, so the cell still being typed in is part of what is saved.
    PostPendingEdit();
    TRestParams &params = TableSetCapacities->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    // The grid stops following the table while SchemeBody reads the rows; it is reconnected right
    // after.
    TableGetCapacities->disableControls();
    params.SetValue(QStringLiteral("capacities"), QString::fromUtf8(CapacityEdit::SchemeBody(*TableGetCapacities)));
    TableGetCapacities->enableControls();
    // Uses the current main client when there is one; otherwise the request keeps the client set
    // in the constructor.
    if (RestClient *client = mainRestClient())
        TableSetCapacities->RestRequest().Client = client;
    // Set before sending and cleared in the callback; together with the disabled OK button this
    // prevents overlapping saves.
    fSaving = true;
    btnYes->setEnabled(false);
    QPointer<TfrmEditCapacity> self(this);
    TableSetCapacities->RestRequestExecuteAsync(
        [self](const TServerResult &result) {
            if (!self)
                return;
            self->fSaving = false;
            // OK is enabled again after both success and refusal, so the cashier can retry.
            self->btnYes->setEnabled(true);
            // A refused save keeps the dialog and its rows; the result tells the cashier why.
            if (result.HasError())
                return;
            // Only after an accepted save are listeners told to reload the show status and the
            // dialog closed through the base.
            TMsg::Send(TReloadShowStatus{});
            self->TDialogBase::DoOk();
            // self is checked again because the base DoOk may lead to the dialog's destruction;
            // OnOk runs only when the dialog is actually closing.
            if (self && self->IsClosing() && self->OnOk)
                self->OnOk();
        },
        true);
}
