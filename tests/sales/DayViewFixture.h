#pragma once

// A logged-in till against the fake server with the reference tables loaded, for the day
// view and the capacity edit; the main window plays no part.

#include "DemoResources.h"
#include "core/AppConfig.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/VeltrixRest.h"
#include "platform/TMsg.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class DayViewFixture : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();
        CurrentShowId = 0;
    }

    void TearDown() override
    {
        for (const std::function<void()> &unsubscribe : subscriptions)
            unsubscribe();
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        CurrentShowId = 0;
        FakeServerFixture::TearDown();
    }

    void login(const QString &user)
    {
        std::optional<bool> member;
        module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return member.has_value(); }));
        ASSERT_TRUE(*member);
        ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), 18));
        std::optional<bool> account;
        module->LoginAccountUser(user, user, [&](bool ok, const QString &) { account = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return account.has_value(); }));
        ASSERT_TRUE(*account);
        bool preloaded = false;
        module->PreLoad([&](const TServerResult &) { preloaded = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return preloaded; }));
    }

    template <class T>
    void listen(std::function<void(const T &)> listener)
    {
        const int id = TMsg::Subscribe<T>(std::move(listener));
        subscriptions.push_back([id] { TMsg::Unsubscribe<T>(id); });
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::vector<std::function<void()>> subscriptions;
};
