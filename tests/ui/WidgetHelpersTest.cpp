#include "ui/WidgetHelpers.h"

#include <QAbstractAnimation>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

TEST(HelpersControlTest, ForEachControlVisitsChildrenBeforeTheirParent)
{
    QWidget root;
    root.setObjectName("root");
    auto *panel = new QWidget(&root);
    panel->setObjectName("panel");
    auto *button = new QWidget(panel);
    button->setObjectName("button");
    auto *label = new QWidget(&root);
    label->setObjectName("label");
    new QObject(&root);  // not a control

    QStringList visited;
    ForEachControl(&root, [&](QWidget *w) { visited.append(w->objectName()); });
    EXPECT_EQ(visited, (QStringList{"button", "panel", "label", "root"}));

    visited.clear();
    ForEachControl(nullptr, [&](QWidget *w) { visited.append(w->objectName()); });
    EXPECT_TRUE(visited.isEmpty());
}

TEST(ElidedLabelTest, WhetherTheTextIsCutFollowsEveryChangeOfTextWidthFontAndShrinking)
{
    TElidedLabel label;
    QFont font = label.font();
    font.setPointSizeF(12);
    label.setFont(font);
    const QString longText = QStringLiteral("Voorstelling met een heel lange naam");
    const int longWidth = QFontMetrics(font).horizontalAdvance(longText);
    label.resize(longWidth / 2, 30);

    label.SetFullText(QStringLiteral("Kort"));
    EXPECT_FALSE(label.IsElided());
    label.setText(longText);
    EXPECT_TRUE(label.IsElided()) << "a text set through QLabel counts too";
    label.resize(longWidth + 20, 30);
    EXPECT_FALSE(label.IsElided()) << "wide enough";
    font.setPointSizeF(20);
    label.setFont(font);
    EXPECT_TRUE(label.IsElided()) << "a bigger font no longer fits";
    label.SetShrinkToFit(6);
    EXPECT_FALSE(label.IsElided()) << "written smaller instead";
    EXPECT_LT(label.ShownFont().pointSizeF(), 20);
    label.SetShrinkToFit(0);
    EXPECT_TRUE(label.IsElided());
    EXPECT_EQ(label.ShownFont().pointSizeF(), 20);
    label.setWordWrap(true);
    EXPECT_FALSE(label.IsElided()) << "a wrapping label wraps";
}

TEST(ElidedLabelTest, ALongTextIsWrittenSmallerBeforeItIsCut)
{
    TElidedLabel label(QStringLiteral("V:149 K:281 R:12 S:3"));
    QFont font = label.font();
    font.setPointSizeF(12);
    label.setFont(font);
    const int whole = QFontMetrics(font).horizontalAdvance(label.text());
    label.resize(whole * 3 / 4, 30);
    EXPECT_TRUE(label.IsElided()) << "cut while it may not shrink";
    label.SetShrinkToFit(6);
    EXPECT_FALSE(label.IsElided());
    EXPECT_LT(label.ShownFont().pointSizeF(), 12);
    EXPECT_GE(label.ShownFont().pointSizeF(), 6);
    EXPECT_LE(QFontMetrics(label.ShownFont()).horizontalAdvance(label.text()), label.width());
    EXPECT_TRUE(label.toolTip().isEmpty());
    // Too narrow even at the smallest size: cut there, whole in the hint.
    label.resize(whole / 4, 30);
    label.SetShrinkToFit(6);
    EXPECT_TRUE(label.IsElided());
    EXPECT_EQ(label.ShownFont().pointSizeF(), 6);
    EXPECT_EQ(label.toolTip(), label.text());
    // A text that fits keeps the label's own font.
    label.resize(whole + 10, 30);
    label.SetShrinkToFit(6);
    EXPECT_EQ(label.ShownFont(), label.font());
}

// A label that may take two lines asks for the width that holds its text whole over them in
// its smallest size, and in that width writes it over two lines, no smaller than that size.
TEST(ElidedLabelTest, ATextTooLongForOneLineGoesOverTwoBeforeItIsCut)
{
    TElidedLabel label(QStringLiteral("Kassa: Kassa Zaal 2 - Gebruiker: Mila Manager"));
    QFont font = label.font();
    font.setPointSizeF(12);
    font.setBold(true);
    label.setFont(font);
    label.SetShrinkToFit(10);
    label.SetMostLines(2);
    QFont smallest = font;
    smallest.setPointSizeF(10);
    const int whole = QFontMetrics(smallest).horizontalAdvance(label.text());
    const int least = label.minimumSizeHint().width();
    EXPECT_LT(least, whole * 2 / 3) << "two lines need about half the width of one";
    label.resize(least, 2 * QFontMetrics(font).lineSpacing() + 4);
    EXPECT_FALSE(label.IsElided());
    ASSERT_EQ(label.ShownLines().size(), 2);
    EXPECT_EQ(label.ShownLines().join(QLatin1Char(' ')), label.text());
    EXPECT_GE(label.ShownFont().pointSizeF(), 10);
    for (const QString &line : label.ShownLines())
        EXPECT_LE(QFontMetrics(label.ShownFont()).horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
    // Wide enough for one line: one line, in the label's own size.
    label.resize(QFontMetrics(font).horizontalAdvance(label.text()) + 10, 40);
    EXPECT_EQ(label.ShownLines().size(), 1);
    EXPECT_EQ(label.ShownFont(), label.font());
}

namespace {

QStringList g_animationWarnings;

void collectAnimationWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_animationWarnings.append(message);
}

} // namespace

// A fade started again while one runs (a line rebuilt, a button resized twice) ends the first:
// one fade runs, and its end leaves the widget opaque without an effect. A widget deleted
// halfway through its fade (a line that left the order) leaves no complaint behind.
TEST(FadeInWidgetTest, ASecondFadeEndsTheFirstAndADeletedWidgetEndsItsFadeQuietly)
{
    g_animationWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectAnimationWarnings);
    {
        QWidget widget;
        widget.show();
        FadeInWidget(&widget, 200, 0);
        FadeInWidget(&widget, 200, 0);
        const auto fades = widget.findChildren<QAbstractAnimation *>(QStringLiteral("FadeIn"), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(fades.size(), 1);
        ASSERT_NE(widget.graphicsEffect(), nullptr);
        fades.front()->setCurrentTime(fades.front()->totalDuration());
        EXPECT_EQ(widget.graphicsEffect(), nullptr);

        auto *line = new QWidget(&widget);
        line->show();
        FadeInWidget(line, 200, 100);
        auto *fade = line->findChild<QAbstractAnimation *>(QStringLiteral("FadeIn"));
        ASSERT_NE(fade, nullptr);
        fade->setCurrentTime(150);  // past the pause, halfway through the fade
        delete line;
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_animationWarnings.filter(QStringLiteral("animation")).isEmpty())
        << g_animationWarnings.join('\n').toStdString();
}
