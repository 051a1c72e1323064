#pragma once

class FakeServer;

// "SendMail" (the till's error reports, kept in the state's sentMails) and "GetShowMemo" (a
// show's attached document: the state's showDocuments, else the show's memo as plain text for
// a show that has one, else 404). Both need the member's bearer token.
void registerMainWindowResources(FakeServer &server);
