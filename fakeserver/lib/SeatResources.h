#pragma once

#include "FakeSeats.h"

#include <QJsonArray>

class FakeServer;

// The room map's resources: "GetSeats", "LockSeats", "UnlockSeats", "UnReserve" and
// "BlockadeSeatmapSeats", answered from the seat plans and the orders of the fake state. Each
// needs the member's bearer token; the ones that change seats can be scripted to fail.
void registerSeatResources(FakeServer &server);

// The seats as the till reads them (root "seats"); a show without a room map gives the one
// row with Id 0 by which the server says that nothing was found.
QJsonArray seatsJson(const QList<FakeSeat> &seats);
