#pragma once

// The printer a print dialog opens with: one of the system's printers, never a file.

#include <QString>
#include <QStringList>

class QPrinter;

// The system's default printer when it is among the printers, else the first of them; empty
// when there is no printer at all.
QString ChoosePrinterName(const QStringList &printers, const QString &defaultPrinter);

// Points the printer at that choice among the system's printers (native output); with no
// printer installed it is left as it is.
void PointAtSystemPrinter(QPrinter &printer);
