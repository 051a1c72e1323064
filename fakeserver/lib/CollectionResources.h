#pragma once

#include "FakeState.h"

#include <QList>

class FakeServer;

// The till's order history over the stored orders, a show's order lines for the collection
// tab, the drops of a show's uncollected reservations, waiting-list entries and Cineville
// tickets, and a show's event information ("GetEvent").
void registerCollectionResources(FakeServer &server);

// Every order line the till sold (open transactions included), newest first, as rows of the
// order history.
QList<FakeHistoryLine> tillHistoryLines(const FakeState &state);
