#pragma once

#include <QList>
#include <QPdfDocumentRenderOptions>
#include <QString>
#include <QStringList>

#include <functional>

class QPdfDocument;
class QPrinter;

using TPdfRotation = QPdfDocumentRenderOptions::Rotation;

// What goes to the printer: the pages in print order (1-based) and how many copies the
// printer itself makes of that sequence.
struct TPdfPrintPlan {
    QList<int> Pages;
    int PrinterCopies = 1;
    friend bool operator==(const TPdfPrintPlan &, const TPdfPrintPlan &) = default;
};

// The print dialog's choice: a range (0 for "all pages") of a document of pageCount pages.
// Uncollated copies are printed page by page (2, 2, 3, 3). Collated copies are left to the
// printer, which repeats the whole range; a printer that cannot make copies gets the range
// repeated instead, so the cashier always gets the copies asked for.
TPdfPrintPlan PlanDialogPrint(int fromPage, int toPage, int pageCount, int copies, bool collate,
                              bool printerMakesCopies);
// Direct print: every page once, in order.
TPdfPrintPlan PlanDirectPrint(int pageCount);

// The first installed printer whose name contains `wanted`, ignoring case; empty when none
// (an empty `wanted` matches none).
QString FindDirectPrinter(const QStringList &installedPrinters, const QString &wanted);

// Prints the plan's pages on a printer whose job is not started yet: each page rendered to
// the printable area (aspect kept) with the rotation, a new printer page between pages. The
// job always ends, also after a failure. `afterPage` (may be empty) runs after each page.
// False when the printer could not start the job or a page could not be rendered.
bool PrintPdfPlan(QPdfDocument &document, QPrinter &printer, const TPdfPrintPlan &plan, TPdfRotation rotation,
                  const std::function<void()> &afterPage = {});
