#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class FakeServer;
struct FakeState;

// The bar's resources: "GetShopProducts", "GetHorecaHardcopy" (a GET with a JSON body),
// "GetHorecaTableTransactions" and "SaveHorecaTable". Each asks for the member's token.
void registerHorecaResources(FakeServer &server);

// The bar's products with what is left of their stock, as "GetShopProducts" and a bar line's
// "AddOrderItem" answer send them.
QJsonArray shopProductsJson(FakeState &state);

namespace fakehoreca {
// "SaveHorecaTable" as an operation on the state, for the resource and the demo's seed: an
// empty text on success (orderId set), else the server's Dutch refusal, which changes nothing.
QString saveBooking(FakeState &state, const QJsonObject &booking, const QString &accountName, int *orderId);
} // namespace fakehoreca
