/*
 * Builds a one-page PDF by hand. The lines become a content stream of text operators, and five
 * numbered objects wrap it: a catalog, a page tree, a page, a Helvetica font and the stream. A
 * cross-reference table then records the byte offset of each object.
 */
#include "FakePdf.h"

#include <QList>

namespace {

// Text inside a PDF string: the delimiters and the escape itself escaped, Latin-1 only.
QByteArray pdfString(const QString &text)
{
    QByteArray out;
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

QByteArray simplePdf(const QStringList &lines)
{
    // Text starts at 50,800 from the lower-left corner, in 12 pt with 16 pt leading, so each T*
    // moves one line down.
    QByteArray content = "BT /F1 12 Tf 50 800 Td 16 TL\n";
    for (const QString &line : lines)
        content += "(" + pdfString(line) + ") Tj T*\n";
    content += "ET\n";

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so entry i is where object i+1
        // begins. The first is 9, the length of the header.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is the number of objects plus one, because entry 0 is the fixed free-list head.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
