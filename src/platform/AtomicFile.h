#pragma once

#include <QByteArray>
#include <QString>

// The till's own files (settings, grid layouts, the terminal's attempts) hold what a cashier set
// up or what money depends on: they are written whole or not at all (a crash mid-save keeps the
// old file), readable by the till's user only. On failure `error` says why.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error);
