#pragma once

#include <cups/cups.h>

#include <QString>

// libcups and what it pulls in (GnuTLS, Kerberos, Avahi) load when the first raw job or
// printer list needs them, not when the till starts. The functions come from the system's
// libcups.so.2 by name; a till without it gets a clear reason instead of a crash.
struct TCupsLibrary {
    decltype(&::cupsSetServer) SetServer = nullptr;
    decltype(&::cupsLastError) LastError = nullptr;
    decltype(&::cupsLastErrorString) LastErrorString = nullptr;
    decltype(&::cupsUser) User = nullptr;
    decltype(&::cupsDoRequest) DoRequest = nullptr;
    decltype(&::cupsGetDests2) GetDests2 = nullptr;
    decltype(&::cupsFreeDests) FreeDests = nullptr;
    decltype(&::cupsCreateJob) CreateJob = nullptr;
    decltype(&::cupsStartDocument) StartDocument = nullptr;
    decltype(&::cupsWriteRequestData) WriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) FinishDocument = nullptr;
    decltype(&::cupsCancelJob2) CancelJob2 = nullptr;
    decltype(&::ippNewRequest) NewRequest = nullptr;
    decltype(&::ippAddString) AddString = nullptr;
    decltype(&::ippAddStrings) AddStrings = nullptr;
    decltype(&::ippFindAttribute) FindAttribute = nullptr;
    decltype(&::ippGetInteger) GetInteger = nullptr;
    decltype(&::ippGetString) GetString = nullptr;
    decltype(&::ippDelete) Delete = nullptr;

    // Empty when every function was found.
    QString LoadError;
};

// Loads libcups once, on first call (from any thread), and keeps it for the rest of the run.
const TCupsLibrary &CupsLibrary();

// Loads the library `name` (as QLibrary names it, e.g. "cups" and 2) and its CUPS functions;
// a library that cannot be loaded, or lacks one of them, gives LoadError. It stays loaded.
TCupsLibrary LoadCupsLibrary(const QString &name, int majorVersion);
