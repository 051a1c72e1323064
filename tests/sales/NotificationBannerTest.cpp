// The banner's timing on virtual time: a line stays 8000 ms, then slides out; a new line
// restarts the time-out.

#include "core/SteppableTimer.h"
#include "ui/uFormBase.h"
#include "sales/NotificationBanner.h"
#include "support/WidgetTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

namespace {

class NotificationBannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        banner.resize(400, 40);
        banner.show();
    }

    void advance(int ms) { TSteppableTimer::Advance({banner.TimerNotify}, ms); }

    testsupport::ManualTimers timers;
    TNotificationBanner banner;
};

TEST_F(NotificationBannerTest, LineSlidesInStaysEightSecondsAndSlidesOut)
{
    banner.ShowLine(QStringLiteral("Bestelling opgeslagen."), 0xFFFFFFFF, 0xFF336699);
    EXPECT_TRUE(banner.IsLineShown());
    EXPECT_TRUE(banner.IsSliding());
    // It starts just inside the right end and stops where the text fits.
    EXPECT_EQ(banner.faNotifyLabel->startValue().toInt(), banner.RectNotifyTitleContainer->width() - 5);
    banner.FinishSlide();
    EXPECT_EQ(banner.LabelMargin(), banner.SlideInEnd());
    EXPECT_TRUE(banner.RectNotifyTitleContainer->isVisible()) << "the end of a slide-in hides nothing";

    advance(7999);
    EXPECT_FALSE(banner.IsSliding());
    EXPECT_TRUE(banner.TimerNotify->isActive());
    advance(1);
    EXPECT_FALSE(banner.TimerNotify->isActive());
    ASSERT_TRUE(banner.IsSliding());
    EXPECT_LT(banner.faNotifyLabel->endValue().toInt(), -50);
    banner.FinishSlide();
    EXPECT_FALSE(banner.RectNotifyTitleContainer->isVisible());
}

TEST_F(NotificationBannerTest, NewLineReplacesTheOldOneAndRestartsTheTimeOut)
{
    banner.ShowLine(QStringLiteral("Eerste."), 0xFFFFFFFF, 0);
    banner.FinishSlide();
    advance(5000);
    banner.ShowLine(QStringLiteral("Tweede."), 0xFFFFFFFF, 0);
    EXPECT_EQ(banner.Text(), QStringLiteral("Tweede."));
    banner.FinishSlide();
    advance(5000);
    EXPECT_TRUE(banner.TimerNotify->isActive()) << "8000 ms count from the second line";
    advance(3000);
    EXPECT_FALSE(banner.TimerNotify->isActive());
    EXPECT_TRUE(banner.IsSliding());
}

TEST_F(NotificationBannerTest, NewLineDuringTheSlideOutShowsAgain)
{
    banner.ShowLine(QStringLiteral("Eerste."), 0xFFFFFFFF, 0);
    banner.FinishSlide();
    advance(8000);
    ASSERT_TRUE(banner.IsSliding());
    banner.ShowLine(QStringLiteral("Tweede."), 0xFFFFFFFF, 0);
    banner.FinishSlide();
    EXPECT_TRUE(banner.IsLineShown());
    EXPECT_EQ(banner.LabelMargin(), banner.SlideInEnd());
}

TEST_F(NotificationBannerTest, TooLongTextIsElidedAtTheLeftEdgeWithTheWholeLineInItsHint)
{
    const QString line(400, QLatin1Char('x'));
    banner.ShowLine(line, 0xFFFFFFFF, 0);
    banner.FinishSlide();
    const QFontMetrics metrics(banner.lblNotifyTitle->font());
    // What elision leaves over is less than one character and the ellipsis.
    EXPECT_LT(banner.SlideInEnd(), metrics.horizontalAdvance(QStringLiteral("x\u2026")));
    EXPECT_TRUE(banner.IsElided());
    EXPECT_TRUE(banner.lblNotifyTitle->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(banner.Text(), line);
    EXPECT_EQ(banner.toolTip(), line);
    EXPECT_EQ(banner.lblNotifyTitle->textFormat(), Qt::PlainText);

    // A short line fits whole and needs no hint.
    banner.ShowLine(QStringLiteral("Kort."), 0xFFFFFFFF, 0);
    EXPECT_FALSE(banner.IsElided());
    EXPECT_TRUE(banner.toolTip().isEmpty());
}

} // namespace
