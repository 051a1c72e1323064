// The screen check finds each fault it is for, names where it is, and finds none on a screen
// laid out whole: a cut caption, a cut label, a control over another, a control cut by its
// panel's edge, a popup off the screen; a child over its parent, a control under a dialog and a
// list scrolled out of sight are no faults.

#include "support/ScreenCheck.h"
#include "ui/ControlLines.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScreenCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("Window"));
        window->setGeometry(0, 0, 600, 400);
        window->show();
    }

    QStringList faults() const { return testsupport::ScreenCheck(screen.Available()).Faults(QStringLiteral("test")); }

    template <class T>
    T *add(const char *name, QWidget *parent, QRect geometry)
    {
        auto *widget = new T(parent);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    testsupport::ScreenOfSize screen{QSize(800, 600)};
    std::unique_ptr<QWidget> window;
};

TEST_F(ScreenCheckTest, AWholeScreenHasNoFault)
{
    auto *row = add<QWidget>("Row", window.get(), {0, 0, 600, 200});
    auto *lines = new TControlLinesLayout(row);
    for (const char *caption : {"Laat reserveringen vervallen", "Laat wachtrij vervallen", "Vandaag", "Gisteren"})
        lines->addWidget(new TTLButton(QString::fromUtf8(caption), TTLButtonType::btNormalButton, row));
    auto *label = add<QLabel>("lblName", window.get(), {0, 250, 200, 30});
    label->setText(QStringLiteral("Kassa Zaal 2"));
    // A child over its parent, and a list scrolled beyond its view.
    add<QLabel>("lblInside", add<QPushButton>("btnHost", window.get(), {320, 250, 200, 60}), {5, 5, 100, 30})->setText(QStringLiteral("Pils"));
    auto *scroll = add<QScrollArea>("Scroll", window.get(), {0, 300, 200, 80});
    auto *list = new QWidget;
    list->resize(180, 400);
    add<QPushButton>("btnFar", list, {0, 300, 150, 40})->setText(QStringLiteral("Ver weg"));
    scroll->setWidget(list);
    EXPECT_EQ(faults(), QStringList());
    // Narrow: the row wraps and every caption still reads whole.
    window->resize(250, 400);
    row->resize(250, 200);
    EXPECT_EQ(faults(), QStringList());
}

TEST_F(ScreenCheckTest, EachFaultIsNamedWithItsPlaceAndText)
{
    auto *cut = add<TTLButton>("btnCut", window.get(), {0, 0, 120, 40});
    cut->setTLButtonType(TTLButtonType::btToolButtonLarge); // a toolbar's width, not its caption's
    cut->setText(QStringLiteral("Laat reserveringen vervallen"));
    add<QLabel>("lblCut", window.get(), {0, 50, 40, 30})->setText(QStringLiteral("Kassa Zaal 2"));
    add<QPushButton>("btnUnder", window.get(), {0, 100, 120, 40})->setText(QStringLiteral("Terugboeken"));
    add<QPushButton>("btnOver", window.get(), {60, 100, 120, 40})->setText(QStringLiteral("Afhalen"));
    auto *panel = add<QFrame>("Panel", window.get(), {300, 0, 100, 60});
    add<QPushButton>("btnEdge", panel, {50, 0, 100, 40})->setText(QStringLiteral("Rand"));
    auto popup = std::make_unique<QFrame>(nullptr, Qt::Popup);
    popup->setObjectName(QStringLiteral("Calendar"));
    popup->setGeometry(700, 500, 300, 200);
    popup->show();
    const QString all = faults().join(QLatin1Char('\n'));
    for (const char *expected : {"test: Window/btnCut (TTLButton) \"Laat reserveringen vervallen\": caption cut",
                                 "test: Window/lblCut (QLabel) \"Kassa Zaal 2\": needs",
                                 "test: Window/btnUnder (QPushButton) \"Terugboeken\": under Window/btnOver (QPushButton) \"Afhalen\"",
                                 "test: Window/Panel/btnEdge (QPushButton) \"Rand\": cut by the edge of Window/Panel (QFrame)",
                                 "test: Calendar (QFrame) \"\": window at 700,500 300x200 leaves the screen 800x600"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\nin\n" << all.toStdString();
    // A popup (a panel that the window's layout does not place) stands over the screen on
    // purpose: what it covers is not judged against it.
    popup->hide();
    new QVBoxLayout(window.get());
    auto *floating = add<QFrame>("Popup", window.get(), {0, 90, 300, 60});
    add<QPushButton>("btnInPopup", floating, {0, 0, 200, 50})->setText(QStringLiteral("Kies"));
    floating->raise();
    EXPECT_FALSE(faults().join(QLatin1Char('\n')).contains(QStringLiteral("btnInPopup")));
}

} // namespace
