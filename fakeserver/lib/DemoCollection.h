#pragma once

#include "FakeScanning.h"

#include <QDate>
#include <QList>

struct FakeState;

// Orders on today's evening show for the ticket collection tab: a paid order with a line
// collected and one not, a reservation, a waiting-list order (also with a collected line) and
// a Cineville order. Their lines carry barcodes, and the barcode status service knows them,
// together with one ticket for every result the service can give.
namespace DemoCollectionIds {
inline constexpr int PaidOrderId = 9801;
inline constexpr int ReservationOrderId = 9802;
inline constexpr int WaitingListOrderId = 9803;
inline constexpr int CinevilleOrderId = 9804;
inline constexpr int CinevilleExternalType = 1;
} // namespace DemoCollectionIds

// Adds the orders to the state (after the programme is in it).
void addDemoCollectionOrders(FakeState &state, const QDate &today);
// "STATUS-<n>" answers result n (0 to 26) with details of the paid demo order.
QList<FakeScanTicket> demoScanTickets(const FakeState &state);
