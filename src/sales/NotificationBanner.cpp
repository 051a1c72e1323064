#include "sales/NotificationBanner.h"

#include "core/SteppableTimer.h"
#include "ui/TextLines.h"

#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

// The text's room inside the rounded rectangle.
const QMargins TextRoomInset(TNotificationBanner::RectPadding, 1, TNotificationBanner::RectPadding, 1);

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
    RectNotifyTitleContainer->installEventFilter(this);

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
    m_textColor = colorText(textColor);
    m_fullText = text;
    show();
    RectNotifyTitleContainer->show();
    lblNotifyTitle->show();
    FitToRoom();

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
    m_elided = false;
    m_textSize = {};
    lblNotifyTitle->clear();
    lblNotifyTitle->setToolTip(QString());
    setToolTip(QString());
    hide();
    SetWholeLineHeight(0);
}

QString TNotificationBanner::Text() const
{
    return m_fullText;
}

void TNotificationBanner::FitToRoom()
{
    QFont font = lblNotifyTitle->font();
    // What the whole line takes in the smallest size at this width, however high: the room
    // the banner asks of the bar that holds it. It depends on the width alone, so the bar's
    // growing never asks for more again.
    font.setPointSizeF(SmallestPointSize);
    const QMargins margins = layout()->contentsMargins();
    const int outside = margins.top() + margins.bottom() + TextRoomInset.top() + TextRoomInset.bottom();
    // A line that has slid out asks for nothing.
    SetWholeLineHeight(RectNotifyTitleContainer->isHidden()
                           ? 0
                           : BreakIntoLines(m_fullText, font, QSize(TextRoom().width(), QWIDGETSIZE_MAX)).size.height() + outside);

    const QRect room = TextRoom();
    font.setPointSizeF(LargestPointSize);
    TTextLines fitted;
    // A line longer than the banner is written smaller, over as many lines as the banner is
    // high; only what does not fit even in the smallest size ends in "…".
    for (qreal size = LargestPointSize; size >= SmallestPointSize; size -= 1) {
        font.setPointSizeF(size);
        fitted = BreakIntoLines(m_fullText, font, room.size());
        if (!fitted.elided)
            break;
    }
    // The size goes through the label's own style sheet: the style book's font size would
    // otherwise win over a font set on the label.
    lblNotifyTitle->setStyleSheet(
        QStringLiteral("QLabel#lblNotifyTitle { color: %1; background: transparent; font-size: %2pt; }")
            .arg(m_textColor)
            .arg(font.pointSizeF()));
    lblNotifyTitle->setText(fitted.lines.join(QLatin1Char('\n')));
    m_textSize = fitted.size;
    m_elided = fitted.elided;
    const QString hint = m_elided ? m_fullText : QString();
    setToolTip(hint);
    lblNotifyTitle->setToolTip(hint);
}

QRect TNotificationBanner::TextRoom() const
{
    return RectNotifyTitleContainer->rect() - TextRoomInset;
}

bool TNotificationBanner::IsElided() const
{
    return m_elided;
}

void TNotificationBanner::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // On a touch till there is no hint to hover: a touch on a cut line asks for the whole line.
    if (m_elided && IsLineShown())
        emit WholeTextRequested(m_fullText);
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
    if (m_labelMargin < 0) {
        RectNotifyTitleContainer->hide();
        SetWholeLineHeight(0);
    }
}

void TNotificationBanner::SetWholeLineHeight(int height)
{
    if (height == m_wholeLineHeight)
        return;
    m_wholeLineHeight = height;
    emit WholeLineHeightChanged(height);
}

bool TNotificationBanner::eventFilter(QObject *watched, QEvent *event)
{
    // The rectangle follows the banner's size through the layout, sometimes only after the
    // banner's own resize: the line is fitted to the rectangle as it stands.
    if (watched == RectNotifyTitleContainer && event->type() == QEvent::Resize)
        RefitToRectangle();
    return QWidget::eventFilter(watched, event);
}

void TNotificationBanner::RefitToRectangle()
{
    if (!m_fullText.isEmpty()) {
        // A line on its way in or standing in ends where the new size puts it: the end worked
        // out for the old size would leave it cut by the banner's edge (the banner narrows
        // when a control beside it shows, say the last order's number after a sale, and grows
        // higher with the bar for a long line).
        const bool slidingIn = IsSliding() && faNotifyLabel->endValue().toInt() >= 0;
        const bool standingIn = !IsSliding() && m_labelMargin >= 0;
        FitToRoom();
        if (slidingIn)
            faNotifyLabel->setEndValue(SlideInEnd());
        else if (standingIn)
            m_labelMargin = SlideInEnd();
    }
    PlaceLabel();
}

int TNotificationBanner::TextWidth() const
{
    return m_textSize.width();
}

void TNotificationBanner::PlaceLabel()
{
    const int y = (RectNotifyTitleContainer->height() - m_textSize.height()) / 2;
    lblNotifyTitle->setGeometry(RectPadding + m_labelMargin, y, m_textSize.width(), m_textSize.height());
}

void TNotificationBanner::Slide(int to)
{
    faNotifyLabel->setStartValue(m_labelMargin);
    faNotifyLabel->setEndValue(to);
    faNotifyLabel->start();
}
