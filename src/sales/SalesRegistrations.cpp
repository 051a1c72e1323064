/*
 * Fills the frame factory with one maker per sales frame kind and one opener per dialog kind, so
 * the main window can ask the factory for a kind without naming the classes. Each frame maker
 * builds a new frame with the parent widget the factory passes in. Most dialog openers hand the
 * request to OpenDialogOverHost for their dialog class, and two of them also copy a callback from
 * the request onto the created dialog. The debug window is the only entry that does not go through
 * OpenDialogOverHost and opens a parentless window instead.
 */
#include "sales/SalesRegistrations.h"

#include "ui/uFormAbout.h"
#include "ui/uFormDebug.h"
#include "ui/uFormLogin.h"
#include "ui/uFormProfile.h"
#include "ui/uFormServerConnection.h"
#include "ui/DialogOverHost.h"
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

void RegisterSalesFramesAndDialogs(TFrameFactory &factory)
{
    // The explicit TMainFrame * return type makes the lambda's result the base pointer rather than
    // a pointer to the concrete class.
    factory.RegisterFrame(TMainFrameKind::TicketTypes, [](QWidget *parent) -> TMainFrame * { return new TFrameTicketTypes(parent); });
    factory.RegisterFrame(TMainFrameKind::Products, [](QWidget *parent) -> TMainFrame * { return new TFrameProducts(parent); });
    factory.RegisterFrame(TMainFrameKind::PromoCodes, [](QWidget *parent) -> TMainFrame * { return new TFramePromoCodes(parent); });
    // This lambda and the next have no explicit return type, so they return a pointer to their own
    // class and depend on the factory's maker type accepting that.
    factory.RegisterFrame(TMainFrameKind::OrderItems, [](QWidget *parent) { return new TframeOrderItems(parent); });
    factory.RegisterFrame(TMainFrameKind::OrderDetailActions, [](QWidget *parent) { return new TframeOrderDetailActions(parent); });
    factory.RegisterFrame(TMainFrameKind::Collecting, [](QWidget *parent) -> TMainFrame * { return new TframeCollecting(parent); });
    factory.RegisterFrame(TMainFrameKind::OrderHistory, [](QWidget *parent) -> TMainFrame * { return new TframeOrderHistory(parent); });
    factory.RegisterFrame(TMainFrameKind::ProgramList, [](QWidget *parent) -> TMainFrame * { return new TFrameProgramListClassic(parent); });
    factory.RegisterFrame(TMainFrameKind::Roommap, [](QWidget *parent) -> TMainFrame * { return new TFrameRoommap(parent); });
    factory.RegisterFrame(TMainFrameKind::OneDay, [](QWidget *parent) -> TMainFrame * { return new TframeOneDay(parent); });
    // A dialog opener gets the whole request and returns whatever OpenDialogOverHost gives back
    // for the named dialog class.
    factory.RegisterDialog(TMainDialogKind::EditCapacity, [](const TDialogRequest &request) {
        return OpenDialogOverHost<TfrmEditCapacity>(request);
    });
    factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &request) {
        return OpenDialogOverHost<TformLogin>(request);
    });
    factory.RegisterDialog(TMainDialogKind::ServerConnection, [](const TDialogRequest &request) {
        // The second argument receives the created dialog; here it copies the request's OnOk into
        // the dialog's OnOK callback.
        return OpenDialogOverHost<TfrmServerConnection>(request, [&request](TfrmServerConnection *dialog) {
            dialog->OnOK = request.OnOk;
        });
    });
    factory.RegisterDialog(TMainDialogKind::BatchActions, [](const TDialogRequest &request) {
        return OpenDialogOverHost<TfrmBatchActions>(request);
    });
    factory.RegisterDialog(TMainDialogKind::EventInfo, [](const TDialogRequest &request) {
        return OpenDialogOverHost<TFrmEventInfo>(request);
    });
    factory.RegisterDialog(TMainDialogKind::About, [](const TDialogRequest &request) {
        return OpenDialogOverHost<TfrmAbout>(request);
    });
    factory.RegisterDialog(TMainDialogKind::Profile, [](const TDialogRequest &request) {
        // This uses the same pattern as the server connection dialog: the request's OnChange
        // becomes the dialog's OnProfileChange.
        return OpenDialogOverHost<TfrmProfile>(request, [&request](TfrmProfile *dialog) {
            dialog->OnProfileChange = request.OnChange;
        });
    });
    // A window of its own beside the main window, not a dialog over it.
    factory.RegisterDialog(TMainDialogKind::Debug, [](const TDialogRequest &request) -> QWidget * {
        // It is created without a parent, so it is a top-level window that is not part of the main
        // window's widget tree.
        auto *window = new TfrmDebug();
        // OnClosed is tied to destruction, so the caller hears of the close only when the window
        // object is deleted, not when it is merely hidden.
        if (request.OnClosed)
            QObject::connect(window, &QObject::destroyed, request.OnClosed);
        window->show();
        return window;
    });
}
