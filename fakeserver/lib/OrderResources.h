#pragma once

#include "Envelope.h"
#include "FakeState.h"

#include <QJsonArray>
#include <QJsonObject>

class FakeServer;

// The order resources: "AddOrderItem", "DiscardOrder", "DiscardOrderItems", "CommitOrder",
// "BookbackOrderItems", "TicketUpdate", "GetOrderIdFromDetail", "GetOrderIdFromRebookId",
// "GetOrderDetails" and "DeleteOrderFromHorecaTableOrders". Each asks for the member's bearer
// token and keeps the order state of FakeState::orders.
void registerOrderResources(FakeServer &server);

// The lines of an order as the server writes them (root "orderDetails"): as JSON text, written
// row by row straight into the answers a long order makes often, and as a parsed array for the
// others.
void appendOrderDetails(QByteArray &out, FakeState &state, int orderId);
WrittenMember orderDetailsMember(FakeState &state, int orderId);
QJsonArray orderDetailsJson(FakeState &state, int orderId);
// The capacities of a show (root "capacitiesAvailable"); empty for an unknown show.
QJsonArray capacitiesJson(const FakeState &state, int showId);
