#pragma once

// Printing a screen capture on one page: the cash book prints as the cashier sees it.

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>

class QPrinter;
class QWidget;

// A dark screen printed as it is wastes toner and reads badly: each pixel becomes the grey of
// its inverted red value (255 - red), opaque.
QImage InvertToGrey(const QImage &image);

// Where the capture stands on a page of `page` size (device pixels): 50 from the top and left
// edges, as wide as the page allows with 50 to spare on the right, lower when its height would
// run past 50 above the bottom, always in the capture's own proportions.
QRect PrintTargetRect(const QSize &page, const QSize &image);

// Prints the image as one page on the printer; false when the printer cannot be opened.
bool PrintImagePage(QPrinter &printer, const QImage &image);

// Shows the platform's print dialog for `printer` over `parent` without a nested event loop;
// `accepted` runs once the cashier confirmed it. Tests install one that accepts at once.
using TPrintDialogRunner = std::function<void(QWidget *parent, QPrinter *printer, std::function<void()> accepted)>;
TPrintDialogRunner &printDialogRunner();
