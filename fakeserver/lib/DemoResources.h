#pragma once

class FakeServer;

// Registers the resources of the demo venue on the server. Every resource the fake server
// answers is added here (or in a file this one calls), so the demo and the tests serve the same.
void registerDemoResources(FakeServer &server);
