#pragma once

class FakeServer;

// "SetNoteOrder": keeps the note of an order (headers orderId and note).
void registerOrderNoteResources(FakeServer &server);
