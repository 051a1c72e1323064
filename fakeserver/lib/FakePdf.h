#pragma once

#include <QByteArray>
#include <QString>

// A small, valid one-page PDF (A6, Helvetica) with the given lines of text: the documents the
// fake server hands out (pass templates). Characters outside Latin-1 print as "?".
QByteArray fakePdfDocument(const QString &title, const QStringList &lines);
