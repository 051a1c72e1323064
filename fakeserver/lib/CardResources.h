#pragma once

class FakeServer;

// "GetAvailableCardTypes", "GetGiftCardInfo", "SaveCard", "GetProductsOnWalletType",
// "RegisterCardVisit", "ValidateGiftCard", "CancelVisitCard" and "CancelGiftCardPurchase",
// answered from the demo cards. Every one asks for the member's bearer token.
void registerCardResources(FakeServer &server);
