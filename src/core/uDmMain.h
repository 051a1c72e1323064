#pragma once

#include "core/CommitOutcome.h"
#include "core/MovedMoney.h"
#include "core/MovedMoneyBookBack.h"
#include "core/ServerChoice.h"
#include "core/ServerResult.h"
#include "core/TerminalAttempts.h"
#include "core/uCommon.h"
#include "core/OrderRules.h"
#include "core/VXClasses.h"
#include "core/uDmBase.h"
#include "platform/LocalSql.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class MemTable;
class RecordView;
class RestClient;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;
struct TRestTableDesign;
struct TAppliedPromoCode;

// The host name of the main server in this run: the production host at start; a marker file
// beside the program replaces it by the beta or release-candidate host for the rest of the run.
extern QString ServerHost;

// What the till found on the server after an order step whose answer was lost.
struct TOrderReloaded {
    QString Resource;              // the step whose outcome was unknown
    int OrderId = 0;               // the order the server holds; 0: none
    bool CommitFoundFinished = false;
    bool BookbackFoundDone = false;
};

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
    // The cloud terminal's attempts per order: a service id is never sent twice. Kept in the
    // settings folder of `dmHelper` when that exists as the module starts.
    TTerminalAttempts TerminalAttempts;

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
    // The till's products, read from the PreLoad answer the first time they are asked for:
    // a catalogue of thousands of products costs the start of work a read that the first
    // screen (the programme) does not need. Every use goes through here, so none can see the
    // table before the answer it came with was read into it.
    MemTable *TableProducts();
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
    // After a failed member login: empty when the server refused the login data, else the
    // real cause (certificate, time-out, server failure, an answer without a token).
    QString MemberLoginFailure;
    // Logs the user in on the till of `TableTilloras`'s current row. The moment the server
    // accepts, every request names that user and till (client-wide AccountId and TilloraId),
    // as the server insists: before `Finished` runs, so no frame or module the login starts
    // can ask in the previous login's name.
    void LoginAccountUser(const QString &AccountName, const QString &AccountPassWord,
                          std::function<void(bool success, const QString &message)> Finished);
    // Loads the reference tables and the payment colours; `OnFinished` runs whatever the result.
    void PreLoad(TOnResult OnFinished);

    // Back to the state before login (true, true, false), or a lighter reset between orders.
    // Both refuse (false, nothing changed) while the order holds money that moved.
    bool ResetTillora(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset);
    void CloseVisitor();
    bool OrderRemoveAllOrderInfo(bool isRebookReset);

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
    // Order: the order row and its lines, adding and deleting lines, check marks, totals,
    // the counter mode, commit, book-back and loading (uDmMainOrder.cpp, uDmMainCommit.cpp,
    // uDmMainOrderLoad.cpp; tables in uDmMainOrderTables.cpp; pure rules in OrderRules.h)
    // =====================================================================================

    // result is null when nothing was asked (a count below 1); orderItemId is the newest line.
    using TOnOrderItemAdded = std::function<void(const TServerResult *result, int orderItemId, bool orderCreated)>;
    using TOnOrderItemsDeleted = std::function<void(bool orderDeleted, bool selectionRefused)>;
    // What became of the open transaction when the till tried to let go of it.
    enum class TPendingDiscard {
        NoOpenOrder,  // nothing was held open: the till may reset
        Discarded,    // the server let go of it: the till may reset
        Kept,         // the server still holds it (refused, failed, or lines left): keep it
        Refused,      // it holds money that moved: nothing was sent, and the cashier was told
    };
    // bookbackedOrderId is -1 when nothing was sent.
    using TOnBookedBack = std::function<void(const TServerResult &result, int bookbackedOrderId)>;

    // The order the till works on: one row at most (Id, IsPayed, Status, PinConfirmed, Note).
    // Id 0 or no row: no order yet. Status 3 is an open transaction.
    MemTable *TableOrder = nullptr;
    // The order lines, newest first (OrderItemId descending); IsChecked is the till's own mark.
    MemTable *TableOrderDetails = nullptr;
    // The lines in display order for the order panel (local SQL over "orderDetails").
    MemTable *vqOrderDetailsGrouped = nullptr;
    // Hospitality tables of the order; who finished a loaded order.
    MemTable *tblHorecaTablesInOrder = nullptr;
    MemTable *TableOrderDoneInfo = nullptr;
    // The order's requests; each table keeps its last answer.
    TVXRestFDMemTable *ReqAddOrderItem = nullptr;
    TVXRestFDMemTable *ReqDiscardOrder = nullptr;
    TVXRestFDMemTable *ReqDiscardOrderItems = nullptr;
    TVXRestFDMemTable *ReqCommitOrder = nullptr;
    TVXRestFDMemTable *ReqBookbackOrderItems = nullptr;
    TVXRestFDMemTable *ReqTicketStatusUpdate = nullptr;
    TVXRestFDMemTable *ReqOrderDetails = nullptr;
    TVXRestFDMemTable *reqOrderIdFromDetail = nullptr;
    TVXRestFDMemTable *reqOrderIdFromRebookId = nullptr;

    // The counter mode; sent with AddOrderItem, CommitOrder and BookbackOrderItems.
    TTilloraMode CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    // Checked lines that are neither booked back nor rebook lines, and the sum of their prices.
    int CurrentCountSelectedOrderDetails = 0;
    Currency CurrentSumSelectedOrderDetails;
    Currency CurrentSumOrderPaymenTypes;
    int CurrentCountTicketsAlreadyTaken = 0;
    // Set by the screens.
    std::function<void()> OnHotPaymentTypeChanged;
    std::function<void()> OnTotalsChanged;

    // 300 with room maps, else 500.
    int OrderMaxItems() const;
    // Adds an item through the server after the local checks (count, maximum, day closure).
    // Without an item one is built from the current rank and ticket type. Returns whether the
    // request was sent; a local refusal reaches `completion` as an Error result.
    bool OrderAddItem(int itemCount, const QString &seatIds, TOnOrderItemAdded completion,
                      std::optional<TOrderItem> item = std::nullopt);
    // Links the item to the newest line of its type and offers a price change for an editable
    // product (TRequestPriceChangeOptionMessage).
    void ShowEditProductPriceDialog(TOrderItem &item);
    // The reservation-cost product to add once to a reservation with tickets; nullopt otherwise.
    std::optional<TOrderItem> AddAutomaticProductCostForReservationIfNecessary();
    // Derives CurrentTilloraMode and OrderLineCounts from the order, its lines and the visitor.
    void AutomaticallyDetermineTilloraMode();
    // Deletes one line, or (id 0 or less) the checked lines; all lines delete the order. A
    // deletion that would throw away money that moved is refused (selectionRefused).
    void OrderDeleteItems(int orderItemId, TOnOrderItemsDeleted completion);
    // Discards the open transaction (status 3) on the server. Only NoOpenOrder and Discarded
    // let a caller forget the order: with Kept the server still holds it with its seats.
    void DeleteAllPendingLockedItems(std::function<void(TPendingDiscard outcome)> completion);

    // Check marks. A count other than 0 checks the first `count` lines and unchecks the rest;
    // booked-back lines never change.
    void OrderSelectAllItems(bool select, int count = 0);
    void SetAllCheckedToFalse();
    bool SetIsCheckedFlag(int orderItemId, bool checked);
    // The check mark the order holds for a line; nothing when the order has no such line.
    std::optional<bool> OrderItemIsChecked(int orderItemId) const;
    // The order's lines as the discount rules see them: each with the line it discounts.
    QList<TDiscountLink> OrderDiscountLinks() const;
    // A product discount line of the order discounts the line.
    bool OrderLineCarriesDiscount(int orderItemId) const;
    bool SomeCartItemsAreUnchecked() const;
    void OrderCalcTotals();
    // The checked lines that are neither booked back nor rebook lines, counted in the table.
    int CountSelectedOrderDetails() const;

    int HotPaymentTypeId() const { return fHotPaymentTypeId; }
    // Fires OnHotPaymentTypeChanged on a change; a reservation drops the open payment rows.
    void SetHotPaymentTypeId(int paymentTypeId);

    // Predicates the screens ask all the time; a closed table counts as empty.
    bool OrderIsBusy() const;
    bool OrderIsBusyWithLockedStatus() const;
    // The one rule for every screen that loads an order: an open transaction (status 3) stays
    // until it is closed or finished, unless the order asked is that same order.
    bool LockedOrderBlocksLoadOf(int nextOrderId) const;
    static QString LockedOrderBlocksLoadText();
    int OrderStatus() const;  // -1 without an order
    bool HasOrderItems() const;
    bool VisitorIsLoaded() const;
    bool OrderIsPayed() const;
    bool OrderIsReservation() const;
    // The Id of the order row; 0 without one.
    int CurrentOrderId() const;
    void OrderDetailCancelFilter();
    // The filter of the payment types list: the till's types; without a visitor also not the
    // types that need one.
    bool TablePaymentTypesFilterRecord(const RecordView &record) const;
    // Reopens vqOrderDetailsGrouped; false (and a log line) when the SQL fails.
    bool OpenOrderDetailsGrouped();

    // Commits the order with its payment rows and print options.
    void OrderCommit(bool printTickets, bool printAddress, bool sendMail, bool testOrder, TOnResult completion);
    // Books the checked lines back (or a whole reservation).
    void OrderBookback(int bookbackTilloraId, int paymentTypeId, TOnBookedBack completion, bool removeOrder);
    // Releases the order's hospitality table, then books the reservation back.
    void OrderBookbackReservation(TOnResult completion);
    // Changes the taken or scanned status of the checked lines; completion(false) when nothing
    // was sent or the server refused.
    void UpdateTicketStatus(TTicketSetStatusType statusType, std::function<void(bool done)> completion);
    void GetOrderIdFromOrderDetailId(int orderDetailId, bool reversed, std::function<void(int orderId)> completion);
    void GetOrderIdFromRebookOrderId(int orderId, bool bookedBackOrder, std::function<void(int orderId)> completion);
    // Loads an order with its lines, visitor, payments made and hospitality tables. Another
    // order than the one on the till is refused while this one holds money that moved.
    void OrderLoad(int orderId, TOnResult completion);
    // The checked lines and all payment rows as the server reads them.
    QList<TOrderDetail> GetSelectedOrderItems() const;
    QList<TOrderPayment> GetSelectedPaymentTypes() const;

    // Lost answers (uDmMainOutcome.cpp). An order step without a clear answer (dropped, too
    // late, a server failure) may or may not have been done: until the order is reloaded from
    // the server, every step that moves money (payment, commit, book-back, terminal, card
    // charge), every add and the logout are refused. A refused line, type or note change
    // reloads too, so no payment is taken against lines the server does not hold.
    bool OrderOutcomeIsUnknown() const { return fOrderOutcomeUnknown; }
    // Blocks and reloads; outcomeUnknown tells the cashier the outcome is not known.
    void OrderNeedsReload(const QString &resource, bool outcomeUnknown);
    // True while blocked: the cashier is told why and the reload is tried again.
    bool RefuseWhileOrderOutcomeUnknown();
    static QString OrderOutcomeUnknownText(const QString &resource);
    static QString OrderOutcomeBlocksText();
    static QString CommitFoundFinishedText();
    // A refused DiscardOrder of an order the server still holds, told once the order was read back.
    static QString DiscardRefusedText();
    // Set by the main window: the order on the till is the server's again.
    std::function<void(const TOrderReloaded &)> OnOrderReloadedAfterUnknown;
    // "GetOrderHistory" for this till's own orders (visitor 0): finds an open order that a
    // lost first add opened.
    TVXRestFDMemTable *ReqTillOrderHistory = nullptr;

    // =====================================================================================
    // Visitors and payments: the visitor of the order with passes and wallets, the payment
    // rows and their card-balance cap, promo codes, rebook (uDmMainVisitors.cpp,
    // uDmMainPayments.cpp, uDmMainRebook.cpp; tables in uDmMainVisitorTables.cpp)
    // =====================================================================================

    // "GetVisitor" / "GetVisitorViaPasscode": the request's own table keeps the envelope; the
    // visitor, the wallet codes and the passes are filled from the same answer.
    TVXRestFDMemTable *ReqVisitor = nullptr;
    MemTable *TableVisitor = nullptr;
    MemTable *TableVisitorWallets = nullptr;
    MemTable *TableVisitorPasses = nullptr;   // valid passes first
    // The photo of the loaded visitor as the last VisitorLoadImage received it (JPEG).
    QByteArray VisitorImageBytes;
    // The payments entered for the order (sent with the commit) and those already made.
    MemTable *TableOrderPaymentTypes = nullptr;
    MemTable *TableOrderPaymenttypesDone = nullptr;
    // "GetPaymentTypes": the payments registered for an order (book-back).
    TVXRestFDMemTable *TableGetOrderPaymentTypes = nullptr;
    // "GetPromoCode": the code the cashier typed; TablePromoCodes: the codes applied.
    TVXRestFDMemTable *TableGetPromocode = nullptr;
    MemTable *TablePromoCodes = nullptr;
    // The lines carried into a new order by a rebook (negative prices); and their sum.
    MemTable *vtRebook = nullptr;
    Currency CurrentSumRebookOrderDetails;
    // Local SQL results: the pass products in the cart.
    MemTable *qryGetPassProductsInCart = nullptr;
    // Set and cleared together by the payment dialog.
    std::function<void()> OnOrderPaymentAdded;
    std::function<void(const QString &message)> OnOrderPaymentAddedError;

    // Id of the loaded visitor; 0 while none is loaded.
    int LoadedVisitorId() const;
    int GetCurrentVisitorId() const { return LoadedVisitorId(); }
    // "<first name> <infix last name>" of the loaded visitor.
    QString GetNameComplete() const;
    // The scanned value is the barcode of a pass (by the member's pass prefixes).
    bool ValueStartsWithPassCode(const QString &value);
    // Loads a visitor by id or by a pass barcode; OnFinished runs whatever the result. A
    // failed load keeps the visitor that was loaded; the result tells why.
    void VisitorLoad(int visitorId, TOnResult OnFinished);
    void VisitorLoadByPassBarcode(const QString &barcode, TOnResult OnFinished);
    // Fetches the loaded visitor's photo into VisitorImageBytes; OnFinished(true) when it came.
    void VisitorLoadImage(std::function<void(bool received)> OnFinished);
    bool AccountCanEditCapacities();

    // Applies the code of TableGetPromocode to the order.
    void AddActionCode();
    // Header "PromoCodes" of the order's requests: a JSON array text, empty without codes.
    QString GetActionCodes() const;
    // Header "ForcedKenmerkIds": the codes' characteristic ids joined by ",".
    QString GetActionCodeKenmerkIds() const;
    // Fetches and applies the codes of a comma text one by one. OnFinished always runs: an
    // Information result when every code came, else an Error result naming the codes that
    // did not (also shown as a notification); the codes that came are applied either way.
    void FetchCollectionOfActionCodes(const QString &codes, TOnResult OnFinished);

    bool PaymenTypeIsOfWalletType(int paymentTypeId) const;
    // Posts the row being entered in TableOrderPaymentTypes. The table's own post events give
    // every post, also a direct one, its id and the card-balance cap first (a card payment
    // never takes more than the card holds; OnOrderPaymentAddedError tells the cashier), and
    // OnOrderPaymentAdded after. A card with nothing on it pays nothing: the row is refused
    // (the cashier is told), dropped, and the answer is false.
    bool PostOrderPayment();
    void BeforeOrderPaymentPost(MemTable &rows);
    // The card-balance rule of a row: lowers it to the balance, or refuses a card without one.
    bool OrderPaymentMayPost(MemTable &rows);
    // Drops the payment rows when the order becomes a reservation, except the rows whose
    // external payment is complete: that money was taken and stays recorded.
    void DiscardOpenOrderPayments();
    // Drops every payment row that stands for no money taken; answers how many rows stay.
    int DiscardPaymentsNotTaken();
    // The money that moved for the order on the till and that no commit has handed to the
    // server yet (MovedMoney.h): the payment rows and lines are its only record, so every step
    // that would drop the order or its payment rows asks RefuseDropOfMovedMoney first. The rows
    // a commit the server took carried are the server's (HandedToServer), and no others.
    TMovedMoney OrderMovedMoney() const;
    bool OrderHoldsMovedMoney() const { return OrderMovedMoney() != TMovedMoney::None; }
    // True (refused) when the order holds such money: the cashier is told what to do instead,
    // through the message box, and nothing is sent to the server.
    bool RefuseDropOfMovedMoney();
    // Another order than this one would take its place (the same order may be read again).
    bool MovedMoneyBlocksLoadOf(int nextOrderId) const;
    // Who books back money that moved, and for which order: the log's record of the book-back.
    TBookBackContext BookBackContext() const;
    // True (refused, the cashier told as by RefuseDropOfMovedMoney) when the line's strip card
    // was charged, or may have been: that line is the charge's record, and its ticket type,
    // price and count are what was paid for. Every road that deletes or changes a line asks.
    bool RefuseChangeOfChargedLine(int orderItemId);
    bool MemberHasPinAnPaymenttypesHasAPinPayment();
    // The payments registered for an order; OnFinished runs whatever the result.
    void GetPaymenttypesForOrder(int orderId, TOnResult OnFinished);
    bool TilloraHasPinTerminal() const;
    bool HasExternalPinTerminal() const;
    bool HasPassProductInCart();
    void GetCurrentCapacityGroupNames();
    // A card balance as the payment rows show it: two decimals, Dutch format.
    static QString CardCurrentBalanceText(Currency balance);

    // Rebook: checked lines of a finished order carried into a new order as negative lines.
    // The user has the right `Terugboeken` and the member a payment type for rebooking.
    bool AccountCanRebook();
    // Whether this user may rebook the loaded order at all (reason: why not).
    bool RebookIsAllowed(QString &reason);
    bool PrepareRebookIsValid(QString &reason);
    void PrepareRebook();
    void AddRebookTableToOrderDetail();
    void CloseRebookIfAny();
    bool IsRebookActive() const;
    bool OrderHasRebookPaymenttype() const;
    bool CurrentGroupedOrderItemHasBookbackValue() const;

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

    bool CurrentStatusLoadIsTicket = false;
    bool ShowStatusLoadingIsBusy = false;
    int HotCapacityGroupId = 0;  // 0: none
    int TicketTypesOnlyShowId = 0;
    int TicketTypesOnlyRankId = 0;
    int TicketTypesOnlyVisitorId = 0;
    // The promo characteristics the remembered types were asked with: a promo code added or
    // removed since offers other types for the same show, rank and visitor.
    QString TicketTypesOnlyKenmerkIds;
    // Set by the main window; runs after an order line's ticket type was changed.
    std::function<void()> OnTicketTypeChanged;

    // Loads the status of a show (IsTicket) or product; Finished gets the result.
    void ShowLoadStatus(int id, bool IsTicket, TOnResult Finished);
    // Positions TableTicketTypesOnly on the ticket type among the rank's types; asks the server
    // only when show, rank or loaded visitor changed since the last answer.
    void GetTicketTypesOnly(int ShowId, int TicketTypeId, int RankId, std::function<void()> Finished);
    // Changes the ticket type of an order line; Finished runs whatever the result, also when
    // the line's charged card refuses the change (nothing is sent then).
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
    // The client-wide AccountId and TilloraId of the user and till logged in. They stay until
    // the next user login is accepted: what a log-out's reset still asks is the leaving user's.
    void SpeakForLoggedInUser();
    QList<MemTable *> ReferenceTables() const;
    QList<TVXRESTResponseDataSetAdapter *> m_referenceAdapters;
    // Fills the products from PreLoad's answer; unread says that answer is not read into them yet.
    void ReadProducts();
    MemTable *m_tableProducts = nullptr;
    TVXRESTResponseDataSetAdapter *m_productsAdapter = nullptr;
    bool m_productsUnread = false;
    std::unique_ptr<IDnsResolver> m_dnsResolver;
    int m_resultSubscription = 0;

    // ---- the steps of ResetTillora, in order; each side adds its tables to its step
    void ResetCounterState();
    void ResetLoginData();
    void ResetCapacityAndTicketInfo(bool ClearCapacityAndTicketInfo);
    void CloseLoadedRequests();
    void ResetVisitorAndRebook();

    // ---- visitors and payments
    void CreateVisitorTables();
    void RunVisitorRequest(const QString &resource, const QString &header, const QString &value,
                           TOnResult OnFinished);
    QList<TAppliedPromoCode> AppliedPromoCodes() const;
    void RemovePromoCodeTicketTypes();
    void CloseVisitorTables();
    void CloseVisitorRequests();
    QList<TVXRESTResponseDataSetAdapter *> m_visitorAdapters;
    MemTable *m_paymentTypesLookup = nullptr;  // unfiltered cursor on TablePaymentTypes
    MemTable *m_passProductsLines = nullptr;   // the lines the pass-product query reads
    int m_nextOrderPaymentId = 1;

    // ---- order
    void CreateOrderTables();
    TVXRESTResponseDataSetAdapter *AddOrderFeeder(TVXRestFDMemTable *source, MemTable *table, const QString &root);
    // Refills a table from its root of the answer. A root the answer lacks leaves the table
    // as it was, unless emptyWhenMissing (a loaded order replaces everything).
    void RefillFromRoot(TVXRESTResponseDataSetAdapter *feeder, bool emptyWhenMissing = false);
    // The feeder's fill; the order lines keep what only the till knows of them (by line id).
    bool FillKeepingLocalFields(TVXRESTResponseDataSetAdapter *feeder, QString *error);
    // Whether the feeder's answer holds at least one row at its root.
    static bool AnswerHasRows(const TVXRESTResponseDataSetAdapter *feeder);
    void BindOrderRequest(TVXRestFDMemTable *request);
    void OrderAddItemFinished(const TServerResult &result, const TOrderItem &item, TOnOrderItemAdded completion);
    void SendDiscardOrder(TOnOrderItemsDeleted completion);
    // A line to delete whose strip card was charged: a user with the right to book back is
    // offered the book-back of the charge, and the deletion goes on once it went through.
    void OfferLineBookBack(const TMovedMoneyRow &line, int orderItemId, TOnOrderItemsDeleted completion);
    void ConfirmLineBookBack(const TMovedMoneyRow &line, int orderItemId, TOnOrderItemsDeleted completion);
    void SendDiscardOrderItems(const QList<int> &ids, TOnOrderItemsDeleted completion);
    QList<int> CheckedOrderItemIds() const;
    void ResetOrderState();
    void ReloadOrderFromServer();
    void FindOpenOrderOfTill(std::function<void(bool answered, int orderId)> found);
    void LoadOrderAfterUnknownOutcome(int orderId);
    void SettleOrderOutcome(int orderId, bool orderExists);
    // The order is gone from the server for certain (a discard it confirmed): an unsettled step
    // of it has nothing left to reload, and a reload on its way is not told.
    void ForgetOutcomeOfOrder(int orderId);
    void ClearOrderOutcome();
    int fOutcomeGeneration = 0;
    bool fOrderOutcomeUnknown = false;
    bool fOrderReloadRunning = false;
    QString fUnknownResource;
    int fUnknownOrderId = 0;
    QList<int> fUnknownLineIds;
    bool fUnknownAddSent = false;
    bool fUnknownWasRefusal = false;  // the first step was refused, not left without an answer
    // The order as it stood before the last commit went out, and the rows that commit carried.
    TCommitSnapshot fCommitSnapshot;
    void CloseOrderLoadedRequests();
    int fHotPaymentTypeId = NoHotPaymentTypeId;
    bool fHasAlreadyAutomaticallyAddedReservationCosts = false;
    // Feeders of the order's answers: AddOrderItem, DiscardOrder(Items), BookbackOrderItems,
    // TicketUpdate and GetOrderDetails each refill their tables from their own answer.
    TVXRESTResponseDataSetAdapter *m_addCapacities = nullptr;
    TVXRESTResponseDataSetAdapter *m_addOrderDetails = nullptr;
    TVXRESTResponseDataSetAdapter *m_addHorecaTables = nullptr;
    TVXRESTResponseDataSetAdapter *m_discardCapacities = nullptr;
    TVXRESTResponseDataSetAdapter *m_discardItemsCapacities = nullptr;
    TVXRESTResponseDataSetAdapter *m_discardItemsOrderDetails = nullptr;
    TVXRESTResponseDataSetAdapter *m_bookbackOrderDetails = nullptr;
    TVXRESTResponseDataSetAdapter *m_ticketUpdateOrderDetails = nullptr;
    QList<TVXRESTResponseDataSetAdapter *> m_loadFeeders;

    // ---- shows
    void CreateShowsTables();
    bool MemberOption(const QString &name) const;
    // The characteristic ids of the applied promo codes (GetActionCodeKenmerkIds).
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
