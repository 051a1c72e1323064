#pragma once

#include "FakeServer.h"
#include "platform/RestClient.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A fake ticketing server on loopback over TLS, and the application's REST client pointed at
// it, trusting only the project's test certificate authority.
class FakeServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server with the certificate of an authority the client does not trust.
    void restartWithRogueCertificate();

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<RestClient> client;
};

} // namespace testsupport
