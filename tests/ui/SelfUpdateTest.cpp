/*
 * Drives TSelfUpdate's login check against a published release and records what it would show and
 * do, rather than doing it. SetUp gathers every TUpdateMessage, replaces the process start and the
 * quit with recorders, and answers the busy question from the orderStatus field. Scripted message
 * boxes answer the notices. Each test publishes a signed release, runs Check, then reads the
 * messages, the boxes shown, the recorded start arguments and the quit count.
 */
#include "support/UpdaterFixture.h"

#include "ui/SelfUpdate.h"
#include "ui/uFormBase.h"
#include "core/updater.h"
#include "platform/TMsg.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace updatetest;
using testsupport::waitUntil;

namespace {

// ------------------------------------------------------------------------------ the login's check

class SelfUpdateTest : public UpdaterTest {
protected:
    void SetUp() override
    {
        UpdaterTest::SetUp();
        // Subscribed before any check starts, so the first message, sent as the check begins, is
        // caught too.
        TMsg::Subscribe<TUpdateMessage>([this](const TUpdateMessage &message) { messages.append(message); });
        // The busy test reads orderStatus each time it is called. A test can change the field
        // between calls to decide whether a pending restart may go ahead.
        selfUpdate = std::make_unique<TSelfUpdate>([this] { return orderStatus == 3; }, host.get());
        selfUpdate->BaseUrl = BaseUrl();
        selfUpdate->Options = options;
        // Records the arguments and returns true, so the restart path goes on as if the new
        // process had started, though none is.
        selfUpdate->StartProcess = [this](const QString &, const QStringList &arguments) {
            started.append(arguments);
            return true;
        };
        selfUpdate->Quit = [this] { ++quits; };
    }
    void TearDown() override
    {
        // The updater goes before the base fixture tears down what it published.
        selfUpdate.reset();
        UpdaterTest::TearDown();
    }
    void Check()
    {
        selfUpdate->DoCheckForUpdate();
        // The check runs in the background. Asserting on the wait keeps a test from reading
        // results before the check has ended.
        ASSERT_TRUE(waitUntil([] { return !UpdateCheckIsRunning(); }));
    }

    testsupport::HostForm host;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<TSelfUpdate> selfUpdate;
    QList<TUpdateMessage> messages;
    QList<QStringList> started;
    int quits = 0;
    int orderStatus = 0;
};

TEST_F(SelfUpdateTest, NothingNewSaysTheVersionIsCurrent)
{
    PublishSigned(UpdaterText(QStringLiteral("3.2.16"), QStringLiteral("2026-03-01T06:00:00")), NewProgramArchive());
    Check();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].Visible);
    EXPECT_EQ(messages[0].Text, QStringLiteral("Controleren voor een nieuwe update"));
    EXPECT_TRUE(messages[1].Visible);
    EXPECT_EQ(messages[1].Text, QStringLiteral("Deze versie is actueel"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(SelfUpdateTest, AnInstalledUpdateRestartsAfterTheNoticeWhenIdle)
{
    PublishSigned(Released, NewProgramArchive());
    boxes.Script({TMessageBoxAnswer::Ok});
    Check();

    ASSERT_EQ(messages.size(), 2);
    // The second message, the one after the start notice, is hidden once an update has been
    // installed.
    EXPECT_FALSE(messages[1].Visible);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Text,
              QStringLiteral("Er is een nieuwe versie ge\u00efnstalleerd. De Tillora wordt automatisch opnieuw opgestart."));
    ASSERT_EQ(started.size(), 1);
    // The restart's arguments begin with a /pid: argument.
    EXPECT_TRUE(started[0].join(u' ').startsWith(QStringLiteral("/pid:")));
    EXPECT_EQ(quits, 1);
}

TEST_F(SelfUpdateTest, AnOpenOrderHoldsTheRestartBackUntilTheTillIsIdle)
{
    PublishSigned(Released, NewProgramArchive());
    orderStatus = 3;
    Check();

    // The program file is already replaced, yet no notice, start or quit happens while the busy
    // test holds.
    EXPECT_EQ(Content("tillora"), "new program");
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(selfUpdate->RestartGate()->IsRestartPending());

    selfUpdate->RestartGate()->TillBecameIdle();   // an order ended, another one is still open
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // With orderStatus no longer 3 the busy test fails, so the next idle signal releases the
    // restart.
    orderStatus = 1;
    selfUpdate->RestartGate()->TillBecameIdle();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(started.isEmpty());   // the notice comes first
    // The notice stays open until answered. Only the answer starts the new process and quits.
    ASSERT_TRUE(boxes.AnswerPending(TMessageBoxAnswer::Ok));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(quits, 1);
}

} // namespace
