/*
 * Reads one page's text once through the PDF engine and keeps, beside it, one box per character at
 * the same index. Picking by point, reading a range and highlighting a range are then plain
 * lookups. Load clears first and then fills both lists, and each accessor clamps or checks its
 * indices, giving an empty or -1 result outside them.
 */
#include "core/PdfPageText.h"

#include <QPdfDocument>
#include <QPdfSelection>

#include <limits>

void TPdfPageText::Clear()
{
    fLoaded = false;
    fPage = -1;
    fText.clear();
    fBoxes.clear();
}

void TPdfPageText::Load(QPdfDocument *document, int page)
{
    Clear();
    fPage = page;
    // The page counts as loaded even when the document is not ready or the page is out of range,
    // which leaves an empty text for that page.
    fLoaded = true;
    if (!document || document->status() != QPdfDocument::Status::Ready || page < 0 || page >= document->pageCount())
        return;
    fText = document->getAllText(page).text();
    fBoxes.reserve(fText.size());
    for (int i = 0; i < fText.size(); ++i) {
        const QPdfSelection one = document->getSelectionAtIndex(page, i, 1);
        // Characters the engine adds (line ends) have no box of their own.
        fBoxes.append(one.bounds().isEmpty() ? QRectF() : one.boundingRectangle());
    }
}

QChar TPdfPageText::CharAt(int index) const
{
    return index >= 0 && index < fText.size() ? fText.at(index) : QChar();
}

QString TPdfPageText::TextOf(int first, int last) const
{
    if (first > last)
        std::swap(first, last);
    first = qMax(0, first);
    last = qMin(int(fText.size()) - 1, last);
    if (last < first)
        return {};
    return fText.mid(first, last - first + 1);
}

int TPdfPageText::CharIndexAt(QPointF point, qreal tolerance) const
{
    int best = -1;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (int i = 0; i < fBoxes.size(); ++i) {
        const QRectF &box = fBoxes.at(i);
        if (box.isNull())
            continue;
        if (!box.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point))
            continue;
        const QPointF d = box.center() - point;
        const qreal distance = d.x() * d.x() + d.y() * d.y();
        // Among the boxes that hold the point, the one whose centre is nearest wins, by squared
        // distance; on a tie the lower index stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QRectF TPdfPageText::CharBox(int index) const
{
    return index >= 0 && index < fBoxes.size() ? fBoxes.at(index) : QRectF();
}

QList<QRectF> TPdfPageText::BoxesOf(int first, int last) const
{
    if (first > last)
        std::swap(first, last);
    QList<QRectF> boxes;
    // Characters without a box are skipped, so the list can be shorter than the range.
    for (int i = qMax(0, first); i <= last && i < fBoxes.size(); ++i) {
        if (!fBoxes.at(i).isNull())
            boxes.append(fBoxes.at(i));
    }
    return boxes;
}

namespace {
bool IsWordChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
} // namespace

TTextRange WordRangeAt(const QString &text, int index)
{
    // In "ab-cd", index 1 gives {0,1} and index 2, the hyphen, gives {2,2}. An index outside the
    // text gives {-1,-1}.
    if (index < 0 || index >= text.size())
        return {};
    int first = index;
    int last = index;
    if (!IsWordChar(text.at(index)))
        return {first, last};
    while (first > 0 && IsWordChar(text.at(first - 1)))
        --first;
    while (last + 1 < text.size() && IsWordChar(text.at(last + 1)))
        ++last;
    return {first, last};
}
