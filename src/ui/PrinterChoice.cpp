/*
 * Picks the printer a print dialog starts on. ChoosePrinterName makes the choice from given lists,
 * and PointAtSystemPrinter feeds it the system's lists and applies the result.
 */
#include "ui/PrinterChoice.h"

#include <QPrinter>
#include <QPrinterInfo>

QString ChoosePrinterName(const QStringList &printers, const QString &defaultPrinter)
{
    if (!defaultPrinter.isEmpty() && printers.contains(defaultPrinter))
        return defaultPrinter;
    return printers.isEmpty() ? QString() : printers.constFirst();
}

void PointAtSystemPrinter(QPrinter &printer)
{
    const QString name = ChoosePrinterName(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
    if (name.isEmpty())
        return;
    // Clearing the output file name drops an earlier print-to-file target, so the native printer
    // is used.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}
