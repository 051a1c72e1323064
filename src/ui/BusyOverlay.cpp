#include "ui/BusyOverlay.h"

#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

TBusySpinner::TBusySpinner(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("MaskAniIndicator"));
    setFixedSize(40, 40);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void TBusySpinner::Start()
{
    m_timer->start();
}

void TBusySpinner::Stop()
{
    m_timer->stop();
}

bool TBusySpinner::IsSpinning() const
{
    return m_timer->isActive();
}

void TBusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TBusyBox::PaintBehind(this, painter);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

TBusyBox::TBusyBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("RectangleMask"));
    setFixedSize(212, 85);
}

bool TBusyBox::Freeze()
{
    Thaw();
    QWidget *top = window();
    QBackingStore *store = top ? top->backingStore() : nullptr;
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage &painted = *static_cast<const QImage *>(device);
    const qreal ratio = painted.devicePixelRatio();
    const QRect inWindow(mapTo(top, QPoint(0, 0)), size());
    const QRect inImage((QPointF(inWindow.topLeft()) * ratio).toPoint(), (QSizeF(inWindow.size()) * ratio).toSize());
    if (painted.isNull() || !painted.rect().contains(inImage))
        return false;
    m_beneath = painted.copy(inImage);
    m_beneath.setDevicePixelRatio(ratio);
    m_frozenAt = pos();
    // Darkened once here: painting the box is then a plain copy of the picture.
    QPainter darken(&m_beneath);
    PaintFill(darken);
    SetPaintedWhole(true);
    return true;
}

void TBusyBox::Thaw()
{
    m_beneath = QImage();
    SetPaintedWhole(false);
}

void TBusyBox::SetPaintedWhole(bool whole)
{
    // Painted whole from the picture, the box and its parts need nothing beneath them painted.
    setAttribute(Qt::WA_OpaquePaintEvent, whole);
    for (QWidget *part : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        part->setAttribute(Qt::WA_OpaquePaintEvent, whole);
}

void TBusyBox::PaintBackground(QPainter &painter) const
{
    if (m_beneath.isNull())
        PaintFill(painter);
    else
        painter.drawImage(rect(), m_beneath);
}

void TBusyBox::PaintFill(QPainter &painter) const
{
    // The rounded translucent black is drawn once per size; laying a ready image over the
    // picture costs far less than filling a rounded shape with smoothed edges each time.
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (m_fill.size() != size() * ratio || m_fill.devicePixelRatio() != ratio) {
        m_fill = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_fill.setDevicePixelRatio(ratio);
        m_fill.fill(Qt::transparent);
        QPainter shape(&m_fill);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(Qt::NoPen);
        // 0x82000000: a translucent black, whatever the style.
        shape.setBrush(QColor(0, 0, 0, 130));
        shape.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    painter.drawImage(rect(), m_fill);
}

void TBusyBox::PaintBehind(QWidget *part, QPainter &painter)
{
    const auto *box = qobject_cast<const TBusyBox *>(part->parentWidget());
    if (!box || !box->IsFrozen())
        return;
    painter.save();
    painter.translate(-part->pos());
    painter.setClipRect(part->geometry());
    box->PaintBackground(painter);
    painter.restore();
}

void TBusyBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintBackground(painter);
}

void TBusyBox::moveEvent(QMoveEvent *event)
{
    // The picture was of the place the box left. (A box placed while hidden hears of its move
    // only when it shows.)
    if (pos() != m_frozenAt)
        Thaw();
    QFrame::moveEvent(event);
}

void TBusyText::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        TBusyBox::PaintBehind(this, painter);
    }
    QLabel::paintEvent(event);
}

TBusyMask::TBusyMask(QWidget *parent)
    : TModalMask(parent)
{
    setObjectName(QStringLiteral("MaskBusy"));
    SetOpacity(0);

    RectangleMask = new TBusyBox(this);
    auto *layout = new QVBoxLayout(RectangleMask);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(4);
    MaskAniIndicator = new TBusySpinner(RectangleMask);
    layout->addWidget(MaskAniIndicator, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    lblMaskBusyText = new TBusyText(RectangleMask);
    lblMaskBusyText->setObjectName(QStringLiteral("lblMaskBusyText"));
    lblMaskBusyText->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblMaskBusyText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    layout->addWidget(lblMaskBusyText, 0, Qt::AlignHCenter | Qt::AlignBottom);
    Clear();
}

void TBusyMask::Prepare(bool centeredBusyIndicator, const QString &busyText)
{
    // Each part is set straight to its new state: a box that stays shown is not hidden and shown
    // again, which would repaint what lies beneath it.
    lblMaskBusyText->setText(busyText);
    lblMaskBusyText->setVisible(!busyText.isEmpty());
    MaskAniIndicator->setVisible(centeredBusyIndicator);
    if (centeredBusyIndicator)
        MaskAniIndicator->Start();
    else
        MaskAniIndicator->Stop();
    CentreRectangle();
    // The box holds spinner and text; it shows exactly when the spinner does.
    if (centeredBusyIndicator && RectangleMask->isHidden()) {
        if (isVisible())
            RectangleMask->Freeze();
        RectangleMask->show();
    } else if (!centeredBusyIndicator) {
        RectangleMask->hide();
    }
}

void TBusyMask::Clear()
{
    MaskAniIndicator->Stop();
    MaskAniIndicator->hide();
    lblMaskBusyText->hide();
    RectangleMask->hide();
    RectangleMask->Thaw();
}

void TBusyMask::Block()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_blocking = true;
    if (isHidden())
        show();
}

void TBusyMask::Unblock()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_blocking = false;
}

void TBusyMask::resizeEvent(QResizeEvent *event)
{
    TModalMask::resizeEvent(event);
    CentreRectangle();
}

void TBusyMask::CentreRectangle()
{
    RectangleMask->move((width() - RectangleMask->width()) / 2, (height() - RectangleMask->height()) / 2);
}
