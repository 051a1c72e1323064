/*
 * Fills the frame factory with one builder per dialog or frame kind of the payments area. Each
 * dialog builder creates a modal sub-form on the request's host and ties the request's OnClosed to
 * the widget's destruction. Where the form has its own completion callback, the builder hands it
 * the request's OnOk, then shows the form and returns it. The two PIN dialogs share one template
 * builder that also starts the terminal after showing.
 */
#include "payments/PaymentsRegistrations.h"

#include "payments/uFormBookback.h"
#include "payments/uFormCashBooks.h"
#include "payments/uFormPaymentTypes.h"
#include "payments/uFormPinExternal.h"
#include "payments/uFormPrinterConfig.h"
#include "payments/uFrmPin.h"
#include "payments/uFrmPinMonitor.h"
#include "payments/uFrmPinTerminal.h"
#include "payments/uFormScanning.h"
#include "ui/FrameFactory.h"

#include <QObject>

namespace {

// The commit opens a PIN dialog when the order has a PIN row to pay; its OnOk runs when the row
// is paid, so the commit can go on.
template <class TPinDialog>
QWidget *OpenPinDialog(const TDialogRequest &request)
{
    auto *dialog = TFormBase::CreateModalSubForm<TPinDialog>(request.Host);
    // The callback is copied into the lambda, so the dialog does not need the request to outlive
    // this call; a run reported with completed false never calls it.
    dialog->IsCompleted = [onOk = request.OnOk](bool completed) {
        if (completed && onOk)
            onOk();
    };
    // OnClosed fires when the dialog is destroyed, not merely hidden.
    if (request.OnClosed)
        QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
    dialog->show();
    dialog->StartPinTerminal();
    return dialog;
}

} // namespace

void RegisterPaymentsFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterDialog(TMainDialogKind::PinExternal, &OpenPinDialog<TFormPinExternal>);
    factory.RegisterDialog(TMainDialogKind::Pin, &OpenPinDialog<TFrmPin>);
    factory.RegisterDialog(TMainDialogKind::PaymentTypes, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmPaymentTypes>(request.Host);
        dialog->OnOk = request.OnOk;
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        // A missing PaymentTypeId reads as -1, and zero or negative ids are passed on as -1 too: 0
        // gives -1, while 5 stays 5.
        const int paymentTypeId = request.Args.value(QStringLiteral("PaymentTypeId"), -1).toInt();
        dialog->CustomShow(paymentTypeId > 0 ? paymentTypeId : -1, request.Args.value(QStringLiteral("Text")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::BookBackOrderItems, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmBookback>(request.Host);
        // This form's completion callback has its own name; it receives the request's OnOk.
        dialog->OnBookedBack = request.OnOk;
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::PrinterConfig, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmPrinterConfig>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::PinTerminal, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TFrmPinTerminal>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
    // A frame, not a dialog: it is built on the given parent with no request, so no OnOk or
    // OnClosed is wired.
    factory.RegisterFrame(TMainFrameKind::PinMonitor, [](QWidget *parent) -> TMainFrame * {
        return new TFrmPinMonitor(parent);
    });
    factory.RegisterDialog(TMainDialogKind::CashBooks, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmCashBooks>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
    // Like the printer, terminal and cash book dialogs, this one takes only OnClosed from the
    // request.
    factory.RegisterDialog(TMainDialogKind::Scanning, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmScanning>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
}
