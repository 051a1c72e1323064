#pragma once

#include "FakeProgramme.h"

#include <QJsonObject>

class FakeServer;

// "shows", "ShowStatus", "TicketTypes" and "OrderItemUpdateTicketType", answered from the
// programme in the fake state. Each needs the member's bearer token.
void registerShowResources(FakeServer &server);

// The JSON of one show as "shows" lists it; a default FakeShow gives the row with Id 0 by
// which the server says that nothing was found.
QJsonObject showJson(const FakeShow &show);
