#include "sales/SalesRegistrations.h"

#include "ui/uFormAbout.h"
#include "ui/uFormDebug.h"
#include "ui/uFormLogin.h"
#include "ui/uFormProfile.h"
#include "ui/uFormServerConnection.h"
#include "ui/FrameFactory.h"
#include "sales/uFormBatchActions.h"
#include "sales/uFormEventInfo.h"
#include "sales/uFrameCollecting.h"
#include "sales/uFrameOrderHistory.h"
#include "sales/uFrameProducts.h"
#include "sales/uFramePromoCodes.h"
#include "sales/uFrameTicketTypes.h"
#include "sales/uFrameOrderDetailActions.h"
#include "sales/uFrameOrderItems.h"
#include "sales/uFrameProgramList.h"
#include "sales/uFrameRoommap.h"
#include "sales/uFrameOneDay.h"
#include "sales/uFormEditCapacity.h"

namespace {

// Creates a dialog over the request's host, lets `fill` set it up and shows it; the closing
// procedure of the request runs when the dialog goes.
template <class T>
QWidget *openOverHost(const TDialogRequest &request, const std::function<void(T *)> &fill = {})
{
    T *dialog = TFormBase::CreateModalSubForm<T>(request.Host);
    if (fill)
        fill(dialog);
    if (request.OnClosed)
        QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
    dialog->show();
    return dialog;
}

} // namespace

void RegisterSalesFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterFrame(TMainFrameKind::TicketTypes, [](QWidget *parent) -> TMainFrame * { return new TFrameTicketTypes(parent); });
    factory.RegisterFrame(TMainFrameKind::Products, [](QWidget *parent) -> TMainFrame * { return new TFrameProducts(parent); });
    factory.RegisterFrame(TMainFrameKind::PromoCodes, [](QWidget *parent) -> TMainFrame * { return new TFramePromoCodes(parent); });
    factory.RegisterFrame(TMainFrameKind::OrderItems, [](QWidget *parent) { return new TframeOrderItems(parent); });
    factory.RegisterFrame(TMainFrameKind::OrderDetailActions, [](QWidget *parent) { return new TframeOrderDetailActions(parent); });
    factory.RegisterFrame(TMainFrameKind::Collecting, [](QWidget *parent) -> TMainFrame * { return new TframeCollecting(parent); });
    factory.RegisterFrame(TMainFrameKind::OrderHistory, [](QWidget *parent) -> TMainFrame * { return new TframeOrderHistory(parent); });
    factory.RegisterFrame(TMainFrameKind::ProgramList, [](QWidget *parent) -> TMainFrame * { return new TFrameProgramListClassic(parent); });
    factory.RegisterFrame(TMainFrameKind::Roommap, [](QWidget *parent) -> TMainFrame * { return new TFrameRoommap(parent); });
    factory.RegisterFrame(TMainFrameKind::OneDay, [](QWidget *parent) -> TMainFrame * { return new TframeOneDay(parent); });
    factory.RegisterDialog(TMainDialogKind::EditCapacity, [](const TDialogRequest &request) {
        return openOverHost<TfrmEditCapacity>(request);
    });
    factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &request) {
        return openOverHost<TformLogin>(request);
    });
    factory.RegisterDialog(TMainDialogKind::ServerConnection, [](const TDialogRequest &request) {
        return openOverHost<TfrmServerConnection>(request, [&request](TfrmServerConnection *dialog) {
            dialog->OnOK = request.OnOk;
        });
    });
    factory.RegisterDialog(TMainDialogKind::BatchActions, [](const TDialogRequest &request) {
        return openOverHost<TfrmBatchActions>(request);
    });
    factory.RegisterDialog(TMainDialogKind::EventInfo, [](const TDialogRequest &request) {
        return openOverHost<TFrmEventInfo>(request);
    });
    factory.RegisterDialog(TMainDialogKind::About, [](const TDialogRequest &request) {
        return openOverHost<TfrmAbout>(request);
    });
    factory.RegisterDialog(TMainDialogKind::Profile, [](const TDialogRequest &request) {
        return openOverHost<TfrmProfile>(request, [&request](TfrmProfile *dialog) {
            dialog->OnProfileChange = request.OnChange;
        });
    });
    // A window of its own beside the main window, not a dialog over it.
    factory.RegisterDialog(TMainDialogKind::Debug, [](const TDialogRequest &request) -> QWidget * {
        auto *window = new TfrmDebug();
        if (request.OnClosed)
            QObject::connect(window, &QObject::destroyed, request.OnClosed);
        window->show();
        return window;
    });
}
