/*
 * Registers the hospitality frames and dialogs with the frame factory, each as a creator the
 * factory calls later with a parent widget or a dialog request. The right-hand frame's creator
 * captures the factory by reference, so the factory must outlive the frames it creates.
 */
#include "hospitality/HospitalityRegistrations.h"

#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFormHorecaRetailReserveTable.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "ui/DialogOverHost.h"
#include "ui/FrameFactory.h"

void RegisterHospitalityFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterFrame(TMainFrameKind::HorecaRetail,
                          [](QWidget *parent) -> TMainFrame * { return new TFrameHorecaRetail(parent); });
    factory.RegisterFrame(TMainFrameKind::HorecaRetailRight, [&factory](QWidget *parent) -> TMainFrame * {
        return new TFrameHorecaRetailRight(parent, &factory);
    });
    // The table plan, from the panel's "Tafels" or for one table (TableId) from the order panel.
    factory.RegisterDialog(TMainDialogKind::HorecaRetailReserveTable, [](const TDialogRequest &request) -> QWidget * {
        auto *dialog = CreateDialogOverHost<TfrmHorecaRetailReserveTable>(request);
        // A dialog that could not be created over its host yields null, and neither show call is
        // made.
        if (!dialog)
            return nullptr;
        // A missing or non-numeric TableId converts to 0, which opens the whole plan; only a
        // positive id opens the plan for that one table.
        const int tableId = request.Args.value(QStringLiteral("TableId")).toInt();
        if (tableId > 0)
            dialog->CustomShowViaTableId(tableId);
        else
            dialog->CustomShow();
        return dialog;
    });
    factory.RegisterDialog(TMainDialogKind::HorecaRetailChecks, [](const TDialogRequest &request) -> QWidget * {
        return OpenDialogOverHost<TFormHorecaRetailChecks>(request);
    });
}
