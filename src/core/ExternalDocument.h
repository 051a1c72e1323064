#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Documents handed to another program (a pass PDF, a show's attachment) are written to a
// folder of this run that only the till's user can read (mode 0700, an unpredictable name
// under the system's temporary folder, removed when the till ends), each file mode 0600. A
// fixed name in the shared temporary folder could be read, or planted beforehand, by any
// other user of the computer.

// The run's private folder, created on first use; empty when it cannot be created.
QString ExternalDocumentFolder();

// Writes the bytes under `fileName` (a plain name: no folders) in the private folder; a file
// of that name is replaced. Returns the full path, or an empty text with `error` set.
QString WriteExternalDocument(const QByteArray &bytes, const QString &fileName, QString *error = nullptr);

// "vx-doc-extern-pass-" + yyyyMMdd-hhmmss + ".pdf"
QString ExternalPassFileName(const QDateTime &time);
