#pragma once

#include "core/ServerChoice.h"
#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "core/uDmBase.h"
#include "platform/LocalSql.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class MemTable;
class RestClient;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;
struct TRestTableDesign;

// The host name of the main server in this run: the production host at start; a marker file
// beside the program replaces it by the beta or release-candidate host for the rest of the run.
extern QString ServerHost;

// The main data module: the state of the current login, the application's REST client, the
// reference tables and (in their own files) the order, show and visitor sides. Lives from the
// start to the end of the program; `dmMain` points at it.
//
// The class is organised by role: each side declares its members in its own section and
// implements them in its own file (uDmMainLogin.cpp, uDmMainShows.cpp, uDmMainOrder.cpp, ...).
class TdmMain : public TdmBase {
    Q_OBJECT
public:
    using TOnResult = std::function<void(const TServerResult &)>;

    explicit TdmMain(QObject *parent = nullptr);
    ~TdmMain() override;

    // =====================================================================================
    // Login: server choice, member and user login, reference tables, rights, reports
    // (uDmMain.cpp, uDmMainLogin.cpp)
    // =====================================================================================

    // The application's one REST client (also `mainRestClient()`).
    RestClient *RESTClientMain = nullptr;
    // The in-memory SQL engine of the local SQL views over the tables.
    LocalSql FDConnSqLite;
    // Payment type id -> ARGB colour, read by the room map.
    QHash<int, quint32> PaymentColors;
    bool UserIsLoggedOn = false;
    int LastCommitedOrderId = 0;

    // Where the server marker files are looked for; empty means the program's folder.
    QString ServerMarkerFolder;

    // "Loginmember": the member record ("clientMemberEnt"), its tills and wallet pay types.
    TVXRestFDMemTable *TableMember = nullptr;
    MemTable *TableTilloras = nullptr;
    TVXRESTResponseDataSetAdapter *DSAdapterTillora = nullptr;
    MemTable *TablePaytypesWallet = nullptr;
    TVXRESTResponseDataSetAdapter *dsaPaymentTypesWallets = nullptr;
    // "LoginAccount": the user and the user's rights.
    TVXRestFDMemTable *TableAccount = nullptr;
    MemTable *TableRoles = nullptr;
    TVXRESTResponseDataSetAdapter *DSAdapterRoles = nullptr;
    // "PreLoad": the whole answer, and the twelve reference tables filled from it.
    TVXRestFDMemTable *TablePreload = nullptr;
    MemTable *TableBarcodePreChars = nullptr;
    MemTable *TableProducts = nullptr;
    MemTable *TableGenres = nullptr;
    MemTable *TableLocation = nullptr;
    MemTable *TablePaymentTypes = nullptr;
    MemTable *TableVisitorChar = nullptr;
    MemTable *TableSeries = nullptr;
    MemTable *TableTimeSlots = nullptr;
    MemTable *tableGenders = nullptr;
    MemTable *tableCapGroups = nullptr;
    MemTable *TablePassProducts = nullptr;
    MemTable *TableExtPinTerminals = nullptr;
    // "GetOrderHistory": the loaded visitor's orders.
    TVXRestFDMemTable *ReqVisitorHistory = nullptr;

    // Chooses the base URL: a LAN server from the settings, the beta or release-candidate host
    // by marker file, else the production host resolved by DNS (the remembered address when
    // that fails). The lookup runs in the background; `OnDone` runs once the client is set
    // (at once when no lookup is needed). A second call abandons a running one.
    void UpdateRestBaseConnection(std::function<void()> OnDone = {});
    // Replaces the resolver (tests); null, or the default, asks appConfig().PublicDnsServer.
    void SetDnsResolver(std::unique_ptr<IDnsResolver> resolver);

    // Logs the member in. `Finished(true)` once the member record, its tills and the bearer
    // token are in place; `Finished(false)` otherwise (the result broadcast tells the user why).
    void LoginAndSetMember(const QString &MemberName, const QString &MemberPassWord,
                           std::function<void(bool success)> Finished);
    // Logs the user in on the till of `TableTilloras`'s current row.
    void LoginAccountUser(const QString &AccountName, const QString &AccountPassWord,
                          std::function<void(bool success, const QString &message)> Finished);
    // Loads the reference tables and the payment colours; `OnFinished` runs whatever the result.
    void PreLoad(TOnResult OnFinished);

    // Back to the state before login (true, true, false), or a lighter reset between orders.
    void ResetTillora(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset);
    void CloseVisitor();
    void OrderRemoveAllOrderInfo(bool isRebookReset);

    // The user holds the right (its name is among the roles, compared without regard to case).
    // Moves `TableRoles`'s cursor to the matching row.
    bool IsInRole(TRolls Roll);

    // The loaded visitor's orders between the two moments; `OnFinished` runs whatever the result.
    void VisitorHistoryLoad(const QDateTime &fromDateTime, const QDateTime &toDateTime,
                            const QString &searchText, std::function<void()> OnFinished);

    // The text about the current login that goes with error and crash reports.
    QString GetSessionInfoText() const;
    // Hands the current session text to the crash reporter. Called whenever the login state
    // changes and after every server request; later sides call it when they change what the
    // text shows.
    void AddSessionInfoToCrashReport() const;

    // The colour of a payment type that has no colour of its own nor a fixed one, by how many
    // such types came before it.
    static quint32 PaymentPaletteColor(int counter);
    // Fixed colours, then each payment type's own colour, then the palette.
    static QHash<int, quint32> BuildPaymentColors(MemTable &paymentTypes);

    // =====================================================================================
    // Order state (the order side owns the rest; the login's reset sets these back)
    // =====================================================================================

    TTilloraMode CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    // Derives the counter mode from the loaded order and visitor. Until the order tables exist
    // there is nothing to derive from: the mode is selling.
    void AutomaticallyDetermineTilloraMode();

    // =====================================================================================
    // Visitor (the visitor side owns the rest)
    // =====================================================================================

    // Id of the loaded visitor; 0 while none is loaded.
    int LoadedVisitorId() const;

    // =====================================================================================
    // Shows: the status of the chosen show, the capacity view, the ticket types with their
    // filters, the ticket types of one show for changing an order line, and that change
    // (uDmMainShows.cpp, tables in uDmMainShowsTables.cpp)
    // =====================================================================================

    // "ShowStatus" and the six tables filled from its answer.
    TVXRestFDMemTable *RestShowStatus = nullptr;
    MemTable *TableCapacitiesAvailable = nullptr;
    MemTable *TableTicketTypes = nullptr;       // in SortOrder order, always filtered
    MemTable *TableTicketCategories = nullptr;  // in SortOrder order
    MemTable *TableScanStatus = nullptr;
    MemTable *TableRanks = nullptr;             // in SortOrder order
    MemTable *TableSections = nullptr;
    // The capacity groups of the loaded show, after the row "Alles" (Id 0).
    MemTable *TableCapacityGroups = nullptr;
    // Rank rows, a column per capacity group and "Totaal"; see CapacitiesViewColumns.
    MemTable *TableCapacitiesView = nullptr;
    // How the capacity view's columns are shown: the rank column hidden without ranks, the
    // total column's label with the scan counts.
    struct TViewColumn {
        QString FieldName;
        QString Label;
        bool Visible = true;
    };
    QList<TViewColumn> CapacitiesViewColumns;
    // Local SQL results (OpenTicketTypesTotals, OpenCapgroupNamesInLoadedShow).
    MemTable *FDQueryTicketTypesTotals = nullptr;
    MemTable *QryCapgroupNamesInLoadedShow = nullptr;
    // "TicketTypes": the ticket types of one show, kept while show, rank and visitor stay.
    TVXRestFDMemTable *TableTicketTypesOnly = nullptr;
    // "OrderItemUpdateTicketType"; its answer refills TableOrderDetails.
    TVXRestFDMemTable *ReqUpdateTicketType = nullptr;
    // The order lines. Declared here until the order side lands and takes it over.
    MemTable *TableOrderDetails = nullptr;

    bool CurrentStatusLoadIsTicket = false;
    bool ShowStatusLoadingIsBusy = false;
    int HotCapacityGroupId = 0;  // 0: none
    int TicketTypesOnlyShowId = 0;
    int TicketTypesOnlyRankId = 0;
    int TicketTypesOnlyVisitorId = 0;
    // Set by the main window; runs after an order line's ticket type was changed.
    std::function<void()> OnTicketTypeChanged;

    // Loads the status of a show (IsTicket) or product; Finished gets the result.
    void ShowLoadStatus(int id, bool IsTicket, TOnResult Finished);
    // Positions TableTicketTypesOnly on the ticket type among the rank's types; asks the server
    // only when show, rank or loaded visitor changed since the last answer.
    void GetTicketTypesOnly(int ShowId, int TicketTypeId, int RankId, std::function<void()> Finished);
    // Changes the ticket type of an order line; Finished runs whatever the result.
    void UpdateTicketTypeInOrder(int orderId, int orderItemId, int ticketTypeId, Currency salePrice,
                                 Currency bookingPrice, qint16 externalType, const QString &externalRef1,
                                 const QString &externalRef2, bool isTicket, std::function<void()> Finished);
    // The Name of the rank in TableRanks; empty when there is none. The cursor stays.
    QString GetRankName(int id) const;
    void SetCurrentCategoryIdInTable();
    void TicketTypeSetFilter();
    // Rebuilds TableCapacityGroups and TableCapacitiesView from TableCapacitiesAvailable.
    void RebuildCapacitiesView();
    // The ticket types with the count already in the order for the show and rank.
    bool OpenTicketTypesTotals(int showId, int rankId);
    bool OpenCapgroupNamesInLoadedShow();

    // ResetTillora's steps for this side: step 1 (flags and the ticket-type cache), step 4
    // (ClearCapacityAndTicketInfo) and step 5 (the status and ticket-types-only tables).
    void ResetShowsState();
    void CloseShowsCapacityAndTicketInfo();
    void CloseShowsLoadedRequests();

private:
    // ---- login
    void CreateLoginTables();
    TVXRestFDMemTable *AddRestTable(const QString &name, const TRestTableDesign &design);
    MemTable *AddFedTable(const QString &name, TVXRestFDMemTable *source, const TRestTableDesign &design,
                          TVXRESTResponseDataSetAdapter **adapter = nullptr);
    void ConfigureRestClient();
    QList<MemTable *> ReferenceTables() const;
    QList<TVXRESTResponseDataSetAdapter *> m_referenceAdapters;
    std::unique_ptr<IDnsResolver> m_dnsResolver;
    int m_resultSubscription = 0;

    // ---- the steps of ResetTillora, in order; each side adds its tables to its step
    void ResetCounterState();
    void ResetLoginData();
    void ResetCapacityAndTicketInfo(bool ClearCapacityAndTicketInfo);
    void CloseLoadedRequests();
    void ResetVisitorAndRebook();

    // ---- shows
    void CreateShowsTables();
    bool MemberOption(const QString &name) const;
    // The characteristic ids of the loaded promo codes; empty until promo codes exist.
    QString ForcedKenmerkIds() const;
    TVXRESTResponseDataSetAdapter *m_adapterCapacitiesAvailable = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterTicketTypes = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterTicketCategories = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterScanStatus = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterRanks = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterSections = nullptr;
    TVXRESTResponseDataSetAdapter *m_adapterOrderDetails = nullptr;
};

// The main data module of the run; set by TdmMain's constructor, cleared by its destructor.
extern TdmMain *dmMain;
