/*
 * Tests the dialog protocol of TDialogBase through TLateDialog. TLateDialog's LoadData only
 * counts, and its FinishLoading calls the base LoadData later, as if data arrived afterwards.
 * While loading, OK and cancel are disabled, Escape is swallowed, a busy mask shows and the
 * content's graphics effect is on. Finishing reverses this and focuses OK. Counters hooks OnOk,
 * OnCancel and OnBeforeClose to check that a refused OK reports nothing and that cancel runs once.
 * The last test removes the message box service to check that the platform boxes answer through
 * callbacks.
 */
#include "ui/TLComponents.h"
#include "core/MessageBoxService.h"
#include "ui/uFormDialogBase.h"
#include "support/WidgetTestSupport.h"

#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testsupport::HostForm;
using testsupport::processDeferredDeletes;

namespace {

// A dialog whose data arrive later (as from a request's completion), and whose OK refuses
// until its box is filled.
class TLateDialog : public TDialogBase {
public:
    // Name goes into LayoutContent, the area the loading effect covers, and is the box whose
    // emptiness decides whether OK is accepted.
    TLateDialog()
    {
        auto *layout = new QVBoxLayout(LayoutContent);
        Name = new QLineEdit(LayoutContent);
        layout->addWidget(Name);
    }

    // Counts without calling the base, so the dialog stays in its loading state until
    // FinishLoading runs the base LoadData.
    void LoadData() override { ++LoadCalls; }
    void FinishLoading() { TDialogBase::LoadData(); }

    // Closes only when Name has text. An empty box leaves OK refused, and the tests show OnOk and
    // OnBeforeClose then do not fire.
    void DoOk() override
    {
        ++DoOkCalls;
        if (!Name->text().isEmpty())
            close();
    }
    void DoCancel() override
    {
        ++DoCancelCalls;
        // Calls the base so the normal cancel path, which the tests see through OnCancel and the
        // close, still runs after counting.
        TDialogBase::DoCancel();
    }

    QLineEdit *Name = nullptr;
    int LoadCalls = 0;
    int DoOkCalls = 0;
    int DoCancelCalls = 0;
};

struct Counters {
    int ok = 0;
    int cancel = 0;
    int beforeClose = 0;
    // Each handler only counts, so a test can check how often each fired.
    void Attach(TDialogBase *dialog)
    {
        dialog->OnOk = [this] { ++ok; };
        dialog->OnCancel = [this] { ++cancel; };
        dialog->OnBeforeClose = [this] { ++beforeClose; };
    }
};

TEST(DialogProtocol, WhileLoadingButtonsAndEscapeWaitAndContentIsHidden)
{
    testsupport::ManualTimers timers;
    HostForm host;
    // Opened from another dialog, so an Escape passed on would close that one.
    auto *outer = TFormBase::CreateModalSubForm<TDialogBase>(host.get());
    outer->show();
    // The loading dialog is a sub-form of outer, so the Escape check below also shows whether the
    // key leaks to outer.
    auto *dialog = TFormBase::CreateModalSubForm<TLateDialog>(outer);
    Counters counters;
    counters.Attach(dialog);
    dialog->show();

    // Showing the dialog called LoadData once; since it only counted, the dialog is still busy.
    EXPECT_EQ(dialog->LoadCalls, 1);
    EXPECT_TRUE(dialog->IsLoadDataBusy());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_FALSE(dialog->btnNo->isEnabled());
    EXPECT_TRUE(dialog->IsBusyMaskShown());
    ASSERT_NE(dialog->LayoutContent->graphicsEffect(), nullptr);
    EXPECT_TRUE(dialog->LayoutContent->graphicsEffect()->isEnabled());

    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(counters.cancel, 0);
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_FALSE(outer->IsClosing()) << "Escape while loading must not reach the host either";

    // Runs the base LoadData, which ends the busy state: buttons come back, the mask and effect
    // go, and focus lands on OK.
    dialog->FinishLoading();
    EXPECT_FALSE(dialog->IsLoadDataBusy());
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    EXPECT_TRUE(dialog->btnNo->isEnabled());
    EXPECT_FALSE(dialog->IsBusyMaskShown());
    EXPECT_FALSE(dialog->LayoutContent->graphicsEffect()->isEnabled());
    EXPECT_EQ(dialog->focusWidget(), dialog->btnYes);
    dialog->close();
}

TEST(DialogProtocol, RefusedOkKeepsTheDialogAndReportsNothing)
{
    HostForm host;
    auto *dialog = TFormBase::CreateModalSubForm<TLateDialog>(host.get());
    Counters counters;
    counters.Attach(dialog);
    dialog->show();
    dialog->FinishLoading();

    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(dialog->DoOkCalls, 1);
    EXPECT_EQ(counters.ok, 0);
    EXPECT_FALSE(dialog->IsClosing());
    // A refused OK keeps the host's modal mask up; the mask goes only once the dialog really
    // closes.
    EXPECT_TRUE(host->IsFormModalMaskShown());

    dialog->Name->setText(QStringLiteral("Jansen"));
    QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
    EXPECT_EQ(dialog->DoOkCalls, 2);
    EXPECT_EQ(counters.ok, 1);
    EXPECT_EQ(counters.beforeClose, 1);
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_FALSE(host->IsFormModalMaskShown());
}

TEST(DialogProtocol, CancelRunsDoCancelThenOnCancelOnceAndClosesOnce)
{
    HostForm host;
    // A QPointer turns null when the dialog is deleted, which is how the test sees the closed
    // dialog freed after deferred deletes run.
    QPointer<TLateDialog> dialog = TFormBase::CreateModalSubForm<TLateDialog>(host.get());
    Counters counters;
    counters.Attach(dialog);
    dialog->show();
    dialog->FinishLoading();

    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    EXPECT_EQ(dialog->DoCancelCalls, 1);
    EXPECT_EQ(counters.cancel, 1);
    EXPECT_EQ(counters.ok, 0);
    EXPECT_EQ(counters.beforeClose, 1);
    processDeferredDeletes();
    EXPECT_FALSE(dialog);
}

TEST(DialogProtocol, EscapeCanBeSwitchedOff)
{
    HostForm host;
    auto *dialog = TFormBase::CreateModalSubForm<TLateDialog>(host.get());
    Counters counters;
    counters.Attach(dialog);
    // Switched off before showing and on again later, which shows the flag is read at each Escape
    // press.
    dialog->EscapeKeyCanClose = false;
    dialog->show();
    dialog->FinishLoading();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(counters.cancel, 0);
    EXPECT_EQ(dialog->DoCancelCalls, 0);
    EXPECT_FALSE(dialog->IsClosing());

    dialog->EscapeKeyCanClose = true;
    // Escape typed in a box of the dialog reaches the dialog.
    QTest::keyClick(dialog->Name, Qt::Key_Escape);
    EXPECT_EQ(counters.cancel, 1);
    EXPECT_EQ(dialog->DoCancelCalls, 1);
    EXPECT_TRUE(dialog->IsClosing());
}

TEST(DialogProtocol, ShowingTheHostAgainDoesNotLoadAgain)
{
    HostForm host;
    auto *dialog = TFormBase::CreateModalSubForm<TLateDialog>(host.get());
    dialog->show();
    dialog->FinishLoading();
    // Hiding and showing the host shows the dialog again; LoadCalls staying at 1 means loading is
    // not repeated for a later show.
    host->hide();
    host->show();
    EXPECT_EQ(dialog->LoadCalls, 1);
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    dialog->close();
}

TEST(DialogProtocol, DialogKeepsItsMinimumSizeAndFitsItsHost)
{
    HostForm host;
    auto *dialog = TFormBase::CreateModalSubForm<TDialogBase>(host.get());
    dialog->show();
    EXPECT_GE(dialog->width(), 430);
    EXPECT_GE(dialog->height(), 400);
    // The dialog's geometry is in host coordinates, so it must fall inside host->rect().
    EXPECT_TRUE(host->rect().contains(dialog->geometry()));
    EXPECT_EQ(dialog->btnYes->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->btnNo->text(), QStringLiteral("Annuleren"));
    dialog->close();
}

} // namespace

namespace {

TEST(PlatformMessageBox, AnswersThroughItsCallbackWithoutBlocking)
{
    // The platform's own box, not a scripted one.
    std::unique_ptr<TMessageBoxService> previous = setMessageBoxService(nullptr);
    HostForm host;
    QList<bool> answers;
    AskPlatformQuestion(host.get(), QStringLiteral("Bevestigen"), QStringLiteral("Zeker?"),
                        [&](bool yes) { answers.append(yes); });
    // Still here: the question is open, nothing answered.
    EXPECT_TRUE(answers.isEmpty());
    // The question returns at once, so its box can be found as a child of the host and answered by
    // a click.
    auto *box = host->findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Zeker?"));
    QAbstractButton *yes = box->button(QMessageBox::Yes);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->text(), QStringLiteral("Ja"));
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(answers, QList<bool>{true});

    int closed = 0;
    ShowPlatformMessage(host.get(), TMessageBoxKind::Warning, QStringLiteral("Printer"), QStringLiteral("Geen verbinding"),
                        [&] { ++closed; });
    // Runs deferred deletes so the answered question box is gone and only the new message box
    // remains.
    processDeferredDeletes();
    const auto boxes = host->findChildren<QMessageBox *>();
    ASSERT_EQ(boxes.size(), 1) << "the answered box freed itself";
    // Escape closes the message and calls its callback once.
    QTest::keyClick(boxes.first(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    setMessageBoxService(std::move(previous));
}

} // namespace
