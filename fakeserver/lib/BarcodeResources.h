#pragma once

class FakeServer;

// The barcode status service, a second route set beside the ticketing server's:
// "api/barcode/{barcode}" answers a ticket's status for the entrance. Asked with the member's
// code in "m" and "Tillora" in "d"; a test delays or reorders answers with the server's scripts.
void registerBarcodeResources(FakeServer &server);
