/*
 * Shows one PDF page as a cached rendered image and maps between view pixels and page points at
 * any quarter-turn rotation. The free geometry functions build one transform (rotate in points,
 * then scale by ppi/72); it is used forward for highlights and inverted for mouse hits. The view
 * loads the page's text and links lazily and drops them, along with the image, when the document
 * or page changes. The mouse handlers turn positions into character indexes for the selection, or
 * emit LinkClicked.
 */
#include "ui/PdfPageView.h"

#include "core/PdfPageLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QTransform>

int PdfRotationDegrees(TPdfRotation rotation)
{
    switch (rotation) {
    case TPdfRotation::None: return 0;
    case TPdfRotation::Clockwise90: return 90;
    case TPdfRotation::Clockwise180: return 180;
    case TPdfRotation::Clockwise270: return 270;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

namespace {

bool IsQuarterTurn(TPdfRotation rotation)
{
    return rotation == TPdfRotation::Clockwise90 || rotation == TPdfRotation::Clockwise270;
}

// Page points (top-left origin) to view points before scaling, for a clockwise rotation.
QTransform PageToViewPoints(QSizeF page, TPdfRotation rotation)
{
    // Example: at 90 degrees a 600 x 800 point page maps (0, 0) to (800, 0) and (600, 0) to (800,
    // 600), filling an 800 x 600 view.
    const qreal w = page.width();
    const qreal h = page.height();
    switch (rotation) {
    case TPdfRotation::None: return QTransform();
    // (x, y) -> (h - y, x)
    case TPdfRotation::Clockwise90: return QTransform(0, 1, -1, 0, h, 0);
    // (x, y) -> (w - x, h - y)
    case TPdfRotation::Clockwise180: return QTransform(-1, 0, 0, -1, w, h);
    // (x, y) -> (y, w - x)
    case TPdfRotation::Clockwise270: return QTransform(0, -1, 1, 0, 0, w);
    }
    return QTransform();
}

QTransform PageToView(QSizeF page, TPdfRotation rotation, qreal ppi)
{
    // PDF sizes are in points of 1/72 inch, so 96 ppi scales by 4/3.
    const qreal scale = ppi / 72.0;
    // Rotation is applied first and scaling second, so the translations written in points are
    // scaled too.
    return PageToViewPoints(page, rotation) * QTransform::fromScale(scale, scale);
}

} // namespace

QSize PdfViewSize(QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch)
{
    // Example: an A4 page of 595 x 842 points at 90 degrees and 96 ppi gives 1123 x 793 pixels.
    QSizeF points = IsQuarterTurn(rotation) ? pageSize.transposed() : pageSize;
    return (points * (pixelsPerInch / 72.0)).toSize();
}

QPointF PdfViewToPagePoint(QPointF viewPoint, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch)
{
    // Inverting the same transform keeps hit testing in step with drawing.
    return PageToView(pageSize, rotation, pixelsPerInch).inverted().map(viewPoint);
}

QPointF PdfPageToViewPoint(QPointF pagePoint, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch)
{
    return PageToView(pageSize, rotation, pixelsPerInch).map(pagePoint);
}

QRectF PdfPageToViewRect(const QRectF &pageRect, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch)
{
    return PageToView(pageSize, rotation, pixelsPerInch).mapRect(pageRect);
}

TPdfPageView::TPdfPageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PdfView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPdfPageView::SetDocument(QPdfDocument *document)
{
    // The QPointer becomes null if the document is destroyed, and PageSize then reports empty.
    fDocument = document;
    fPage = -1;
    fImage = QImage();
    fText.Clear();
    fLinks.clear();
    fLinksLoaded = false;
    ClearSelection();
    UpdateSize();
}

void TPdfPageView::SetPage(int page)
{
    fPage = page;
    fImage = QImage();
    fText.Clear();
    fLinks.clear();
    fLinksLoaded = false;
    ClearSelection();
    // The search range indexes the old page's characters, so it is cleared along with the
    // selection.
    SearchStart = -1;
    SearchEnd = -1;
    UpdateSize();
    update();
    Q_EMIT PageChanged(page);
}

void TPdfPageView::SetRotation(TPdfRotation rotation)
{
    fRotation = rotation;
    // Only the image depends on rotation; text and links stay in unrotated page points.
    fImage = QImage();
    UpdateSize();
    update();
}

void TPdfPageView::SetPixelsPerInch(qreal ppi)
{
    // A non-positive value falls back to the default of 96.
    fPixelsPerInch = ppi > 0 ? ppi : 96;
    fImage = QImage();
    UpdateSize();
}

void TPdfPageView::ClearSelection()
{
    Selecting = false;
    SelectionStart = -1;
    SelectionEnd = -1;
    update();
}

QSizeF TPdfPageView::PageSize() const
{
    // Empty when there is no document, the document is not ready, or the page is out of range;
    // callers treat empty as nothing to draw or hit.
    if (!fDocument || fDocument->status() != QPdfDocument::Status::Ready || fPage < 0
        || fPage >= fDocument->pageCount())
        return {};
    return fDocument->pagePointSize(fPage);
}

void TPdfPageView::UpdateSize()
{
    const QSizeF page = PageSize();
    // Without a page the widget shrinks to 1 x 1.
    const QSize size = page.isEmpty() ? QSize(1, 1) : PdfViewSize(page, fRotation, fPixelsPerInch);
    setFixedSize(size);
}

const TPdfPageText &TPdfPageView::PageText()
{
    if (!fText.IsLoaded() || fText.Page() != fPage)
        fText.Load(fDocument, fPage);
    return fText;
}

QList<TPdfPageLink> TPdfPageView::PageLinks()
{
    // A flag, not emptiness, marks the load, because a page may have no links.
    if (!fLinksLoaded) {
        fLinks = PdfPageLinks(fDocument, fPage);
        fLinksLoaded = true;
    }
    return fLinks;
}

QPointF TPdfPageView::ToPagePoint(QPointF viewPoint) const
{
    return PdfViewToPagePoint(viewPoint, PageSize(), fRotation, fPixelsPerInch);
}

QPointF TPdfPageView::FromPagePoint(QPointF pagePoint) const
{
    return PdfPageToViewPoint(pagePoint, PageSize(), fRotation, fPixelsPerInch);
}

QString TPdfPageView::SelectedText() const
{
    if (SelectionStart < 0 || SelectionEnd < 0)
        return {};
    return fText.TextOf(SelectionStart, SelectionEnd);
}

const TPdfPageLink *TPdfPageView::LinkAt(QPointF viewPoint)
{
    // The returned pointer points into fLinks and is valid only until a page or document change
    // clears it.
    PageLinks();
    const QPointF point = ToPagePoint(viewPoint);
    // When link rects overlap, the first one that holds the point wins.
    for (const TPdfPageLink &link : std::as_const(fLinks)) {
        if (link.Rect.contains(point))
            return &link;
    }
    return nullptr;
}

int TPdfPageView::CharAt(QPointF viewPoint)
{
    return PageText().CharIndexAt(ToPagePoint(viewPoint));
}

void TPdfPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Needed because WA_OpaquePaintEvent tells Qt that nothing is painted beneath.
    painter.fillRect(rect(), Qt::white);
    const QSizeF page = PageSize();
    if (page.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Renders at device pixels for sharpness on high-DPI screens; it re-renders only when that
    // size changes or a setter dropped the image.
    if (fImage.isNull() || fImage.size() != pixels) {
        QPdfDocumentRenderOptions options;
        options.setRotation(fRotation);
        fImage = fDocument->render(fPage, pixels, options);
        fImage.setDevicePixelRatio(dpr);
    }
    painter.drawImage(QPoint(0, 0), fImage);
    if (!isEnabled())
        return;
    // The boxes are in page points and go through the same transform as the image.
    auto highlight = [&](int first, int last, const QColor &color) {
        if (first < 0 || last < 0)
            return;
        for (const QRectF &box : fText.BoxesOf(first, last))
            painter.fillRect(PdfPageToViewRect(box, page, fRotation, fPixelsPerInch), color);
    };
    highlight(SelectionStart, SelectionEnd, SelectionColor());
    // Search is drawn last, so it lies on top where the two ranges overlap.
    highlight(SearchStart, SearchEnd, SearchColor());
}

void TPdfPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || PageSize().isEmpty())
        return;
    if (const TPdfPageLink *link = LinkAt(event->position())) {
        // Copied before emitting, because a slot that changes the page clears fLinks, which the
        // pointer points into.
        const TPdfPageLink clicked = *link;
        Q_EMIT LinkClicked(clicked);
        return;
    }
    Selecting = true;
    SelectionStart = CharAt(event->position());
    // The end stays -1 until a move, so a plain click selects and copies nothing.
    SelectionEnd = -1;
    update();
}

void TPdfPageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || PageSize().isEmpty())
        return;
    // The press has already handled the link.
    if (LinkAt(event->position()))
        return;
    // Cleared so that the release that follows does not copy this word.
    Selecting = false;
    const int index = CharAt(event->position());
    const TTextRange word = WordRangeAt(fText.Text(), index);
    SelectionStart = word.First;
    SelectionEnd = word.Last;
    update();
}

void TPdfPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (PageSize().isEmpty())
        return;
    const int index = CharAt(event->position());
    // While dragging, the I-beam is kept even over a link.
    if (!Selecting && LinkAt(event->position()))
        setCursor(Qt::PointingHandCursor);
    else if (index >= 0)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    if (!Selecting || index < 0)
        return;
    bool changed = false;
    // A drag that started off any character takes its start from the first character it reaches.
    if (SelectionStart < 0) {
        SelectionStart = index;
        changed = true;
    }
    if (SelectionEnd != index) {
        SelectionEnd = index;
        changed = true;
    }
    if (changed)
        update();
}

void TPdfPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !Selecting)
        return;
    Selecting = false;
    if (SelectionStart >= 0 && SelectionEnd >= 0) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(SelectedText());
    }
}
