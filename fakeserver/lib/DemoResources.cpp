/*
 * Wires the demo venue's endpoints onto a FakeServer. It adds one inline GET "ping" route, then
 * calls each resource group's own register function in turn.
 */
#include "DemoResources.h"

#include "CapacityResources.h"
#include "BarcodeResources.h"
#include "CardChargeResources.h"
#include "CardResources.h"
#include "CashBookResources.h"
#include "CollectionResources.h"
#include "FakeServer.h"
#include "HorecaResources.h"
#include "LoginResources.h"
#include "MainWindowResources.h"
#include "OrderNoteResources.h"
#include "OrderResources.h"
#include "ProgrammeResources.h"
#include "SeatResources.h"
#include "SetupResources.h"
#include "ShowResources.h"
#include "TerminalResources.h"
#include "VisitorResources.h"
#include "VisitorEditResources.h"
#include "VisitorSearchResources.h"

void registerDemoResources(FakeServer &server)
{
    // A liveness probe: lets the demo's run script and a newcomer with curl see that the
    // server answers, and which venue it plays.
    server.route(QStringLiteral("GET"), QStringLiteral("ping"), [&server](const FakeRequest &) {
        // The server is captured by reference and its state is read on every request, so the
        // server must outlive the route, and the answer carries whichever member the state holds
        // at that moment.
        return FakeResponse::envelope(Notification::Information, {},
                                      {{QStringLiteral("member"), server.state().member.code}});
    });
    // Each register function adds its own group of routes to the same server.
    registerLoginResources(server);
    registerShowResources(server);
    registerMainWindowResources(server);
    registerOrderResources(server);
    registerOrderNoteResources(server);
    registerSetupResources(server);
    registerVisitorResources(server);
    registerVisitorSearchResources(server);
    registerVisitorEditResources(server);
    registerCardResources(server);
    registerCardChargeResources(server);
    registerProgrammeResources(server);
    registerTerminalResources(server);
    registerCashBookResources(server);
    registerSeatResources(server);
    registerCapacityResources(server);
    registerCollectionResources(server);
    registerBarcodeResources(server);
    registerHorecaResources(server);
}
