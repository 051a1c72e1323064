#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// What the PDF viewer needs of the system: the installed printers, the print and save
// dialogs (shown without a nested event loop, answering through a callback) and handing an
// address to the system's program. Tests install their own to print to PDF files.
class TPdfViewerPlatform {
public:
    virtual ~TPdfViewerPlatform() = default;

    virtual QStringList PrinterNames() = 0;
    // Points the printer at the installed printer of that name.
    virtual void SelectPrinter(QPrinter &printer, const QString &name) = 0;
    // The print dialog for pages 1 to pageCount (all pages, 1 copy, a range may be chosen).
    // `done(true)` once the cashier confirmed; the printer then holds the choice (range,
    // copies, collate). The printer outlives the dialog.
    virtual void AskPrintOptions(QPrinter &printer, QWidget *parent, int pageCount,
                                 std::function<void(bool accepted)> done) = 0;
    // The save dialog ("Save As", starting at "document.pdf"); `done` gets the chosen file
    // or an empty text when cancelled.
    virtual void AskSaveFileName(QWidget *parent, std::function<void(const QString &fileName)> done) = 0;
    // Hands a local file or a web address to the system's default program.
    virtual bool OpenWithSystem(const QUrl &url) = 0;
};

TPdfViewerPlatform &pdfViewerPlatform();
// Installs a platform and returns the one it replaces; null restores the system's.
std::unique_ptr<TPdfViewerPlatform> setPdfViewerPlatform(std::unique_ptr<TPdfViewerPlatform> platform);
