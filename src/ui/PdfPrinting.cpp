/*
 * Turns a print request into a list of 1-based page numbers, then prints that list by rendering
 * each PDF page to an image and drawing it on a QPrinter. The plan functions decide page order and
 * who makes the copies; PrintPdfPlan runs the job and fits each page through PrintOnePage.
 */
#include "ui/PdfPrinting.h"

#include "platform/Log.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

namespace {

// Tickets and documents print sharply at 300 dpi; rendering a whole page at a printer's
// 1200 dpi would take hundreds of megabytes for nothing.
constexpr qreal MaxRenderDpi = 300;

} // namespace

TPdfPrintPlan PlanDialogPrint(int fromPage, int toPage, int pageCount, int copies, bool collate,
                              bool printerMakesCopies)
{
    TPdfPrintPlan plan;
    if (pageCount < 1)
        return plan;
    int first = fromPage;
    int last = toPage;
    // A bound below 1 means the whole document.
    if (first < 1 || last < 1) {
        first = 1;
        last = pageCount;
    }
    first = qBound(1, first, pageCount);
    // Example: from 5 to 3 on 10 pages becomes 5 to 5, one page.
    last = qBound(first, last, pageCount);
    copies = qMax(1, copies);

    // Example, pages 1 to 2 with 2 copies: printer collates gives 1,2 with a copy count of 2;
    // collated here gives 1,2,1,2; uncollated gives 1,1,2,2.
    if (collate && printerMakesCopies) {
        for (int page = first; page <= last; ++page)
            plan.Pages.append(page);
        plan.PrinterCopies = copies;
    } else if (collate) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int page = first; page <= last; ++page)
                plan.Pages.append(page);
        }
    } else {
        for (int page = first; page <= last; ++page) {
            for (int copy = 0; copy < copies; ++copy)
                plan.Pages.append(page);
        }
    }
    return plan;
}

TPdfPrintPlan PlanDirectPrint(int pageCount)
{
    TPdfPrintPlan plan;
    for (int page = 1; page <= pageCount; ++page)
        plan.Pages.append(page);
    return plan;
}

QString FindDirectPrinter(const QStringList &installedPrinters, const QString &wanted)
{
    if (wanted.isEmpty())
        return {};
    for (const QString &printer : installedPrinters) {
        // A case-insensitive substring match; the first installed printer that matches wins.
        if (printer.contains(wanted, Qt::CaseInsensitive))
            return printer;
    }
    return {};
}

namespace {

bool PrintOnePage(QPdfDocument &document, QPrinter &printer, QPainter &painter, int page, TPdfRotation rotation)
{
    const QRect target(0, 0, printer.width(), printer.height());
    Log::info(QStringLiteral("Rendering page (w x h):%1x%2").arg(target.width()).arg(target.height()));
    const int pageIndex = page - 1;
    QSizeF points = document.pagePointSize(pageIndex);
    if (points.isEmpty() || target.isEmpty())
        return false;
    if (rotation == TPdfRotation::Clockwise90 || rotation == TPdfRotation::Clockwise270)
        points.transpose();
    // The page keeps its proportions inside the printable area, from its top-left corner.
    QSizeF fitted = points.scaled(QSizeF(target.size()), Qt::KeepAspectRatio);
    // Example: a 1200 dpi printer gives a scale of 0.25, and drawImage stretches the smaller image
    // to the fitted size; at 300 dpi or less the scale is 1.
    const qreal renderScale = qMin<qreal>(1.0, MaxRenderDpi / qMax(1, printer.resolution()));
    const QSize imageSize = (fitted * renderScale).toSize().expandedTo(QSize(1, 1));
    QPdfDocumentRenderOptions options;
    options.setRotation(rotation);
    const QImage image = document.render(pageIndex, imageSize, options);
    if (image.isNull())
        return false;
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    return true;
}

} // namespace

bool PrintPdfPlan(QPdfDocument &document, QPrinter &printer, const TPdfPrintPlan &plan, TPdfRotation rotation,
                  const std::function<void()> &afterPage)
{
    printer.setCopyCount(plan.PrinterCopies);
    // Collation is requested only when the printer itself makes more than one copy.
    printer.setCollateCopies(plan.PrinterCopies > 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        Log::error(QStringLiteral("Printing: the printer did not start the job"));
        return false;
    }
    bool ok = true;
    bool first = true;
    for (int page : plan.Pages) {
        // Each page after the first starts a new sheet; if the printer refuses one, the job stops.
        if (!first && !printer.newPage()) {
            ok = false;
            break;
        }
        first = false;
        // A page that fails to render marks the job as failed, but the remaining pages still
        // print.
        if (!PrintOnePage(document, printer, painter, page, rotation))
            ok = false;
        // Runs after every page, whether it printed or not.
        if (afterPage)
            afterPage();
    }
    painter.end();
    return ok;
}
