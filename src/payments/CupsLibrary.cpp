#include "payments/CupsLibrary.h"

#include <QLibrary>

#include <list>
#include <mutex>

namespace {

template <class Function>
bool Resolve(QLibrary &library, const char *name, Function &function, QString &missing)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        missing += (missing.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(name);
    return function != nullptr;
}

} // namespace

TCupsLibrary LoadCupsLibrary(const QString &name, int majorVersion)
{
    TCupsLibrary cups;
    // Never unloaded: the spooler's threads may still be in it when the program ends.
    static std::mutex guard;
    static std::list<QLibrary> loaded;
    QLibrary *found = nullptr;
    {
        const std::lock_guard<std::mutex> lock(guard);
        found = &loaded.emplace_back(name, majorVersion);
    }
    QLibrary &library = *found;
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        cups.LoadError = QStringLiteral("CUPS cannot be loaded: %1").arg(library.errorString());
        return cups;
    }
    QString missing;
    Resolve(library, "cupsSetServer", cups.SetServer, missing);
    Resolve(library, "cupsLastError", cups.LastError, missing);
    Resolve(library, "cupsLastErrorString", cups.LastErrorString, missing);
    Resolve(library, "cupsUser", cups.User, missing);
    Resolve(library, "cupsDoRequest", cups.DoRequest, missing);
    Resolve(library, "cupsGetDests2", cups.GetDests2, missing);
    Resolve(library, "cupsFreeDests", cups.FreeDests, missing);
    Resolve(library, "cupsCreateJob", cups.CreateJob, missing);
    Resolve(library, "cupsStartDocument", cups.StartDocument, missing);
    Resolve(library, "cupsWriteRequestData", cups.WriteRequestData, missing);
    Resolve(library, "cupsFinishDocument", cups.FinishDocument, missing);
    Resolve(library, "cupsCancelJob2", cups.CancelJob2, missing);
    Resolve(library, "ippNewRequest", cups.NewRequest, missing);
    Resolve(library, "ippAddString", cups.AddString, missing);
    Resolve(library, "ippAddStrings", cups.AddStrings, missing);
    Resolve(library, "ippFindAttribute", cups.FindAttribute, missing);
    Resolve(library, "ippGetInteger", cups.GetInteger, missing);
    Resolve(library, "ippGetString", cups.GetString, missing);
    Resolve(library, "ippDelete", cups.Delete, missing);
    if (!missing.isEmpty())
        cups.LoadError = QStringLiteral("CUPS (%1) lacks %2").arg(library.fileName(), missing);
    return cups;
}

const TCupsLibrary &CupsLibrary()
{
    static const TCupsLibrary cups = LoadCupsLibrary(QStringLiteral("cups"), 2);
    return cups;
}
