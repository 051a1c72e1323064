// The visitor tab's forms: the member's tabs, the rows each form context shows, hides or
// requires, the pickers, the loaded (or new) visitor in the controls, and the check of the
// required fields.

#include "visitors/uFrameVisitor.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "ui/TLComponents.h"
#include "visitors/VisitorCamera.h"
#include "visitors/uFrameAssociation.h"
#include "visitors/uFrameHierarchy.h"
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>

namespace {

// Each picker is 200 high when both show; one alone gets twice that.
constexpr int PickerHeight = 200;

// Gives an empty list when there is no data module, no visitor record, or a field value that does
// not parse as a list of integers.
QList<int> storedIds(const QString &fieldName)
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableVisitor))
        return {};
    return JsonArrayToIntegerList(dmMain->TableVisitor->asString(fieldName)).value_or(QList<int>());
}

// An empty visitor table means the form is showing a new visitor.
bool visitorLoaded()
{
    return dmMain && !DataSetIsEmpty(dmMain->TableVisitor);
}

} // namespace

TVisitorTab TFrameVisitor::ActiveTab() const
{
    // A current index of -1 (no tab) counts as tab 0, and any index past 2 counts as tab 2.
    return static_cast<TVisitorTab>(std::clamp(TabControl->currentIndex(), 0, 2));
}

void TFrameVisitor::InitMember()
{
    // The contexts are refreshed before the tabs are chosen for the member.
    RefreshContexts();
    ApplyVisitorTabs();
}

void TFrameVisitor::ApplyVisitorTabs()
{
    const QString option = dmMain && dmMain->TableMember->isActive()
                               ? dmMain->TableMember->asString(QStringLiteral("VisitorTabs"))
                               : QString();
    // An inactive member table gives an empty option, and ChooseVisitorTabs decides from it which
    // tabs show, which is selected and whether the photo target waits for the camera.
    const TVisitorTabsChoice choice = ChooseVisitorTabs(option);
    // No tab-change signal goes out while visibility and selection are set here.
    const QSignalBlocker detached(TabControl);
    for (int tab = 0; tab < 3; ++tab)
        TabControl->setTabVisible(tab, choice.Visible[size_t(tab)]);
    fPhotoTargetHiddenUntilStart = choice.HidePhotoTarget;
    TabControl->setCurrentIndex(int(choice.Selected));
}

void TFrameVisitor::SetActiveTabToFirst()
{
    std::array<bool, 3> visible{};
    for (int tab = 0; tab < 3; ++tab)
        visible[size_t(tab)] = TabControl->isTabVisible(tab);
    // Not blocked: when the index changes, the usual tab-change handling follows.
    TabControl->setCurrentIndex(int(FirstVisibleTab(visible)));
}

void TFrameVisitor::TabChanged()
{
    BuildForm();
}

void TFrameVisitor::Bind()
{
    // Raised first, so answers still coming in for the previous visitor are ignored from here on.
    ++fBindGeneration;
    // The live picture of the previous visitor goes; the passes form starts the camera anew.
    CloseCamera(true);
    // The contexts must be fresh before BuildForm copies the active tab's context.
    RefreshContexts();
    BuildForm();
    PrepareVisitorRecord();
    ClearPhotoPreview();
}

QString TFrameVisitor::ContextCode(const QString &contextField) const
{
    if (!tableActiveTabVisitor->isActive() || tableActiveTabVisitor->isEmpty())
        return QString();
    return tableActiveTabVisitor->asString(contextField);
}

void TFrameVisitor::BuildForm()
{
    // The required list is rebuilt from nothing for the tab now active.
    ValidationBox->hide();
    fRequiredFields.clear();
    tableActiveTabVisitor->close();

    const TVisitorTab tab = ActiveTab();
    MemTable *context = tab == TVisitorTab::Quick    ? tableVisitorQuick
                      : tab == TVisitorTab::Normal   ? tableVisitorNormal
                                                     : tableVisitorPass;
    // When the tab's context is not active, the table is opened empty and ContextCode gives an
    // empty code for every field.
    if (context->isActive())
        tableActiveTabVisitor->copyFrom(*context, false);
    if (!tableActiveTabVisitor->isActive())
        tableActiveTabVisitor->open();
    tableActiveTabVisitor->first();

    LoadControls();

    QWidget *content = FieldList->widget();
    // Many rows are shown or hidden below; painting waits until all are done.
    content->setUpdatesEnabled(false);
    const bool newGenderField =
        dmMain && dmMain->TableMember->isActive() && dmMain->TableMember->asBoolean(QStringLiteral("UseNewGenderField"));
    for (const TVisitorRow &row : fRows) {
        // The member's UseNewGenderField picks either the buttons or the combo; the other row is
        // hidden whatever the context says.
        if (row.Row == fGenderButtonsRow && newGenderField) {
            row.Row->hide();
            continue;
        }
        if (row.Row == fGenderComboRow && !newGenderField) {
            row.Row->hide();
            continue;
        }
        ApplyFieldContext(row);
    }
    // The tab order follows the visible rows from the top.
    QWidget *previous = nullptr;
    for (const TVisitorRow &row : fRows) {
        if (row.Row->isHidden())
            continue;
        // A row without a control that can be required uses the widget in its layout's second
        // slot.
        QWidget *control = row.Edit ? row.Edit : row.Row->layout()->itemAt(1)->widget();
        if (previous && control)
            QWidget::setTabOrder(previous, control);
        if (control)
            previous = control;
    }
    content->setUpdatesEnabled(true);

    UpdatePhotoLayout();
    // Only the passes form runs the camera; switching to any other tab closes it.
    if (tab == TVisitorTab::Pass) {
        SetupCameraHUD();
        RequestCameraAndStart();
    } else {
        CloseCamera(true);
    }
    // Last, because the pickers read the active tab's context that was just set.
    BindPickersAndPasses();
}

void TFrameVisitor::ApplyFieldContext(const TVisitorRow &row)
{
    // A control counts as required only while its row is visible.
    const TVisitorFieldRule rule = VisitorFieldRule(ContextCode(row.ContextField), row.Edit != nullptr);
    row.Row->setVisible(rule.Visible);
    if (row.Edit && rule.Visible && rule.Required)
        fRequiredFields.append(row.Edit);
}

bool TFrameVisitor::IsRequired(const QWidget *edit) const
{
    // Reflects only the tab built last, because BuildForm rebuilds the list.
    return std::any_of(fRequiredFields.begin(), fRequiredFields.end(), [edit](const QWidget *w) { return w == edit; });
}

QWidget *TFrameVisitor::RowOf(const QString &contextField) const
{
    for (const TVisitorRow &row : fRows) {
        // The first visible row for the field; a hidden row gives null.
        if (row.ContextField == contextField && !row.Row->isHidden())
            return row.Row;
    }
    return nullptr;
}

void TFrameVisitor::LoadControls()
{
    const bool loaded = visitorLoaded();
    MemTable *visitor = loaded ? dmMain->TableVisitor : nullptr;
    auto text = [visitor](const char *field) { return visitor ? visitor->asString(QString::fromLatin1(field)) : QString(); };

    // A new visitor has no number or modified date, so both rows are hidden.
    fNumberRow->setVisible(loaded);
    fUpdatedRow->setVisible(loaded);
    lblNumber->setText(text("Id"));
    const QDateTime modified = visitor ? visitor->asDateTime(QStringLiteral("DateModified")) : QDateTime();
    lblUpdated->setText(modified.isValid() ? modified.toString(QStringLiteral("dd-MM-yyyy HH:mm")) : QString());
    edtEmail->setText(text("Email"));
    swMailingList->setChecked(visitor && visitor->asBoolean(QStringLiteral("OnMailingList")));
    // A true Gender checks the man button; a new visitor starts with the woman button checked.
    ShowGender(visitor && visitor->asBoolean(QStringLiteral("Gender")));
    // A new visitor asks for gender id 0.
    PositionGenders(visitor ? visitor->asInteger(QStringLiteral("Gender2")) : 0);
    edtOrganisation->setText(text("Organisation"));
    edtInitials->setText(text("Initials"));
    edtFirstname->setText(text("Firstname"));
    edtInfix->setText(text("Infix"));
    edtLastname->setText(text("Lastname"));
    edtStreet->setText(text("Street"));
    edtHousenumber->setText(text("Housenumber"));
    edtZipcode->setText(text("Zipcode"));
    edtCity->setText(text("City"));
    edtPhone->setText(text("Phonenumber1"));
    edtMobile->setText(text("PhoneMobile"));
    // A new visitor starts without a date of birth: a made-up one would be saved unnoticed.
    dateBirth->SetDate(visitor ? visitor->asDateTime(QStringLiteral("DateOfBirth")).date() : QDate());
    // The stored password is never shown; only a new one is typed here.
    edtPassword->clear();
    edtBankAccount->setText(text("BankAccount"));
    memoNotes->setPlainText(text("Notes"));
}

void TFrameVisitor::ShowGender(bool man)
{
    btnMan->setChecked(man);
    btnWoman->setChecked(!man);
}

void TFrameVisitor::PositionGenders(int genderId)
{
    // Refilling the combo emits no change signals.
    const QSignalBlocker blocked(cbGender2);
    cbGender2->clear();
    MemTable *genders = dmMain ? dmMain->tableGenders : nullptr;
    // Without an active gender table the combo stays empty.
    if (!genders || !genders->isActive())
        return;
    for (int row = 0; row < genders->recordCount(); ++row)
        cbGender2->addItem(genders->valueAt(row, QStringLiteral("name")).toString(),
                           genders->valueAt(row, QStringLiteral("id")));
    const int index = cbGender2->findData(genderId);
    // No match gives -1, which leaves the combo without a selection and the gender table's cursor
    // where it was.
    cbGender2->setCurrentIndex(index);
    if (index >= 0)
        genders->locate(QStringLiteral("id"), genderId);
}

void TFrameVisitor::BindPickersAndPasses()
{
    const bool interestsShown = RowVisibleByContext(QStringLiteral("interests"));
    // Cleared first, so a picker that is hidden now is not treated as bound to this visitor.
    fInterestsBound = false;
    if (interestsShown && dmMain) {
        fFrmGenres->Bind(dmMain->TableGenres, QStringLiteral("Id"), storedIds(QStringLiteral("Interests")),
                         QStringLiteral("name"));
        fInterestsBound = true;
    }
    GenresContainer->setVisible(interestsShown);

    const bool characteristicsShown = RowVisibleByContext(QStringLiteral("characteristics"));
    fCharacteristicsBound = false;
    if (characteristicsShown && dmMain) {
        fFrmCharacteristics->Bind(dmMain->TableVisitorChar, QStringLiteral("Id"),
                                  storedIds(QStringLiteral("Characteristics")), QStringLiteral("name"),
                                  QStringLiteral("ParentId"));
        fFrmCharacteristics->DoEnable(dmMain->IsInRole(TRolls::KenmerkenManagement));
        fCharacteristicsBound = true;
    }
    CharacteristicsContainer->setVisible(characteristicsShown);
    // Both pickers shown: 200 each; only one shown: 400.
    const int height = interestsShown && characteristicsShown ? PickerHeight : 2 * PickerHeight;
    GenresContainer->setFixedHeight(height);
    CharacteristicsContainer->setFixedHeight(height);

    const int visitorId = dmMain ? dmMain->LoadedVisitorId() : 0;
    // The passes are bound again only when the loaded visitor changes; the starting value of -1
    // makes the first call always bind.
    if (visitorId != fWalletLastLoadedVisitorId) {
        fWalletLastLoadedVisitorId = visitorId;
        fFrameWalletsAndPasses->BindPasses();
    }
    UpdateColumns();
}

bool TFrameVisitor::RowVisibleByContext(const QString &contextField) const
{
    // Asks only about visibility, so the rule is taken as if the row had no control that can be
    // required.
    return VisitorFieldRule(ContextCode(contextField), false).Visible;
}

void TFrameVisitor::PrepareVisitorRecord()
{
    if (dmMain && !dmMain->TableVisitor->isActive())
        dmMain->TableVisitor->open();
    // History is available only for a stored visitor, one with an id above 0.
    btnHistory->setEnabled(dmMain && dmMain->LoadedVisitorId() > 0);
}

bool TFrameVisitor::ValidateRequiredFields(QString *message)
{
    QStringList missing;
    for (QWidget *control : fRequiredFields) {
        // The label comes from the control's requiredLabel property, which must be set wherever
        // the row is made.
        const QString label = control->property("requiredLabel").toString();
        // Only text fields and date fields are checked; a text of spaces alone counts as empty,
        // and any other control type is never reported as missing.
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && edit->text().trimmed().isEmpty())
            missing << label;
        else if (auto *date = qobject_cast<TVisitorDateEdit *>(control); date && date->IsEmpty())
            missing << label;
    }
    *message = RequiredFieldsMessage(missing);
    // The message is always written, so the pointer must not be null.
    return missing.isEmpty();
}

QString TFrameVisitor::ValidationText() const
{
    // An empty string while the validation box is hidden.
    return ValidationBox->isHidden() ? QString() : lblValidation->text();
}
