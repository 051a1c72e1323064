// The show information dialog against the fake server: its rows filled from "GetEvent", and
// the empty rows of a failed request.

#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "ui/uFormBase.h"
#include "sales/uFormEventInfo.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the event information dialog as a modal subform of a host form, for the current show of a
// till that is already logged in.
class EventInfoDialogTest : public testsupport::LoggedInTillFixture {
protected:
    // Destroys the host first and runs deferred deletes, so the dialog is gone before the
    // logged-in session is torn down.
    void TearDown() override
    {
        host.reset();
        testsupport::processDeferredDeletes();
        LoggedInTillFixture::TearDown();
    }

    // Waits until the dialog's data load has finished, so every row already holds the answer, or
    // the failure, of the GetEvent request.
    TFrmEventInfo *open()
    {
        host = std::make_unique<testsupport::HostForm>();
        dialog = TFormBase::CreateModalSubForm<TFrmEventInfo>(host->get());
        dialog->show();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->IsLoadDataBusy(); }));
        return dialog;
    }

    // A caption without a row gives "<no row>", which tells a missing row apart from one that is
    // present but empty.
    QString value(const char *caption) const
    {
        QLabel *label = dialog->ValueLabel(QString::fromUtf8(caption));
        return label ? label->text() : QStringLiteral("<no row>");
    }

    std::unique_ptr<testsupport::HostForm> host;
    // QPointer becomes null once the dialog is deleted, which is what lets the close check see the
    // deletion.
    QPointer<TFrmEventInfo> dialog;
};

// Sets the break lengths, viewing advice, performer and memo on the first fake show, then checks
// each row against that show's fields.
TEST_F(EventInfoDialogTest, ShowsTheEventOfTheCurrentShowRowByRow)
{
    FakeShow &show = server->state().programme.shows[0];
    show.lengthPreShow = 10;
    show.lengthPause = 15;
    show.lengthAfterShow = 5;
    show.event.watchAdvice = QStringLiteral("AL");
    show.event.performer = QStringLiteral("Toneelgroep Test");
    show.memo = QStringLiteral("Een avond vol verrassingen.");
    CurrentShowId = show.id;
    open();
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("showId")), QString::number(show.id));
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Algemene informatie"));
    EXPECT_FALSE(dialog->btnNo->isVisible());
    EXPECT_EQ(value("Titel:"), show.title);
    EXPECT_EQ(value("Subtitel:"), show.subTitle);
    EXPECT_EQ(value("Datum:"), show.start.toString(QStringLiteral("d-M-yyyy")));
    EXPECT_EQ(value("Start:"), show.start.toString(QStringLiteral("H:mm")));
    EXPECT_EQ(value("Eind:"), show.end.toString(QStringLiteral("H:mm")));
    EXPECT_EQ(value("Locatie:"), show.location);
    EXPECT_EQ(value("V/P/N:"), QStringLiteral("10 / 15 / 5"));
    EXPECT_EQ(value("Kijkwijzer:"), QStringLiteral("AL"));
    EXPECT_EQ(value("Uitvoerder:"), QStringLiteral("Toneelgroep Test"));
    EXPECT_EQ(dialog->lblText->text(), show.memo);
    // Plain text format shows the memo as written, without interpreting it as rich text.
    EXPECT_EQ(dialog->lblText->textFormat(), Qt::PlainText);

    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    testsupport::processDeferredDeletes();
    // Clicking Yes closes the dialog and deletes it once the deferred deletes have run.
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(EventInfoDialogTest, AFailedRequestLeavesTheRowsEmpty)
{
    CurrentShowId = server->state().programme.shows[0].id;
    // GetEvent answers with status 500, so every row stays empty but the Yes button can still
    // close the dialog.
    server->script500(QStringLiteral("GetEvent"));
    open();
    EXPECT_EQ(value("Titel:"), QString());
    EXPECT_EQ(value("V/P/N:"), QString());
    EXPECT_TRUE(dialog->lblText->text().isEmpty());
    EXPECT_TRUE(dialog->btnYes->isEnabled());
}

TEST(EventInfoVpnTest, JoinsTheThreeLengthsWithSeparators)
{
    EXPECT_EQ(TFrmEventInfo::VpnText(QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("5")), QStringLiteral("10 / 15 / 5"));
    // Empty parts still keep both separators.
    EXPECT_EQ(TFrmEventInfo::VpnText({}, {}, {}), QStringLiteral(" /  / "));
}

} // namespace
