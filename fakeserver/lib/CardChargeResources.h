#pragma once

class FakeServer;

// "ChargeGiftCard": the till's automatic charging of a cinema voucher, a wallet used as a gift
// card or one unit of a wallet used as a unit card, one request per card. Asks for the
// member's bearer token and an order of the logged-in till.
void registerCardChargeResources(FakeServer &server);
