#include "payments/PaymentsRegistrations.h"

#include "payments/uFormCashBooks.h"
#include "payments/uFormPinExternal.h"
#include "ui/FrameFactory.h"

#include <QObject>

void RegisterPaymentsFramesAndDialogs(TFrameFactory &factory)
{
    // The commit opens it when the order's PIN row goes through the cloud terminal; its OnOk
    // runs when the row is paid, so the commit can go on.
    factory.RegisterDialog(TMainDialogKind::PinExternal, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TFormPinExternal>(request.Host);
        dialog->IsCompleted = [onOk = request.OnOk](bool completed) {
            if (completed && onOk)
                onOk();
        };
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        dialog->StartPinTerminal();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::CashBooks, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmCashBooks>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
}
