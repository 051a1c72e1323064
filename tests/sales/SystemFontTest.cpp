#include "sales/uFormMain.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

namespace {

// Every main window gives the application its font, also when something changed the
// application's font after an earlier window did.
TEST(SystemFontTest, EveryMainWindowGivesTheApplicationItsFont)
{
    InstallSystemFontService();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));

    InstallSystemFontService();

    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(QApplication::font().pointSizeF(), 12.5);
}

} // namespace
