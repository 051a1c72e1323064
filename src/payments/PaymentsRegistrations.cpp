#include "payments/PaymentsRegistrations.h"

#include "payments/uFormCashBooks.h"
#include "ui/FrameFactory.h"

#include <QObject>

void RegisterPaymentsFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterDialog(TMainDialogKind::CashBooks, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = TFormBase::CreateModalSubForm<TfrmCashBooks>(request.Host);
        if (request.OnClosed)
            QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
        dialog->show();
        return dialog;
    });
}
