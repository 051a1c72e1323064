#pragma once

// The shared vocabulary of the till: enumerations whose ordinals travel to the server and
// into saved settings (so their order is fixed), the payload records of the message bus
// (TMsg), and the globals of the current login.

#include "core/ServerResult.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

class QObject;

// ---------------------------------------------------------------------------------------
// Enumerations. Ordinals go on the wire and into settings: never reorder, only append.
// ---------------------------------------------------------------------------------------

// The counter mode, derived from the loaded order and visitor.
enum class TTilloraMode {
    VerkopenNormaal,
    VerkopenOpNaam,
    Afhalen,
    AfhalenReservering,
    TerugboekenBM,
    TerugboekenReservering,
    PasScannedAutoSelectOn,
    PasScannedAutoSelectOff,
    PasScannedButInvalid,
    Init,
    Afgehaald,
    IsTeruggeboekt,
    IsTeruggeboektAndNietAfgehaald
};

enum class TTilloraState { tlsLogin, tlsRestart, tlsReset, tlsPreLoading };

// A set of TTilloraState: bit (1 << ordinal).
class TTilloraStates {
public:
    constexpr TTilloraStates() = default;
    constexpr TTilloraStates(std::initializer_list<TTilloraState> states)
    {
        for (TTilloraState s : states)
            m_bits |= bit(s);
    }
    constexpr bool contains(TTilloraState s) const { return (m_bits & bit(s)) != 0; }
    constexpr void insert(TTilloraState s) { m_bits |= bit(s); }
    constexpr void remove(TTilloraState s) { m_bits &= ~bit(s); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr quint32 bits() const { return m_bits; }
    friend constexpr bool operator==(TTilloraStates, TTilloraStates) = default;

private:
    static constexpr quint32 bit(TTilloraState s) { return 1u << static_cast<int>(s); }
    quint32 m_bits = 0;
};

enum class TSelectedDayStatus { sdPast, sdToday, sdFuture };

enum class TShopDisplayMode { sdmMatrix, sdmGrid };

enum class TGiftCardKind {
    BioscoopBon,
    Cineville,
    VeltrixWalletAsUnit,
    VeltrixWalletAsWallet,
    InterSolveCoupon,
    InterSolveGiftCardMusea,
    None,
    InterSolveBGL
};

// Printer kinds.
enum class TTicketManagerType { Boca, ETicket, Bon, HorecaBon, NoPrinter, AdyenBon, AdyenHoreca };

enum class TModalMaskOpacityMode { mmNormal, mmNone, mmFull };

enum class TDiscountType { dtNone, dtOnAllShopItems, dtOnShopProduct };

enum class TRevenueType { rtStandard, rtDamaged, rtPromotion, rtOwnUse };

// The user's rights. A right is granted when its identifier (RollName) is one of the role
// names the server returns at user login.
enum class TRolls {
    WebsiteDocumentManagement,
    SecurityUserManagement,
    RoleGroupManagement,
    EventManagement,
    GenreManagement,
    LocatieManagement,
    UitvoerderManagement,
    ProductManagement,
    TicketTypeManagement,
    FileEditing,
    RangManagement,
    GroepManagement,
    KassaManagement,
    Sale,
    VisitorManagement,
    Statistics,
    ShowStatistics,
    VisitorStatistics,
    DayStatistics,
    SaleStatistics,
    RoomManagement,
    TicketLayoutManagement,
    EventtypeManagement,
    ConfiguratieManagement,
    PrijsManagement,
    CapaciteitenManagement,
    Reserveren,
    KenmerkenManagement,
    PasManagement,
    AbonnementTypenManagement,
    VerkopenBijUitverkocht,
    ExactExport,
    OpnieuwAfhalen,
    KasOpmaakVerwijderen,
    TestkaartjeUitprinten,
    MaccsboxCodeManagement,
    FactuurManagement,
    ReserveringenLatenVervallen,
    BetaalwijzenManagement,
    Terugboeken,
    DagverslagInzien,
    WeekverslagInzien,
    PackageManagement,
    MemberManagement,
    SharingItems,
    ChangeSharingLevelOnEdit,
    TicketTemplateManagement,
    KasOpmaakSluiten,
    TerugboekenAndereKassa,
    BookTicketsBeyondDayClosure,
    TimeSlotManagement,
    FestivalManagement,
    RegioManagement,
    KijkwijzerManagement,
    GeneratePasPrinterTemplate,
    KasOpmaakVoorAndereKassaMaken,
    LoginInWebversion,
    CapacityShiftManagement,
    ScannerManagement,
    ContigentenInKassaAanpassen,
    BookTicketsInPast,
    BookTicketsInPastRestricted,
    IgnoreOrderRules,
    KasOpmaakShowOmzet,
    CanEditPassesInTillora,
    CanEditPassesBarcodeInTillora,
    DeActivateWallet,
    CanEditTicketTypeAndPriceDirectlyTillora,
    CanWithdrawExtraCash,
    CanEditProductPrices,
    CanConfigLayoutBarRegister,
    SecurityUserCanAccessBarHorecaProducts,
    SecurityUserCanAddDiscountsInTillora,
    HorecaRetailDamages,
    UserCannotAccessVisitorData
};
inline constexpr int TRollsCount = 75;

// The identifier of a right, e.g. "Sale"; this is the role name the server uses.
QString RollName(TRolls roll);
// The right with exactly that identifier (case-sensitive; callers comparing role names from
// the server compare without regard to case themselves).
std::optional<TRolls> RollFromName(const QString &name);

// Ids of the translated texts; their names are the keys of the language tables.
enum class TLangRes {
    WarningChangingMembers,
    ChangeMember,
    ValidationMemberLogin,
    ValidationUserLogin,
    ExceptionreportingUserMessage,
    NoRightToDoSellOrDoReservation,
    OK,
    User,
    Tillora,
    Verleden,
    Until_,
    CheckUpdate,
    NewVersion,
    NoNewVersion,
    Rank,
    Total,
    TooltipExplainTotalGeneric,
    TooltipReservations,
    ToolTipBusyWithTransaction,
    ToolTipScanExplain,
    All,
    MaxNumberTickets,
    CannotOrderAfter,
    Date,
    Start,
    Title,
    Location,
    EndP,
    Vpn,
    Avail,
    Sold,
    Reserved,
    Information,
    ConfirmNotAllItemsAreSelected,
    AreYouSure,
    BlockagePrintingInMinutes,
    VisitorRemoved,
    Yes,
    No,
    Redeem,
    UnRedeem,
    Validate,
    TickettypeNotFound,
    CardIsNotActivatedAndWillBeActivated,
    NothingFound,
    EMail,
    ServerConnectionError,
    AuthenticationError,
    GenericConnectionError
};
inline constexpr int TLangResCount = 49;

// ---------------------------------------------------------------------------------------
// Data records (not messages).
// ---------------------------------------------------------------------------------------

struct TTableIds {
    int TableId = 0;
    int SeatCount = 0;
};

// The table reservation of the hospitality side.
struct TSaveHorecaTable {
    QList<TTableIds> TableIds;
    int Id = 0;
    int TransactionId = 0;
    int SeatCount = 0;
    int VisitorId = 0;
    QString Memo;
    QString FirstName;
    QString Infix;
    QString LastName;
    QString Organisation;
};

// Seventeen counters over the current order's lines, filled by the counter-mode derivation.
// "Shop" counters count lines with IsShopProduct in addition to the ticket or product ones.
struct TOrderLineCounts {
    int TicketsAll = 0;
    int ProductsAll = 0;
    int ShopProductsAll = 0;
    int TicketsWasBookedBack = 0;
    int ProductsWasBookedBack = 0;
    int ShopProductsWasBookedBack = 0;
    int TicketsBookedBack = 0;
    int ProductsBookedBack = 0;
    int ShopProductsBookedBack = 0;
    int TicketsTaken = 0;
    int ProductsTaken = 0;
    int ShopProductsTaken = 0;
    int TicketsNotTaken = 0;
    int ProductsNotTaken = 0;
    int ShopProductsNotTaken = 0;
    int TicketsRebook = 0;
    int ProductsRebook = 0;
    friend bool operator==(const TOrderLineCounts &, const TOrderLineCounts &) = default;
};

// ---------------------------------------------------------------------------------------
// Message records: the payloads of TMsg. A record without fields is still its own type, so
// listeners subscribe to it by type like to any other.
// ---------------------------------------------------------------------------------------

struct TNotificationItem {
    QString msg;
    TNotificationType NotificationType = TNotificationType::Information;
    quint32 FrontColor = 0; // ARGB
    quint32 BackColor = 0;  // ARGB
};

struct TMailAlert {
    QString Body;
};

struct TShowIsLoaded {};

struct TDeleteShopOrderItem {
    int OrderItemId = 0;
};

struct TShowStatusMessage {
    int Dummy = 0;
};

struct TShowRoommapMessage {
    int dummmy = 0;
};

struct TShowMemoMessage {
    QString Memo;
};

struct TShowMemoFileMessage {
    int ShDummy = 0;
    // The show whose document to open; 0: the current show.
    int ShowId = 0;
};

struct TOrderItemAddedMessage {
    int TicketTypeId = 0;
    bool IsShopProduct = false;
    QString Name;
    bool CapacityIsUnlimited = false;
};

struct TRequestUserSelectedProductForDiscountMessage {};

struct TResponseUserSelectedProductForDiscountMessage {
    int OrderItemId = 0;
    int TicketTypeId = 0;
    QString productName;
    // An amount of money, so held as Currency rather than a floating-point number.
    Currency Amount;
};

struct TOrderItemIsDeletedMessage {
    int Count = 0;
};

struct TOrderIsDeletedMessage {};
struct TOrderIsCommitedMessage {};
struct TTilloraIsReset {};

struct TOrderIdMessage {
    int OrderId = 0;
};

struct TOrderDetailIdMessage {
    bool IsReversed = false;
    int OrderDetailId = 0;
};

struct TOrderIdRebookedByMessage {
    bool GetBookbackedOrderId = false;
    int OrderId = 0;
};

struct TChangeTicketTypeMessage {
    // The label that was clicked; the listener positions its popup there. Not owned.
    QObject *Control = nullptr;
    int OrderItemId = 0;
    int ShowId = 0;
    int RankId = 0;
    int TicketTypeId = 0;
};

struct TUpdateMessage {
    bool Visible = false;
    QString Text;
};

// Sent after every book-back, also a refused one: a listener that clears or reloads the
// screen looks at `Refused` first.
struct TBookbackMessage {
    bool ForceReload = false;
    bool Refused = false;
};

struct TBookbackEmptyReservationMessage {};
struct TNewVisitorMessage {};
struct TEditOrderNoteMessage {};
struct TBindTotalsMessage {};
struct TCommitCurrentOrderMessage {};
struct TLoginSuccesFullMessage {};
struct TReloadShowStatus {};
struct TReloadOrderItems {};
struct TOrderIsLoaded {};
struct TUpdatePrintSetting {};
struct TBindCardMessage {};
// A line's own check mark changed marks of the order: rows merge into one product line only
// when their marks agree, so the panel groups its lines anew.
struct TOrderMarksChangedMessage {};
struct THorecaProductsLoaded {};
struct THorecaTableTransactionsLoaded {};
struct THorecaTableAreasLoaded {};
struct TAddRebook {};

struct TVisitorMessage {
    int VisitorId = 0;
};

struct TNewVXWalletMessage {
    QString Code;
};

struct TBuyGiveCardMessage {
    QString Title;
    int ShowId = 0;
    QString barcode;
    TGiftCardKind GiftCardType = TGiftCardKind::None;
};

struct TShowPassDetailMessage {
    int PassId = 0;
};

struct THotKeyMessage {
    quint16 Key = 0;
};

// Never sent on the bus: the wallets frame hands it around as a plain record.
struct TUpdateWalletButtonMessage {
    QString Code;
    bool IsValid = false;
    bool IsUnitCard = false;
    int NumberUnitsLeft = 0;
    Currency Money;
    QString ErrorMsg;
};

struct TShowHorecaTable {
    int TableId = 0;
};

struct TRevenueTypeSelectTypeMessage {
    TRevenueType RevenueType = TRevenueType::rtStandard;
    QString MarkText;
};

// ---------------------------------------------------------------------------------------
// Globals of the current login. Written by the login, the shows side and the order side;
// ResetTillora clears them.
// ---------------------------------------------------------------------------------------

extern bool IsSuperUser;
extern int CurrentShowId;
extern QString CurrentShowTitle;
extern QString CurrentShowLocation;
extern QString CurrentProductTitle;
extern QDateTime CurrentShowStart;
extern int CurrentCategoryId;
extern QString EmailCultureTemplate;
extern TOrderLineCounts OrderLineCounts;
// The hospitality tab is the active counter mode (set by the main window).
extern bool IsHorecaRetailMode;

// Publishes a TOrderIdMessage, which makes the main window load that order.
void SendOrderIdMessage(int OrderId);

// Empties the text globals; the program does this on its way out.
void ClearCommonTexts();
