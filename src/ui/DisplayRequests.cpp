#include "ui/DisplayRequests.h"

#include "platform/SystemLibrary.h"

#include <QGuiApplication>

namespace {

using TXcbFlush = int (*)(xcb_connection_t *);

// libxcb is the X11 platform's own connection library, loaded with it; its flush is taken by
// name so the till does not link it for one call. Null when it cannot be had.
TXcbFlush XcbFlush()
{
    static const TXcbFlush flush = [] {
        TXcbFlush found = nullptr;
        LoadSystemLibrary(QStringLiteral("xcb"), 1, QStringLiteral("libxcb"),
                          [&found](TSystemFunctions &functions) { functions.Take("xcb_flush", found); });
        return found;
    }();
    return flush;
}

} // namespace

bool SendPendingDisplayRequests()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const TXcbFlush flush = XcbFlush();
    // xcb_flush answers 1 when everything went out, 0 when the connection broke.
    return flush && flush(connection) > 0;
}
