// The visitor summary against the fake server: the docked bar's text, the full panel's
// information and picture, which buttons show for the order's status, the remove and history
// buttons, a user kept from visitor data, and a photo that answers late.

#include "VisitorsFixture.h"

#include "ui/PaintedText.h"
#include "ui/TLComponents.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameVisitorSummary.h"
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps a single summary frame for each test, made on first use, and counts how often it asks for
// the visitor to be removed.
class VisitorSummaryTest : public visitorstest::VisitorsFixture {
protected:
    TfrmVisitorSummary *summary()
    {
        if (!m_summary) {
            m_summary = new TfrmVisitorSummary(host->get());
            // The host is set as the owner form; the history dialog later opens as a child of the
            // host.
            m_summary->SetOwnerForm(host->get());
            m_summary->resize(TfrmVisitorSummary::FullWidth, 700);
            m_summary->show();
            // Counts remove requests instead of removing anything, so the tests can see whether a
            // click got past the rights check.
            m_summary->OnRemoveVisitor = [this] { ++removed; };
        }
        return m_summary;
    }

    void showFullAndWait()
    {
        // Counting first means a second full view in the same test waits for its own image
        // request.
        const int before = requestCount("GetVisitorImage");
        summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmFull);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Waits until the frame has also taken in the visitor the module now has loaded, not
            // just until the request has gone out.
            return requestCount("GetVisitorImage") > before && summary()->LastVisitorLoaded() == module->LoadedVisitorId();
        }));
    }

    QPointer<TfrmVisitorSummary> m_summary;
    int removed = 0;
};

TEST_F(VisitorSummaryTest, DockedTextHasNoTrailingSeparator)
{
    login();
    loadVisitor(DemoVisitorIds::VanDenBerg);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    EXPECT_EQ(summary()->VerticalText(), module->GetNameComplete());
    // The text is the complete name and does not end with a separator.
    EXPECT_FALSE(summary()->VerticalText().endsWith(QStringLiteral(", ")));
    EXPECT_TRUE(summary()->btnOpen->isVisible());
    EXPECT_FALSE(summary()->btnDock->isVisible());
    EXPECT_FALSE(summary()->LayoutInfo->isVisible());
    EXPECT_TRUE(summary()->btnClose->isVisible());

    // The bar's line as painted: a name that fits is written whole; a line longer than the bar
    // is cut and read whole in its hint.
    const auto painted = [this] {
        // Reads what the bar's label really painted, not just the text it was given.
        return dynamic_cast<IPaintsTexts *>(summary()->findChild<QWidget *>(QStringLiteral("lblVertical")))->PaintedTexts();
    };
    ASSERT_EQ(painted().size(), 1);
    EXPECT_EQ(painted().front().Text, module->GetNameComplete());
    EXPECT_FALSE(painted().front().Cut);

    loadVisitor(502);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    // Name, organisation and e-mail are joined with ", ".
    const QString line = QStringLiteral("Pieter Jansen, Jansen Techniek B.V., p.jansen@jansentechniek.example");
    EXPECT_EQ(summary()->VerticalText(), line);
    // At 300 high the line no longer fits, and setting the mode again lays the bar out anew.
    summary()->resize(summary()->width(), 300);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    ASSERT_EQ(painted().size(), 1);
    EXPECT_TRUE(painted().front().Cut);
    EXPECT_EQ(painted().front().Hint, line);
}

TEST_F(VisitorSummaryTest, FullPanelShowsTheCityAloneThePlaceholderAndTheWallets)
{
    login();
    loadVisitor(DemoVisitorIds::VanDenBerg);
    showFullAndWait();
    // This visitor's place is the city alone; with a postcode it reads postcode and city, as the
    // next test shows.
    EXPECT_EQ(summary()->lblPlace->text(), QStringLiteral("Amersfoort"));
    EXPECT_TRUE(summary()->lblPlace->isVisible());
    EXPECT_FALSE(summary()->lblEmail->isVisible());
    EXPECT_FALSE(summary()->lblOrganisation->isVisible());
    EXPECT_TRUE(summary()->PlaceholderPicture->isVisible());
    EXPECT_FALSE(summary()->CirclePicture->isVisible());
    EXPECT_FALSE(summary()->HasImage());
    EXPECT_TRUE(summary()->btnRemove->isVisible());
    EXPECT_FALSE(summary()->btnClose->isVisible());
    EXPECT_TRUE(summary()->btnHistory->isVisible());
    // The demo visitor has three wallets and one pass.
    EXPECT_EQ(summary()->fFrameWalletsAndPasses->WalletButtons().size(), 3);
    EXPECT_EQ(summary()->fFrameWalletsAndPasses->PassButtons().size(), 1);
}

TEST_F(VisitorSummaryTest, APhotoShowsInTheCircle)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    showFullAndWait();
    EXPECT_TRUE(summary()->HasImage());
    EXPECT_TRUE(summary()->CirclePicture->isVisible());
    EXPECT_FALSE(summary()->PlaceholderPicture->isVisible());
    EXPECT_EQ(summary()->lblPlace->text(), QStringLiteral("3511 LK Utrecht"));
}

TEST_F(VisitorSummaryTest, APaidOrderKeepsItsVisitor)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // The order made by cartWithLine(0), which the test name calls paid, hides both the remove
    // button and the close button.
    cartWithLine(0);
    showFullAndWait();
    EXPECT_FALSE(summary()->btnRemove->isVisible());
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    EXPECT_FALSE(summary()->btnClose->isVisible());
    // With cartWithLine(2) the close button is back.
    cartWithLine(2);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    EXPECT_TRUE(summary()->btnClose->isVisible());
}

TEST_F(VisitorSummaryTest, RemovingDuringATransactionNeedsTheRight)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    cartWithLine(3);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    QTest::mouseClick(summary()->btnClose, Qt::LeftButton);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().front()->Text(), QStringLiteral("In een actieve transactie kan de bezoeker niet worden "
                                                         "verwijderd (Het recht om direct kaarten aan te passen)."));
    EXPECT_EQ(removed, 0);
    // Once the order details table is closed there is no active transaction, so the same click
    // removes the visitor.
    module->TableOrderDetails->close();
    QTest::mouseClick(summary()->btnClose, Qt::LeftButton);
    EXPECT_EQ(removed, 1);
}

TEST_F(VisitorSummaryTest, HistoryButtonOpensTheVisitorsHistory)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    showFullAndWait();
    QTest::mouseClick(summary()->btnHistory, Qt::LeftButton);
    // Looked up right after the click, so the history dialog is already there before its data has
    // loaded.
    const auto dialogs = host->get()->findChildren<TFormVisitorOrderHistory *>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->Caption(), QStringLiteral("Transactie geschiedenis"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("GetOrderHistory") == 1; }));
}

TEST_F(VisitorSummaryTest, AUserKeptFromVisitorDataSeesNoVisitor)
{
    login(QStringLiteral("kassa"), {QStringLiteral("UserCannotAccessVisitorData")});
    loadVisitor(DemoHistoryVisitorId);
    // The content stays hidden and no image is asked for.
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmFull);
    EXPECT_FALSE(summary()->LayoutContent->isVisible());
    EXPECT_EQ(requestCount("GetVisitorImage"), 0);
}

TEST_F(VisitorSummaryTest, ALatePhotoOfThePreviousVisitorNeverShows)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    // Holds this visitor's image answer back for a minute, so it is still open when the visitor
    // changes.
    server->scriptDelay(QStringLiteral("GetVisitorImage"), 60000);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmFull);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->delayedAnswerCount() == 1; }));
    // Clearing the scripts lets the next visitor's image answer at once; the held answer stays
    // held.
    server->clearScripts();
    loadVisitor(DemoVisitorIds::VanDenBerg);
    showFullAndWait();
    EXPECT_TRUE(summary()->PlaceholderPicture->isVisible());
    // The late answer now arrives for a visitor that is no longer shown.
    server->releaseDelayedAnswers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->inFlight() == 0; }));
    // A short wait lets any queued handling of that answer run before the checks.
    QTest::qWait(50);
    EXPECT_FALSE(summary()->HasImage());
    EXPECT_FALSE(summary()->CirclePicture->isVisible());
    // The frame still counts the later visitor as loaded, so the late photo was ignored.
    EXPECT_EQ(summary()->LastVisitorLoaded(), DemoVisitorIds::VanDenBerg);
}

TEST_F(VisitorSummaryTest, NoneHidesTheContent)
{
    login();
    loadVisitor(DemoHistoryVisitorId);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmDocked);
    summary()->SetVisitorSummaryModus(TVisitorSummaryMode::vsmNone);
    EXPECT_FALSE(summary()->LayoutContent->isVisible());
    // The none mode also resets the loaded visitor to 0, so the next view has to load again.
    EXPECT_EQ(summary()->LastVisitorLoaded(), 0);
}

} // namespace
