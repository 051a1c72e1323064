/*
 * Holds the one process-wide REST client pointer behind a getter and setter.
 */
#include "core/RestClientMain.h"

namespace {
RestClient *g_mainClient = nullptr;
}

RestClient *mainRestClient()
{
    return g_mainClient;
}

void setMainRestClient(RestClient *client)
{
    g_mainClient = client;
}
