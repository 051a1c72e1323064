#include "ui/BusyOverlay.h"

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
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

TBusyMask::TBusyMask(QWidget *parent)
    : TModalMask(parent)
{
    setObjectName(QStringLiteral("MaskBusy"));
    SetOpacity(0);

    RectangleMask = new QFrame(this);
    RectangleMask->setObjectName(QStringLiteral("RectangleMask"));
    RectangleMask->setFixedSize(212, 85);
    // 0x82000000: a translucent black box, whatever the style.
    RectangleMask->setStyleSheet(QStringLiteral(
        "QFrame#RectangleMask { background-color: rgba(0, 0, 0, 130); border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(RectangleMask);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(4);
    MaskAniIndicator = new TBusySpinner(RectangleMask);
    layout->addWidget(MaskAniIndicator, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    lblMaskBusyText = new QLabel(RectangleMask);
    lblMaskBusyText->setObjectName(QStringLiteral("lblMaskBusyText"));
    lblMaskBusyText->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblMaskBusyText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    layout->addWidget(lblMaskBusyText, 0, Qt::AlignHCenter | Qt::AlignBottom);
    Clear();
}

void TBusyMask::Prepare(bool centeredBusyIndicator, const QString &busyText)
{
    RectangleMask->hide();
    MaskAniIndicator->hide();
    lblMaskBusyText->setText(busyText);
    lblMaskBusyText->setVisible(!busyText.isEmpty());
    if (centeredBusyIndicator) {
        MaskAniIndicator->show();
        MaskAniIndicator->Start();
    }
    // The box holds spinner and text; it shows exactly when the spinner does.
    RectangleMask->setVisible(centeredBusyIndicator);
    CentreRectangle();
}

void TBusyMask::Clear()
{
    MaskAniIndicator->Stop();
    MaskAniIndicator->hide();
    lblMaskBusyText->hide();
    RectangleMask->hide();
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
