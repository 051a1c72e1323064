#pragma once

#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "support/FakeServerFixture.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testsupport {

// The demo venue's member and a user logged in on till 18 against the fake server, with the
// data modules a frame or dialog reads (settings and main module).
class LoggedInTillFixture : public FakeServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the user in (the member is logged in by SetUp as "kassa" unless told otherwise).
    void loginUser(const QString &userName);
    // Subscribes to a bus message for the rest of the test.
    template <class T>
    void listen(std::function<void(const T &)> listener);

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    QList<std::function<void()>> subscriptions;
};

} // namespace testsupport

#include "platform/TMsg.h"

template <class T>
void testsupport::LoggedInTillFixture::listen(std::function<void(const T &)> listener)
{
    const int id = TMsg::Subscribe<T>(std::move(listener));
    subscriptions.append([id] { TMsg::Unsubscribe<T>(id); });
}
