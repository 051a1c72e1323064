#pragma once

// How a subsystem's registration opens one of its dialogs for the main window: over the
// request's host, freed when closed, with the request's closing procedure run when it goes.

#include "ui/FrameFactory.h"
#include "ui/uFormBase.h"

#include <QObject>

#include <functional>

// The dialog over the request's host, not shown yet (null without a host), for a dialog that
// shows itself its own way.
template <class T>
T *CreateDialogOverHost(const TDialogRequest &request)
{
    if (!request.Host)
        return nullptr;
    T *dialog = TFormBase::CreateModalSubForm<T>(request.Host);
    if (request.OnClosed)
        QObject::connect(dialog, &QObject::destroyed, request.OnClosed);
    return dialog;
}

// The dialog over the request's host, set up by `fill` and shown.
template <class T>
T *OpenDialogOverHost(const TDialogRequest &request, const std::function<void(T *)> &fill = {})
{
    T *dialog = CreateDialogOverHost<T>(request);
    if (!dialog)
        return nullptr;
    if (fill)
        fill(dialog);
    dialog->show();
    return dialog;
}
