// The till never lets go of a transaction the server still holds open: the reset, loading
// another order and starting a rebook keep it (or discard it properly), so the logout and
// close guard can trust what the till shows.

#include "MainWindowFixture.h"

#include "DemoProgramme.h"
#include "FakeOrders.h"
#include "core/VXClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using testsupport::waitUntil;

namespace salestest {
namespace {

class OpenTransactionGuardTest : public MainWindowFixture {
protected:
    // Opens a sale of one ticket through the bus, as a ticket button does.
    int openSale()
    {
        TMsg::Send(firstTicketOfTheProgramme(server->state()));
        EXPECT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
        return module->CurrentOrderId();
    }

    int serverStatus(int orderId)
    {
        const FakeOrder *order = server->state().orders.order(orderId);
        return order ? order->status : -1;
    }

    int serverLines(int orderId) { return int(fakeorders::linesOf(server->state(), orderId).size()); }

    // The messages shown over the window (closing them), or an empty text when none is up.
    QString takeMessage()
    {
        const QList<TSimpleTextDialog *> shown = messageDialogs();
        if (shown.isEmpty())
            return QString();
        QStringList texts;
        for (TSimpleTextDialog *dialog : shown)
            texts << dialog->Text();
        const QString text = texts.join(u'\n');
        for (TSimpleTextDialog *dialog : shown)
            dialog->close();
        testsupport::processDeferredDeletes();
        return text;
    }

    // The transaction is still the till's: on screen, on the server, and guarding logout and close.
    void expectSaleKept(int orderId, int lines)
    {
        EXPECT_EQ(module->CurrentOrderId(), orderId);
        EXPECT_EQ(module->OrderStatus(), 3);
        EXPECT_EQ(module->TableOrderDetails->recordCount(), lines);
        EXPECT_EQ(serverStatus(orderId), 3);
        EXPECT_EQ(serverLines(orderId), lines);
        const int logins = loginDialogsOpened;
        window->btnMenuLogoutClick();
        EXPECT_EQ(loginDialogsOpened, logins) << "logout let the cashier out of an open sale";
        EXPECT_TRUE(takeMessage().contains(QStringLiteral("transactie actief")));
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(takeMessage().contains(QStringLiteral("transactie actief")));
    }
};

TEST_F(OpenTransactionGuardTest, AResetTheServerDoesNotCarryOutKeepsTheSaleAndTheGuard)
{
    createWindow();
    login();
    const int orderId = openSale();
    TMsg::Send(firstTicketOfTheProgramme(server->state()));
    ASSERT_TRUE(waitUntil([&] { return module->TableOrderDetails->recordCount() == 2 && !window->IsBusyMaskShown(); }));

    // A refusal keeps the sale; without a clear answer the till asks the server, and says so.
    QString unknown = TdmMain::OrderOutcomeUnknownText(QStringLiteral("DiscardOrder"));
    unknown.chop(1);  // notifications drop the full stop
    // A refusal is told once the order was read back: still open.
    const QString kept = TdmMain::DiscardRefusedText().chopped(1);
    const struct {
        const char *name;
        std::function<void()> script;
        QString message;
    } failures[] = {
        {"ServerError", [&] { server->script500(QStringLiteral("DiscardOrder")); }, unknown},
        {"Refusal", [&] { server->scriptStatus(QStringLiteral("DiscardOrder"), 200, Notification::Error, QStringLiteral("Bezet.")); }, kept},
        {"NoAnswer", [&] { server->scriptDrop(QStringLiteral("DiscardOrder")); }, unknown},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        server->clearScripts();
        failure.script();
        const int sent = int(server->requestsFor(QStringLiteral("DiscardOrder")).size());
        window->btnRefreshClick();
        ASSERT_TRUE(waitUntil([&] {
            return server->requestsFor(QStringLiteral("DiscardOrder")).size() > sent && !window->IsBusyMaskShown()
                && !module->OrderOutcomeIsUnknown();
        }));
        EXPECT_EQ(takeMessage(), failure.message) << "one message for the one answer";
        EXPECT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(orderId));
        expectSaleKept(orderId, 2);
    }

    // Once the server lets go, so does the till, and the cashier may leave.
    server->clearScripts();
    window->btnRefreshClick();
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() != 3 && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(serverLines(orderId), 0);
    EXPECT_TRUE(messageDialogs().isEmpty());
    EXPECT_TRUE(window->close());
}

TEST_F(OpenTransactionGuardTest, AnotherOrderNeverTakesThePlaceOfAnOpenSale)
{
    createWindow();
    login();
    const int orderId = openSale();
    const int loads = int(server->requestsFor(QStringLiteral("GetOrderDetails")).size());

    const struct {
        const char *name;
        int otherOrderId;
    } cases[] = {
        {"UnknownOrder", 987654},
        {"KnownOrder", DemoIds::DemoOrderId},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMsg::Send(TOrderIdMessage{c.otherOrderId});
        EXPECT_FALSE(window->IsBusyMaskShown());
        EXPECT_EQ(takeMessage(), QStringLiteral("Er is nog een transactie actief. Sluit of rond eerst deze transactie af."));
        expectSaleKept(orderId, 1);
    }
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetOrderDetails")).size(), loads);

    // The open sale itself may be read again from the server.
    TMsg::Send(TOrderIdMessage{orderId});
    ASSERT_TRUE(waitUntil([&] { return server->requestsFor(QStringLiteral("GetOrderDetails")).size() > loads; }));
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); }));
    EXPECT_TRUE(messageDialogs().isEmpty());
    expectSaleKept(orderId, 1);
}

TEST_F(OpenTransactionGuardTest, AnOrderTheServerDoesNotKnowReplacesNothing)
{
    createWindow();
    login();
    const int orderId = openSale();

    // The open sale read again, and the server has lost it: the till keeps what it holds.
    QList<FakeOrder> &orders = server->state().orders.orders;
    orders.erase(std::remove_if(orders.begin(), orders.end(), [&](const FakeOrder &o) { return o.id == orderId; }),
                 orders.end());
    QList<FakeOrderLine> &lines = server->state().programme.orderLines;
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const FakeOrderLine &l) { return l.orderId == orderId; }),
                lines.end());
    const int loads = int(server->requestsFor(QStringLiteral("GetOrderDetails")).size());
    window->ReloadOrder();
    ASSERT_TRUE(waitUntil([&] {
        return server->requestsFor(QStringLiteral("GetOrderDetails")).size() > loads && !window->IsBusyMaskShown();
    }));
    EXPECT_EQ(module->CurrentOrderId(), orderId);
    EXPECT_EQ(module->OrderStatus(), 3);
    EXPECT_EQ(module->TableOrderDetails->recordCount(), 1);
    EXPECT_TRUE(window->TransactionIsActive());
}

TEST_F(OpenTransactionGuardTest, ARebookStartsOnlyForAUserWithTheRightAndAMemberWithItsPaymentType)
{
    createWindow();
    const struct {
        const char *name;
        bool right;
        int rebookPaymentType;
        const char *refusal;  // nullptr: the rebook starts
    } cases[] = {
        {"WithoutTheRight", false, 11, "U heeft geen rechten om om te boeken."},
        {"WithoutAPaymentType", true, 0, "Er is geen betaalwijze voor omboeken ingesteld."},
        {"Allowed", true, 11, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (FakeUser &user : server->state().users) {
            user.roles.removeAll(QStringLiteral("Terugboeken"));
            if (c.right)
                user.roles.append(QStringLiteral("Terugboeken"));
        }
        memberOption("RebookPaymenttypeId", c.rebookPaymentType);
        if (module->IsRebookActive())
            module->CloseRebookIfAny();
        login();

        // A finished order of one ticket, loaded to be rebooked.
        const int orderId = openSale();
        for (FakeOrder &order : server->state().orders.orders) {
            if (order.id == orderId)
                order.status = 0;
        }
        window->LoadOrderItems(orderId);
        ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() == 0 && !window->IsBusyMaskShown(); }));
        ASSERT_FALSE(window->TransactionIsActive());

        TMsg::Send(TAddRebook{});
        if (c.refusal) {
            EXPECT_EQ(takeMessage(), QString::fromUtf8(c.refusal));
            EXPECT_FALSE(module->IsRebookActive());
            EXPECT_EQ(module->CurrentOrderId(), orderId);
        } else {
            EXPECT_TRUE(messageDialogs().isEmpty());
            EXPECT_TRUE(module->IsRebookActive());
        }
    }
}

TEST_F(OpenTransactionGuardTest, ARebookCannotTakeThePlaceOfAnOpenSale)
{
    createWindow();
    login();
    const int orderId = openSale();
    TMsg::Send(TAddRebook{});
    EXPECT_EQ(takeMessage(), QStringLiteral("Er is nog een transactie actief. Sluit of rond eerst deze transactie af."));
    EXPECT_FALSE(module->IsRebookActive());
    expectSaleKept(orderId, 1);
}

} // namespace
} // namespace salestest
