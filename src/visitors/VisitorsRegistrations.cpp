/*
 * Hooks the visitors subsystem into the main window's factory: two frame kinds get constructors
 * and eight dialog kinds get builders. Each dialog builder creates its dialog over the request's
 * host and copies named values out of request.Args into it. Where the created dialog is null, the
 * builder returns null. Missing Args keys read as 0 or an empty string through QVariant's
 * conversions, so the dialog then opens with those values.
 */
#include "visitors/VisitorsRegistrations.h"

#include "ui/DialogOverHost.h"
#include "ui/FrameFactory.h"
#include "visitors/uFormGiftCardBuy.h"
#include "visitors/uFormGiftCardAutoCharge.h"
#include "visitors/uFormGiftCardCreate.h"
#include "visitors/uFormPassPrinting.h"
#include "visitors/uFormScanUnitcards.h"
#include "visitors/uFormSearchVisitorsAndOpenOrders.h"
#include "visitors/uFormUpdatePass.h"
#include "visitors/uFormVisitorOrderHistory.h"
#include "visitors/uFrameVisitor.h"
#include "visitors/uFrameVisitorSummary.h"

void RegisterVisitorsFramesAndDialogs(TFrameFactory &factory)
{
    // The frame builders ignore any request data and only pass the parent on.
    factory.RegisterFrame(TMainFrameKind::Visitor, [](QWidget *parent) -> TMainFrame * {
        return new TFrameVisitor(parent);
    });
    factory.RegisterFrame(TMainFrameKind::VisitorSummary, [](QWidget *parent) -> TMainFrame * {
        return new TfrmVisitorSummary(parent);
    });
    factory.RegisterDialog(TMainDialogKind::UpdatePass, [](const TDialogRequest &request) -> QWidget * {
        return OpenDialogOverHost<TfrmUpdatePass>(request, [&request](TfrmUpdatePass *dialog) {
            dialog->PassId = request.Args.value(QStringLiteral("PassId")).toInt();
        });
    });
    factory.RegisterDialog(TMainDialogKind::PassPrinting, [](const TDialogRequest &request) -> QWidget * {
        return OpenDialogOverHost<TPassPrinting>(request, [&request](TPassPrinting *dialog) {
            dialog->TempPassId = request.Args.value(QStringLiteral("TempPassId")).toInt();
        });
    });
    factory.RegisterDialog(TMainDialogKind::SearchVisitorsAndOpenOrders, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TfrmSearchVisitorsAndOpenOrders>(request);
        // Only a created dialog gets CustomShow; the search text may be empty, and the dialog (or
        // null) is returned either way.
        if (dialog)
            dialog->CustomShow(request.Args.value(QStringLiteral("SearchText")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::GiftCardBuy, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TfrmGiftCardBuy>(request);
        if (!dialog)
            return nullptr;
        const QVariantHash &args = request.Args;
        // The kind arrives as an int and is cast to TGiftCardKind as it stands; QVariantHash keys
        // are case-sensitive, so callers must spell the lower-case "barcode" exactly.
        dialog->CustomShow(static_cast<TGiftCardKind>(args.value(QStringLiteral("GiftCardType")).toInt()),
                           args.value(QStringLiteral("ShowId")).toInt(), args.value(QStringLiteral("Title")).toString(),
                           args.value(QStringLiteral("barcode")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::GiftCardCreate, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TformGiftCardCreate>(request);
        if (!dialog)
            return nullptr;
        // The dialog keeps its own OnOk unless the request brings one.
        if (request.OnOk)
            dialog->OnOk = request.OnOk;
        dialog->CustomShow(static_cast<TGiftCardKind>(request.Args.value(QStringLiteral("GiftCardKind")).toInt()));
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::GiftcardAutoCharge, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TfrmGiftcardAutoCharge>(request);
        if (!dialog)
            return nullptr;
        // The commit goes on only when every card was charged.
        OnAutoChargeDone = [onOk = request.OnOk](bool charged) {
            // When charged is false, or the request had no OnOk, nothing runs; onOk is copied into
            // the lambda, so it outlives the request.
            if (charged && onOk)
                onOk();
        };
        const QVariantHash &args = request.Args;
        dialog->CustomShow(args.value(QStringLiteral("ExternalType")).toInt(),
                           static_cast<TGiftCardKind>(args.value(QStringLiteral("GiftCardKind")).toInt()),
                           args.value(QStringLiteral("Caption")).toString());
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::VisitorOrderHistory, [](const TDialogRequest &request) -> QWidget * {
        return OpenDialogOverHost<TFormVisitorOrderHistory>(request, [](TFormVisitorOrderHistory *dialog) {
            // This dialog takes no Args; only its caption is set, to a fixed Dutch title.
            dialog->SetCaption(QStringLiteral("Transactie geschiedenis"));
        });
    });
    factory.RegisterDialog(TMainDialogKind::ScanUnitCards, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TfrmScanUnitCards>(request);
        // Without a dialog, OnScanUnitCardsDone keeps whatever an earlier opening stored;
        // otherwise it takes this request's OnOk as is, even when empty.
        if (!dialog)
            return nullptr;
        // The commit continues through the unit's continuation, not through the dialog's OnOk.
        OnScanUnitCardsDone = request.OnOk;
        const QVariantHash &args = request.Args;
        // ExternalType is read as unsigned and narrowed to quint8, whereas the auto-charge builder
        // reads it as a plain int.
        dialog->CustomShow(static_cast<TGiftCardKind>(args.value(QStringLiteral("GiftCardKind")).toInt()),
                           quint8(args.value(QStringLiteral("ExternalType")).toUInt()),
                           args.value(QStringLiteral("Caption")).toString());
        return dialog;
    });
}
