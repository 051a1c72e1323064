#pragma once

class FakeServer;

// The visitor search with the open orders to collect ("GetVisitorsAndOpenOrders"), the save of
// a pass ("UpdatePass") and a pass's printable documents ("GetPassTemplate", a PDF).
void registerVisitorSearchResources(FakeServer &server);
