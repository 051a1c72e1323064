// The visitor tab's save (the visitor, then the photo), the address look-up on leaving the
// house number, and the order history.

#include "visitors/uFrameVisitor.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "visitors/VisitorPhotoUpload.h"
#include "visitors/uDmVisitorEdit.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameAssociation.h"
#include "visitors/uFrameHierarchy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>

// Saving checks the required fields, then writes the form into the local visitor record and hands
// the same values, with the encoded photo, to the module's VisitorUpdate. That call reports twice:
// once with the id the server assigned, which StoreAssignedId keeps so a retry updates instead of
// creating, and once with the final outcome. fSaving and the disabled save button block a second
// save until that outcome arrives. Every asynchronous answer is checked through a QPointer and
// against fBindGeneration, so a destroyed frame or a visitor bound since is left alone. Leaving
// the house number may fill street and city from a postal-code look-up, and the history button
// opens the visitor's order history. VisitorUpdated fires only when the save did not fail and
// produced an id above zero.
void TFrameVisitor::SaveClick()
{
    if (fSaving)
        return;
    ValidationBox->hide();
    QString message;
    if (!ValidateRequiredFields(&message)) {
        lblValidation->setText(message);
        ValidationBox->show();
        return;
    }
    fSaving = true;
    btnSave->setEnabled(false);
    if (FormBase())
        ShowBusyMask(false, QString());
    QPointer<TFrameVisitor> self(this);
    VisitorUpdate([self](bool failed, int visitorId) {
        if (!self)
            return;
        self->fSaving = false;
        self->btnSave->setEnabled(true);
        if (self->FormBase())
            self->HideBusyMask();
        if (failed || visitorId <= 0)
            return;
        if (self->VisitorUpdated)
            self->VisitorUpdated(visitorId);
    });
}

QString TFrameVisitor::PickedIds(bool pickerInUse, const QString &picked, const QString &storedField) const
{
    // A picker that is hidden or was not bound to this visitor says nothing about the ids:
    // the stored ones go back unchanged.
    if (pickerInUse)
        return picked;
    // With no loaded visitor there are no stored ids, so an empty list goes back.
    if (!dmMain || DataSetIsEmpty(dmMain->TableVisitor))
        return QString();
    return StoredIdsAsHeader(dmMain->TableVisitor->asString(storedField));
}

TVisitorUpdateInput TFrameVisitor::InputFromForm() const
{
    // Id, InNameOf and CountryId are taken from the loaded record, not from the form; with no
    // visitor loaded they stay 0 or empty, and Id 0 marks a new visitor.
    TVisitorUpdateInput input;
    const bool loaded = dmMain && !DataSetIsEmpty(dmMain->TableVisitor);
    MemTable *visitor = loaded ? dmMain->TableVisitor : nullptr;
    input.Id = visitor ? visitor->asInteger(QStringLiteral("Id")) : 0;
    input.InNameOf = visitor ? visitor->asString(QStringLiteral("InNameOf")) : QString();
    input.CountryId = visitor ? visitor->asInteger(QStringLiteral("CountryId")) : 0;
    input.Organisation = edtOrganisation->text();
    input.Firstname = edtFirstname->text();
    input.Email = edtEmail->text();
    input.Zipcode = edtZipcode->text();
    input.Street = edtStreet->text();
    input.Housenumber = edtHousenumber->text();
    input.City = edtCity->text();
    input.OnMailingList = swMailingList->isChecked();
    // Gender is true exactly when the man button is checked.
    input.Gender = btnMan->isChecked();
    // A selected gender item gives its data; with nothing selected (index -1) the stored value is
    // kept, or 0 when no visitor is loaded.
    input.Gender2 = cbGender2->currentIndex() >= 0 ? cbGender2->currentData().toInt()
                  : visitor                        ? visitor->asInteger(QStringLiteral("Gender2"))
                                                   : 0;
    input.Initials = edtInitials->text();
    input.Infix = edtInfix->text();
    input.Phonenumber1 = edtPhone->text();
    // An empty date picker gives an invalid QDateTime, which WriteRecord stores as null.
    input.DateOfBirth = dateBirth->IsEmpty() ? QDateTime() : QDateTime(dateBirth->Date(), QTime(0, 0));
    input.NewPassword = edtPassword->text();
    input.BankAccount = edtBankAccount->text();
    input.Notes = memoNotes->toPlainText();
    // The visitor counts as a light user when the Quick tab is the active one at save time.
    input.IsLightUser = ActiveTab() == TVisitorTab::Quick;
    input.Characteristics = PickedIds(fCharacteristicsBound && !CharacteristicsContainer->isHidden(),
                                      fFrmCharacteristics->SelectedValueListAsString(),
                                      QStringLiteral("Characteristics"));
    input.Interests = PickedIds(fInterestsBound && !GenresContainer->isHidden(), fFrmGenres->SelectedValueListAsString(),
                                QStringLiteral("Interests"));
    input.PhoneMobile = edtMobile->text();
    input.Lastname = edtLastname->text();
    return input;
}

void TFrameVisitor::WriteRecord()
{
    // The record holds what was saved; a new visitor becomes a row only now, so no half-typed
    // visitor stands in the table while the cashier works.
    MemTable *visitor = dmMain->TableVisitor;
    // The table may not be open yet for a first visitor.
    if (!visitor->isActive())
        visitor->open();
    // An empty table gets its first row here; otherwise the current row is edited in place.
    if (visitor->isEmpty())
        visitor->append();
    else
        visitor->edit();
    const TVisitorUpdateInput input = InputFromForm();
    // Wraps a comma list in brackets for the stored fields: "3,7" becomes "[3,7]" and an empty
    // list becomes "[]".
    auto ids = [](const QString &csv) { return QLatin1Char('[') + csv + QLatin1Char(']'); };
    visitor->setValue(QStringLiteral("Email"), input.Email);
    visitor->setValue(QStringLiteral("OnMailingList"), input.OnMailingList);
    visitor->setValue(QStringLiteral("Gender"), input.Gender);
    // Gender2 is written only when above zero, so 0 leaves whatever value is already stored.
    if (input.Gender2 > 0)
        visitor->setValue(QStringLiteral("Gender2"), input.Gender2);
    visitor->setValue(QStringLiteral("Organisation"), input.Organisation);
    visitor->setValue(QStringLiteral("Initials"), input.Initials);
    visitor->setValue(QStringLiteral("Firstname"), input.Firstname);
    visitor->setValue(QStringLiteral("Infix"), input.Infix);
    visitor->setValue(QStringLiteral("Lastname"), input.Lastname);
    visitor->setValue(QStringLiteral("Street"), input.Street);
    visitor->setValue(QStringLiteral("Housenumber"), input.Housenumber);
    visitor->setValue(QStringLiteral("Zipcode"), input.Zipcode);
    visitor->setValue(QStringLiteral("City"), input.City);
    visitor->setValue(QStringLiteral("Phonenumber1"), input.Phonenumber1);
    visitor->setValue(QStringLiteral("PhoneMobile"), input.PhoneMobile);
    visitor->setValue(QStringLiteral("DateOfBirth"), input.DateOfBirth.isValid() ? QVariant(input.DateOfBirth) : QVariant());
    visitor->setValue(QStringLiteral("BankAccount"), input.BankAccount);
    visitor->setValue(QStringLiteral("Notes"), input.Notes);
    visitor->setValue(QStringLiteral("IsLightUser"), input.IsLightUser);
    visitor->setValue(QStringLiteral("Characteristics"), ids(input.Characteristics));
    visitor->setValue(QStringLiteral("Interests"), ids(input.Interests));
    visitor->post();
}

void TFrameVisitor::VisitorUpdate(std::function<void(bool failed, int visitorId)> OnFinished)
{
    // Without the data module nothing is saved; the caller hears "not failed" with id 0, which
    // ends its wait but fires no VisitorUpdated.
    if (!dmMain) {
        if (OnFinished)
            OnFinished(false, 0);
        return;
    }
    // The input is read before WriteRecord so it holds the record's current Id, still 0 for a new
    // visitor.
    const TVisitorUpdateInput input = InputFromForm();
    // Must be taken before WriteRecord, which appends the row and makes the table non-empty.
    const bool newRow = DataSetIsEmpty(dmMain->TableVisitor);
    WriteRecord();
    const QByteArray photo = EncodeVisitorPhoto(fPreviewPicture);
    QPointer<TFrameVisitor> self(this);
    // Captured so answers that arrive after another visitor was bound are ignored.
    const int generation = fBindGeneration;
    fModule->VisitorUpdate(
        input, photo,
        [self, generation](int visitorId) {
            if (self && self->fBindGeneration == generation)
                self->StoreAssignedId(visitorId);
        },
        [self, generation, newRow, OnFinished = std::move(OnFinished)](const TVisitorSaveOutcome &outcome) {
            // The typed password is cleared only after a save that did not fail, so a failed one
            // can be retried as it stands.
            if (self && !outcome.Failed)
                self->edtPassword->clear();
            // A new visitor the server did not take leaves no row behind that would pass for
            // a loaded visitor; the form keeps what was typed for the next try.
            if (self && !outcome.Sent && newRow && self->fBindGeneration == generation && dmMain
                && !DataSetIsEmpty(dmMain->TableVisitor) && dmMain->TableVisitor->asInteger(QStringLiteral("Id")) <= 0)
                dmMain->TableVisitor->emptyDataSet();
            // Without a sent outcome the caller gets id 0, which SaveClick treats like a failure.
            if (OnFinished)
                OnFinished(outcome.Failed, outcome.Sent ? outcome.VisitorId : 0);
        });
}

void TFrameVisitor::StoreAssignedId(int visitorId)
{
    // Stored before the photo goes up: when the upload fails, the next save updates this
    // visitor instead of creating a second one.
    MemTable *visitor = dmMain ? dmMain->TableVisitor : nullptr;
    // Nothing to do with no row, or when the row already carries this id.
    if (!visitor || DataSetIsEmpty(visitor) || visitor->asInteger(QStringLiteral("Id")) == visitorId)
        return;
    if (visitor->asInteger(QStringLiteral("Id")) > 0)
        return;  // another visitor's row: not ours to change
    visitor->edit();
    visitor->setValue(QStringLiteral("Id"), visitorId);
    visitor->post();
    // Example: a new row with Id 0 given 42 stores 42, shows "42" as the number and enables the
    // history button.
    lblNumber->setText(QString::number(visitorId));
    btnHistory->setEnabled(true);
}

void TFrameVisitor::HouseNumberLeft()
{
    // The look-up is offered only when the member table is open and its HasPostalCodeLookup flag
    // is set.
    const bool hasLookup =
        dmMain && dmMain->TableMember->isActive() && dmMain->TableMember->asBoolean(QStringLiteral("HasPostalCodeLookup"));
    if (!ShouldLookUpAddress(hasLookup, edtZipcode->text(), edtHousenumber->text(), edtStreet->text(), edtCity->text()))
        return;
    QPointer<TFrameVisitor> self(this);
    const int generation = fBindGeneration;
    // Zipcode and house number are passed trimmed, so stray blanks do not change the query.
    fModule->AddressLookUp(edtZipcode->text().trimmed(), edtHousenumber->text().trimmed(),
                           [self, generation](bool found, const QString &city, const QString &street) {
                               // Only this visitor's answer, and nothing the cashier typed meanwhile
                               // is overwritten.
                               if (!self || !found || self->fBindGeneration != generation)
                                   return;
                               // Only when street and city are both still empty; one typed value
                               // keeps the answer out entirely.
                               if (!self->edtStreet->text().trimmed().isEmpty()
                                   || !self->edtCity->text().trimmed().isEmpty())
                                   return;
                               self->edtStreet->setText(street);
                               self->edtCity->setText(city);
                           });
}

void TFrameVisitor::HistoryClick()
{
    TFormBase *form = FormBase();
    // History needs a hosting form, the data module and a loaded visitor with an id above zero.
    if (!form || !dmMain || dmMain->LoadedVisitorId() <= 0)
        return;
    auto *dialog = TFormBase::CreateModalSubForm<TFormVisitorOrderHistory>(form);
    dialog->SetCaption(QStringLiteral("Transactie geschiedenis"));
    dialog->show();
}
