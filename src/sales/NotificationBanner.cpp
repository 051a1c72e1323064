#include "sales/NotificationBanner.h"

#include "core/SteppableTimer.h"

#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

QString colorText(quint32 argb)
{
    const QColor color = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

} // namespace

TNotificationBanner::TNotificationBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutNotifyContainer"));
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    RectNotifyTitleContainer = new QFrame(this);
    RectNotifyTitleContainer->setObjectName(QStringLiteral("RectNotifyTitleContainer"));
    layout->addWidget(RectNotifyTitleContainer);

    // Placed by hand: its left margin is what slides.
    lblNotifyTitle = new QLabel(RectNotifyTitleContainer);
    lblNotifyTitle->setObjectName(QStringLiteral("lblNotifyTitle"));
    lblNotifyTitle->setTextFormat(Qt::PlainText);
    lblNotifyTitle->setWordWrap(false);
    QFont font = lblNotifyTitle->font();
    font.setPointSizeF(14);
    lblNotifyTitle->setFont(font);

    faNotifyLabel = new QPropertyAnimation(this, "labelMargin", this);
    faNotifyLabel->setObjectName(QStringLiteral("faNotifyLabel"));
    faNotifyLabel->setDuration(SlideMs);
    connect(faNotifyLabel, &QPropertyAnimation::finished, this, &TNotificationBanner::faNotifyLabelFinish);

    TimerNotify = new TSteppableTimer(ShowMs, this);
    TimerNotify->setObjectName(QStringLiteral("TimerNotify"));
    connect(TimerNotify, &TSteppableTimer::timeout, this, &TNotificationBanner::TimerNotifyTimer);

    Clear();
}

void TNotificationBanner::ShowLine(const QString &text, quint32 textColor, quint32 backColor)
{
    RectNotifyTitleContainer->setStyleSheet(
        QStringLiteral("QFrame#RectNotifyTitleContainer { background-color: %1; border-radius: 5px; }")
            .arg(colorText(backColor)));
    lblNotifyTitle->setStyleSheet(QStringLiteral("QLabel#lblNotifyTitle { color: %1; background: transparent; }")
                                      .arg(colorText(textColor)));
    m_fullText = text;
    show();
    ElideToWidth();
    RectNotifyTitleContainer->show();
    lblNotifyTitle->show();

    // The new text starts just inside the right end, wherever the previous one was.
    faNotifyLabel->stop();
    SetLabelMargin(RectNotifyTitleContainer->width() - 5);
    Slide(SlideInEnd());
    TimerNotify->start();
}

void TNotificationBanner::Clear()
{
    TimerNotify->stop();
    faNotifyLabel->stop();
    m_fullText.clear();
    lblNotifyTitle->clear();
    lblNotifyTitle->setToolTip(QString());
    setToolTip(QString());
    hide();
}

QString TNotificationBanner::Text() const
{
    return m_fullText;
}

void TNotificationBanner::ElideToWidth()
{
    // A line longer than the banner ends in "…"; the whole line is in the hint.
    const int room = qMax(0, RectNotifyTitleContainer->width() - 2 * RectPadding);
    const QString shown = QFontMetrics(lblNotifyTitle->font()).elidedText(m_fullText, Qt::ElideRight, room);
    lblNotifyTitle->setText(shown);
    lblNotifyTitle->adjustSize();
    const QString hint = shown == m_fullText ? QString() : m_fullText;
    setToolTip(hint);
    lblNotifyTitle->setToolTip(hint);
}

bool TNotificationBanner::IsElided() const
{
    return lblNotifyTitle->text() != m_fullText;
}

bool TNotificationBanner::IsLineShown() const
{
    return !isHidden() && !RectNotifyTitleContainer->isHidden() && !lblNotifyTitle->text().isEmpty();
}

bool TNotificationBanner::IsSliding() const
{
    return faNotifyLabel->state() == QAbstractAnimation::Running;
}

void TNotificationBanner::SetLabelMargin(int margin)
{
    m_labelMargin = margin;
    PlaceLabel();
}

int TNotificationBanner::SlideInEnd() const
{
    return qMax(0, RectNotifyTitleContainer->width() - TextWidth() - 2 * RectPadding);
}

void TNotificationBanner::FinishSlide()
{
    if (IsSliding())
        faNotifyLabel->setCurrentTime(faNotifyLabel->totalDuration());
}

void TNotificationBanner::TimerNotifyTimer()
{
    TimerNotify->stop();
    faNotifyLabel->stop();
    Slide(-TextWidth() - 50);
}

void TNotificationBanner::faNotifyLabelFinish()
{
    if (m_labelMargin < 0)
        RectNotifyTitleContainer->hide();
}

void TNotificationBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_fullText.isEmpty()) {
        const bool settled = !IsSliding() && m_labelMargin == SlideInEnd();
        ElideToWidth();
        if (settled)
            m_labelMargin = SlideInEnd();
    }
    PlaceLabel();
}

int TNotificationBanner::TextWidth() const
{
    return QFontMetrics(lblNotifyTitle->font()).horizontalAdvance(lblNotifyTitle->text());
}

void TNotificationBanner::PlaceLabel()
{
    const QSize size = lblNotifyTitle->sizeHint();
    const int y = (RectNotifyTitleContainer->height() - size.height()) / 2;
    lblNotifyTitle->setGeometry(RectPadding + m_labelMargin, y, size.width(), size.height());
}

void TNotificationBanner::Slide(int to)
{
    faNotifyLabel->setStartValue(m_labelMargin);
    faNotifyLabel->setEndValue(to);
    faNotifyLabel->start();
}
