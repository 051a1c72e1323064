#pragma once

class RestClient;

// The application's one REST client, owned by the main data module. Every data module binds
// its server tables to it, so a test points the whole application at the fake server by
// setting it here.
RestClient *mainRestClient();
void setMainRestClient(RestClient *client);
