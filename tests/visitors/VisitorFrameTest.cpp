// The visitor tab against the fake server: the member's forms, the rows each form context
// shows or requires, the required-fields text, saving a new and a loaded visitor (pickers and
// password as they must travel), the photo after the update, a failed upload, and the address
// look-up.

#include "VisitorFrameFixture.h"

#include "VisitorResources.h"
#include "visitors/CameraView.h"
#include "visitors/VisitorCamera.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameAssociation.h"
#include "visitors/uFrameHierarchy.h"
#include "core/VeltrixRest.h"
#include "visitors/uDmVisitorEdit.h"
#include "visitors/uFrameVisitor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds on the frame fixture and adds helpers to shape the server's member options and form
// contexts, to build the tab for a new or loaded visitor, and to save and wait; `updated` collects
// the ids the tab reports after each save that went through.
class VisitorFrameTest : public visitorstest::VisitorFrameFixture {
protected:
    // Changes only the fake server's copy of the member options, so it is called before frame()
    // builds the tab; the gender test also writes the member table itself because its session is
    // already logged in.
    void setOption(const char *name, const QJsonValue &value)
    {
        server->state().member.options.insert(QString::fromLatin1(name), value);
    }
    // Sets one field's code inside one form's context and leaves that form's other field codes and
    // all other forms as they are.
    void setContext(const char *form, const char *field, const char *code)
    {
        // A reference, so the edits land in the server's state rather than in a copy.
        QJsonObject &contexts = server->state().visitorFormContexts;
        // value() hands back a copy, or an empty object when the form has no context yet, so the
        // field is added to that copy.
        QJsonObject context = contexts.value(QString::fromLatin1(form)).toObject();
        context.insert(QString::fromLatin1(field), QString::fromLatin1(code));
        // Writing the copy back is what makes the change stick; without it the new code would be
        // lost.
        contexts.insert(QString::fromLatin1(form), context);
    }

    // Logs in, loads the reference tables and builds the tab as the start of work does.
    TFrameVisitor *frame(int visitorId = 0)
    {
        // The login has to come before the reference tables load and before the tab is built,
        // which reads both.
        login();
        preLoad();
        // An id of 0 leaves no visitor loaded, so the tab opens on a new one.
        if (visitorId)
            loadVisitor(visitorId);
        // The callback is set after createFrame(), so it only catches saves made by the test
        // itself.
        createFrame()->VisitorUpdated = [this](int id) { updated.append(id); };
        return m_frame;
    }

    // The tab index is the enum value cast to int, so the enum's order has to match the tab
    // control's order.
    void selectTab(TVisitorTab tab) { m_frame->TabControl->setCurrentIndex(int(tab)); }

    void saveAndWait()
    {
        // Counting beforehand lets a second save in the same test wait for its own request rather
        // than an earlier one.
        const int before = requestCount("UpdateVisitor");
        QTest::mouseClick(m_frame->btnSave, Qt::LeftButton);
        // Both conditions are needed: the request alone can be out while the save is still
        // running, and the save button comes back only when the round trip is over.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return requestCount("UpdateVisitor") > before && m_frame->btnSave->isEnabled();
        }));
    }

    // The camera runs and has shown a frame.
    void cameraRunning()
    {
        // The QPointer is filled by the backend factory only once the tab starts its camera, so it
        // stays null until the pass form is shown.
        ASSERT_TRUE(testsupport::waitUntil([&] { return camera && camera->IsActive(); }));
        // Sends the fake backend's still image as one frame; nothing arrives until this is called.
        ASSERT_TRUE(camera->PlayFrame());
        // Taking a photo is only enabled after a frame has been shown.
        ASSERT_TRUE(testsupport::waitUntil([&] { return m_frame->btnTakePhoto->isEnabled(); }));
    }

    // Takes the most recent update request, so callers save first.
    RecordedRequest lastUpdate() const { return server->requestsFor(QStringLiteral("UpdateVisitor")).last(); }

    QList<int> updated;
};

} // namespace

TEST_F(VisitorFrameTest, TheMembersTabsChooseTheFormsAndTheFirstOneOpens)
{
    // A semicolon list of form codes; the form at index 0 is not listed, so its tab stays hidden
    // and the first listed form opens.
    setOption("VisitorTabs", QStringLiteral("NORMAAL;PAS"));
    TFrameVisitor *f = frame();
    EXPECT_FALSE(f->TabControl->isTabVisible(0));
    EXPECT_TRUE(f->TabControl->isTabVisible(1));
    EXPECT_TRUE(f->TabControl->isTabVisible(2));
    EXPECT_EQ(f->ActiveTab(), TVisitorTab::Normal);
    // The photo column belongs only to the pass form.
    EXPECT_FALSE(f->PhotoColumn->isVisible());

    selectTab(TVisitorTab::Pass);
    EXPECT_TRUE(f->PhotoColumn->isVisible());
    // The target frame in the camera view appears only once the camera delivers a frame, not when
    // the tab opens.
    EXPECT_FALSE(f->CameraView->TargetVisible()) << "the target frame waits for the camera";
    cameraRunning();
    EXPECT_TRUE(f->CameraView->TargetVisible());

    // Goes back to the first visible tab, which is the normal form here, not the hidden quick
    // form.
    f->SetActiveTabToFirst();
    EXPECT_EQ(f->ActiveTab(), TVisitorTab::Normal);
}

TEST_F(VisitorFrameTest, WithoutTheOptionAllFormsShowAndTheQuickOneOpens)
{
    // An empty value counts as no list at all: every form shows and the one at index 0 opens.
    setOption("VisitorTabs", QString());
    TFrameVisitor *f = frame();
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_TRUE(f->TabControl->isTabVisible(tab)) << tab;
    EXPECT_EQ(f->ActiveTab(), TVisitorTab::Quick);
    // The demo's quick form: last name required, the address hidden.
    EXPECT_TRUE(f->IsRequired(f->edtLastname));
    // RowOf gives a null pointer for a hidden row, so the row checks read as booleans.
    EXPECT_FALSE(f->RowOf(QStringLiteral("streetName")));
    EXPECT_TRUE(f->RowOf(QStringLiteral("email")));
}

TEST_F(VisitorFrameTest, WithoutContextsEveryRowIsOptional)
{
    // With no contexts at all, every row shows and none is marked required.
    server->state().visitorFormContexts = QJsonObject();
    TFrameVisitor *f = frame();
    for (const char *field : {"email", "newsletter", "gender", "organisation", "lastName", "streetName", "dateOfBirth",
                              "password", "bankAccount", "notes"})
        EXPECT_TRUE(f->RowOf(QString::fromLatin1(field))) << field;
    for (QLineEdit *edit : {f->edtEmail, f->edtLastname, f->edtCity})
        EXPECT_FALSE(f->IsRequired(edit));
    EXPECT_FALSE(f->IsRequired(f->dateBirth));
    EXPECT_TRUE(f->GenresContainer->isVisible());
    EXPECT_TRUE(f->CharacteristicsContainer->isVisible());
}

TEST_F(VisitorFrameTest, ARequiredCodeOnARowWithoutAnEditControlIsShownNotRequired)
{
    // These rows get the code that the test name calls required; the contexts are for the form
    // named tilloraSnel, which the assertion below expects to be the one that opens.
    for (const char *field : {"newsletter", "gender", "password", "notes", "interests", "characteristics"})
        setContext("tilloraSnel", field, "3");
    // The last check below shows that code 0 hides the row.
    setContext("tilloraSnel", "email", "0");
    setContext("tilloraSnel", "lastName", "1");
    TFrameVisitor *f = frame();
    ASSERT_EQ(f->ActiveTab(), TVisitorTab::Quick);
    for (const char *field : {"newsletter", "gender", "password", "notes"})
        EXPECT_TRUE(f->RowOf(QString::fromLatin1(field))) << field;
    // The switch, the password and the memo have no edit control to be required, so they show but
    // are not marked.
    EXPECT_FALSE(f->IsRequired(f->swMailingList));
    EXPECT_FALSE(f->IsRequired(f->edtPassword));
    EXPECT_FALSE(f->IsRequired(f->memoNotes));
    EXPECT_FALSE(f->RowOf(QStringLiteral("email")));

    // Nothing required is empty: the save goes out.
    f->edtLastname->setText(QStringLiteral("Mulder"));
    // Only the last name is filled; an empty validation text afterwards means nothing held the
    // save back.
    saveAndWait();
    EXPECT_TRUE(f->ValidationText().isEmpty());
}

TEST_F(VisitorFrameTest, AClearedDateOrABlankTextBlocksTheSaveWithTheExactText)
{
    // On the pass form this visitor's date of birth is required and starts out filled.
    TFrameVisitor *f = frame(DemoHistoryVisitorId);
    selectTab(TVisitorTab::Pass);
    ASSERT_TRUE(f->IsRequired(f->dateBirth));
    ASSERT_FALSE(f->dateBirth->IsEmpty());
    QTest::mouseClick(f->dateBirth->btnClear, Qt::LeftButton);
    // Spaces only count as blank, so the first name is reported as missing.
    f->edtFirstname->setText(QStringLiteral("   "));
    QTest::mouseClick(f->btnSave, Qt::LeftButton);
    // The text has to match exactly: the first name comes before the date, and every entry, the
    // last included, ends in \r\n.
    EXPECT_EQ(f->ValidationText(),
              QStringLiteral("Verplicht(e) veld(en): \r\n - Voornaam\r\n - Geboortedatum\r\n"));
    EXPECT_TRUE(f->ValidationBox->isVisible());
    // Validation stops the save before anything is sent.
    EXPECT_EQ(requestCount("UpdateVisitor"), 0);

    QTest::mouseClick(f->btnCloseValidation, Qt::LeftButton);
    EXPECT_FALSE(f->ValidationBox->isVisible());
    // Another form is built without the old message.
    QTest::mouseClick(f->btnSave, Qt::LeftButton);
    selectTab(TVisitorTab::Normal);
    EXPECT_FALSE(f->ValidationBox->isVisible());
}

TEST_F(VisitorFrameTest, ANewVisitorFromTheQuickFormIsCreatedOnceWithoutAMadeUpBirthDate)
{
    // A new visitor has no number yet, so the number label is hidden and the history button is
    // disabled.
    TFrameVisitor *f = frame();
    ASSERT_EQ(f->ActiveTab(), TVisitorTab::Quick);
    EXPECT_TRUE(f->dateBirth->IsEmpty());
    EXPECT_FALSE(f->btnHistory->isEnabled());
    EXPECT_FALSE(f->lblNumber->isVisible());
    const int visitors = int(server->state().visitors.size());
    f->edtLastname->setText(QStringLiteral("Mulder"));
    saveAndWait();
    const RecordedRequest sent = lastUpdate();
    // An empty id header is what makes the server create a visitor instead of updating one.
    EXPECT_EQ(sent.header(QStringLiteral("id")), QString());
    // A save from the quick form is sent as a light user; the normal form sends False further
    // down.
    EXPECT_EQ(sent.header(QStringLiteral("IsLightUser")), QStringLiteral("True"));
    // The empty date goes out as this fixed value, and the last check shows the server keeps no
    // date for it.
    EXPECT_EQ(sent.header(QStringLiteral("dateOfBirth")), QStringLiteral("1899-12-30T00:00:00.000Z"));
    // The new id is reported after the answer comes back, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !updated.isEmpty(); }));
    EXPECT_EQ(int(server->state().visitors.size()), visitors + 1);
    const FakeVisitor *created = findVisitor(server->state(), updated.first());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->lastname, QStringLiteral("Mulder"));
    EXPECT_FALSE(created->dateOfBirth.isValid());
}

TEST_F(VisitorFrameTest, SavingALoadedVisitorKeepsPickersAndPasswordAsTheyAre)
{
    TFrameVisitor *f = frame(DemoHistoryVisitorId);
    // A copy is taken, because saving can change the record in the server's state.
    const FakeVisitor before = *findVisitor(server->state(), DemoHistoryVisitorId);
    // The password is never shown, and only a typed one goes out.
    EXPECT_TRUE(f->edtPassword->text().isEmpty());
    EXPECT_EQ(f->edtPassword->echoMode(), QLineEdit::Password);

    // On the quick form the pickers are hidden: the stored ids go back unchanged.
    ASSERT_EQ(f->ActiveTab(), TVisitorTab::Quick);
    // With the pickers hidden, the ids loaded with the visitor go back as they came, and an empty
    // password header leaves the stored password untouched.
    EXPECT_FALSE(f->GenresContainer->isVisible());
    saveAndWait();
    RecordedRequest sent = lastUpdate();
    EXPECT_EQ(sent.header(QStringLiteral("id")), QString::number(DemoHistoryVisitorId));
    EXPECT_EQ(sent.header(QStringLiteral("interests")), QStringLiteral("3"));
    EXPECT_EQ(sent.header(QStringLiteral("characteristics")), QStringLiteral("1,3"));
    EXPECT_EQ(sent.header(QStringLiteral("password")), QString());
    const FakeVisitor *after = findVisitor(server->state(), DemoHistoryVisitorId);
    EXPECT_EQ(after->password, before.password);
    EXPECT_EQ(after->interests, before.interests);
    EXPECT_EQ(after->characteristics, before.characteristics);

    // On the normal form the pickers show the visitor's ticks, a group included.
    f->Bind();
    selectTab(TVisitorTab::Normal);
    ASSERT_TRUE(f->GenresContainer->isVisible());
    EXPECT_EQ(f->fFrmGenres->SelectedValueListAsString(), QStringLiteral("3"));
    // The picker gives the ticks in its own order, 3 then 1, where the request above sent 1,3, so
    // the comparison is on this exact string.
    EXPECT_EQ(f->fFrmCharacteristics->SelectedValueListAsString(), QStringLiteral("3,1"));
    f->edtPassword->setText(QStringLiteral("Nieuw#1"));
    saveAndWait();
    sent = lastUpdate();
    EXPECT_EQ(sent.header(QStringLiteral("interests")), QStringLiteral("3"));
    EXPECT_EQ(sent.header(QStringLiteral("password")), QStringLiteral("Nieuw#1"));
    EXPECT_EQ(sent.header(QStringLiteral("IsLightUser")), QStringLiteral("False"));
    EXPECT_EQ(findVisitor(server->state(), DemoHistoryVisitorId)->password, QStringLiteral("Nieuw#1"));
    // A typed password is cleared once it has been saved, so the next save won't send it again.
    EXPECT_TRUE(f->edtPassword->text().isEmpty());
}

// The memo keeps its lines: a loaded visitor's lines show as lines, and saving again (with a
// line added) stores every line, not one line of blanks.
TEST_F(VisitorFrameTest, TheMemoKeepsItsLineBreaksThroughLoadAndSave)
{
    // The stored notes use \r\n; the memo shows them with plain \n.
    const int id = DemoHistoryVisitorId;
    for (FakeVisitor &visitor : server->state().visitors)
        if (visitor.id == id)
            visitor.notes = QStringLiteral("belt liever\r\nrolstoelplek");
    TFrameVisitor *f = frame(id);
    selectTab(TVisitorTab::Normal);
    ASSERT_TRUE(f->memoNotes->isVisible());
    EXPECT_EQ(f->memoNotes->toPlainText(), QStringLiteral("belt liever\nrolstoelplek"));
    saveAndWait();
    EXPECT_EQ(findVisitor(server->state(), id)->notes, QStringLiteral("belt liever\nrolstoelplek"));
    f->memoNotes->appendPlainText(QStringLiteral("50% korting\tafgesproken"));
    saveAndWait();
    EXPECT_EQ(findVisitor(server->state(), id)->notes,
              QStringLiteral("belt liever\nrolstoelplek\n50% korting\tafgesproken"));
    // The header is percent-encoded, with a space as %20, a line break as %0A, the percent sign as
    // %25 and a tab as %09; the expected bytes check this.
    EXPECT_EQ(lastUpdate().rawHeader("notes"),
              QByteArray("belt%20liever%0Arolstoelplek%0A50%25%20korting%09afgesproken"));
}

TEST_F(VisitorFrameTest, TheAddressIsLookedUpOnlyIntoEmptyStreetAndCity)
{
    // Lower case here against upper case in the first test, so the form codes match regardless of
    // case.
    setOption("VisitorTabs", QStringLiteral("normaal"));
    TFrameVisitor *f = frame();
    // The city is filled while the street is empty, and that alone is enough to block the look-up.
    f->edtZipcode->setText(QStringLiteral("3811AB"));
    f->edtCity->setText(QStringLiteral("Hoogland"));
    f->edtHousenumber->setText(QStringLiteral("4"));
    Q_EMIT f->edtHousenumber->editingFinished();
    EXPECT_EQ(requestCount("AddressLookUp"), 0);

    f->edtCity->clear();
    // With both street and city empty, the look-up goes out and fills both fields.
    Q_EMIT f->edtHousenumber->editingFinished();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f->edtCity->text().isEmpty(); }));
    EXPECT_EQ(f->edtStreet->text(), QStringLiteral("Stadsring"));
    EXPECT_EQ(f->edtCity->text(), QStringLiteral("Amersfoort"));

    // A street typed while the answer was on its way stays.
    f->edtStreet->clear();
    f->edtCity->clear();
    // The delay holds the answer back for 300 ms so the street can be typed while the request is
    // still open.
    server->scriptDelay(QStringLiteral("AddressLookUp"), 300);
    Q_EMIT f->edtHousenumber->editingFinished();
    f->edtStreet->setText(QStringLiteral("Zelf getypt"));
    // The test waits for both the second request and the look-up table to go idle, so the answer
    // has really been handled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("AddressLookUp") == 2 && !f->Module()->TableAddressLookup->IsBusy(); }));
    EXPECT_EQ(f->edtStreet->text(), QStringLiteral("Zelf getypt"));
    // Because the street was typed while the answer was on its way, the answer is dropped
    // entirely: the city stays empty too.
    EXPECT_TRUE(f->edtCity->text().isEmpty());
}

TEST_F(VisitorFrameTest, APhotoGoesUpAfterTheUpdateAndAFailedUploadNeverDoublesTheVisitor)
{
    TFrameVisitor *f = frame();
    selectTab(TVisitorTab::Pass);
    cameraRunning();
    f->edtFirstname->setText(QStringLiteral("Noor"));
    f->edtLastname->setText(QStringLiteral("Kok"));
    f->dateBirth->SetDate(QDate(2001, 5, 17));
    QTest::mouseClick(f->btnTakePhoto, Qt::LeftButton);
    // 414 by 532 is the size the taken photo is stored at; the upload below arrives with the same
    // size.
    ASSERT_EQ(f->PreviewPicture().size(), QSize(414, 532));
    EXPECT_TRUE(f->PreviewThumb->isVisible());

    const int visitors = int(server->state().visitors.size());
    // Makes the server fail the image upload on the next call.
    server->script500(QStringLiteral("SetVisitorImage"));
    saveAndWait();
    // saveAndWait only covers the update, so the test waits separately for the upload to fail and
    // the save button to come back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCount("SetVisitorImage") == 1 && f->btnSave->isEnabled(); }));
    EXPECT_TRUE(updated.isEmpty()) << "a failed upload is a failed save";
    EXPECT_EQ(f->PreviewPicture().size(), QSize(414, 532)) << "the photo stays for the next save";

    // The second save sends the id created by the first update, so the visitor is updated, not
    // created a second time.
    saveAndWait();
    ASSERT_TRUE(testsupport::waitUntil([&] { return updated.size() == 1; }));
    EXPECT_EQ(int(server->state().visitors.size()), visitors + 1);
    const QList<RecordedRequest> updates = server->requestsFor(QStringLiteral("UpdateVisitor"));
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates.last().header(QStringLiteral("id")), QString::number(updated.first()));
    const QList<RecordedRequest> uploads = server->requestsFor(QStringLiteral("SetVisitorImage"));
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads.last().header(QStringLiteral("visitorId")), QString::number(updated.first()));
    EXPECT_EQ(QImage::fromData(findVisitor(server->state(), updated.first())->photoJpeg).size(), QSize(414, 532));

    // Without a photo only the visitor goes.
    f->Bind();
    EXPECT_EQ(f->PreviewPicture().width(), 1);
    EXPECT_FALSE(f->PreviewThumb->isVisible());
    saveAndWait();
    EXPECT_EQ(requestCount("SetVisitorImage"), 2);
}

TEST_F(VisitorFrameTest, TheGenderIsTheButtonsOrTheMembersList)
{
    // By default the gender shows as buttons; the combo box stays hidden.
    TFrameVisitor *f = frame(DemoHistoryVisitorId);
    EXPECT_TRUE(f->btnWoman->isChecked());
    EXPECT_FALSE(f->cbGender2->isVisible());
    QTest::mouseClick(f->btnMan, Qt::LeftButton);
    saveAndWait();
    // Both the gender header and the gender2 header go out on every save.
    EXPECT_EQ(lastUpdate().header(QStringLiteral("gender")), QStringLiteral("True"));
    EXPECT_EQ(lastUpdate().header(QStringLiteral("gender2")), QStringLiteral("2"));

    // The old tab is deleted first so only one frame is alive; createFrame() then builds a new one
    // without logging in again.
    delete m_frame.data();
    setOption("UseNewGenderField", true);
    // The member table has to be written as well, because the session already logged in before
    // setOption ran.
    module->TableMember->edit();
    module->TableMember->setValue(QStringLiteral("UseNewGenderField"), true);
    module->TableMember->post();
    f = createFrame();
    EXPECT_TRUE(f->cbGender2->isVisible());
    EXPECT_FALSE(f->btnWoman->isVisible());
    // The combo box starts on the loaded visitor's gender.
    EXPECT_EQ(f->cbGender2->currentText(), QStringLiteral("Vrouw"));
    f->cbGender2->setCurrentIndex(f->cbGender2->findText(QStringLiteral("Anders")));
    saveAndWait();
    EXPECT_EQ(lastUpdate().header(QStringLiteral("gender2")), QStringLiteral("3"));
}

TEST_F(VisitorFrameTest, TheHistoryOpensForASavedVisitorOnly)
{
    // After loadVisitor the tab has to be bound again before the history button sees the saved
    // visitor.
    TFrameVisitor *f = frame();
    EXPECT_FALSE(f->btnHistory->isEnabled());
    loadVisitor(DemoHistoryVisitorId);
    f->Bind();
    ASSERT_TRUE(f->btnHistory->isEnabled());
    EXPECT_TRUE(f->lblNumber->isVisible());
    EXPECT_EQ(f->lblNumber->text(), QString::number(DemoHistoryVisitorId));
    QTest::mouseClick(f->btnHistory, Qt::LeftButton);
    // The history form opens as a visible child of the host; the test waits for it to appear.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !testsupport::visibleChildren<TFormVisitorOrderHistory>(host->get()).isEmpty();
    }));
}
