#pragma once

class FakeServer;

// The operator's setup host, which the till's self-update reads: "setup/TL3/updater.txt",
// "setup/TL3/Tillora.zip", the signed release manifest "setup/TL3/Tillora.manifest" and its
// signature "setup/TL3/Tillora.manifest.sig". Each answers the
// bytes a test put in FakeState::setupFiles under that file name, or 404 when there are none.
void registerSetupResources(FakeServer &server);
