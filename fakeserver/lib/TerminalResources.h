#pragma once

class FakeServer;

// The payment provider's cloud terminal API on the fake server: POST "sync" takes the till's
// payment, transaction status, abort and print messages for the terminal in the state's
// `terminal`, checks the x-api-key header and answers as the terminal does. Payments are
// answered by the queued FakeTerminalPayment outcomes (success when none is queued), one of
// which may charge and then lose its answer; every payment is kept in the terminal's record,
// which a transaction status request reads. A test bends the transport with the server's
// scripts on "sync" (a delay, a 401, a dropped connection, a body that is not JSON).
void registerTerminalResources(FakeServer &server);
