/*
 * Translates the user's rights to the role names the server uses, and back, by position in one
 * name table indexed by the right's ordinal. It also defines the globals of the current login with
 * their starting values. Two helpers sit beside them: one publishes an order id on the message
 * bus, the other empties the text globals.
 */
#include "core/uCommon.h"

#include "platform/TMsg.h"

#include <array>

namespace {

// Same order as TRolls; the identifiers are the server's role names.
constexpr std::array<const char *, TRollsCount> kRollNames = {
    "WebsiteDocumentManagement",
    "SecurityUserManagement",
    "RoleGroupManagement",
    "EventManagement",
    "GenreManagement",
    "LocatieManagement",
    "UitvoerderManagement",
    "ProductManagement",
    "TicketTypeManagement",
    "FileEditing",
    "RangManagement",
    "GroepManagement",
    "KassaManagement",
    "Sale",
    "VisitorManagement",
    "Statistics",
    "ShowStatistics",
    "VisitorStatistics",
    "DayStatistics",
    "SaleStatistics",
    "RoomManagement",
    "TicketLayoutManagement",
    "EventtypeManagement",
    "ConfiguratieManagement",
    "PrijsManagement",
    "CapaciteitenManagement",
    "Reserveren",
    "KenmerkenManagement",
    "PasManagement",
    "AbonnementTypenManagement",
    "VerkopenBijUitverkocht",
    "ExactExport",
    "OpnieuwAfhalen",
    "KasOpmaakVerwijderen",
    "TestkaartjeUitprinten",
    "MaccsboxCodeManagement",
    "FactuurManagement",
    "ReserveringenLatenVervallen",
    "BetaalwijzenManagement",
    "Terugboeken",
    "DagverslagInzien",
    "WeekverslagInzien",
    "PackageManagement",
    "MemberManagement",
    "SharingItems",
    "ChangeSharingLevelOnEdit",
    "TicketTemplateManagement",
    "KasOpmaakSluiten",
    "TerugboekenAndereKassa",
    "BookTicketsBeyondDayClosure",
    "TimeSlotManagement",
    "FestivalManagement",
    "RegioManagement",
    "KijkwijzerManagement",
    "GeneratePasPrinterTemplate",
    "KasOpmaakVoorAndereKassaMaken",
    "LoginInWebversion",
    "CapacityShiftManagement",
    "ScannerManagement",
    "ContigentenInKassaAanpassen",
    "BookTicketsInPast",
    "BookTicketsInPastRestricted",
    "IgnoreOrderRules",
    "KasOpmaakShowOmzet",
    "CanEditPassesInTillora",
    "CanEditPassesBarcodeInTillora",
    "DeActivateWallet",
    "CanEditTicketTypeAndPriceDirectlyTillora",
    "CanWithdrawExtraCash",
    "CanEditProductPrices",
    "CanConfigLayoutBarRegister",
    "SecurityUserCanAccessBarHorecaProducts",
    "SecurityUserCanAddDiscountsInTillora",
    "HorecaRetailDamages",
    "UserCannotAccessVisitorData"
};

} // namespace

QString RollName(TRolls roll)
{
    // The ordinal is the table index, so TRolls::Sale (ordinal 13) yields "Sale". An ordinal
    // outside 0..TRollsCount-1, which only a cast can produce, gives an empty string instead of
    // reading past the table.
    const int index = static_cast<int>(roll);
    if (index < 0 || index >= TRollsCount)
        return {};
    return QString::fromLatin1(kRollNames[std::size_t(index)]);
}

std::optional<TRolls> RollFromName(const QString &name)
{
    // A linear walk over the names that stops at the first exact match, so "sale" finds nothing;
    // an empty or unknown name falls through to nullopt.
    for (int i = 0; i < TRollsCount; ++i) {
        if (name == QLatin1String(kRollNames[std::size_t(i)]))
            return static_cast<TRolls>(i);
    }
    return std::nullopt;
}

bool IsSuperUser = false;
int CurrentShowId = 0;
QString CurrentShowTitle;
QString CurrentShowLocation;
QString CurrentProductTitle;
QDateTime CurrentShowStart;
int CurrentCategoryId = 0;
QString EmailCultureTemplate;
TOrderLineCounts OrderLineCounts;
bool IsHorecaRetailMode = false;

void SendOrderIdMessage(int OrderId)
{
    // Wraps the id in its record so that listeners subscribed to TOrderIdMessage by type receive
    // it; the id is passed on unchecked, 0 included.
    TMsg::Send(TOrderIdMessage{OrderId});
}

void ClearCommonTexts()
{
    // Only these four strings are emptied: the ids, the flags, CurrentShowStart and
    // OrderLineCounts keep their values.
    CurrentShowTitle.clear();
    CurrentShowLocation.clear();
    CurrentProductTitle.clear();
    EmailCultureTemplate.clear();
}
