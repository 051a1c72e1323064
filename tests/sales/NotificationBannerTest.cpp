// The banner's timing on virtual time: a line stays 8000 ms, then slides out; a new line
// restarts the time-out.

#include "core/SteppableTimer.h"
#include "ui/uFormBase.h"
#include "sales/NotificationBanner.h"
#include "support/WidgetTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTest>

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
    // What is cut starts at the left edge: what elision leaves over is less than one character
    // and the ellipsis.
    EXPECT_LT(banner.SlideInEnd(), QFontMetrics(banner.lblNotifyTitle->font()).horizontalAdvance(QStringLiteral("x\u2026")));
    EXPECT_TRUE(banner.IsElided());
    EXPECT_TRUE(banner.lblNotifyTitle->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(banner.lblNotifyTitle->font().pointSizeF(), TNotificationBanner::SmallestPointSize);
    EXPECT_EQ(banner.Text(), line);
    EXPECT_EQ(banner.toolTip(), line);
    EXPECT_EQ(banner.lblNotifyTitle->textFormat(), Qt::PlainText);

    // A touch on the cut line asks for the whole line.
    QStringList asked;
    QObject::connect(&banner, &TNotificationBanner::WholeTextRequested, [&](const QString &text) { asked << text; });
    QTest::mouseClick(banner.RectNotifyTitleContainer, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{line});

    // A short line fits whole in the largest size and needs no hint; a touch asks nothing.
    banner.ShowLine(QStringLiteral("Kort."), 0xFFFFFFFF, 0);
    EXPECT_FALSE(banner.IsElided());
    EXPECT_EQ(banner.lblNotifyTitle->text(), QStringLiteral("Kort."));
    EXPECT_EQ(banner.lblNotifyTitle->font().pointSizeF(), TNotificationBanner::LargestPointSize);
    EXPECT_TRUE(banner.toolTip().isEmpty());
    QTest::mouseClick(banner.RectNotifyTitleContainer, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
}

// A line too long for one line of the banner is written smaller and over two or three lines,
// whole, as long as the smallest size holds it.
TEST_F(NotificationBannerTest, LongLineIsWrittenSmallerOverMoreLinesBeforeItIsCut)
{
    struct Case {
        QSize banner;
        QString text;
    };
    const QString bestelling = QStringLiteral("De bestelling is opnieuw van de server geladen en toont wat de server heeft.");
    for (const Case &c : {Case{{400, 50}, bestelling}, Case{{260, 50}, bestelling},
                          Case{{400, 50}, QStringLiteral("Klaar met printen van bon.")}}) {
        SCOPED_TRACE(c.banner.width());
        banner.resize(c.banner);
        banner.ShowLine(c.text, 0xFFFFFFFF, 0);
        banner.FinishSlide();
        QLabel *label = banner.lblNotifyTitle;
        EXPECT_FALSE(banner.IsElided()) << label->text().toStdString();
        EXPECT_EQ(label->text().simplified(), c.text);
        const QRect room = banner.RectNotifyTitleContainer->rect();
        EXPECT_TRUE(room.contains(label->geometry())) << "every line inside the banner";
        const QFontMetrics metrics(label->font());
        for (const QString &shown : label->text().split(QLatin1Char('\n')))
            EXPECT_LE(metrics.horizontalAdvance(shown), label->width()) << shown.toStdString();
        EXPECT_GE(label->height(), metrics.boundingRect(QRect(0, 0, label->width(), 1000), 0, label->text()).height());
    }
}

// The banner narrows while a line is in it (the last order's number shows beside it after a
// sale, "Actie codes" after a promo code): the line ends whole inside the narrower banner,
// whether it was still sliding in or already stood.
TEST_F(NotificationBannerTest, ALineStaysWholeWhenTheBannerNarrowsUnderIt)
{
    struct Case {
        const char *when;
        bool slideFinishedFirst;
        int narrowTo;
    };
    for (const Case &c : {Case{"during the slide-in", false, 220}, Case{"after the slide-in", true, 220},
                          Case{"to two lines, during the slide-in", false, 130},
                          Case{"to two lines, after the slide-in", true, 130}}) {
        SCOPED_TRACE(c.when);
        banner.resize(400, 50);
        banner.ShowLine(QStringLiteral("De bestelling is afgerond."), 0xFFFFFFFF, 0);
        if (c.slideFinishedFirst)
            banner.FinishSlide();
        banner.resize(c.narrowTo, 50);
        QCoreApplication::processEvents();
        banner.FinishSlide();
        EXPECT_FALSE(banner.IsElided());
        EXPECT_EQ(banner.LabelMargin(), banner.SlideInEnd());
        const QRect room = banner.RectNotifyTitleContainer->rect();
        EXPECT_TRUE(room.contains(banner.lblNotifyTitle->geometry()))
            << banner.lblNotifyTitle->text().toStdString() << " at " << banner.lblNotifyTitle->x() << " in "
            << room.width();
    }
}

} // namespace
