/*
 * Registers SetNoteOrder. After the token and session checks, it replaces an order's note with the
 * note header and answers an information envelope. If the order id is unreadable or unknown, the
 * answer is an error envelope and nothing changes.
 */
#include "OrderNoteResources.h"

#include "FakeOrders.h"
#include "FakeServer.h"
#include "FakeState.h"
#include "LoginResources.h"

void registerOrderNoteResources(FakeServer &server)
{
    // Captures a pointer to the server, so the server must outlive the route.
    FakeServer *owner = &server;
    server.route(QStringLiteral("GET"), QStringLiteral("SetNoteOrder"), [owner](const FakeRequest &request) {
        FakeState &state = owner->state();
        if (!hasMemberToken(state, request))
            return notLoggedIn();
        if (std::optional<FakeResponse> refusal = sessionRefusal(state, request))
            return *refusal;
        bool ok = false;
        const int orderId = request.header(QStringLiteral("orderId")).trimmed().toInt(&ok);
        // A non-numeric orderId skips the lookup and gets the same "not found" answer as an
        // unknown order.
        FakeOrder *order = ok ? fakeorders::findOrder(state, orderId) : nullptr;
        if (!order)
            return FakeResponse::envelope(Notification::Error, QStringLiteral("Order niet gevonden."));
        // Any earlier note is overwritten. An empty or missing note header leaves the order with
        // an empty note.
        order->note = request.header(QStringLiteral("note"));
        return FakeResponse::envelope(Notification::Information);
    }, {{routerules::integer("orderId"), routerules::text("note")}});
}
