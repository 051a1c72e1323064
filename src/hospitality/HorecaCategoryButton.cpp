/*
 * Gives each category a push button whose visible name is a centred, word-wrapping label laid over
 * it, and shrinks that label's font on every resize until the widest single word fits.
 * WidestWordAtSmallest and Chrome give the row the measurements it needs to decide how many
 * buttons fit beside each other. The font fitting itself happens only in resizeEvent.
 */
#include "hospitality/HorecaCategoryButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

THorecaCategoryButton::THorecaCategoryButton(const QString &name, QWidget *parent)
    : QPushButton(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    fLabel = new QLabel(name, this);
    fLabel->setObjectName(QStringLiteral("lblCategoryName"));
    fLabel->setWordWrap(true);
    fLabel->setAlignment(Qt::AlignCenter);
    // The label ignores the mouse, so presses and clicks on the name reach the button beneath it.
    fLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(fLabel);
    setToolTip(name);
}

QString THorecaCategoryButton::Name() const { return fLabel->text(); }

int THorecaCategoryButton::WidestWordAtSmallest() const
{
    QFont font = this->font();
    font.setPointSizeF(SmallestPointSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &word : Name().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        width = std::max(width, metrics.horizontalAdvance(word));
    return width;
}

int THorecaCategoryButton::Chrome() const
{
    // Polishing first applies the style sheet, so the padding and border measured here are the
    // ones that will be drawn.
    ensurePolished();
    QStyleOptionButton option;
    option.initFrom(this);
    const QMargins margins = layout()->contentsMargins();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), this).width() + margins.left()
        + margins.right();
}

void THorecaCategoryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    FitFont();
}

void THorecaCategoryButton::FitFont()
{
    const int room = fLabel->contentsRect().width();
    // Before the first layout the label has no width, and fitting then would shrink the font to
    // the minimum for nothing.
    if (room <= 0)
        return;
    QFont font = this->font();
    const QStringList words = Name().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto widest = [&](const QFont &f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString &word : words)
            width = std::max(width, metrics.horizontalAdvance(word));
        return width;
    };
    // Each resize starts again from the button's own font, so a wider button can get its size
    // back. The loop steps down half a point at a time and never goes below SmallestPointSize;
    // from 14 points down to 10 takes at most eight steps, and the label keeps 10 even if a word
    // is still too wide.
    while (widest(font) > room && font.pointSizeF() > SmallestPointSize)
        font.setPointSizeF(std::max(SmallestPointSize, font.pointSizeF() - 0.5));
    fLabel->setFont(font);
}
