/*
 * Builds the till's data modules on top of the fake server fixture. SetUp loads the demo
 * resources, points the application config and the main module at the server, and clears the
 * current show. The login and preload helpers each wait on their callback and fail the test if it
 * never comes. TearDown works in reverse order: it drops the bus listeners, then the modules and
 * config, then the server.
 */
#include "support/LoggedInTillFixture.h"

#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "support/TestSupport.h"

#include <optional>

namespace testsupport {

void TillModulesFixture::SetUp()
{
    FakeServerFixture::SetUp();
    registerDemoResources(*server);
    // The helper and the module's ServerMarkerFolder both use this folder's path, so it must have
    // been created.
    ASSERT_TRUE(settingsFolder.isValid());
    AppConfig config;
    config.Folder = certDir();
    config.TrustedCertificateFile = QStringLiteral("ca.pem");
    // The barcode status service is the fake's second route set.
    config.BarcodeServiceUrl = server->baseUrl().toString() + QStringLiteral("api");
    setAppConfig(config);
    helper = std::make_unique<TdmHelper>(settingsFolder.path());
    module = std::make_unique<TdmMain>();
    module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
    module->ServerMarkerFolder = settingsFolder.path();
    // The current show is global state, so it is cleared to keep an earlier test's show from
    // carrying over.
    CurrentShowId = 0;
    CurrentShowTitle.clear();
}

void addPaymentRow(TdmMain &module, int paymentTypeId, Currency amount, const QString &card, bool complete)
{
    MemTable &rows = *module.TableOrderPaymentTypes;
    // The table is opened on first use so that the row can be appended.
    if (!rows.isActive())
        rows.open();
    rows.append();
    rows.setValue("PaymentTypeId", paymentTypeId);
    rows.setValue("Amount", QVariant::fromValue(amount));
    rows.setValue("ExternalRef1", card);
    rows.setValue("ExtenalIsComplete", complete);
    rows.post();
}

void TillModulesFixture::loginMember()
{
    std::optional<bool> member;
    module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
    // If the callback never comes, the assertion fails and the optional is not read.
    ASSERT_TRUE(waitUntil([&] { return member.has_value(); }));
    ASSERT_TRUE(*member);
    // Makes till 18 the current row of the till table.
    ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 18));
}

void TillModulesFixture::loginUser(const QString &userName)
{
    std::optional<bool> account;
    module->LoginAccountUser(userName, userName, [&](bool ok, const QString &) { account = ok; });
    ASSERT_TRUE(waitUntil([&] { return account.has_value(); }));
    ASSERT_TRUE(*account);
}

void TillModulesFixture::preLoad()
{
    bool preloaded = false;
    module->PreLoad([&](const TServerResult &) { preloaded = true; });
    ASSERT_TRUE(waitUntil([&] { return preloaded; }));
}

void TillModulesFixture::TearDown()
{
    // Each closure removes one subscription made by listen(), before the module it may refer to is
    // destroyed.
    for (const std::function<void()> &unsubscribe : std::as_const(subscriptions))
        unsubscribe();
    subscriptions.clear();
    module.reset();
    helper.reset();
    setAppConfig(AppConfig());
    CurrentShowId = 0;
    CurrentShowTitle.clear();
    // Runs last, so the queue drains and the server stops only after the module is gone.
    FakeServerFixture::TearDown();
}

void LoggedInTillFixture::SetUp()
{
    TillModulesFixture::SetUp();
    loginMember();
    loginUser(QStringLiteral("kassa"));
}

} // namespace testsupport
