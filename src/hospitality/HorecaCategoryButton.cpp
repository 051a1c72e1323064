#include "hospitality/HorecaCategoryButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// The smallest size a name is shrunk to; below it the name is cut and its hint tells it.
constexpr qreal SmallestPointSize = 7.0;

} // namespace

THorecaCategoryButton::THorecaCategoryButton(const QString &name, QWidget *parent)
    : QPushButton(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    fLabel = new QLabel(name, this);
    fLabel->setObjectName(QStringLiteral("lblCategoryName"));
    fLabel->setWordWrap(true);
    fLabel->setAlignment(Qt::AlignCenter);
    fLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(fLabel);
    setToolTip(name);
}

QString THorecaCategoryButton::Name() const { return fLabel->text(); }

void THorecaCategoryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    FitFont();
}

void THorecaCategoryButton::FitFont()
{
    const int room = fLabel->contentsRect().width();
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
    while (widest(font) > room && font.pointSizeF() > SmallestPointSize)
        font.setPointSizeF(std::max(SmallestPointSize, font.pointSizeF() - 0.5));
    fLabel->setFont(font);
}
