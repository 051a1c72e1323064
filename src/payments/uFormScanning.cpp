/*
 * Lets the cashier scan a ticket barcode and shows its status over the whole host window. Enter in
 * the input line sends the trimmed text, unless it is a refused museum card, to the barcode status
 * client. The asynchronous answer fills a coloured status panel with a title, a sub-status, the
 * scanner output and name/value rows, or shows a failure panel when the request failed or its
 * answer was unreadable. A timer keeps returning focus to the input line, and a filter on the host
 * keeps the dialog covering it. A passed-on hot key or the order button sends a message and closes
 * the dialog, and closing stops the timer and removes the rows and the host filter.
 */
#include "payments/uFormScanning.h"

#include "core/Helpers.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "core/uCommon.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "payments/BarcodeStatusClient.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace SR = ScanResultRules;

namespace {

// Plain text with word wrap, so text from the answer is never taken as rich text.
QLabel *plainLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmScanning::TfrmScanning(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TfrmScanning"));
    SetCaption(QStringLiteral("USB Scannen"));
    btnNo->hide();
    DataLoadHideShow = false;
    // Maximised over its host, whatever a dialog's usual bound.
    setMaximumHeight(QWIDGETSIZE_MAX);

    fBarcodeClient = new TBarcodeStatusClient(this);
    // Each timeout puts focus back on the input line, so a scanner's keystrokes land there even
    // after the cashier touched something else.
    fTimerSetFocus = new TSteppableTimer(1000, this);
    connect(fTimerSetFocus, &TSteppableTimer::timeout, this, [this] { lblBarcodeValue->setFocus(); });

    auto *content = new QVBoxLayout(LayoutContent);
    auto *inputRow = new QHBoxLayout();
    auto *inputCaption = new QLabel(QStringLiteral("Inscannen:"), LayoutContent);
    inputRow->addWidget(inputCaption);
    lblBarcodeValue = new QLineEdit(LayoutContent);
    lblBarcodeValue->setObjectName(QStringLiteral("lblBarcodeValue"));
    // The filter sees the line's key releases, and BarcodeValueKeyUp turns an Enter among them
    // into a scan.
    lblBarcodeValue->installEventFilter(this);
    inputRow->addWidget(lblBarcodeValue, 1);
    btnGotoOrder = new TTLButton(QStringLiteral("Open deze transactie"), TTLButtonType::btNormalButton, LayoutContent);
    btnGotoOrder->setObjectName(QStringLiteral("btnGotoOrder"));
    // The whole caption reads: the button takes the size that holds it.
    FitButtonToText(btnGotoOrder);
    // Disabled until an answer names an order.
    btnGotoOrder->setEnabled(false);
    inputRow->addWidget(btnGotoOrder);
    content->addLayout(inputRow);

    PanelStatus = new QFrame(LayoutContent);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setAutoFillBackground(true);
    auto *panel = new QVBoxLayout(PanelStatus);
    lblStatusTitle = plainLabel("lblStatusTitle", PanelStatus);
    QFont big = lblStatusTitle->font();
    // The title is drawn bold at 2.4 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    lblStatusTitle->setFont(big);
    lblStatusTitle->setAlignment(Qt::AlignCenter);
    panel->addWidget(lblStatusTitle);
    lblScannerOutput = plainLabel("lblScannerOutput", PanelStatus);
    lblScannerOutput->setAlignment(Qt::AlignCenter);
    panel->addWidget(lblScannerOutput);
    lblSubStatus = plainLabel("lblSubStatus", PanelStatus);
    lblSubStatus->setAlignment(Qt::AlignCenter);
    panel->addWidget(lblSubStatus);
    LayoutMessages = new QWidget(PanelStatus);
    LayoutMessages->setObjectName(QStringLiteral("LayoutMessages"));
    fRowsLayout = new QVBoxLayout(LayoutMessages);
    fRowsLayout->setContentsMargins(20, 10, 20, 10);
    // Trailing stretch: rows are inserted before it, so they stack from the top.
    fRowsLayout->addStretch(1);
    panel->addWidget(LayoutMessages, 1);
    PanelStatus->hide();
    content->addWidget(PanelStatus, 1);

    connect(btnGotoOrder, &QToolButton::clicked, this, &TfrmScanning::GotoOrder);
    // Cleanup is hooked to the base dialog's before-close callback.
    OnBeforeClose = [this] { FormClose(); };
}

TfrmScanning::~TfrmScanning() = default;

void TfrmScanning::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    // The dialog covers the host's whole area and watches the host for resizes; FormClose removes
    // that filter again.
    if (QWidget *host = parentWidget()) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    if (dmMain && dmMain->RESTClientMain)
        fBarcodeClient->SetMemberCode(dmMain->RESTClientMain->header(QStringLiteral("m")));
    // Each show starts without a previous scan's panel.
    PanelStatus->hide();
    fTimerSetFocus->start();
    lblBarcodeValue->setFocus();
}

// Handles key releases of the input line and resizes of the host; every event still goes on to the
// base filter.
bool TfrmScanning::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblBarcodeValue && event->type() == QEvent::KeyRelease)
        BarcodeValueKeyUp(static_cast<QKeyEvent *>(event)->key());
    else if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return TDialogBase::eventFilter(watched, event);
}

void TfrmScanning::keyPressEvent(QKeyEvent *event)
{
    TDialogBase::keyPressEvent(event);
    // The base handles the key first. A key that the scan rules map to a nonzero virtual key is
    // then sent on as a hot key and the dialog closes; 0 means the key is not passed on.
    const quint16 key = SR::PassedOnVirtualKey(event->key());
    if (key != 0)
        PassOnKey(key);
}

void TfrmScanning::PassOnKey(quint16 virtualKey)
{
    TMsg::Send(THotKeyMessage{virtualKey});
    close();
}

void TfrmScanning::FormClose()
{
    fTimerSetFocus->stop();
    ClearDetailRows();
    // Undoes the installEventFilter of showEvent.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void TfrmScanning::BarcodeValueKeyUp(int key)
{
    // Only Enter, on the main keyboard or the keypad, submits. The line is cleared after every
    // submit, whether it was refused or not.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (CheckNotMuseumCard())
        ProcessInput(lblBarcodeValue->text().trimmed());
    lblBarcodeValue->clear();
}

bool TfrmScanning::CheckNotMuseumCard()
{
    // A missing or inactive member record counts as having no InterSolve.
    const bool hasInterSolve = dmMain && dmMain->TableMember && dmMain->TableMember->isActive()
                               && dmMain->TableMember->asBoolean(QStringLiteral("HasInterSolve"));
    if (!SR::IsMuseumCard(lblBarcodeValue->text(), hasInterSolve))
        return true;
    // A refused card only raises a popup; nothing is sent to the status client.
    SendNotification(SR::MuseumCardRefusal, TNotificationType::InformationPopUp);
    return false;
}

void TfrmScanning::ProcessInput(const QString &Value)
{
    // Empty or all-space input has already been trimmed to empty and is dropped. The code is kept
    // in hotbarcode for the detail rows.
    if (Value.isEmpty())
        return;
    hotbarcode = Value;
    // Until this barcode's own answer is in, nothing of the previous ticket stays in view.
    PanelStatus->hide();
    // The answer may arrive after the dialog is gone, and the guarded pointer drops it then.
    QPointer<TfrmScanning> self(this);
    fBarcodeClient->Send(Value, [self](const TBarcodeAnswer &answer) {
        if (self)
            self->ShowBarcodeStatus(answer);
    });
}

void TfrmScanning::ShowBarcodeStatus(const TBarcodeAnswer &answer)
{
    // A non-200 status, or a 200 whose answer could not be read, goes to the failure panel. The
    // second case is passed as status 0 rather than 200.
    if (answer.StatusCode != 200 || !answer.Readable) {
        ShowScanFailure(answer.StatusCode == 200 ? 0 : answer.StatusCode);
        return;
    }
    ClearDetailRows();
    const SR::TScanResultDisplay display = SR::DescribeResult(answer.Status);
    fBarCodeStatusIsInError = display.IsInError;
    ScanResultMessage = display.ScanResultMessage;
    ScanResultSubMessage = display.ScanResultSubMessage;
    SetStatusColors(display.ColorClass);
    // The order button works only for a positive transaction id.
    hotOrderId = answer.Status.TicketInfo.TransactieId;
    btnGotoOrder->setEnabled(hotOrderId > 0);
    lblScannerOutput->setText(answer.Status.OutputForScanner.trimmed());
    ApplyStatusPanel();
    // Rows are built from the status, the scanned code and the rows chosen by the display
    // description.
    for (const auto &[name, value] : SR::DetailRows(answer.Status, hotbarcode, display.Rows))
        AddNameValueRow(name, value);
    PanelStatus->show();
}

void TfrmScanning::ShowScanFailure(int httpStatus)
{
    // A scan that was not checked never leaves the previous ticket's status in view.
    ClearDetailRows();
    fBarCodeStatusIsInError = true;
    ScanResultMessage.clear();
    ScanResultSubMessage.clear();
    hotOrderId = 0;
    btnGotoOrder->setEnabled(false);
    StatusBackgroundColor = SR::NeutralBackground;
    // Opaque black text, in ARGB, on the neutral background.
    StatusForegroundColor = 0xFF000000;
    lblScannerOutput->clear();
    ApplyStatusPanel();
    PanelStatus->show();
    // The failure text depends on the status passed in, which is 0 for an unreadable 200 answer.
    ShowTextMessage(SR::ScanFailureText(httpStatus), SR::ScanFailureTitle);
}

void TfrmScanning::SetStatusColors(int colorClass)
{
    const SR::TStatusColors colours = SR::StatusColors(colorClass);
    StatusBackgroundColor = colours.Background;
    StatusForegroundColor = colours.Foreground;
}

void TfrmScanning::ApplyStatusPanel()
{
    // Everything on the panel stands on the status colour and is written in its text colour:
    // the rows' own containers must not paint the style's background behind the text.
    PanelStatus->setStyleSheet(QStringLiteral("QFrame#PanelStatus { background-color: %1; }"
                                              " QFrame#PanelStatus QWidget { background-color: transparent; color: %2; }")
                                   .arg(QColor::fromRgba(StatusBackgroundColor).name(QColor::HexArgb),
                                        QColor::fromRgba(StatusForegroundColor).name(QColor::HexArgb)));
    lblStatusTitle->setText(ScanResultMessage);
    lblSubStatus->setText(ScanResultSubMessage);
    lblSubStatus->setVisible(!ScanResultSubMessage.isEmpty());
}

void TfrmScanning::ClearDetailRows()
{
    // Deleting a row also takes it out of the layout, while the trailing stretch stays.
    for (QWidget *row : std::as_const(nameValueList))
        delete row;
    nameValueList.clear();
}

void TfrmScanning::AddNameValueRow(const QString &Name, const QString &Value)
{
    auto *row = new QWidget(LayoutMessages);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(Name, row);
    name->setTextFormat(Qt::PlainText);
    name->setMinimumWidth(150);
    auto *value = new QLabel(Value.trimmed(), row);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(value, 1);
    row->setMinimumHeight(50);
    // Inserted just before the stretch. For example, with two rows and the stretch, count() is 3
    // and the new row goes to index 2.
    fRowsLayout->insertWidget(fRowsLayout->count() - 1, row);
    // Shown explicitly because the panel may already be visible when the row is added.
    row->show();
    nameValueList.append(row);
}

// Reads the rows back from their labels; a row without exactly two direct child labels is skipped.
QList<QPair<QString, QString>> TfrmScanning::DetailRows() const
{
    QList<QPair<QString, QString>> rows;
    for (QWidget *row : nameValueList) {
        const QList<QLabel *> labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() == 2)
            rows.append({labels[0]->text(), labels[1]->text()});
    }
    return rows;
}

void TfrmScanning::GotoOrder()
{
    // Sends the current hotOrderId, which is positive whenever the button is enabled.
    TMsg::Send(TOrderIdMessage{hotOrderId});
    close();
}
