/*
 * Loads a library on demand and gives it to a callback that resolves its functions by name. A
 * failed load or any missing function is reported as text.
 */
#include "platform/SystemLibrary.h"

#include <list>
#include <mutex>

QString LoadSystemLibrary(const QString &name, int majorVersion, const QString &title,
                          const std::function<void(TSystemFunctions &)> &take)
{
    static std::mutex guard;
    // A std::list never moves its elements, so each QLibrary keeps its address after later loads.
    static std::list<QLibrary> opened;
    QLibrary *library = nullptr;
    {
        const std::lock_guard<std::mutex> lock(guard);
        library = &opened.emplace_back(name, majorVersion);
    }
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library->load())
        return QStringLiteral("%1 cannot be loaded: %2").arg(title, library->errorString());
    TSystemFunctions functions(*library);
    take(functions);
    if (!functions.Missing().isEmpty())
        return QStringLiteral("%1 (%2) lacks %3").arg(title, library->fileName(), functions.Missing());
    return {};
}
