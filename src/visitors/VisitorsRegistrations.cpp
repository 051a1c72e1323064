#include "visitors/VisitorsRegistrations.h"

#include "ui/FrameFactory.h"
#include "visitors/uFormGiftCardBuy.h"
#include "visitors/uFormGiftCardCreate.h"
#include "visitors/uFormPassPrinting.h"
#include "visitors/uFormSearchVisitorsAndOpenOrders.h"
#include "visitors/uFormUpdatePass.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameVisitorSummary.h"

#include <QObject>

namespace {

template <class TDialog>
TDialog *OpenOver(const TDialogRequest &request)
{
    auto *dialog = TFormBase::CreateModalSubForm<TDialog>(request.Host);
    if (request.OnClosed)
        QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
    return dialog;
}

} // namespace

void RegisterVisitorsFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterFrame(TMainFrameKind::VisitorSummary, [](QWidget *parent) -> TMainFrame * {
        return new TfrmVisitorSummary(parent);
    });
    factory.RegisterDialog(TMainDialogKind::UpdatePass, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TfrmUpdatePass>(request);
        dialog->PassId = request.Args.value(QStringLiteral("PassId")).toInt();
        dialog->show();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::PassPrinting, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TPassPrinting>(request);
        dialog->TempPassId = request.Args.value(QStringLiteral("TempPassId")).toInt();
        dialog->show();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::SearchVisitorsAndOpenOrders, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TfrmSearchVisitorsAndOpenOrders>(request);
        dialog->CustomShow(request.Args.value(QStringLiteral("SearchText")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::GiftCardBuy, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TfrmGiftCardBuy>(request);
        const QVariantHash &args = request.Args;
        dialog->CustomShow(static_cast<TGiftCardKind>(args.value(QStringLiteral("GiftCardType")).toInt()),
                           args.value(QStringLiteral("ShowId")).toInt(), args.value(QStringLiteral("Title")).toString(),
                           args.value(QStringLiteral("barcode")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::GiftCardCreate, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TformGiftCardCreate>(request);
        if (request.OnOk)
            dialog->OnOk = request.OnOk;
        dialog->CustomShow(static_cast<TGiftCardKind>(request.Args.value(QStringLiteral("GiftCardKind")).toInt()));
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::VisitorOrderHistory, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = OpenOver<TFormVisitorOrderHistory>(request);
        dialog->SetCaption(QStringLiteral("Transactie geschiedenis"));
        dialog->show();
        return dialog;
    });
}
