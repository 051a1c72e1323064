#include "payments/CupsLibrary.h"

#include "platform/SystemLibrary.h"

TCupsLibrary LoadCupsLibrary(const QString &name, int majorVersion)
{
    TCupsLibrary cups;
    QLibrary *opened = nullptr;
    if (const QString error = OpenSystemLibrary(name, majorVersion, opened); !error.isEmpty()) {
        cups.LoadError = QStringLiteral("CUPS cannot be loaded: %1").arg(error);
        return cups;
    }
    QLibrary &library = *opened;
    QString missing;
    ResolveSystemFunction(library, "cupsSetServer", cups.SetServer, missing);
    ResolveSystemFunction(library, "cupsLastError", cups.LastError, missing);
    ResolveSystemFunction(library, "cupsLastErrorString", cups.LastErrorString, missing);
    ResolveSystemFunction(library, "cupsUser", cups.User, missing);
    ResolveSystemFunction(library, "cupsDoRequest", cups.DoRequest, missing);
    ResolveSystemFunction(library, "cupsGetDests2", cups.GetDests2, missing);
    ResolveSystemFunction(library, "cupsFreeDests", cups.FreeDests, missing);
    ResolveSystemFunction(library, "cupsCreateJob", cups.CreateJob, missing);
    ResolveSystemFunction(library, "cupsStartDocument", cups.StartDocument, missing);
    ResolveSystemFunction(library, "cupsWriteRequestData", cups.WriteRequestData, missing);
    ResolveSystemFunction(library, "cupsFinishDocument", cups.FinishDocument, missing);
    ResolveSystemFunction(library, "cupsCancelJob2", cups.CancelJob2, missing);
    ResolveSystemFunction(library, "ippNewRequest", cups.NewRequest, missing);
    ResolveSystemFunction(library, "ippAddString", cups.AddString, missing);
    ResolveSystemFunction(library, "ippAddStrings", cups.AddStrings, missing);
    ResolveSystemFunction(library, "ippFindAttribute", cups.FindAttribute, missing);
    ResolveSystemFunction(library, "ippGetInteger", cups.GetInteger, missing);
    ResolveSystemFunction(library, "ippGetString", cups.GetString, missing);
    ResolveSystemFunction(library, "ippDelete", cups.Delete, missing);
    if (!missing.isEmpty())
        cups.LoadError = QStringLiteral("CUPS (%1) lacks %2").arg(library.fileName(), missing);
    return cups;
}

const TCupsLibrary &CupsLibrary()
{
    static const TCupsLibrary cups = LoadCupsLibrary(QStringLiteral("cups"), 2);
    return cups;
}
