#pragma once

#include "FakeCards.h"

#include <QDateTime>

// The demo venue's cards: a gift card and a unit card type, wallets of both (the demo
// visitors' wallet codes among them), a digital cinema voucher, a Cineville pass and
// InterSolve coupon, museum (one still to be activated) and BGL cards. Dated relative to the
// given moment.
FakeCards demoCards(const QDateTime &now);
