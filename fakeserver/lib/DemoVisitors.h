#pragma once

#include "FakeProgramme.h"
#include "FakeVisitors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// The demo venue's visitors, promo codes and the payments of its past orders. Dated relative
// to the given moment, so passes are valid (or expired) whatever day the demo runs.

namespace DemoVisitorIds {
// "jan Van Den berg": strip cards with one strip, with none and an unknown one; a city
// without a postal code; a pass of a status the till's editor does not know (5).
inline constexpr int VanDenBerg = 505;
} // namespace DemoVisitorIds

// Visitors with passes and wallet codes; 501 is the visitor whose order history the demo
// holds (DemoHistoryVisitorId), and has a photo.
QList<FakeVisitor> demoVisitors(const QDateTime &now);
// Promo codes, some unlocking ticket types of the programme's first evening show.
QList<FakePromoCode> demoPromoCodes(const FakeProgramme &programme, const QDateTime &now);
// The payments of the demo visitor's past orders.
QList<FakeOrderPayment> demoOrderPayments();
// The addresses the postal-code look-up knows: 3811AB (any house number), 1012JS 1 and
// 9711LM 12.
QList<FakeAddress> demoAddresses();
// A small portrait, as a JPEG.
QByteArray demoVisitorPhoto();
