#pragma once

#include "core/PdfLinkPolicy.h"
#include "core/PdfPageText.h"

#include <QImage>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QWidget>

class QPdfDocument;

using TPdfRotation = QPdfDocumentRenderOptions::Rotation;

// Page geometry of the view: a page of `pageSize` points shown at `pixelsPerInch` with a
// rotation (clockwise). The view's size in pixels (width and height swap at 90 and 270),
// and the mapping of a view pixel back to the unrotated page (points, top-left origin).
QSize PdfViewSize(QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch);
QPointF PdfViewToPagePoint(QPointF viewPoint, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch);
QRectF PdfPageToViewRect(const QRectF &pageRect, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch);
QPointF PdfPageToViewPoint(QPointF pagePoint, QSizeF pageSize, TPdfRotation rotation, qreal pixelsPerInch);
int PdfRotationDegrees(TPdfRotation rotation);

// One page of a PDF document at 100 %, with the drag and double-click text selection (copied
// to the clipboard on release), a second highlighted range, the link under the mouse and the
// cursor that shows what is under it. A drag selects from the character it starts on, so a
// quick first movement loses nothing.
class TPdfPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPdfPageView(QWidget *parent = nullptr);

    void SetDocument(QPdfDocument *document);
    // 0-based; clears the selection and the second range, resizes and repaints.
    void SetPage(int page);
    int Page() const { return fPage; }
    void SetRotation(TPdfRotation rotation);
    TPdfRotation Rotation() const { return fRotation; }
    void SetPixelsPerInch(qreal ppi);
    qreal PixelsPerInch() const { return fPixelsPerInch; }

    // The selection (character indexes on the current page, -1 when none).
    bool Selecting = false;
    int SelectionStart = -1;
    int SelectionEnd = -1;
    int SearchStart = -1;
    int SearchEnd = -1;
    void ClearSelection();
    QString SelectedText() const;

    // Text and links of the current page (read on first use).
    const TPdfPageText &PageText();
    QList<TPdfPageLink> PageLinks();
    QPointF ToPagePoint(QPointF viewPoint) const;
    QPointF FromPagePoint(QPointF pagePoint) const;

    static QColor SelectionColor() { return QColor::fromRgba(0x8080C0F0u); }
    static QColor SearchColor() { return QColor::fromRgba(0x8000E000u); }

Q_SIGNALS:
    // The cashier pressed on a link; the viewer decides what happens.
    void LinkClicked(const TPdfPageLink &link);
    void PageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void UpdateSize();
    QSizeF PageSize() const;
    const TPdfPageLink *LinkAt(QPointF viewPoint);
    int CharAt(QPointF viewPoint);

    QPointer<QPdfDocument> fDocument;
    int fPage = -1;
    TPdfRotation fRotation = TPdfRotation::None;
    qreal fPixelsPerInch = 96;
    QImage fImage;
    TPdfPageText fText;
    QList<TPdfPageLink> fLinks;
    bool fLinksLoaded = false;
};
