#include "platform/SystemLibrary.h"

#include <list>
#include <mutex>

QString OpenSystemLibrary(const QString &name, int majorVersion, QLibrary *&library)
{
    static std::mutex guard;
    static std::list<QLibrary> opened;
    {
        const std::lock_guard<std::mutex> lock(guard);
        library = &opened.emplace_back(name, majorVersion);
    }
    library->setLoadHints(QLibrary::PreventUnloadHint);
    return library->load() ? QString() : library->errorString();
}
