#include "ui/FontListWarmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The list is read on a worker while the main thread measures text, as the window's first
// controls do at the start: both go through the font database's lock, and the main thread
// measures as it does once the worker is done.
TEST(FontListWarmupTest, TheMainThreadMeasuresTextWhileAWorkerReadsTheFontList)
{
    ReadFontListInBackground();
    const QString text = QStringLiteral("Kassa Foyer \u20AC 36,00");
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(12.5);
    const int measuredMeanwhile = QFontMetrics(font).horizontalAdvance(text);
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_GT(measuredMeanwhile, 0);
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(text), measuredMeanwhile);
}

} // namespace
