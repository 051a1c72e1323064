#pragma once

class FakeServer;

// "GetCapacities" and "SetCapacities": a show's capacity scheme (places and internet places
// per rank and capacity group). A saved scheme is what "ShowStatus" and "shows" report next.
void registerCapacityResources(FakeServer &server);
