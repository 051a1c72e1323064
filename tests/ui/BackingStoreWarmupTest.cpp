/*
 * Checks TBackingStoreWarmup on a created top-level window. The warmup gives the window a backing
 * store of the window's size, only reads its image, reports the bytes it covered, and calls the
 * optional send callback once the store has that size. TopLevel exposes QWidget::create so a
 * native window exists without showing it. StoreImage reads the store back as a QImage when it is
 * one. Null, uncreated and child widgets are left untouched, and sending display requests reports
 * false off X11.
 */
#include "ui/BackingStoreWarmup.h"
#include "ui/DisplayRequests.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Makes the protected QWidget::create callable, so a test can give the widget its native window
// and store before it is shown.
struct TopLevel : QWidget {
    using QWidget::create;
};

// Returns null when the window has no store yet or its paint device is not a raster image; the
// static_cast is only reached after the devType check.
const QImage *StoreImage(QWidget &window)
{
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

// The store is sized and filled with a known colour before the warmup. After the warmup is
// destroyed, the pixels and the bits pointer show whether it wrote into or replaced the image. The
// inner scope ends the warmup before the window is shown.
TEST(BackingStoreWarmupTest, TheFirstPaintWritesToTheWarmedStoreWhosePixelsItLeftAlone)
{
    TopLevel window;
    window.resize(320, 200);
    window.create();
    window.backingStore()->resize(window.size());
    QImage *image = static_cast<QImage *>(window.backingStore()->paintDevice());
    ASSERT_NE(image, nullptr);
    image->fill(QColor(12, 34, 56));
    // Compared after the first real paint: the same pointer means that paint reused this buffer
    // instead of allocating a new one.
    const uchar *warmedBits = image->constBits();
    {
        TBackingStoreWarmup warmup(&window);
        // Equal to sizeInBytes, so the warmup covered every line of the 320 by 200 store, not a
        // part of it.
        EXPECT_EQ(warmup.WarmedBytes(), image->sizeInBytes());
    }
    EXPECT_EQ(image->pixelColor(0, 0), QColor(12, 34, 56));
    EXPECT_EQ(image->pixelColor(319, 199), QColor(12, 34, 56)) << "the worker only reads";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // repaint paints at once, so the store can be checked right after the first paint without
    // running the event loop.
    window.repaint();
    ASSERT_NE(StoreImage(window), nullptr);
    EXPECT_EQ(StoreImage(window)->constBits(), warmedBits) << "the first paint kept the warmed store";
}

TEST(BackingStoreWarmupTest, WarmsAStoreOfTheWindowsSizeWhenItHadNone)
{
    TopLevel window;
    window.resize(200, 120);
    window.create();
    // No resize of the store beforehand here, so the size checked below comes from the warmup
    // itself.
    TBackingStoreWarmup warmup(&window);
    EXPECT_EQ(window.backingStore()->size(), QSize(200, 120));
    ASSERT_NE(StoreImage(window), nullptr);
    EXPECT_EQ(warmup.WarmedBytes(), StoreImage(window)->sizeInBytes());
}

// The display server makes its part of the store from the requests that give the store its
// size: they go out once the store has the window's size, not before.
TEST(BackingStoreWarmupTest, SendsTheStoresRequestsToTheDisplayOnceTheStoreHasItsSize)
{
    TopLevel window;
    window.resize(240, 130);
    window.create();
    QList<QSize> storeSizeWhenSent;
    // The callback records the store's size when it runs; a single entry equal to 240 by 130 shows
    // it ran once and only after the store was sized.
    TBackingStoreWarmup warmup(&window, [&] { storeSizeWhenSent.append(window.backingStore()->size()); });
    EXPECT_EQ(storeSizeWhenSent, QList<QSize>{QSize(240, 130)});
}

TEST(BackingStoreWarmupTest, LeavesAnythingButACreatedTopLevelWindowAlone)
{
    TopLevel notCreated;
    notCreated.resize(100, 100);
    TopLevel created;
    created.create();
    auto *child = new QWidget(&created);
    int sent = 0;
    const auto send = [&sent] { ++sent; };

    // Each warmup is a temporary built and destroyed within its expression; zero bytes means it
    // did nothing for that widget.
    EXPECT_EQ(TBackingStoreWarmup(nullptr, send).WarmedBytes(), 0);
    EXPECT_EQ(TBackingStoreWarmup(&notCreated, send).WarmedBytes(), 0);
    EXPECT_EQ(notCreated.backingStore(), nullptr) << "no window is created for it";
    EXPECT_EQ(TBackingStoreWarmup(child, send).WarmedBytes(), 0);
    EXPECT_EQ(sent, 0) << "nothing to send for them";
}

// Off an X11 display there is no connection to send on, and nothing breaks.
TEST(BackingStoreWarmupTest, WithoutAnX11DisplayNothingIsSent)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(SendPendingDisplayRequests());
}

} // namespace
