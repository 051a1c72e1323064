#include "payments/uFormPrinterConfig.h"

#include "core/uCommon.h"
#include "payments/uFramePrinters.h"
#include "payments/uFrmPinTerminal.h"
#include "platform/TMsg.h"
#include "ui/TLComponents.h"

#include <QVBoxLayout>

TfrmPrinterConfig::TfrmPrinterConfig(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmPrinterConfig"));
    SetCaption(QStringLiteral("Keuze printer"));
    resize(760, 560);
    btnYes->setText(QStringLiteral("Sluiten"));
    btnNo->hide();
    auto *column = new QVBoxLayout(LayoutContent);
    column->setContentsMargins(0, 0, 0, 0);
    frPrinters = new TfrPrinters(LayoutContent);
    column->addWidget(frPrinters);
    frPrinters->OnOpenPinTerminal = [this] { TFormBase::CreateModalSubForm<TFrmPinTerminal>(this)->show(); };
}

void TfrmPrinterConfig::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    frPrinters->Init();
}

void TfrmPrinterConfig::DoOk()
{
    frPrinters->SavePrinterSettings();
    TMsg::Send(TUpdatePrintSetting{}, this);
    TDialogBase::DoOk();
}
