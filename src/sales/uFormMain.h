#pragma once

#include "ui/uFormBase.h"
#include "ui/FrameFactory.h"
#include "sales/MainWindowRules.h"
#include "sales/CommitChain.h"

#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct TOrderReloaded;
class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class TTabLines;
class QVBoxLayout;
struct TBookbackMessage;
class TMainCommitHost;
class TNotificationBanner;
class TOrderItem;
class TSaleScreenControls;
class TSelfUpdate;
class TSideMenu;
class TTLButton;
class TTLToolbar;
struct TPlainResponse;
struct TRestLog;

// The till's one main window and the hub of the application: the top bar with the search box
// and the notification banner, the left tabs that switch the counter between its modes, the
// right-hand sale screen, the login mask, the side menu, the keys, and the listeners of the
// message bus. Created by the program body after the data modules; lives until the end.
//
// The class is split by role: building and the form events (uFormMain.cpp), the login and the
// start of work (uFormMainStart.cpp), the message hub and notifications (uFormMainHub.cpp),
// keys (uFormMainKeys.cpp), the side menu (uFormMainMenu.cpp), and the sale screen's
// operations (uFormMainSale.cpp). Frames and dialogs of the subsystems come from the frame
// factory; a kind nobody registered leaves its tab or menu entry hidden.
class TfrmMain : public TFormBase {
    Q_OBJECT
public:
    // Runs FormCreate: builds the window, creates and wires the frames, subscribes to the bus
    // and starts the login.
    explicit TfrmMain(QWidget *parent = nullptr, TFrameFactory &factory = frameFactory());
    ~TfrmMain() override;

    // The smallest size the window's title (till and user) is written in.
    static constexpr qreal TitleSmallestPointSize = 9;
    // The top bar's height; it grows only while the banner needs more for its whole line.
    static constexpr int TopBarHeight = 50;

    // =====================================================================================
    // Components
    // =====================================================================================

    // --- Top toolbar (the base's TLToolbar3, with lblTitle and the loading indicator)
    TTLButton *btnRefresh = nullptr;
    TTLButton *btnPeekActionCodes = nullptr;  // "Actie codes"
    QLineEdit *tbSearch = nullptr;
    TTLButton *btnClearTopSearch = nullptr;
    TNotificationBanner *LayoutNotifyContainer = nullptr;
    QLineEdit *lblLastOrder = nullptr;        // the last order number, read-only
    TTLButton *btnMenu = nullptr;

    // --- Left half: the nine tabs, in TLeftTab order
    QWidget *LayoutContainer = nullptr;
    QWidget *LayoutContentLeft = nullptr;
    QTabWidget *TabControlMainLeft = nullptr;
    // The left tabs on wrapping lines where the strip cannot hold them all.
    TTabLines *LeftTabLines = nullptr;
    std::array<QWidget *, LeftTabCount> LeftTabPages{};
    QWidget *TabItemMatrix = nullptr;
    QWidget *TabItemList = nullptr;
    QWidget *TabItemSchedule = nullptr;
    QWidget *TabItemRoommap = nullptr;
    QWidget *TabItemHorecaRetail = nullptr;
    QWidget *TabItemProducts = nullptr;
    QWidget *TabItemCollectors = nullptr;
    QWidget *TabItemVisitor = nullptr;
    QWidget *TabItemHistory = nullptr;

    // --- Right half: the welcome page and the sale screen (tab strip hidden)
    QWidget *LayoutContentRight = nullptr;
    QTabWidget *TabControlMainRight = nullptr;
    QWidget *TabItemRightStart = nullptr;
    QLabel *lblWelcomeByVeltrix = nullptr;
    QWidget *TabItemRightTickets = nullptr;
    QWidget *LayoutSummaryAndCapacity = nullptr;
    QWidget *LayoutRightTop = nullptr;
    QWidget *LayoutTicketTypeAndPayments = nullptr;
    QSplitter *SplitterRight = nullptr;
    QWidget *LayoutCart = nullptr;
    TTLToolbar *LayoutCartToolbar = nullptr;
    TTLButton *btnSwitchCapviewMode = nullptr;
    QWidget *LayoutOrderItems = nullptr;
    QWidget *LayoutHorecaRight = nullptr;
    QWidget *pnlGroupPaymentButtons = nullptr;
    QLabel *lblCapacityHint = nullptr;        // the capacity grid's hint text
    QFrame *PopupOrderDetailActions = nullptr;
    QFrame *PopupActionCodes = nullptr;
    // The sale screen's own controls (uFormMainSaleLayout.h), built on first use: right after
    // the window's first frame (the login dialog stands in it), or earlier when something asks.
    TSaleScreenControls *SaleScreen() const;
    bool SaleScreenIsBuilt() const { return fSaleScreen != nullptr; }

    // --- Over everything
    QWidget *PanelVisitorSummary = nullptr;
    QWidget *LoginMask = nullptr;
    TSideMenu *MenuMainMultiView = nullptr;
    TTLButton *btnMenuFinanceAdmin = nullptr;          // "Kassa opmaken"
    TTLButton *btnMenuAboutVXBatchOperation = nullptr; // "Batch bewerkingen"
    TTLButton *btnMenuVXPlugInScan = nullptr;          // "Plug-in-Scan (F12)"
    TTLButton *btnMenuPrinters = nullptr;              // "Printers"
    TTLButton *btnMenuPINTerminal = nullptr;           // "PIN terminal"
    TTLButton *btnMenuServerConnection = nullptr;      // "Server Connectie"
    TTLButton *btnProfile = nullptr;                   // "Profiel"
    TTLButton *btnMenuHelp = nullptr;                  // "Help"
    TTLButton *btnMenuAboutVX = nullptr;               // "Over Veltrix"
    TTLButton *btnMenuDebug = nullptr;                 // "Debug", always hidden
    TTLButton *btnMenuLogout = nullptr;                // "Uitloggen"

    // =====================================================================================
    // Frames: the long-lived ones exist from the creation on when their subsystem is built;
    // the member-dependent ones from the start of work that needs them.
    // =====================================================================================

    TFrameRef<IOrderDetailActionsFrame> FrameOrderDetailActions;
    TFrameRef<IOrderItemsFrame> FrameOrderItems;
    TFrameRef<IProductsFrame> FrameProducts;
    TFrameRef<ITicketTypesFrame> FrameTicketTypes;
    TFrameRef<IProgramListFrame> FrameProgramList;
    TFrameRef<IVisitorFrame> FrameVisitor;
    TFrameRef<ICollectingFrame> FrameCollecting;
    TFrameRef<IOrderHistoryFrame> FrameOrderHistory;
    TFrameRef<IVisitorSummaryFrame> FrameVisitorSummary;
    TFrameRef<IPromoCodesFrame> FramePromoCodes1;
    TFrameRef<IOneDayFrame> FrameOneDay;
    TFrameRef<IRoommapFrame> FrameRoommap;
    TFrameRef<IHorecaRetailFrame> FrameHorecaRetail;
    TFrameRef<IHorecaRetailRightFrame> FrameHorecaRetailRight;
    TFrameRef<IPinMonitor> FrmPinMonitor;

    // =====================================================================================
    // State
    // =====================================================================================

    bool fMainSearchingBusy = false;
    TTilloraStates fTilloraState;
    bool fUserPushedEmailButton = false;
    bool fUserUncheckPrintButton = false;
    int fLastTicketShowId = 0;
    bool fLastStatusWasTicket = true;
    std::optional<TLeftTab> fLastProgramTab;
    bool fShowListIsDirty = false;

    // Hands a document file or a web address to the system's program (ShellOpen; tests
    // replace it).
    std::function<bool(const QString &pathOrUrl)> OpenExternally;

    // =====================================================================================
    // Login, start of work, reset, tabs (uFormMainStart.cpp)
    // =====================================================================================

    // Begins a login: also the logout and the server-connection entry. Refused while a
    // transaction is active or the order holds money that moved.
    void StartLogin();
    // The self-update check; after an installed update the program restarts as soon as no
    // transaction is open (never in the middle of one).
    void DoCheckForUpdate();
    TSelfUpdate *SelfUpdate() const { return fSelfUpdate; }
    // An order ended (screens reset, order deleted): a restart kept back may run now.
    void TillBecameIdle();
    // On TLoginSuccesFullMessage: headers, title, rights and options, then PreLoad.
    void DoStartTillora();
    void SetSecurityInGUI();
    // False (nothing reset) while the order holds money that moved.
    bool ResetScreens(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset);
    void TabControlMainLeftChange();
    void ActivateProgramTab();
    // Makes the tab active when it is visible; returns whether it did.
    bool ActivateTabIfVisible(TLeftTab tab);
    void ApplyLayoutForMode();
    void ShowRightStartTab();
    void ShowRightTicketsTab();
    void SetVersionCaption();
    void ShowPrintWizard();
    // The cart's width after the splitter was let go, kept in the settings.
    void SplitterRightMouseUp();
    void btnSwitchCapviewModeClick();
    void ToggleCapacityViewMaximized();
    void ApplyCapacityViewMaximized();
    void ApplySplitterSize();
    // CanClose: false (with the reason shown) while a transaction is active.
    bool FormCloseQuery();
    // The order is locked on the server for a transaction (status 3): no logout, no close.
    bool TransactionIsActive() const;
    // The one guard of every step that would take the till's order away (loading another
    // order, starting a rebook): while the server holds the till's order open, the step is
    // refused with the reason shown, so the till never forgets an order the server holds.
    // `nextOrderId` is the order the step would put in its place (the same order may reload).
    bool OpenTransactionBlocks(int nextOrderId = 0);

    std::optional<TLeftTab> ActiveLeftTab() const;
    // The frame of a kind as the window holds it, built now when it is wanted and not built
    // yet (nullptr: none). Hosts and tests that reach a frame by its kind go through here.
    QWidget *FrameOfKind(TMainFrameKind kind);
    bool IsLeftTabVisible(TLeftTab tab) const;
    QWidget *LeftTabPage(TLeftTab tab) const { return LeftTabPages[LeftTabIndex(tab)]; }
    bool IsLoginMaskShown() const;
    // The title label's text ("Kassa: ... - Gebruiker: ..."); empty before the first login.
    QString TitleText() const;

    // =====================================================================================
    // Message hub, notifications, error reports, show documents (uFormMainHub.cpp)
    // =====================================================================================

    void ShowServerResult(const TServerResult &result);
    void ShowNotification(const TNotificationItem &item);
    void WriteRequestLog(const TRestLog &line);
    // Logs and mails the report without blocking; tells the cashier only when it was sent.
    void SendErrorReport(const QString &Body);
    // Reports whose mail request has come back (sent or not).
    int ErrorReportsAnswered() const { return fErrorReportsAnswered; }
    // Fetches the current show's document and hands it to the system's program.
    // The document of a show (0: the current show) in the system's program for its type.
    void OpenShowMemoFile(int showId = 0);
    void ShowPriceChangeDialog(const TOrderItem &item);
    void AfterBookback(const TBookbackMessage &message);
    // Loads the order an order-id look-up answered; 0 (refused or not found) loads nothing.
    void LoadFoundOrder(int orderId);
    void ConfirmBookbackEmptyReservation();

    // =====================================================================================
    // Search box and promo codes (uFormMainSearch.cpp)
    // =====================================================================================

    // Enter released in the search box: starts a search unless one is running.
    void tbEditSearchKeyUp();
    // The search without the promo-code look-up; OnFinished runs on every path, failures too.
    void DoStandardSearchFlow(const QString &searchInput, std::function<void()> OnFinished);
    void LoadPromoCode(const QString &code);
    // The visitor and open-order search with the text; OnFinished runs once it is shown.
    void OpenSearchDialog(const QString &searchInput, const std::function<void()> &OnFinished);

    // =====================================================================================
    // Keys (uFormMainKeys.cpp)
    // =====================================================================================

    // The window's key handling; `focused` is the control the key was typed in (null for a
    // forwarded key). Returns whether the key was used up here.
    bool FormKeyDown(int key, const QString &text, Qt::KeyboardModifiers modifiers, QWidget *focused);

    // =====================================================================================
    // Side menu (uFormMainMenu.cpp)
    // =====================================================================================

    void btnMenuClick();
    void btnMenuFinanceAdminClick();
    void btnMenuAboutVXBatchOperationClick();
    void btnMenuVXPlugInScanClick();
    void btnMenuPrintersClick();
    void btnMenuPINTerminalClick();
    void btnMenuServerConnectionClick();
    void ShowProfileConfig();
    void btnMenuHelpClick();
    void btnMenuAboutVXClick();
    void btnMenuDebugClick();
    void btnMenuLogoutClick();
    // Shows each entry whose dialog exists (the debug entry never).
    void UpdateMenuEntries();

    // =====================================================================================
    // Sale screen operations (uFormMainSale.cpp, uFormMainSaleState.cpp); its controls are
    // in SaleScreen (uFormMainSaleLayout.h).
    // =====================================================================================

    // The reset button: pending seat locks are released, the transaction is cleared. When the
    // server keeps the transaction (a refusal, a failure), the till keeps it too. An order
    // attached to a table is that table's bill: its lines go only after the cashier answers
    // Yes to the question that names the table and the amount.
    void btnRefreshClick();
    // Opens the capacity edit only for a member with capacity groups and a user with the right.
    void btnEditCapacityClick();
    void btnPeekActionCodesClick();
    void LoadShows(bool ForceReload, bool BindHorecaTab);
    void LoadShowStatus(bool IsTicket, std::function<void()> Finished = {});
    void ReloadCurrentShowStatus(std::function<void()> Finished = {});
    void ShowSeatmap();
    // Title, location and start of `CurrentShowId` from the show list, when it holds the show.
    void MakeCurrentShowComplete();
    void ReloadSeatMapIfActive();
    // The series list follows the order's lines (counts, the discount offer); then continues.
    void RefreshSeriesList(std::function<void()> then);
    void OrderAddItem(const TOrderItem *OrderItem, bool UpdateCapacityTotalView);
    void AddReservationCostIfNecessary();
    void DoDeleteOrderItems(int orderItemId, bool UpdateCapacityTotalView);
    void LoadOrderItems(int orderId, std::function<void()> OnFinished = {});
    void ReloadOrder();
    void RefreshOrderView(int LastOrderDetailId);
    void UpdateTotals();
    void UpdateCommitButtonTexts();
    void UpdateOrderNoteButton();
    void ShowOrderState(bool SelectAll);
    // The heights of the payment area for what it shows now (also after its row wrapped).
    void ApplyPaymentAreaHeights();
    void BindHotPaymentButtons();
    void SetLastOrderLabel(int orderId);
    void SetEmailLanguage(int index);
    void ApplyPrintSettings();
    void ApplySaleScreenSecurity();
    void SetOrderStatusTexts(const QString &statusText, const QString &orderNrText);
    void FilterAndBindTicketTypes();
    void ShowCurrentShowLabel(bool IsTicket);
    void VisitorLoad(int visitorId);
    void ShowVisitorSummary(bool docked);
    void ShowVisitorSummaryFull();
    void HideVisitorSummary();
    // Pay or reserve: the commit chain with the toggles' flags (uFormMainCommit.cpp).
    void CommitCurrentOrder();
    void btnCommitOrderClick();
    // Collect: the commit without the checks.
    void btnDoTakePartialOrderClick();
    void StartPrinting();
    // The order is the server's again after a step whose answer was lost.
    void OrderReloadedAfterUnknown(const TOrderReloaded &reloaded);
    void ShowPassPrintingIfAny(int PassId);
    TCommitChain &CommitChain();
    void PrepareRebook();

    // The sale screen's own controls (uFormMainSale.cpp)
    void BindCapacityGrid();
    void EnableOrderButtons();
    void PreferSecondPaymentButtonForPass();
    void SetSaleLayoutVisible(bool visible);
    void SetPrintToggle(bool visible, bool pressByDefault);
    void SetMailToggle(bool visible);
    void SetAddressToggle(bool visible);
    void SetTestToggle(TRolls right, bool visible);
    void cbPrintClick();
    void cbSendMailClick();
    void btnLangETicketClick();
    void btnEmailLanguageClick(int index);
    void btnPaymentClick(TTLButton *button);
    void btnBookBackOrderItemsClick();
    // Wallet and cinema-card payments are taken in the payment dialog.
    bool PaymentTypeOpensDialog(int paymentTypeId) const;
    void OpenPaymentTypesDialog(int paymentTypeId, const QString &text);
    void btnPaymentMoreClick();
    void btnSelectAllClick();
    void btnDeleteOrderItemsClick();
    void btnOrderDetailActionsClick();
    void btnRefreshCapactityClick();
    void btnInfoClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // --- building (uFormMain.cpp)
    void FormCreate();
    void BuildTopToolbar();
    void BuildLeftHalf(QWidget *container);
    void BuildRightHalf(QWidget *container);
    void BuildSaleScreen();
    void BuildSaleScreenControls();
    // The sale screen while a user is at work, or once it is built; null while it waits behind
    // the login mask unbuilt (its build then shows the state the window is in).
    TSaleScreenControls *SaleScreenToShowOn();
    void BuildOverlays();
    void CreateFrames();
    bool FramesWanted() const;
    void BuildStartOfWorkFrames();
    void BuildFrameOfPage(const QObject *page);
    template <class Port>
    void BuildOnFirstUse(TFrameRef<Port> &frame, TMainFrameKind kind, std::function<void()> build);
    void PlaceFrame(QWidget *frame, QWidget *parent);
    void FormDestroy();
    void LayoutOverlays();

    // --- hub (uFormMainHub.cpp)
    void SubscribeToMessages();
    void EndSubscriptions();
    void ShowBannerLine(const TNotificationItem &item);
    void ErrorReportSent(const QString &Body, const TPlainResponse &response);
    void ShowMemoFileArrived(const TPlainResponse &response);

    // --- sale (uFormMainSale.cpp)
    // The reset button's work once nothing is left to ask.
    void DiscardOrderAndReset();

    // --- start (uFormMainStart.cpp)
    void OpenLoginDialog();
    void StartPreLoad();
    void PreLoadDone();
    void CreateMemberFrames();
    void SetTabChangeAttached(bool attached);
    void ApplyTitle();
    bool MemberOption(const QString &name) const;
    int TilloraType() const;
    TLeftTabFlags TabsWithFrames() const;
    // What decides the login's left tabs: its member, till and user, and the frames.
    TTabSecurityInput TabSecurityInput() const;

    // --- keys (uFormMainKeys.cpp)
    friend class TMainKeyRedirector;
    void InstallKeyRedirector();
    bool RouteToHorecaSearch(int key, const QString &text, QWidget *focused);
    bool IsOwnKey(QObject *receiver) const;
    // A key typed into the window's own controls while a dialog is open over it (the focus
    // slipped behind the mask): it goes to the topmost dialog instead. True when it was moved.
    bool MoveKeyBehindADialog(QObject *receiver, QKeyEvent *key);
    // The topmost dialog open over the window, or null.
    QWidget *TopDialog() const;

    // --- search (uFormMainSearch.cpp)
    void InstallSearchBoxKeys();
    void LoadPassBarcode(const QString &barcode, std::function<void()> OnFinished);
    void LoadOrderFromSearch(const QString &searchInput, int orderId, std::function<void()> OnFinished);
    void PromoCodeArrived(const QString &code, const TServerResult &result);

    // --- menu (uFormMainMenu.cpp)
    void BuildSideMenu();
    QWidget *OpenDialog(TMainDialogKind kind, TDialogRequest request = {});

    TFrameFactory &fFactory;
    friend class TMainCommitHost;
    TCommitFlags CommitFlagsFromToggles() const;
    std::shared_ptr<TMainCommitHost> fCommitHost;  // shared: its deleter is bound where the class is whole
    std::unique_ptr<TCommitChain> fCommitChain;
    bool fTabChangeAttached = false;
    bool fTabChangeRunning = false;
    QString fTitleText;
    QVBoxLayout *fTicketsPageLayout = nullptr;
    QVBoxLayout *fSaleLeftLayout = nullptr;
    QWidget *fSaleLeftPane = nullptr;
    TSaleScreenControls *fSaleScreen = nullptr;
    bool fFirstFrameOut = false;
    bool fBuildingAhead = false;    // the frames every start of work needs, built before it
    bool fUpdateCheckAfterFirstFrame = false;
    int fEmailLanguageIndex = 0;
    QPointer<QWidget> FrmProfile;
    QList<std::function<void()>> fUnsubscribers;
    TSelfUpdate *fSelfUpdate = nullptr;
    int fErrorReportsAnswered = 0;
    bool fTableBillQuestionOpen = false;
};

// The font every control without a font of its own uses ("Segoe UI", 12.5 points). Every main
// window makes it the application's, so it holds whatever changed the application's font before.
void InstallSystemFontService();
