/*
 * Tests the frame factory's registry. A kind with no creator gives no frame and no dialog. A
 * registered frame is built under the given parent and reached through its port until its widget
 * dies. A frame that lacks the requested port is refused and deleted. Registering a dialog kind
 * again replaces its creator, and an empty creator removes the kind.
 */
#include "TestFrames.h"

#include "ui/FrameFactory.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace salestest {
namespace {

TEST(FrameFactory, UnregisteredKindsGiveNothing)
{
    TFrameFactory factory;
    QWidget parent;
    EXPECT_FALSE(factory.HasFrame(TMainFrameKind::Roommap));
    // With nothing registered, CreateFrame gives an empty reference, which tests false.
    EXPECT_FALSE(factory.CreateFrame<IRoommapFrame>(TMainFrameKind::Roommap, &parent));
    EXPECT_EQ(factory.OpenDialog(TMainDialogKind::CashBooks, {}), nullptr);
}

TEST(FrameFactory, CreatesTheRegisteredFrameAsItsPortWithTheParentGiven)
{
    TFrameFactory factory;
    Journal journal;
    RegisterAllTestFrames(factory, journal);
    QWidget parent;
    TFrameRef<IRoommapFrame> roommap = factory.CreateFrame<IRoommapFrame>(TMainFrameKind::Roommap, &parent);
    ASSERT_TRUE(roommap);
    EXPECT_EQ(roommap.widget()->parentWidget(), &parent);
    roommap->InitSeatMap();
    EXPECT_EQ(journal.calls, QStringList{QStringLiteral("TFrameRoommap.InitSeatMap")});
    EXPECT_EQ(journal.created[TMainFrameKind::Roommap], 1);

    // The reference follows the widget: once it is gone, the port is gone too.
    roommap.destroy();
    EXPECT_FALSE(roommap);
    TFrameRef<IOneDayFrame> day = factory.CreateFrame<IOneDayFrame>(TMainFrameKind::OneDay, &parent);
    // Deleting the widget by hand, without destroy(), empties the reference just the same.
    delete day.widget();
    EXPECT_FALSE(day);
    EXPECT_EQ(day.get(), nullptr);
}

TEST(FrameFactory, FrameOfTheWrongPortIsRefusedAndFreed)
{
    TFrameFactory factory;
    Journal journal;
    QPointer<QWidget> made;
    // The Roommap creator builds a OneDayFrame, so the frame lacks the IRoommapFrame port and is
    // refused.
    factory.RegisterFrame(TMainFrameKind::Roommap, [&](QWidget *parent) -> TMainFrame * {
        auto *frame = new OneDayFrame(QStringLiteral("wrong"), journal, parent);
        made = frame;
        return frame;
    });
    QWidget parent;
    EXPECT_FALSE(factory.CreateFrame<IRoommapFrame>(TMainFrameKind::Roommap, &parent));
    // made is a QPointer, so it reads null once the factory has deleted the refused frame.
    EXPECT_FALSE(made) << "nobody else would free it";
}

TEST(FrameFactory, LaterRegistrationReplacesAndEmptyCreatorRemoves)
{
    TFrameFactory factory;
    int opened = 0;
    factory.RegisterDialog(TMainDialogKind::About, [&](const TDialogRequest &) -> QWidget * {
        opened = 1;
        return nullptr;
    });
    factory.RegisterDialog(TMainDialogKind::About, [&](const TDialogRequest &) -> QWidget * {
        opened = 2;
        return nullptr;
    });
    factory.OpenDialog(TMainDialogKind::About, {});
    EXPECT_EQ(opened, 2);
    // An empty creator removes the kind instead of storing a creator that does nothing.
    factory.RegisterDialog(TMainDialogKind::About, {});
    EXPECT_FALSE(factory.HasDialog(TMainDialogKind::About));
}

} // namespace
} // namespace salestest
