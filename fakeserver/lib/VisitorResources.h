#pragma once

#include "FakeState.h"

#include <QJsonArray>
#include <QJsonObject>

class FakeServer;

// "GetVisitor", "GetVisitorViaPasscode", "GetVisitorImage", "GetPromoCode" and
// "GetPaymentTypes". Every one asks for the member's bearer token.
void registerVisitorResources(FakeServer &server);

// The visitor, passes and wallet codes as the server writes them; also the roots "visitor",
// "passes" and "vxWalletCodes" of an order's details.
QJsonObject visitorJson(const FakeVisitor &visitor, const QString &scannedPasStatus = {});
QJsonArray visitorPassesJson(const FakeVisitor &visitor);
QJsonArray visitorWalletCodesJson(const FakeVisitor &visitor);
const FakeVisitor *findVisitor(const FakeState &state, int visitorId);
