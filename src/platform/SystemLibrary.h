#pragma once

#include <QLibrary>
#include <QString>

#include <functional>

// A system library the till opens when a feature first needs it rather than at its start
// (libcups, libcrypto): opened once by name, never unloaded (threads may still be in it when
// the program ends), its C functions taken by name.

// Takes functions from an opened library, naming every one it lacks.
class TSystemFunctions {
public:
    explicit TSystemFunctions(QLibrary &library) : fLibrary(library) {}

    template <class Function>
    void Take(const char *symbol, Function &function)
    {
        function = reinterpret_cast<Function>(fLibrary.resolve(symbol));
        if (!function)
            fMissing += (fMissing.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(symbol);
    }

    // The lacking functions' names, separated by ", "; empty when every one was found.
    const QString &Missing() const { return fMissing; }

private:
    QLibrary &fLibrary;
    QString fMissing;
};

// Opens `name` (as QLibrary names it, e.g. "crypto" and 3) and takes its functions with
// `take`. Gives why the library cannot serve, "<title> cannot be loaded: <reason>" or
// "<title> (<file>) lacks <functions>", and nothing when every function was found.
QString LoadSystemLibrary(const QString &name, int majorVersion, const QString &title,
                          const std::function<void(TSystemFunctions &)> &take);
