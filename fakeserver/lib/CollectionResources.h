#pragma once

#include "FakeState.h"

#include <QJsonObject>
#include <QList>

class FakeServer;

// The till's order history over the stored orders, a show's order lines for the collection
// tab, the drops of a show's uncollected reservations, waiting-list entries and Cineville
// tickets, and a show's event information ("GetEvent").
void registerCollectionResources(FakeServer &server);

// Every order line the till sold (open transactions included), newest first, as rows of the
// order history.
QList<FakeHistoryLine> tillHistoryLines(const FakeState &state);
// The visitor's orders: the history the venue had before, then every order placed for the
// visitor since, newest first.
QList<FakeHistoryLine> visitorHistoryLines(const FakeState &state, int visitorId);

// One order line as the collection lists carry it (order, show, visitor and ticket state).
QJsonObject collectionDetailRow(const FakeState &state, const FakeOrderLine &line);
// A line the collection lists show: of an order that is no longer open, not given back.
bool collectionLineIsListed(const FakeState &state, const FakeOrderLine &line);
