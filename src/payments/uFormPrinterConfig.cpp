/*
 * Hosts the printers frame in a scrolling area and lets the frame open the PIN terminal form as a
 * modal sub-form. The frame is initialised on every show. The single button saves the frame's
 * settings, sends TUpdatePrintSetting and then closes through the base dialog.
 */
#include "payments/uFormPrinterConfig.h"

#include "core/uCommon.h"
#include "payments/uFramePrinters.h"
#include "payments/uFrmPinTerminal.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QScrollArea>
#include <QVBoxLayout>

TfrmPrinterConfig::TfrmPrinterConfig(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmPrinterConfig"));
    SetCaption(QStringLiteral("Keuze printer"));
    // Wide enough for both sections side by side; a smaller window gets them one above the other.
    resize(980, 600);
    btnYes->setText(QStringLiteral("Sluiten"));
    btnNo->hide();
    auto *column = new QVBoxLayout(LayoutContent);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = NewVerticalScrollArea(LayoutContent, QStringLiteral("ScrollPrinters"));
    frPrinters = new TfrPrinters(scroll);
    scroll->setWidget(frPrinters);
    column->addWidget(scroll);
    // The frame only asks its host to open the terminal form, which is created modal to this
    // dialog.
    frPrinters->OnOpenPinTerminal = [this] { TFormBase::CreateModalSubForm<TFrmPinTerminal>(this)->show(); };
}

void TfrmPrinterConfig::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    // Init runs after the base show on every show, so reopening the dialog initialises the frame
    // again.
    frPrinters->Init();
}

void TfrmPrinterConfig::DoOk()
{
    frPrinters->SavePrinterSettings();
    // Sent after saving, so receivers of the message find the saved settings.
    TMsg::Send(TUpdatePrintSetting{}, this);
    TDialogBase::DoOk();
}
