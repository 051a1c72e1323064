/*
 * Binds the CUPS and IPP functions the spooler needs from a system library at run time and keeps
 * one process-wide copy. LoadCupsLibrary passes LoadSystemLibrary a callback that binds each
 * exported name to the TCupsLibrary pointer of the same signature. The outcome is kept as
 * LoadError, which callers check before touching any pointer.
 */
#include "payments/CupsLibrary.h"

#include "platform/SystemLibrary.h"

TCupsLibrary LoadCupsLibrary(const QString &name, int majorVersion)
{
    TCupsLibrary cups;
    // Captures the result by reference, so each Take fills a pointer of the struct that is
    // returned. Every symbol name matches its member's decltype.
    const auto take = [&cups](TSystemFunctions &functions) {
        functions.Take("cupsSetServer", cups.SetServer);
        functions.Take("cupsLastError", cups.LastError);
        functions.Take("cupsLastErrorString", cups.LastErrorString);
        functions.Take("cupsUser", cups.User);
        functions.Take("cupsDoRequest", cups.DoRequest);
        functions.Take("cupsGetDests2", cups.GetDests2);
        functions.Take("cupsFreeDests", cups.FreeDests);
        functions.Take("cupsCreateJob", cups.CreateJob);
        functions.Take("cupsStartDocument", cups.StartDocument);
        functions.Take("cupsWriteRequestData", cups.WriteRequestData);
        functions.Take("cupsFinishDocument", cups.FinishDocument);
        functions.Take("cupsCancelJob2", cups.CancelJob2);
        functions.Take("ippNewRequest", cups.NewRequest);
        functions.Take("ippAddString", cups.AddString);
        functions.Take("ippAddStrings", cups.AddStrings);
        functions.Take("ippFindAttribute", cups.FindAttribute);
        functions.Take("ippGetInteger", cups.GetInteger);
        functions.Take("ippGetString", cups.GetString);
        functions.Take("ippDelete", cups.Delete);
    };
    cups.LoadError = LoadSystemLibrary(name, majorVersion, QStringLiteral("CUPS"), take);
    return cups;
}

const TCupsLibrary &CupsLibrary()
{
    // A local static is initialised once, even with concurrent first calls. A failed load is kept
    // as well, so later calls see the same LoadError without retrying.
    static const TCupsLibrary cups = LoadCupsLibrary(QStringLiteral("cups"), 2);
    return cups;
}
