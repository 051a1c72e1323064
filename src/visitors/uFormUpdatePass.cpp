/*
 * Builds the pass dialog, fills it from the visitor-passes row whose id is PassId, and posts the
 * edits to the server. LoadData locates that row in the data module's passes table and records
 * whether it was found, its status and whether it counted as valid. DoOk turns the controls into a
 * TPassUpdate and sends it asynchronously. Only on a successful answer does WriteEditsToRow copy
 * the same values into the row and the dialog close. fPassFound, fLoadedStatus and fValidAtLoad
 * are set by LoadData and steer DoOk, WriteEditsToRow and PrintenClick, so LoadData has to run
 * before them.
 */
#include "visitors/uFormUpdatePass.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/TableDesignHelpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "visitors/WalletsAndPassesRules.h"
#include "visitors/uFormPassPrinting.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace tabledesign;

// Null when dmMain is not set.
MemTable *passesTable()
{
    return dmMain ? dmMain->TableVisitorPasses : nullptr;
}

// Day-month-year box with a calendar pop-up, used for both validity dates. The format shows
// single-digit days and months without padding and shows no time.
QDateTimeEdit *dateBox(const char *name, QWidget *parent)
{
    auto *box = new QDateTimeEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("d-M-yyyy"));
    return box;
}

// The date a box shows for a row's date; a row without one shows today.
QDateTime shownDate(const QDateTime &rowDate)
{
    return rowDate.isValid() ? rowDate : Clock::now();
}

} // namespace

TfrmUpdatePass::TfrmUpdatePass(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmUpdatePass"));
    SetCaption(QStringLiteral("Pas"));
    BuildLayout();

    // The save request is a POST to UpdatePass with one body parameter, "pass", which DoOk fills.
    // Its answer is read into hasMessage, hasError, notification and a message of up to 250
    // characters.
    TRestTableDesign d;
    d.Resource = QStringLiteral("UpdatePass");
    d.Method = "POST";
    d.Params = {TRestParam{QStringLiteral("pass"), QString(), TRestParamKind::Body}};
    d.Fields = {field("hasMessage", FieldType::Boolean), field("hasError", FieldType::Boolean),
                field("notification", FieldType::Integer), field("message", FieldType::String, 250)};
    TableSavePass = new TVXRestFDMemTable(QStringLiteral("TableSavePass"), this);
    TableSavePass->setObjectName(QStringLiteral("TableSavePass"));
    TableSavePass->Configure(d, mainRestClient());
    // The body parameter is declared as JSON content.
    TableSavePass->RestRequest().ContentType = QStringLiteral("application/json");
}

void TfrmUpdatePass::BuildLayout()
{
    auto *form = new QFormLayout(LayoutContent);
    lblPassType = new QLabel(LayoutContent);
    lblPassType->setObjectName(QStringLiteral("lblPassType"));
    form->addRow(QStringLiteral("Pas:"), lblPassType);
    tbBarcode = new QLineEdit(LayoutContent);
    tbBarcode->setObjectName(QStringLiteral("tbBarcode"));
    form->addRow(QStringLiteral("Barcode:"), tbBarcode);
    SwitchValid = new QCheckBox(QStringLiteral("Geldig"), LayoutContent);
    SwitchValid->setObjectName(QStringLiteral("SwitchValid"));
    form->addRow(QString(), SwitchValid);
    SwitchUnlimited = new QCheckBox(QStringLiteral("Onbeperkt"), LayoutContent);
    SwitchUnlimited->setObjectName(QStringLiteral("SwitchUnlimited"));
    form->addRow(QString(), SwitchUnlimited);
    deValidFrom = dateBox("deValidFrom", LayoutContent);
    form->addRow(QStringLiteral("Geldig vanaf"), deValidFrom);
    deValidTo = dateBox("deValidTo", LayoutContent);
    form->addRow(QStringLiteral("Geldig tot"), deValidTo);
    memoNotes = new QPlainTextEdit(LayoutContent);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    memoNotes->setMinimumHeight(90);
    form->addRow(QStringLiteral("Opmerkingen"), memoNotes);
    btnPrint = new TTLButton(QStringLiteral("Printen"), TTLButtonType::btNormalButton, LayoutContent);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    form->addRow(QString(), btnPrint);

    // Fires for the cashier's clicks and for LoadData's setChecked alike, so the date boxes'
    // enabled state is recomputed on every change.
    connect(SwitchUnlimited, &QCheckBox::toggled, this, [this] { SwitchUnlimitedClick(); });
    connect(btnPrint, &QAbstractButton::clicked, this, &TfrmUpdatePass::PrintenClick);
}

// The date boxes are editable only for a user with the pass-editing role, and only while unlimited
// is off. For example, an editor who ticks unlimited sees both dates greyed out, and a user
// without the role never gets them enabled.
void TfrmUpdatePass::SwitchUnlimitedClick()
{
    const bool canEdit = IsInRole(TRolls::CanEditPassesInTillora);
    deValidFrom->setEnabled(canEdit && !SwitchUnlimited->isChecked());
    deValidTo->setEnabled(canEdit && !SwitchUnlimited->isChecked());
}

void TfrmUpdatePass::LoadData()
{
    TDialogBase::LoadData();
    // Without the editing role, every edit control and OK stay disabled.
    const bool canEdit = IsInRole(TRolls::CanEditPassesInTillora);
    for (QWidget *control : {static_cast<QWidget *>(SwitchValid), static_cast<QWidget *>(btnYes),
                             static_cast<QWidget *>(SwitchUnlimited), static_cast<QWidget *>(deValidFrom),
                             static_cast<QWidget *>(deValidTo), static_cast<QWidget *>(memoNotes)})
        control->setEnabled(canEdit);
    // The barcode has its own role and is only made read-only, so its text can still be selected.
    tbBarcode->setReadOnly(!IsInRole(TRolls::CanEditPassesBarcodeInTillora));

    MemTable *passes = passesTable();
    // Reset before any look-up so that an empty table or a missing row leaves DoOk only closing
    // and PrintenClick doing nothing.
    fPassFound = false;
    if (DataSetIsEmpty(passes))
        return;
    // A pass id no longer in the table shows a message whose callback closes the dialog. The
    // QPointer makes that callback do nothing if the dialog is already destroyed.
    if (!passes->locate(QStringLiteral("id"), PassId)) {
        QPointer<TfrmUpdatePass> self(this);
        ShowTextMessage(QStringLiteral("Niet gevonden."),
                        QStringLiteral("De gekoppelde pas is niet gevonden, wellicht is deze verwijderd."), false, true,
                        true, [self] {
                            if (self)
                                self->close();
                        });
        return;
    }
    fPassFound = true;
    tbBarcode->setText(passes->asString(QStringLiteral("barcode")));
    lblPassType->setText(passes->asString(QStringLiteral("title")));
    // A missing date shows as today, so saving without touching it sends today's date for that
    // field.
    deValidFrom->setDateTime(shownDate(passes->asDateTime(QStringLiteral("validFrom"))));
    deValidTo->setDateTime(shownDate(passes->asDateTime(QStringLiteral("validTo"))));
    memoNotes->setPlainText(passes->asString(QStringLiteral("notes")));
    // The raw status is kept to pass back to PassStatusToSave. Any nonzero status ticks the valid
    // switch: a status of 3 ticks it, and 0 leaves it clear.
    fLoadedStatus = passes->asInteger(QStringLiteral("pasStatus"));
    fValidAtLoad = fLoadedStatus != 0;
    if (!PassStatusIsKnown(fLoadedStatus))
        Log(QStringLiteral("Pass %1 has a status the editor does not know: %2; kept unless the cashier changes it")
                .arg(PassId)
                .arg(fLoadedStatus),
            LogLevel::Warning);
    SwitchValid->setChecked(fValidAtLoad);
    // If the check state does not change, no toggled signal fires, so the explicit call below
    // still applies the rights to the date boxes.
    SwitchUnlimited->setChecked(passes->asBoolean(QStringLiteral("noExpirationDate")));
    SwitchUnlimitedClick();
}

void TfrmUpdatePass::DoOk()
{
    // When no pass was found there is nothing to save, and OK only closes the dialog.
    if (!fPassFound) {
        close();
        return;
    }
    TPassUpdate pass;
    pass.Id = PassId;
    pass.Barcode = tbBarcode->text();
    // PassStatusToSave derives the status from the status at load, the switch at load and the
    // switch now. WriteEditsToRow makes the same call, so the row and the server get one value.
    pass.PasStatus = PassStatusToSave(fLoadedStatus, fValidAtLoad, SwitchValid->isChecked());
    pass.NoExpirationDate = SwitchUnlimited->isChecked();
    pass.Notes = memoNotes->toPlainText();
    pass.ValidFrom = deValidFrom->dateTime();
    pass.ValidTo = deValidTo->dateTime();
    // The whole pass travels as one string in the "pass" body parameter declared in the
    // constructor.
    TableSavePass->RestRequestParams().SetValue(QStringLiteral("pass"), QString::fromUtf8(UpdatePassBody(pass)));
    // The client is read again at each save. If there is none, the client given in the constructor
    // stays in place.
    if (RestClient *client = mainRestClient())
        TableSavePass->RestRequest().Client = client;
    // One save at a time: a second OK while the first is on its way sends nothing.
    btnYes->setEnabled(false);
    QPointer<TfrmUpdatePass> self(this);
    // The answer may arrive after the dialog is gone; the QPointer check then drops it.
    TableSavePass->RestRequestExecuteAsync([self](const TServerResult &result) {
        if (!self)
            return;
        if (result.HasError()) {
            // The broadcast of the result tells the cashier why; the edits stay for another try.
            self->btnYes->setEnabled(true);
            return;
        }
        // The local row takes the edits only after a successful answer, so it never holds values
        // the server refused.
        self->WriteEditsToRow();
        SendNotification(QStringLiteral("De pas wijzigingen zijn bewaard."), TNotificationType::Information);
        if (dmMain)
            TMsg::Send(TVisitorMessage{dmMain->LoadedVisitorId()});
        // Checked again because the notification and the visitor message above run code outside
        // this dialog before the close.
        if (self)
            self->close();
    });
}

// Locates the row again by PassId, because the table's cursor may have moved while the request was
// under way. If the row is gone, the edits are written nowhere.
void TfrmUpdatePass::WriteEditsToRow()
{
    MemTable *passes = passesTable();
    if (DataSetIsEmpty(passes) || !passes->locate(QStringLiteral("id"), PassId))
        return;
    // The edit/post pair writes all six columns as one change to the row.
    passes->edit();
    passes->setValue(QStringLiteral("barcode"), tbBarcode->text().trimmed());
    passes->setValue(QStringLiteral("pasStatus"), PassStatusToSave(fLoadedStatus, fValidAtLoad, SwitchValid->isChecked()));
    passes->setValue(QStringLiteral("noExpirationDate"), SwitchUnlimited->isChecked());
    passes->setValue(QStringLiteral("notes"), memoNotes->toPlainText());
    passes->setValue(QStringLiteral("validFrom"), deValidFrom->dateTime());
    passes->setValue(QStringLiteral("validTo"), deValidTo->dateTime());
    passes->post();
}

// Prints only a pass that was found at load and is still in the table. The id passed on is read
// from the located row.
void TfrmUpdatePass::PrintenClick()
{
    MemTable *passes = passesTable();
    if (!fPassFound || DataSetIsEmpty(passes) || !passes->locate(QStringLiteral("id"), PassId))
        return;
    auto *printing = TFormBase::CreateModalSubForm<TPassPrinting>(this);
    printing->TempPassId = passes->asInteger(QStringLiteral("id"));
    QPointer<TfrmUpdatePass> self(this);
    // Lifts this dialog's modal mask when the print form closes. The QPointer guards against this
    // dialog being destroyed first.
    printing->OnBeforeClose = [self] {
        if (self)
            self->HideFormModalMask();
    };
    // Held in a QPointer member, so it reads null once the print form is destroyed.
    FrmPassPrinting = printing;
    printing->show();
}
