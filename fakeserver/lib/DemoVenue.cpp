#include "DemoVenue.h"

#include "DemoCards.h"
#include "DemoCashBooks.h"
#include "DemoCollection.h"
#include "DemoHoreca.h"
#include "DemoLoginData.h"
#include "DemoProgramme.h"
#include "DemoVisitors.h"

FakeState demoVenue()
{
    FakeState state;
    state.member = {QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("Theater De Demo"),
                    QStringLiteral("demo-bearer-token-5f1c2a"), demoMemberOptions()};

    state.tills = {
        {18, QStringLiteral("Kassa Foyer")},
        {19, QStringLiteral("Kassa Zaal 2")},
        {20, QStringLiteral("Bar")},
    };
    state.tills[0].hasPinTerminal = true;
    state.tills[2].tilloraTypeId = 1;
    state.preloadContext = demoPreloadContext();
    state.visitorFormContexts = demoVisitorFormContexts();
    state.orderHistory = demoOrderHistory(QDateTime::currentDateTime());
    state.programme = demoProgramme(QDate::currentDate());
    addDemoCollectionOrders(state, QDate::currentDate());
    state.scanTickets = demoScanTickets(state);
    state.visitors = demoVisitors(QDateTime::currentDateTime());
    state.addresses = demoAddresses();
    state.promoCodes = demoPromoCodes(state.programme, QDateTime::currentDateTime());
    state.orderPayments = demoOrderPayments();
    state.cards = demoCards(QDateTime::currentDateTime());
    state.cashBooks = demoCashBooks(QDateTime::currentDateTime());
    state.horeca = demoHoreca();

    // Different role sets so rights checks have something to tell apart: a manager with every
    // right the tests touch, a cashier who sells and reserves, a bar worker who sells only
    // drinks (and gives discounts and marks damages), and a trainee without the right to sell.
    state.users = {
        {1, QStringLiteral("manager"), QStringLiteral("manager"), QStringLiteral("Mila Manager"),
         {QStringLiteral("Sale"), QStringLiteral("Reserveren"), QStringLiteral("Terugboeken"),
          QStringLiteral("TerugboekenAndereKassa"), QStringLiteral("VerkopenBijUitverkocht"),
          QStringLiteral("DagverslagInzien"), QStringLiteral("KasOpmaakSluiten"),
          QStringLiteral("BookTicketsBeyondDayClosure"), QStringLiteral("CanWithdrawExtraCash"),
          QStringLiteral("CanEditProductPrices"), QStringLiteral("KassaManagement"),
          QStringLiteral("ContigentenInKassaAanpassen"), QStringLiteral("ReserveringenLatenVervallen"),
          QStringLiteral("CanEditPassesInTillora"), QStringLiteral("CanEditPassesBarcodeInTillora"),
          QStringLiteral("CanEditTicketTypeAndPriceDirectlyTillora")}},
        {2, QStringLiteral("kassa"), QStringLiteral("kassa"), QStringLiteral("Kees Kassa"),
         {QStringLiteral("Sale"), QStringLiteral("Reserveren"), QStringLiteral("OpnieuwAfhalen")}},
        {3, QStringLiteral("bar"), QStringLiteral("bar"), QStringLiteral("Bart Bar"),
         {QStringLiteral("Sale"), QStringLiteral("SecurityUserCanAccessBarHorecaProducts"),
          QStringLiteral("UserCannotAccessVisitorData"), QStringLiteral("SecurityUserCanAddDiscountsInTillora"),
          QStringLiteral("HorecaRetailDamages")}},
        {4, QStringLiteral("stagiair"), QStringLiteral("stagiair"), QStringLiteral("Sam Stagiair"), {}},
    };
    // The bar's open checks need the users (who opened them) and the products.
    seedDemoHorecaChecks(state);
    return state;
}
