#pragma once

#include <QJsonArray>

class FakeServer;
struct FakeState;

// The bar's resources: "GetShopProducts", "GetHorecaHardcopy" (a GET with a JSON body),
// "GetHorecaTableTransactions" and "SaveHorecaTable". Each asks for the member's token.
void registerHorecaResources(FakeServer &server);

// The bar's products with what is left of their stock, as "GetShopProducts" and a bar line's
// "AddOrderItem" answer send them.
QJsonArray shopProductsJson(FakeState &state);
