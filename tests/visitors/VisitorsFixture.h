#pragma once

// The data modules a visitors dialog or frame reads (settings, main module, cards module)
// against the demo venue's fake server, a host form for the dialogs and a way to log a user in
// with rights of the test's choosing.

#include "DemoLoginData.h"
#include "DemoVisitors.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "ui/TLComponents.h"
#include "ui/uFormBase.h"
#include "ui/uSimpleTextDialog.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <memory>
#include <optional>

namespace visitorstest {

class VisitorsFixture : public testsupport::TillModulesFixture {
protected:
    void SetUp() override
    {
        TillModulesFixture::SetUp();
        cards = std::make_unique<TdmCards>();
        host = std::make_unique<testsupport::HostForm>();
    }

    void TearDown() override
    {
        host.reset();
        testsupport::processDeferredDeletes();
        cards.reset();
        TillModulesFixture::TearDown();
    }

    // Logs the member and the user in; `roles` are added to the user's own.
    void login(const QString &user = QStringLiteral("kassa"), const QStringList &roles = {})
    {
        for (FakeUser &u : server->state().users) {
            if (u.userName == user)
                u.roles.append(roles);
        }
        loginMember();
        loginUser(user);
    }

    void loadVisitor(int visitorId)
    {
        std::optional<bool> done;
        module->VisitorLoad(visitorId, [&](const TServerResult &r) { done = !r.HasError(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
    }

    // An order of the given status with one line in the cart.
    void cartWithLine(int status)
    {
        module->TableOrder->close();
        module->TableOrder->open();
        module->TableOrder->appendRecord({7001, status == 0, status, false, QString()});
        module->TableOrderDetails->close();
        module->TableOrderDetails->open();
        module->TableOrderDetails->append();
        module->TableOrderDetails->setValue(QStringLiteral("OrderId"), 7001);
        module->TableOrderDetails->setValue(QStringLiteral("OrderItemId"), 1);
        module->TableOrderDetails->post();
    }

    int requestCount(const char *resource) const
    {
        return int(server->requestsFor(QString::fromLatin1(resource)).size());
    }

    QList<TSimpleTextDialog *> messages() const
    {
        return testsupport::visibleChildren<TSimpleTextDialog>(host->get());
    }

    std::unique_ptr<TdmCards> cards;
    std::unique_ptr<testsupport::HostForm> host;
};

} // namespace visitorstest
