#pragma once

#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "support/FakeServerFixture.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testsupport {

// A payment row of the module's current order, as the payment dialog leaves it.
void addPaymentRow(TdmMain &module, int paymentTypeId, Currency amount, const QString &card = {}, bool complete = false);

// The data modules a frame or dialog reads (settings and main module) against the fake server
// with the demo venue; the main window plays no part. Nobody is logged in yet.
class TillModulesFixture : public FakeServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The demo member, with till 18 chosen.
    void loginMember();
    // Logs the user in (password equal to the name).
    void loginUser(const QString &userName);
    // The reference tables of the logged-in user.
    void preLoad();
    // Subscribes to a bus message for the rest of the test.
    template <class T>
    void listen(std::function<void(const T &)> listener);

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    QList<std::function<void()>> subscriptions;
};

// The demo member and the user "kassa" logged in on till 18.
class LoggedInTillFixture : public TillModulesFixture {
protected:
    void SetUp() override;
};

} // namespace testsupport

#include "platform/TMsg.h"

template <class T>
void testsupport::TillModulesFixture::listen(std::function<void(const T &)> listener)
{
    const int id = TMsg::Subscribe<T>(std::move(listener));
    subscriptions.append([id] { TMsg::Unsubscribe<T>(id); });
}
