#include "ui/DisplayRequests.h"

#include "platform/SystemLibrary.h"

#include <QGuiApplication>

namespace {

// libxcb is the X11 platform's own connection library, loaded with it; its flush is taken by
// name so the till does not link it for one call.
struct TXcbLibrary {
    int (*Flush)(xcb_connection_t *) = nullptr;
    QString LoadError;
};

const TXcbLibrary &XcbLibrary()
{
    static const TXcbLibrary xcb = [] {
        TXcbLibrary library;
        library.LoadError = LoadSystemLibrary(QStringLiteral("xcb"), 1, QStringLiteral("libxcb"),
                                              [&library](TSystemFunctions &functions) {
                                                  functions.Take("xcb_flush", library.Flush);
                                              });
        return library;
    }();
    return xcb;
}

} // namespace

bool SendPendingDisplayRequests()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const TXcbLibrary &xcb = XcbLibrary();
    // xcb_flush answers 1 when everything went out, 0 when the connection broke.
    return xcb.Flush && xcb.Flush(connection) > 0;
}
