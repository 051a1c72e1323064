#pragma once

#include <QLibrary>
#include <QString>

// A system library the till opens when a feature first needs it rather than at its start
// (libcups, libcrypto): opened once by name, never unloaded (threads may still be in it when
// the program ends), its C functions taken by name.

// Opens `name` (as QLibrary names it, e.g. "crypto" and 3); `library` refers to it for the rest
// of the run. Gives the loader's error text, empty when it opened.
QString OpenSystemLibrary(const QString &name, int majorVersion, QLibrary *&library);

// Takes the function `symbol` from `library` into `function`; a missing one is added to
// `missing` (names separated by ", ").
template <class Function>
void ResolveSystemFunction(QLibrary &library, const char *symbol, Function &function, QString &missing)
{
    function = reinterpret_cast<Function>(library.resolve(symbol));
    if (!function)
        missing += (missing.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(symbol);
}
