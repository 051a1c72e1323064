// The screen check finds each fault it is for, names where it is, and finds none on a screen
// laid out whole: a cut caption, a cut label, a control over another, a control cut by its
// panel's edge, a popup off the screen; what is painted rather than measured: a badge or a
// button over a text, a tab strip that needs its arrows, a list row or a field narrower than
// its text, a name cut where it may take a second line, a text a widget paints cut or too small.
// A child over its parent, a control under a dialog and a list scrolled out of sight are no
// faults.

#include "support/ScreenCheck.h"
#include "ui/ControlLines.h"
#include "ui/PaintedText.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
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

// A widget that paints its texts itself, reporting them as it paints them.
class TPaintingWidget : public QWidget, public IPaintsTexts {
public:
    using QWidget::QWidget;
    QList<TPaintedText> Texts;
    QList<TPaintedText> PaintedTexts() const override { return Texts; }
};

TEST_F(ScreenCheckTest, WhatIsPaintedOverOrInsideATextIsJudged)
{
    // A count badge on the caption of its button, and the same button keeping its caption clear.
    auto *commit = add<TTLButton>("btnCommit", window.get(), {0, 0, 10, 40});
    commit->setText(QStringLiteral("Reserveren € 15,00"));
    add<QLabel>("lblBadge", commit, {commit->width() - 24, 2, 22, 20})->setText(QStringLiteral("3"));
    auto *clear = add<TTLButton>("btnClear", window.get(), {0, 50, 10, 40});
    clear->SetCaptionReserve(32);
    clear->setText(QStringLiteral("Reserveren € 15,00"));
    add<QLabel>("lblBadgeClear", clear, {clear->width() - 24, 2, 22, 20})->setText(QStringLiteral("3"));
    // A button raised over a name beside it.
    add<QLabel>("lblTable", window.get(), {0, 100, 120, 30})->setText(QStringLiteral("Tafel 3"));
    add<QPushButton>("btnMinus", window.get(), {0, 95, 60, 40})->setText(QStringLiteral("−"));
    // A tab strip too narrow for its tabs.
    auto *tabs = add<QTabBar>("Tabs", window.get(), {300, 0, 150, 40});
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    for (const char *tab : {"Programma", "Schema", "Producten", "Geschiedenis"})
        tabs->addTab(QString::fromLatin1(tab));
    // A field and a list row narrower than their texts.
    add<QLineEdit>("edtEmail", window.get(), {300, 60, 120, 40})->setText(QStringLiteral("p.jansen@jansentechniek.example"));
    auto *list = add<QListWidget>("lstNames", window.get(), {300, 110, 200, 80});
    list->setViewMode(QListView::IconMode);
    list->setGridSize(QSize(60, 40));
    list->addItem(QStringLiteral("Rolstoelplaatsen"));
    // A long name cut on one line where it may take two.
    auto *name = add<TElidedLabel>("lblName", window.get(), {0, 150, 60, 20});
    name->SetFullText(QStringLiteral("Rolstoelplaats + begeleider"));
    name->SetShrinkToFit(10);
    name->SetMostLines(2);
    // Texts a widget paints itself: a short one cut, one written too small to read.
    auto *strip = add<TPaintingWidget>("Strip", window.get(), {0, 200, 200, 40});
    QFont small = strip->font();
    small.setPointSizeF(7);
    strip->Texts = {{QStringLiteral("Grote Zaal"), strip->font(), {0, 0, 30, 20}, true, {}},
                    {QStringLiteral("14:30"), small, {40, 0, 60, 20}, false, {}}};
    const QString all = faults().join(QLatin1Char('\n'));
    for (const char *expected :
         {"test: Window/btnCommit (TTLButton) \"Reserveren € 15,00\": its text covered by Window/btnCommit/lblBadge (QLabel) \"3\"",
          "test: Window/lblTable (QLabel) \"Tafel 3\": its text covered by Window/btnMinus (QPushButton) \"−\"",
          "test: Window/Tabs (QTabBar) \"Programma, Schema, Producten, Geschiedenis\": needs its arrows",
          "test: Window/edtEmail (QLineEdit) \"p.jansen@jansentechniek.example\": needs",
          "test: Window/lstNames (QListWidget) \"Rolstoelplaatsen\": row 0 needs",
          "test: Window/lblName (TElidedLabel) \"Rolstoelplaats + begeleider\": cut on 1 line(s) where it may take 2",
          "test: Window/Strip (QWidget) \"Grote Zaal\": painted cut",
          "test: Window/Strip (QWidget) \"14:30\": painted at 7 pt"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\nin\n" << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("btnClear"))) << all.toStdString();
}

} // namespace
