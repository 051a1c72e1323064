#include "ui/OpaqueStyledFrame.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QString SolidSheet = QStringLiteral("QWidget { background-color: #1E1F29; }");
const QString SeeThroughSheet = SolidSheet + QStringLiteral(" TOpaqueStyledFrame { background-color: transparent; }");

} // namespace

// A frame its style sheet gives a solid background says it is opaque (the window paints
// nothing under it and moves its pixels when a layout moves it) and paints that background
// itself; a see-through style, or none, leaves it a frame like any other. It follows a change
// of style sheet either way.
TEST(OpaqueStyledFrameTest, AFrameIsOpaqueExactlyWhileItsStyleGivesItASolidBackground)
{
    struct Case {
        const char *name;
        QString sheet;
        bool opaque;
    };
    QWidget host;
    host.resize(200, 100);
    auto *frame = new TOpaqueStyledFrame(&host);
    frame->setGeometry(20, 20, 100, 50);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (const Case &c : {Case{"no style sheet", QString(), false}, Case{"solid", SolidSheet, true},
                          Case{"see-through", SeeThroughSheet, false}, Case{"solid again", SolidSheet, true}}) {
        SCOPED_TRACE(c.name);
        host.setStyleSheet(c.sheet);
        frame->ensurePolished();
        EXPECT_EQ(frame->testAttribute(Qt::WA_OpaquePaintEvent), c.opaque);
        if (c.opaque) {
            EXPECT_EQ(host.grab().toImage().pixelColor(60, 45), QColor(QStringLiteral("#1E1F29")));
        }
    }
}
