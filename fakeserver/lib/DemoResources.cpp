#include "DemoResources.h"

#include "FakeServer.h"
#include "LoginResources.h"
#include "ShowResources.h"

void registerDemoResources(FakeServer &server)
{
    // A liveness probe: lets the demo's run script and a newcomer with curl see that the
    // server answers, and which venue it plays.
    server.route(QStringLiteral("GET"), QStringLiteral("ping"), [&server](const FakeRequest &) {
        return FakeResponse::envelope(Notification::Information, {},
                                      {{QStringLiteral("member"), server.state().member.code}});
    });
    registerLoginResources(server);
    registerShowResources(server);
}
