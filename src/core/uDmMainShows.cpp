// The shows side of TdmMain: the status of the chosen show, the capacity view, the ticket-type
// filters, the ticket types of one show and the ticket-type change of an order line.

#include "core/uDmMain.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/ShowStatusTexts.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/RestClient.h"

#include <QSet>

namespace {

// Tables are created before the module's client exists, and tests point the application at
// another client: each call goes to the application's client of the moment.
void bindToApplicationClient(TVXRestFDMemTable &table, RestClient *ownClient)
{
    // The main client is preferred and the module's own client is the fallback. With neither, the
    // request keeps the client it already had.
    if (RestClient *client = mainRestClient())
        table.RestRequest().Client = client;
    else if (ownClient)
        table.RestRequest().Client = ownClient;
}

} // namespace

bool TdmMain::MemberOption(const QString &name) const
{
    // Until a member row is loaded, every option reads as off.
    if (!TableMember || !TableMember->isActive() || TableMember->isEmpty())
        return false;
    return TableMember->asBoolean(name);
}

QString TdmMain::ForcedKenmerkIds() const
{
    return GetActionCodeKenmerkIds();
}

// ------------------------------------------------------------------------------ show status

void TdmMain::ShowLoadStatus(int id, bool IsTicket, TOnResult Finished)
{
    // The busy flag stays set until the answer arrives and is cleared in the callback, whatever
    // the result.
    CurrentStatusLoadIsTicket = IsTicket;
    CurrentShowId = id;
    ShowStatusLoadingIsBusy = true;

    TRestParams &params = RestShowStatus->RestRequestParams();
    params.SetValue(QStringLiteral("ShowId"), id);
    params.SetValue(QStringLiteral("VisitorId"), LoadedVisitorId());
    params.SetValue(QStringLiteral("ForcedKenmerkIds"), ForcedKenmerkIds());

    // These tables stay quiet while the answer fills them. The callback wakes the ticket types
    // last, after their filter is set, so their grid shows only the filtered set.
    const QList<MemTable *> quiet = {TableTicketTypes, TableTicketCategories, TableScanStatus, TableRanks,
                                     TableSections};
    for (MemTable *table : quiet)
        table->disableControls();
    bindToApplicationClient(*RestShowStatus, RESTClientMain);
    // The JSON content type is set on the client that this request will actually use.
    if (RestClient *client = RestShowStatus->RestRequest().Client)
        client->setContentType(QStringLiteral("application/json"));

    RestShowStatus->RestRequestExecuteAsync(
        [this, Finished = std::move(Finished)](const TServerResult &result) {
            ShowStatusLoadingIsBusy = false;
            if (!result.HasError()) {
                const QList<TVXRESTResponseDataSetAdapter *> adapters = {
                    m_adapterCapacitiesAvailable, m_adapterTicketTypes, m_adapterTicketCategories,
                    m_adapterScanStatus,          m_adapterRanks,       m_adapterSections};
                // Each adapter fills its own table. A failure in one is logged and the others
                // still fill. The capacity view is rebuilt only after all of them.
                for (TVXRESTResponseDataSetAdapter *adapter : adapters) {
                    QString error;
                    if (!adapter->UpdateDataSet(&error))
                        Log(QStringLiteral("ShowStatus: ") + adapter->Dataset->name() + QStringLiteral(": ") + error,
                            LogLevel::Error);
                }
                RebuildCapacitiesView();
            }
            // The chosen category is placed again even after an error, over whatever rows the
            // table holds.
            SetCurrentCategoryIdInTable();
            for (MemTable *table : {TableTicketCategories, TableScanStatus, TableSections, TableRanks})
                table->enableControls();
            if (!result.HasError())
                TicketTypeSetFilter();
            TableTicketTypes->enableControls();
            if (Finished)
                Finished(result);
        },
        true);
}

// The groups table starts with an All row of id 0, then gets one row per distinct capacityGroupId
// in order of first appearance. For example, rows with groups 4, 4 and 7 give All, 4, 7. Without
// availability data, the view is closed and no columns remain.
void TdmMain::RebuildCapacitiesView()
{
    TableCapacityGroups->close();
    CapacitiesViewColumns.clear();
    if (!TableCapacitiesAvailable->isActive() || TableCapacitiesAvailable->isEmpty()) {
        TableCapacitiesView->close();
        return;
    }

    TableCapacityGroups->open();
    TableCapacityGroups->appendRecord({0, Translate(TLangRes::All)});
    QList<TCapacityGroupColumn> groups;
    QSet<int> seen;
    for (int row = 0; row < TableCapacitiesAvailable->recordCount(); ++row) {
        const int groupId = TableCapacitiesAvailable->valueAt(row, QStringLiteral("capacityGroupId")).toInt();
        if (seen.contains(groupId))
            continue;
        seen.insert(groupId);
        const QString name = TableCapacitiesAvailable->valueAt(row, QStringLiteral("capacityGroupname")).toString();
        TableCapacityGroups->appendRecord({groupId, name});
        groups.append({groupId, name});
    }
    TableCapacityGroups->first();

    const QString sql = BuildCapacitiesViewSql(groups, MemberOption(QStringLiteral("HasReservations")),
                                               Translate(TLangRes::Rank));
    // The query refills the open view (a failed one closes it): its grid follows one refill.
    QString error;
    // A failed query is logged along with its SQL and shown to the cashier, and the column list
    // stays empty.
    if (!FDConnSqLite.open(sql, *TableCapacitiesView, {}, &error)) {
        Log(QStringLiteral("Capacity view: ") + error + QStringLiteral(" SQL: ") + sql, LogLevel::Error);
        SendNotification(error, TNotificationType::Error);
        return;
    }

    // Each field of the view becomes a visible column, labelled with its field name.
    const int fields = TableCapacitiesView->fieldCount();
    for (int i = 0; i < fields; ++i) {
        const QString name = TableCapacitiesView->fieldDef(i).name;
        CapacitiesViewColumns.append({name, name, true});
    }
    // A view without fields has no first or last column to adjust.
    if (fields == 0)
        return;
    // Without the HasRanks option, the first column is hidden.
    if (!MemberOption(QStringLiteral("HasRanks")))
        CapacitiesViewColumns.first().Visible = false;
    // With no scan status row, every count passed to the total label is 0.
    const bool hasScanStatus = TableScanStatus->isActive() && !TableScanStatus->isEmpty();
    auto scan = [&](const char *name) {
        return hasScanStatus ? TableScanStatus->asInteger(QString::fromLatin1(name)) : 0;
    };
    TViewColumn &last = CapacitiesViewColumns.last();
    last.Label = CapacitiesTotalLabel(last.Label, scan("scanCountPeopleExit"), scan("scanCountForeignTickets"),
                                      scan("scanCount"));
}

void TdmMain::SetCurrentCategoryIdInTable()
{
    // Nothing is placed when no category id is set or the categories table is empty.
    if (CurrentCategoryId != 0 && TableTicketCategories->isActive() && !TableTicketCategories->isEmpty())
        TableTicketCategories->locate(QStringLiteral("Id"), CurrentCategoryId);
}

void TdmMain::TicketTypeSetFilter()
{
    if (!TableTicketTypes->isActive())
        return;
    // The rank comes from the current row of the ranks table and is 0 when there is none.
    // Switching the filter off and on again makes the new text take effect.
    const int rank = TableRanks->isActive() && !TableRanks->isEmpty() ? TableRanks->asInteger(QStringLiteral("Id")) : 0;
    TableTicketTypes->setFiltered(false);
    TableTicketTypes->setFilterText(TicketTypeFilterText(HotCapacityGroupId, rank));
    TableTicketTypes->setFiltered(true);
}

QString TdmMain::GetRankName(int id) const
{
    // A lookup leaves the cursor and the bound controls alone.
    if (!TableRanks->isActive())
        return QString();
    return TableRanks->lookup({QStringLiteral("Id")}, {id}, QStringLiteral("Name")).toString();
}

// Sums, per ticket type, the Count of order lines of that type and show. A line counts for the
// given rank, or for any rank when the type's Prio is 2. Types with Prio above 2 always total 0.
// The statement is built once and shared by every call.
bool TdmMain::OpenTicketTypesTotals(int showId, int rankId)
{
    static const QString sql = QStringLiteral(
        "select TableTicketTypes.TicketTypeId, TableTicketTypes.SalePrice, TableTicketTypes.Name, "
        "TableTicketTypes.Prio , ( select ifnull(sum(count),0) from TableOrderDetails where "
        "(TableOrderDetails.TicketTypeId = TableTicketTypes.TicketTypeId) and (TableOrderDetails.ShowId = :showId) "
        "and ((TableOrderDetails.RankId = :rankId) or (TableTicketTypes.Prio = 2)) and (TableTicketTypes.Prio <= 2)) "
        "as \"DetailCount::Integer\" ,TableTicketTypes.sortOrder as \"SortOrder\" from TableTicketTypes "
        "order by TableTicketTypes.sortOrder");
    QString error;
    if (!FDConnSqLite.open(sql, *FDQueryTicketTypesTotals, {{QStringLiteral("showId"), showId}, {QStringLiteral("rankId"), rankId}},
                           &error)) {
        Log(QStringLiteral("Ticket type totals: ") + error, LogLevel::Error);
        return false;
    }
    return true;
}

bool TdmMain::OpenCapgroupNamesInLoadedShow()
{
    // Lists each capacity group of the loaded show once.
    QString error;
    if (!FDConnSqLite.open(QStringLiteral("select distinct cg.CapacityGroupId as Id, cg.capacityGroupname as "
                                          "\"Name::VARCHAR(100)\" from TableCapacitiesAvailable cg"),
                           *QryCapgroupNamesInLoadedShow, {}, &error)) {
        Log(QStringLiteral("Capacity group names: ") + error, LogLevel::Error);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------- ticket types of one show

void TdmMain::GetTicketTypesOnly(int ShowId, int TicketTypeId, int RankId, std::function<void()> Finished)
{
    // The cached answer is keyed on show, rank, visitor and kenmerk ids. The rank is not sent to
    // the server; it only filters the rows on the till. A repeat call with the same key and an
    // open table sends no request: it filters, moves to the ticket type and calls Finished at
    // once.
    const int visitor = LoadedVisitorId();
    const QString kenmerkIds = ForcedKenmerkIds();
    const QString rankFilter = QStringLiteral("rankId = ") + QString::number(RankId);
    auto positionOnTicketType = [this, rankFilter, TicketTypeId] {
        TableTicketTypesOnly->setFiltered(false);
        TableTicketTypesOnly->setFilterText(rankFilter);
        TableTicketTypesOnly->setFiltered(true);
        TableTicketTypesOnly->locate(QStringLiteral("TicketTypeId"), TicketTypeId);
    };

    if (ShowId == TicketTypesOnlyShowId && RankId == TicketTypesOnlyRankId && visitor == TicketTypesOnlyVisitorId
        && kenmerkIds == TicketTypesOnlyKenmerkIds && TableTicketTypesOnly->isActive()) {
        positionOnTicketType();
        if (Finished)
            Finished();
        return;
    }

    // The table holds a show's types only once its answer is in: until then a second call
    // for the same show asks again rather than taking the table's older rows for them.
    TicketTypesOnlyShowId = 0;
    TicketTypesOnlyRankId = 0;
    TicketTypesOnlyVisitorId = 0;
    TicketTypesOnlyKenmerkIds.clear();
    TRestParams &params = TableTicketTypesOnly->RestRequestParams();
    params.SetValue(QStringLiteral("ShowId"), ShowId);
    params.SetValue(QStringLiteral("VisitorId"), visitor);
    params.SetValue(QStringLiteral("ForcedKenmerkIds"), kenmerkIds);
    TableTicketTypesOnly->disableControls();
    bindToApplicationClient(*TableTicketTypesOnly, RESTClientMain);
    TableTicketTypesOnly->RestRequestExecuteAsync(
        [this, positionOnTicketType, ShowId, RankId, visitor, kenmerkIds,
         Finished = std::move(Finished)](const TServerResult &result) {
            // A failed answer leaves the previous show's types in the table: they must not
            // pass for this show's on the next call.
            if (!result.HasError()) {
                // The key is written only after a clean answer, so the next call with the same
                // arguments is served from the table.
                TicketTypesOnlyShowId = ShowId;
                TicketTypesOnlyRankId = RankId;
                TicketTypesOnlyVisitorId = visitor;
                TicketTypesOnlyKenmerkIds = kenmerkIds;
            }
            // Runs even after an error, over the rows the table still holds, so Finished always
            // follows a filter and a positioning.
            positionOnTicketType();
            TableTicketTypesOnly->enableControls();
            if (Finished)
                Finished();
        },
        false);
}

// ------------------------------------------------------------------ ticket type of an order line

void TdmMain::UpdateTicketTypeInOrder(int orderId, int orderItemId, int ticketTypeId, Currency salePrice,
                                      Currency bookingPrice, qint16 externalType, const QString &externalRef1,
                                      const QString &externalRef2, bool isTicket, std::function<void()> Finished)
{
    // A refused line change sends nothing, but Finished is still called, so callers always get
    // their callback.
    if (RefuseChangeOfChargedLine(orderItemId)) {
        if (Finished)
            Finished();
        return;
    }
    TRestParams &params = ReqUpdateTicketType->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), orderId);
    params.SetValue(QStringLiteral("orderItemId"), orderItemId);
    params.SetValue(QStringLiteral("ticketTypeId"), ticketTypeId);
    // Prices travel as invariant strings and isTicket as the text True or False.
    params.SetValue(QStringLiteral("salePrice"), CurrToInvariantStr(salePrice));
    params.SetValue(QStringLiteral("bookingPrice"), CurrToInvariantStr(bookingPrice));
    params.SetValue(QStringLiteral("externalType"), externalType);
    params.SetValue(QStringLiteral("externalRef1"), externalRef1);
    params.SetValue(QStringLiteral("externalRef2"), externalRef2);
    params.SetValue(QStringLiteral("isTicket"), isTicket ? QStringLiteral("True") : QStringLiteral("False"));
    params.SetValue(QStringLiteral("ForcedKenmerkIds"), QStringLiteral(""));

    // The lines stay quiet until the callback has refilled them and added the rebook lines back.
    TableOrderDetails->disableControls();
    bindToApplicationClient(*ReqUpdateTicketType, RESTClientMain);
    ReqUpdateTicketType->RestRequestExecuteAsync(
        [this, Finished = std::move(Finished)](const TServerResult &result) {
            // Only an answer without error replaces the order's lines: a refusal carries none,
            // and the lines on screen must stay.
            if (!result.HasError()) {
                QString error;
                if (!FillKeepingLocalFields(m_adapterOrderDetails, &error))
                    Log(QStringLiteral("OrderItemUpdateTicketType: ") + error, LogLevel::Error);
            }
            // Whatever the answer, a running rebook's lines stand among the order's lines again:
            // a refill from the server does not hold them, and a commit sends only these lines.
            AddRebookTableToOrderDetail();
            TableOrderDetails->enableControls();
            // The handlers run before the reload starts, so they see the lines as they were after
            // this answer. OrderNeedsReload then blocks money steps, popping up the
            // unknown-outcome text only when OutcomeUnknown is set, and reloads the order.
            if (OnTicketTypeChanged)
                OnTicketTypeChanged();
            if (Finished)
                Finished();
            // The price on the till may not be the server's: reloaded before any payment.
            if (result.HasError())
                OrderNeedsReload(QStringLiteral("OrderItemUpdateTicketType"), result.OutcomeUnknown);
        },
        true);
}

// ------------------------------------------------------------------------------------ reset

void TdmMain::ResetShowsState()
{
    // Clearing the cached key makes the next GetTicketTypesOnly ask the server again.
    FDQueryTicketTypesTotals->close();
    ShowStatusLoadingIsBusy = false;
    HotCapacityGroupId = 0;
    TicketTypesOnlyShowId = 0;
    TicketTypesOnlyRankId = 0;
    TicketTypesOnlyVisitorId = 0;
    TicketTypesOnlyKenmerkIds.clear();
}

void TdmMain::CloseShowsCapacityAndTicketInfo()
{
    for (MemTable *table : {TableCapacitiesAvailable, TableCapacitiesView, TableTicketTypes, TableTicketCategories,
                            TableRanks, TableSections})
        table->close();
    // The column list goes with the closed view, so no stale columns describe it.
    CapacitiesViewColumns.clear();
}

void TdmMain::CloseShowsLoadedRequests()
{
    // The casts give every element the same MemTable pointer type, which the braced list needs in
    // order to deduce one element type.
    for (MemTable *table : {static_cast<MemTable *>(RestShowStatus), TableScanStatus, TableCapacityGroups,
                            static_cast<MemTable *>(TableTicketTypesOnly)})
        table->close();
}
