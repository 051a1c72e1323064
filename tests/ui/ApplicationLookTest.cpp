#include "support/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// What one test sets on the whole application is gone when the next starts: its style sheet,
// another style, font, palette and locale. The style comes back although the sheet changed on
// top of it (a sheet wraps the style it finds).
TEST(ApplicationLookTest, AfterATestTheApplicationLooksAsTheProgramStarted)
{
    const QString styleName = QApplication::style()->name();
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    const QLocale locale;
    const testsupport::ApplicationLookKeeper keeper;

    QString otherStyle;
    for (const QString &key : QStyleFactory::keys()) {
        if (key.compare(styleName, Qt::CaseInsensitive) != 0)
            otherStyle = key;
    }
    ASSERT_FALSE(otherStyle.isEmpty());
    QApplication::setStyle(otherStyle);
    qApp->setStyleSheet(QStringLiteral("QWidget { background: #303030; }"));
    QFont big(QStringLiteral("Segoe UI"));
    big.setPointSizeF(12.5);
    QApplication::setFont(big);
    QPalette dark = palette;
    dark.setColor(QPalette::Window, Qt::black);
    QApplication::setPalette(dark);
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));

    keeper.Restore();

    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::style()->name(), styleName);
    EXPECT_EQ(QApplication::font(), font);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), palette.color(QPalette::Window));
    EXPECT_EQ(QLocale(), locale);
}

} // namespace
