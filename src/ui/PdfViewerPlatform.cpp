/*
 * Supplies the PDF viewer's system side. A process-wide slot holds the installed platform and is
 * filled on first use with one backed by the installed printers, Qt's print and file dialogs and
 * the system's open command. Both dialogs are created on the heap and delete themselves when
 * closed. They report through `done` from their finished signal, so each call returns at once.
 * setPdfViewerPlatform swaps the slot's content and hands back the previous platform.
 */
#include "ui/PdfViewerPlatform.h"

#include "core/Helpers.h"
#include "ui/PrinterChoice.h"
#include "ui/WidgetHelpers.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class TSystemPdfViewerPlatform final : public TPdfViewerPlatform {
public:
    QStringList PrinterNames() override { return QPrinterInfo::availablePrinterNames(); }

    void SelectPrinter(QPrinter &printer, const QString &name) override
    {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }

    void AskPrintOptions(QPrinter &printer, QWidget *parent, int pageCount,
                         std::function<void(bool accepted)> done) override
    {
        // The dialog opens on one of the system's printers, not on a file.
        PointAtSystemPrinter(printer);
        // Copies, range and from/to are reset before the dialog opens, so it starts on all pages
        // and one copy whatever an earlier print left in this printer.
        printer.setCopyCount(1);
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
        auto *dialog = new QPrintDialog(&printer, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        FitPlatformDialogWhenShown(dialog);
        // qMax keeps a valid 1..1 range for a document that reports zero pages.
        dialog->setMinMax(1, qMax(1, pageCount));
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        // The dialog is the connection's context, so the lambda goes away with it; `done` is
        // captured by value because this call returns long before the dialog closes.
        QObject::connect(dialog, &QDialog::finished, dialog, [done](int result) {
            if (done)
                done(result == QDialog::Accepted);
        });
        dialog->open();
    }

    void AskSaveFileName(QWidget *parent, std::function<void(const QString &fileName)> done) override
    {
        auto *dialog = new QFileDialog(parent, QStringLiteral("Save As"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        FitPlatformDialogWhenShown(dialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("pdf"));
        dialog->setNameFilters({QStringLiteral("PDF file (*.pdf)"), QStringLiteral("All files( *.*)")});
        dialog->selectFile(QStringLiteral("document.pdf"));
        // selectedFiles is read inside the finished handler, before WA_DeleteOnClose deletes the
        // dialog; a rejected dialog or an empty selection gives an empty name.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
            const QStringList files = dialog->selectedFiles();
            if (done)
                done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
        });
        dialog->open();
    }

    bool OpenWithSystem(const QUrl &url) override
    {
        // A file URL is handed over as a local path, any other address as its full text.
        return ShellOpen(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
};

std::unique_ptr<TPdfViewerPlatform> &installed()
{
    // A function-local static is created on the first call, so the slot does not depend on the
    // order of static initialisation.
    static std::unique_ptr<TPdfViewerPlatform> platform;
    return platform;
}

} // namespace

TPdfViewerPlatform &pdfViewerPlatform()
{
    // Installs the system platform lazily, also after setPdfViewerPlatform has installed null.
    if (!installed())
        installed() = std::make_unique<TSystemPdfViewerPlatform>();
    return *installed();
}

std::unique_ptr<TPdfViewerPlatform> setPdfViewerPlatform(std::unique_ptr<TPdfViewerPlatform> platform)
{
    // `previous` is null when nothing had been installed yet.
    std::unique_ptr<TPdfViewerPlatform> previous = std::move(installed());
    installed() = std::move(platform);
    return previous;
}
