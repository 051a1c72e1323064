/*
 * Builds PDF documents in memory for viewer tests. ColourPagesPdf draws through QPdfWriter, one
 * numbered page per colour from PageColour. LinksAndTextPdf writes raw PDF objects through
 * PdfBuilder, so the link rectangles and actions are exact. The rectangle functions give the same
 * places in top-left points for callers to compare against.
 */
#include "PdfTestDocuments.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pdftest {

QColor PageColour(int index)
{
    static const QList<QColor> colours = {QColor(220, 30, 30), QColor(30, 170, 40), QColor(40, 60, 220),
                                          QColor(230, 200, 20), QColor(160, 40, 170)};
    // The colours repeat every five pages: page 5 gets the same colour as page 0.
    return colours.at(index % colours.size());
}

QByteArray ColourPagesPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    // At 72 dpi device units are points, and zero margins let the fill cover the whole A6 page.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("Kleuren"));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with one page, so newPage is needed only before the second and later
        // pages.
        if (page > 0)
            writer.newPage();
        const QRect area(0, 0, painter.device()->width(), painter.device()->height());
        painter.fillRect(area, PageColour(page));
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Pagina %1").arg(page + 1));
    }
    painter.end();
    return bytes;
}

namespace {

// Writes numbered objects and a cross-reference table with their exact offsets.
class PdfBuilder {
public:
    void Add(const QByteArray &body) { m_objects.append(body); }
    // Objects get numbers 1, 2, ... in Add order. Each offset is the byte position where "N 0 obj"
    // starts, recorded before the object is appended.
    QByteArray Build() const
    {
        QByteArray out = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (int i = 0; i < m_objects.size(); ++i) {
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects.at(i) + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // Entry 0 is the free-list head, so the table and /Size count one more than the objects.
        out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        // The root is object 1, so the catalog must be the first object added.
        out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> m_objects;
};

// Matches the MediaBox [0 0 400 300] of both pages.
constexpr qreal PageW = 400;
constexpr qreal PageH = 300;

// A rectangle in top-left points as a PDF rectangle (bottom-left origin).
QByteArray PdfRect(const QRectF &r)
{
    // Flips y. WebLinkRect (40,130,160,20) has its bottom at 150 and top at 130, giving [40 150
    // 200 170].
    return "[" + QByteArray::number(r.left()) + " " + QByteArray::number(PageH - r.bottom()) + " "
           + QByteArray::number(r.right()) + " " + QByteArray::number(PageH - r.top()) + "]";
}

QByteArray Stream(const QByteArray &content)
{
    // Length counts only the content bytes, not the newlines around stream and endstream.
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

} // namespace

QRectF WebLinkRect() { return {40, 130, 160, 20}; }
QRectF FileLinkRect() { return {40, 170, 160, 20}; }
QRectF LaunchLinkRect() { return {40, 210, 160, 20}; }
// On page one, like the other links; its click leads to page two.
QRectF PageLinkRect() { return {220, 130, 160, 20}; }
QRectF ScriptLinkRect() { return {220, 170, 160, 20}; }
// The same square the content stream fills at 0 260 40 40 in bottom-left coordinates, which is y 0
// to 40 from the top.
QRectF RedSquareRect() { return {0, 0, 40, 40}; }
QSizeF LinksPageSize() { return {PageW, PageH}; }

QByteArray LinksAndTextPdf()
{
    // 1 catalog, 2 pages, 3 page one, 4 content one, 5 font, 6-10 links, 11 page two, 12 content two
    PdfBuilder pdf;
    // References use fixed object numbers, so the Add order must follow the numbering above.
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R 11 0 R] /Count 2 >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>");
    // A red square at the top left, then one line of text in black.
    pdf.Add(Stream("1 0 0 rg 0 260 40 40 re f\n"
                   "0 0 0 rg BT /F1 20 Tf 40 230 Td (Kaart-nummer ABC123 caf\\351 X) Tj ET"));
    pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const QByteArray link = "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect ";
    pdf.Add(link + PdfRect(WebLinkRect()) + " /A << /S /URI /URI (http://example.com/info) >> >>");
    pdf.Add(link + PdfRect(FileLinkRect()) + " /A << /S /URI /URI (file:///etc/passwd) >> >>");
    pdf.Add(link + PdfRect(LaunchLinkRect()) + " /A << /S /Launch /F (/usr/bin/xcalc) >> >>");
    // Goes to object 11, page two, through a destination instead of an action.
    pdf.Add(link + PdfRect(PageLinkRect()) + " /Dest [11 0 R /XYZ 0 300 0] >>");
    pdf.Add(link + PdfRect(ScriptLinkRect()) + " /A << /S /URI /URI (javascript:alert\\(1\\)) >> >>");
    // Page two has text but no annotations.
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 12 0 R"
            " /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Add(Stream("BT /F1 20 Tf 40 230 Td (Tweede pagina) Tj ET"));
    return pdf.Build();
}

} // namespace pdftest
