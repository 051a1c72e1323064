#include "ui/BackingStoreWarmup.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Maps every page of [bytes, bytes + size) writable and reads one byte of each through the
// same addresses the painter will write to. The kernel's populate alone leaves part of the
// cost to the first access from user space, so both are done.
void TouchPages(const uchar *bytes, qsizetype size)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t firstPage = begin & ~(pageSize - 1);
    const std::uintptr_t end = begin + static_cast<std::uintptr_t>(size);
    // Populating never changes what the pages hold; a kernel without it answers EINVAL and the
    // reads below do the work alone.
    madvise(reinterpret_cast<void *>(firstPage), end - firstPage, MADV_POPULATE_WRITE);
    unsigned sum = 0;
    for (std::uintptr_t at = begin; at < end; at = (at & ~(pageSize - 1)) + pageSize)
        sum += *reinterpret_cast<const volatile uchar *>(at);
    static_cast<void>(sum);
}

} // namespace

TBackingStoreWarmup::TBackingStoreWarmup(QWidget *window, const std::function<void()> &sendToDisplay)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    // The size the first paint asks for, so that paint keeps this store instead of making one.
    if (store->size() != window->size())
        store->resize(window->size());
    if (sendToDisplay)
        sendToDisplay();
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    const uchar *bytes = image->constBits();
    fBytes = image->sizeInBytes();
    if (!bytes || fBytes <= 0) {
        fBytes = 0;
        return;
    }
    fWorker = std::thread([bytes, size = fBytes] { TouchPages(bytes, size); });
}

TBackingStoreWarmup::~TBackingStoreWarmup()
{
    if (fWorker.joinable())
        fWorker.join();
}
