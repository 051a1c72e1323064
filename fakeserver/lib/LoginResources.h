#pragma once

#include "FakeRequest.h"
#include "FakeResponse.h"
#include "FakeState.h"
#include "RouteTable.h"

#include <functional>
#include <optional>

#include <QString>

class FakeServer;

// "Loginmember", "LoginAccount", "PreLoad", "GetOrderHistory" and "members".
void registerLoginResources(FakeServer &server);

// Shared with every resource that needs a logged-in member: the request carries
// "Authorization: Bearer <the member's token>".
bool hasMemberToken(const FakeState &state, const FakeRequest &request);
// The answer to a request without the right token, or with refused login data.
FakeResponse notLoggedIn(const QString &message = QStringLiteral("U bent niet ingelogd."));
// A route handler that answers notLoggedIn without the member's token and otherwise runs
// `handler` on the server's state.
// After a user login every request speaks for that till and that user: a TilloraId or
// AccountId naming another is refused.
std::optional<FakeResponse> sessionRefusal(const FakeState &state, const FakeRequest &request);
FakeHandler memberOnly(FakeServer &server, std::function<FakeResponse(FakeState &, const FakeRequest &)> handler);

// The password as typed, from the scrambled header value: five filler characters at each
// end, every code unit between them XOR-ed with the key. Empty when the text is too short.
QString UnscramblePassword(const QString &scrambled, int key);
