// The reset button over an open sale, in the whole program: every subsystem registered as the
// program body does, the cashier's click through the window's own event path, and the server
// answering the discard with a failure or a refusal. Each such answer is one event, and the
// cashier reads one message about it that says what is known.

#include "MainWindowFixture.h"

#include "Envelope.h"
#include "sales/uFrameProducts.h"

#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

class ResetMessagesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        registerEverySubsystem();
        createWindow();
        window->resize(1448, 776);
        login();
        ASSERT_TRUE(messageDialogs().isEmpty());
    }
};

TEST_F(ResetMessagesTest, AFailedOrRefusedDiscardGivesTheCashierOneMessage)
{
    struct Case {
        const char *name;
        std::function<void()> script;
        QString message;
        bool reported;   // mailed to the operator as an error
    };
    const Case cases[] = {
        // The server failed: whether it let go of the order is not known, so the till asks it.
        {"server failure", [&] { server->script500(QStringLiteral("DiscardOrder")); },
         // (a notification, which drops the full stop)
         TdmMain::OrderOutcomeUnknownText(QStringLiteral("DiscardOrder")).chopped(1), true},
        // A refusal in the server's words, whatever its status: the order read back is still
        // open, and that is told once (a notification, which drops the full stop).
        {"refusal with 400", [&] { server->scriptStatus(QStringLiteral("DiscardOrder"), 400, Notification::Error, QStringLiteral("Ongeldige invoer")); },
         TdmMain::DiscardRefusedText().chopped(1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearScripts();
        TMsg::Send(firstTicketOfTheProgramme(server->state()));
        ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
        const int orderId = module->CurrentOrderId();
        const int lines = module->TableOrderDetails->recordCount();
        const int reports = window->ErrorReportsAnswered();
        const qsizetype mails = server->state().sentMails.size();
        const qsizetype loads = server->requestsFor(QStringLiteral("GetOrderDetails")).size();
        const qsizetype discards = server->requestsFor(QStringLiteral("DiscardOrder")).size();
        c.script();

        QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return server->requestsFor(QStringLiteral("DiscardOrder")).size() > discards && !window->IsBusyMaskShown()
                && !module->OrderOutcomeIsUnknown() && (!c.reported || window->ErrorReportsAnswered() > reports);
        }));
        if (c.reported) {
            // The till asked the server what became of the order.
            EXPECT_GT(server->requestsFor(QStringLiteral("GetOrderDetails")).size(), loads);
            EXPECT_EQ(server->state().sentMails.size(), mails + 1);
        } else {
            EXPECT_EQ(server->state().sentMails.size(), mails);
        }

        const QList<TSimpleTextDialog *> shown = messageDialogs();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front()->Text(), c.message) << shown.front()->Text().toStdString();
        EXPECT_TRUE(boxes.Shown().isEmpty()) << "no restart notice: " << boxes.Shown().front().Text.toStdString();
        // The server still holds the sale, and so does the till.
        EXPECT_EQ(module->CurrentOrderId(), orderId);
        EXPECT_EQ(module->TableOrderDetails->recordCount(), lines);
        EXPECT_EQ(window->lblLastOrder->text(), QStringLiteral("(%1)").arg(orderId));

        QTest::mouseClick(shown.front()->btnYes, Qt::LeftButton);
        testsupport::processDeferredDeletes();
        ASSERT_TRUE(messageDialogs().isEmpty());
        // Once the server lets go, so does the till.
        server->clearScripts();
        QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() != 3 && !window->IsBusyMaskShown(); }));
        EXPECT_TRUE(messageDialogs().isEmpty());
    }
}

} // namespace
} // namespace salestest
