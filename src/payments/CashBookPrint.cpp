#include "payments/CashBookPrint.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr int PageMargin = 50;

void runPlatformPrintDialog(QWidget *parent, QPrinter *printer, std::function<void()> accepted)
{
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [accepted = std::move(accepted)] {
        if (accepted)
            accepted();
    });
    dialog->open();
}

} // namespace

QImage InvertToGrey(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int value = 255 - qRed(line[x]);
            line[x] = qRgb(value, value, value);
        }
    }
    return grey;
}

QRect PrintTargetRect(const QSize &page, const QSize &image)
{
    if (image.isEmpty() || page.isEmpty())
        return {};
    const qint64 roomWidth = std::max(1, page.width() - 2 * PageMargin);
    const qint64 roomHeight = std::max(1, page.height() - 2 * PageMargin);
    qint64 width = roomWidth;
    qint64 height = width * image.height() / image.width();
    if (height > roomHeight) {
        height = roomHeight;
        width = height * image.width() / image.height();
    }
    return QRect(PageMargin, PageMargin, int(std::max<qint64>(1, width)), int(std::max<qint64>(1, height)));
}

bool PrintImagePage(QPrinter &printer, const QImage &image)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PrintTargetRect(page.size(), image.size()), image);
    return painter.end();
}

TPrintDialogRunner &printDialogRunner()
{
    static TPrintDialogRunner runner = runPlatformPrintDialog;
    return runner;
}
