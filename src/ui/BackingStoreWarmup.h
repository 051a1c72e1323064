#pragma once

#include "ui/DisplayRequests.h"

#include <QtGlobal>

#include <functional>
#include <thread>

class QWidget;

// The first paint of a window writes every pixel of a backing store that was just allocated.
// Where the first touch of a memory page is dear (a virtual machine: several microseconds a
// page), a full-size window waits milliseconds on those pages before the cashier sees anything.
// TBackingStoreWarmup gives the created window its backing store at its present size and has a
// worker thread touch the store's pages while the window is still being built. It only reads:
// the pixels stay as they are. The worker ends before the destructor returns, so create it
// where nothing paints, resizes or destroys the window until it goes out of scope.
// The display server's part of the new store goes out at once too (`SendPendingDisplayRequests`),
// so the server makes it while the window is built.
class TBackingStoreWarmup {
public:
    // `window`: a created top-level window (QWidget::create()); anything else is left alone.
    // `sendToDisplay`: sends the store's requests to the display server once it has its size.
    explicit TBackingStoreWarmup(QWidget *window, const std::function<void()> &sendToDisplay = SendPendingDisplayRequests);
    ~TBackingStoreWarmup();

    TBackingStoreWarmup(const TBackingStoreWarmup &) = delete;
    TBackingStoreWarmup &operator=(const TBackingStoreWarmup &) = delete;

    // Bytes of backing store the worker touches (0 when there was none to warm).
    qsizetype WarmedBytes() const { return fBytes; }

private:
    std::thread fWorker;
    qsizetype fBytes = 0;
};
