#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>

namespace pdftest {

// The colour that fills page `index` (0-based) of ColourPagesPdf.
QColor PageColour(int index);

// A document of `pages` A6 pages written with QPdfWriter, each filled with its own colour
// and carrying the text "Pagina <n>".
QByteArray ColourPagesPdf(int pages);

// A hand-written two-page document (400 by 300 points) whose layout the tests know:
// page 1 holds a red square in its top-left corner, the text "Kaart-nummer ABC123 caf\u00e9 X"
// in Helvetica and five links; page 2 the text "Tweede pagina".
QByteArray LinksAndTextPdf();

// Where the links of LinksAndTextPdf lie on page 1 (points, top-left origin).
QRectF WebLinkRect();        // http://example.com/info
QRectF FileLinkRect();       // file:///etc/passwd
QRectF LaunchLinkRect();     // a launch action for a program
QRectF PageLinkRect();       // to page 2
QRectF ScriptLinkRect();     // javascript:
QRectF RedSquareRect();
QSizeF LinksPageSize();

} // namespace pdftest
