// The capacity edit against the fake server: the scheme is loaded, edited in the grid with its
// pick-lists and navigator, totalled, and saved whole; failures keep what the cashier did.

#include "DayViewFixture.h"
#include "DemoProgramme.h"
#include "ui/TLComponents.h"
#include "ui/TLGridEditing.h"
#include "ui/TLGridModel.h"
#include "ui/TLGrids.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "sales/uFormEditCapacity.h"
#include "support/WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The id given to the fake show; it becomes the current show and is checked against the showId
// header of both the load and the save requests.
constexpr int ShowId = 4711;

// Each test starts logged in as a manager, with one show on the fake server that has two ranks and
// three capacity rows, and with that show's status already loaded. The dialog opens only when a
// test calls open().
class CapacityEditTest : public DayViewFixture {
protected:
    void SetUp() override
    {
        DayViewFixture::SetUp();
        login(QStringLiteral("manager"));
        // If the login failed fatally, the show is not set up, so the test stops here rather than
        // running on an empty programme.
        if (HasFatalFailure())
            return;
        FakeShow show;
        show.id = ShowId;
        show.title = QStringLiteral("Schema");
        show.start = QDateTime::currentDateTime().addDays(1);
        show.end = show.start.addSecs(7200);
        show.ranks = {{DemoIds::RankFirst, QStringLiteral("1e rang"), 1}, {DemoIds::RankSecond, QStringLiteral("2e rang"), 2}};
        // The counts 220, 6 and 150 make the count footer read 376 on opening. Every internet
        // count is 0, so that footer reads 0.
        show.capacities = {{DemoIds::RankFirst, DemoIds::GroupStalls, QStringLiteral("Parterre"), 220, 0, 0, 0},
                           {DemoIds::RankFirst, DemoIds::GroupWheelchair, QStringLiteral("Rolstoelplaatsen"), 6, 0, 0, 0},
                           {DemoIds::RankSecond, DemoIds::GroupBalcony, QStringLiteral("Balkon"), 150, 0, 0, 0}};
        server->state().programme.shows.append(show);
        CurrentShowId = ShowId;
        loadStatus();
    }

    void TearDown() override
    {
        // The dialog is closed and its deferred deletion processed before the host form goes, so
        // the dialog never outlives its parent. The QPointer is null if the dialog already deleted
        // itself.
        if (dialog)
            dialog->close();
        testsupport::processDeferredDeletes();
        host.reset();
        DayViewFixture::TearDown();
    }

    void loadStatus()
    {
        // The result stays empty until the callback runs. An ASSERT inside this void helper only
        // returns from the helper, not from the test.
        std::optional<TServerResult> result;
        module->ShowLoadStatus(ShowId, true, [&](const TServerResult &r) { result = r; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        ASSERT_FALSE(result->HasError());
    }

    void open()
    {
        host = std::make_unique<testsupport::HostForm>();
        // The dialog is parented to the host form, which open() recreates on every call; the
        // failure loop relies on this.
        dialog = TFormBase::CreateModalSubForm<TfrmEditCapacity>(host->get());
        dialog->show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->IsLoadDataBusy(); }));
        // Lets queued layout and paint events run, so the footer texts and the grid cells are in
        // place before the checks.
        QCoreApplication::processEvents();
    }

    QModelIndex cell(int row, const char *field) const
    {
        // The field name is turned into a column through the grid's table model, so the tests do
        // not depend on the column order.
        const int column = dialog->wwGridCapacities->GridModel()->memTableModel()->columnOfField(QString::fromLatin1(field));
        return dialog->wwGridCapacities->model()->index(row, column);
    }

    void set(int row, const char *field, int value)
    {
        // Writes through the grid's model, as a finished cell edit would. A failure names the
        // field.
        ASSERT_TRUE(dialog->wwGridCapacities->model()->setData(cell(row, field), value, Qt::EditRole)) << field;
    }

    QString footer(const char *field) const { return dialog->wwGridCapacities->FooterText(QString::fromLatin1(field)); }

    int saves() const { return int(server->requestsFor(QStringLiteral("SetCapacities")).size()); }

    void clickOk()
    {
        // A refused save can leave OK disabled for a while. Counting the saves before the click
        // lets the first wait (at most 2000 ms) tell a save still in flight from one already
        // answered.
        const int before = saves();
        QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
        if (dialog && dialog->btnYes->isEnabled() == false && saves() == before)
            testsupport::waitUntil([&] { return saves() > before || !dialog || !dialog->TableSetCapacities->IsBusy(); }, 2000);
        testsupport::waitUntil([&] { return !dialog || !dialog->TableSetCapacities->IsBusy(); });
        QCoreApplication::processEvents();
    }

    std::unique_ptr<testsupport::HostForm> host;
    QPointer<TfrmEditCapacity> dialog;
};

TEST_F(CapacityEditTest, EditsTotalsAndSavesTheWholeScheme)
{
    open();
    ASSERT_EQ(dialog->TableGetCapacities->recordCount(), 3);
    EXPECT_EQ(server->requestsFor(QStringLiteral("GetCapacities")).last().header("showId"), QString::number(ShowId));
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    // 220 + 6 + 150 = 376.
    EXPECT_EQ(footer("count"), "Totaal: 376");
    EXPECT_EQ(footer("countInternet"), "Totaal: 0");
    TTLGrid *grid = dialog->wwGridCapacities;
    // The totals as the footer paints them: each under its own column, whole.
    const QList<TPaintedText> totals = grid->Footer()->PaintedTexts();
    ASSERT_EQ(totals.size(), 2);
    const QHeaderView *header = grid->horizontalHeader();
    const int countColumn = grid->GridModel()->memTableModel()->columnOfField(QStringLiteral("count"));
    EXPECT_EQ(totals.front().Text, "Totaal: 376");
    // The first painted total must lie within the count column's horizontal span.
    EXPECT_GE(totals.front().Rect.left(), header->sectionViewportPosition(countColumn));
    EXPECT_LE(totals.front().Rect.right(), header->sectionViewportPosition(countColumn) + header->sectionSize(countColumn));
    for (const TPaintedText &total : totals)
        EXPECT_FALSE(total.Cut) << total.Text.toStdString();
    EXPECT_EQ(grid->CellText(0, 0), "1e rang");
    EXPECT_EQ(grid->CellText(1, 2), "Balkon");

    set(0, "count", 40);
    set(0, "countInternet", 10);
    set(1, "count", 60);
    set(1, "countInternet", 20);
    // Deleting updates both totals at once.
    const int balconyId = dialog->TableGetCapacities->valueAt(2, "id").toInt();
    // Selects the third record, the balcony row read at index 2 just above, so the navigator
    // deletes that row and its id can be looked for in the saved body.
    dialog->TableGetCapacities->setRecNo(3);
    QTest::mouseClick(dialog->Navigator->btnDelete, Qt::LeftButton);
    // After the deletion the totals are 40 + 60 = 100 and 10 + 20 = 30.
    EXPECT_EQ(footer("count"), "Totaal: 100");
    EXPECT_EQ(footer("countInternet"), "Totaal: 30");

    // A new row: the rank chosen from its list, which opens as the cell is entered; no group.
    QTest::mouseClick(dialog->Navigator->btnInsert, Qt::LeftButton);
    // Two rows are left after the deletion, plus the inserted one, which makes three.
    ASSERT_EQ(dialog->TableGetCapacities->recordCount(), 3);
    grid->setCurrentIndex(cell(2, "rankId"));
    grid->edit(cell(2, "rankId"));
    auto *pick = grid->findChild<QComboBox *>(QStringLiteral("PickList"));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pick->view()->isVisible(); }));
    EXPECT_EQ(pick->count(), 2);
    pick->setCurrentIndex(pick->findText("2e rang"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. It
    // is emitted here so the grid takes the rank as if it were picked.
    Q_EMIT pick->activated(pick->currentIndex());
    QCoreApplication::processEvents();
    set(2, "count", 5);
    EXPECT_EQ(grid->CellText(0, 2), "2e rang");
    // The earlier 100 plus the new row's 5 gives 105.
    EXPECT_EQ(footer("count"), "Totaal: 105");

    // Without a group the server refuses: the dialog stays with the edited rows.
    clickOk();
    // The refused save still reaches the server exactly once. The dialog keeps its rows, its
    // totals and an enabled OK.
    ASSERT_EQ(saves(), 1);
    const RecordedRequest sent = server->requestsFor(QStringLiteral("SetCapacities")).last();
    EXPECT_EQ(sent.header("showId"), QString::number(ShowId));
    EXPECT_TRUE(sent.header("Content-Type").startsWith("application/json"));
    const QByteArray body = sent.body;
    // The new row has Id 0 and CapacityGroupId 0, since it was never saved and no group was
    // chosen.
    EXPECT_TRUE(body.contains(R"("Id":0,"RankId":2,"CapacityGroupId":0,"Count":5,"CountInternet":0)")) << body.constData();
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonValue &row : rows) {
        // The deleted balcony row is absent from the body. Each remaining row carries exactly five
        // keys, with Count sent as a number.
        EXPECT_NE(row["Id"].toInt(), balconyId);
        EXPECT_EQ(row.toObject().keys().size(), 5);
        EXPECT_TRUE(row["Count"].isDouble());
    }
    EXPECT_EQ(rows[0]["Count"].toInt(), 40);
    EXPECT_EQ(rows[0]["CountInternet"].toInt(), 10);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_EQ(dialog->TableGetCapacities->recordCount(), 3);
    EXPECT_EQ(footer("count"), "Totaal: 105");
    EXPECT_TRUE(dialog->btnYes->isEnabled());

    int reloads = 0;
    // Counts the reload events; a successful save must send exactly one.
    listen<TReloadShowStatus>([&](const TReloadShowStatus &) { ++reloads; });
    set(2, "capacityGroupId", DemoIds::GroupBalcony);
    clickOk();
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(!dialog || dialog->IsClosing());

    // What the server now reports is the saved scheme.
    loadStatus();
    MemTable *available = module->TableCapacitiesAvailable;
    ASSERT_EQ(available->recordCount(), 3);
    QList<int> places;
    for (int row = 0; row < available->recordCount(); ++row)
        places << available->valueAt(row, "capacity").toInt();
    // The server's row order is not assumed. Sorting gives 5, 40 and 60: the balcony's 150 is
    // gone, and the new row counts once it has a group.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (QList<int>{5, 40, 60}));
}

// Nothing that a failed load left can be saved: it would wipe the show's capacities.
TEST_F(CapacityEditTest, AFailedLoadNeverSaves)
{
    // The three failures are an HTTP 500, a broken answer, and an HTTP 200 whose status 2 carries
    // a message.
    const std::function<void()> failures[] = {
        [&] { server->script500(QStringLiteral("GetCapacities")); },
        [&] { server->scriptBroken(QStringLiteral("GetCapacities")); },
        [&] { server->scriptStatus(QStringLiteral("GetCapacities"), 200, 2, QStringLiteral("Geen toegang")); },
    };
    for (const auto &fail : failures) {
        fail();
        open();
        EXPECT_FALSE(dialog->SchemeLoaded());
        EXPECT_FALSE(dialog->btnYes->isEnabled());
        // DoOk is called directly because OK is disabled and a click would not reach it. Even so,
        // nothing may be sent.
        dialog->DoOk();
        QCoreApplication::processEvents();
        EXPECT_EQ(saves(), 0);
        EXPECT_FALSE(dialog->IsClosing());
        dialog->close();
        testsupport::processDeferredDeletes();
        host.reset();
        // The dialog, host and scripts are cleared so that the next failure starts from a clean
        // dialog and an unscripted server.
        server->clearScripts();
    }
}

TEST_F(CapacityEditTest, TheRightIsCheckedAgainOnOk)
{
    open();
    ASSERT_TRUE(dialog->btnYes->isEnabled());
    // Removes the role record for this right after the dialog has opened with OK enabled. OK must
    // check the right again, refuse, and leave the dialog open.
    ASSERT_TRUE(module->TableRoles->locate("Rol", "ContigentenInKassaAanpassen", LocateOption::CaseInsensitive));
    module->TableRoles->deleteRecord();
    clickOk();
    EXPECT_EQ(saves(), 0);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsClosing());
}

} // namespace
