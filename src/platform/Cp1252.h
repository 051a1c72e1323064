#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page receipt and ticket printers
// on the spooler expect: ASCII and Latin-1 as they are, the printable 0x80-0x9F set of the
// code page (€ is 0x80), "?" for every character the code page does not hold. Our own table,
// so the result never depends on the system's locale or codec plugins.
QByteArray ToWindows1252(const QString &text);
