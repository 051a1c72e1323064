/*
 * Checks the icon set and the two style books that TdmHelper carries. It confirms that each needed
 * icon exists and draws, and that switching between the light and dark books recolours the generic
 * icons but never the white set. It also checks that the UserChosenTheme setting picks the book,
 * and that applying a book installs a sheet Qt parses without warnings, from which grids take
 * their line colours. Each test starts from a default AppConfig and a fresh module in its own
 * temporary folder.
 */
#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "core/uDmHelper.h"
#include "ui/StyleBooks.h"
#include "platform/MemTable.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtGlobal>

#include "ui/TLGrids.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SettingsStyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the global configuration so settings from an earlier test do not carry over.
        setAppConfig(AppConfig());
        ASSERT_TRUE(folder.isValid());
        module = std::make_unique<TdmHelper>(folder.path());
    }

    void chooseTheme(const QString &name)
    {
        ASSERT_TRUE(module->TableSettings->edit());
        // Only edited and posted, not saved. The test reads the theme back through this same
        // module.
        module->TableSettings->setValue("UserChosenTheme", name);
        ASSERT_TRUE(module->TableSettings->post());
    }

    // The colour the icon is drawn in, read from the middle of the "plus" icon's cross.
    QColor drawnColour(const QIcon &icon) const
    {
        // At 48 by 48 the point 24,24 is the pixmap's centre.
        const QImage image = icon.pixmap(QSize(48, 48)).toImage();
        return image.pixelColor(24, 24);
    }

    QTemporaryDir folder;
    std::unique_ptr<TdmHelper> module;
};

TEST_F(SettingsStyleTest, TheTillsIconsAreThereAndDrawable)
{
    const QStringList needed{"login", "logout", "refresh", "search", "settings", "cart", "ticket", "calendar",
                             "printer", "user", "close", "plus", "minus", "check", "warning", "info"};
    for (const QString &name : needed) {
        EXPECT_TRUE(module->IconNames().contains(name)) << name.toStdString();
        EXPECT_FALSE(module->Icon(name).isNull()) << name.toStdString();
        EXPECT_FALSE(module->WhiteIcon(name).isNull()) << name.toStdString();
    }
    EXPECT_TRUE(module->Icon("no-such-icon").isNull());
    // Before any book is applied, the generic icons are drawn in white.
    EXPECT_EQ(module->CurrentIconColor, "#FFFFFF");
}

TEST_F(SettingsStyleTest, LightStyleRecoloursEveryGenericIconAndNotTheWhiteSet)
{
    // The spy is attached before the switch, so the single change signal is counted.
    QSignalSpy changed(module.get(), &TdmHelper::IconColorsChanged);
    module->UpdateIconColors(module->sbLightDoradud);

    EXPECT_FALSE(IsDarkStyle);
    EXPECT_EQ(module->CurrentIconColor, "#3F9FFF");
    EXPECT_EQ(changed.count(), 1);
    for (const QString &name : module->IconNames()) {
        const QByteArray svg = module->IconSvg(name);
        // Recolouring rewrites the colour in each generic icon's SVG text: the white value is gone
        // and the book's colour appears in every one.
        EXPECT_FALSE(svg.contains("#FFFFFF")) << name.toStdString();
        EXPECT_TRUE(svg.contains("#3F9FFF")) << name.toStdString();
    }
    EXPECT_EQ(drawnColour(module->Icon("plus")), QColor("#3F9FFF"));
    // The white set keeps its colour under the light book.
    EXPECT_EQ(drawnColour(module->WhiteIcon("plus")), QColor("#FFFFFF"));
}

TEST_F(SettingsStyleTest, BackToDarkRestoresWhiteAndTheSameColourChangesNothing)
{
    module->UpdateIconColors(module->sbLightDoradud);
    // The spy starts after the switch to light. The first dark call changes the colour and the
    // second changes nothing, giving exactly one signal.
    QSignalSpy changed(module.get(), &TdmHelper::IconColorsChanged);
    module->UpdateIconColors(module->sbDarkDoradud);
    module->UpdateIconColors(module->sbDarkDoradud);

    EXPECT_TRUE(IsDarkStyle);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(drawnColour(module->Icon("plus")), QColor("#FFFFFF"));
    EXPECT_FALSE(module->IconSvg("plus").contains("#3F9FFF"));
}

TEST_F(SettingsStyleTest, ChosenThemeNamesTheStyleBookAndEmptyMeansDark)
{
    // With no theme stored the dark book is chosen, and a name that matches neither book falls
    // back to it as well.
    EXPECT_EQ(module->ChosenStyleBook().Name, "sbDarkDoradud");
    chooseTheme("sbLightDoradud");
    EXPECT_EQ(module->ChosenStyleBook().Name, "sbLightDoradud");
    EXPECT_EQ(module->ActiveStyleSheet(), module->StyleSheetText(module->sbLightDoradud));
    chooseTheme("sbSomethingElse");
    EXPECT_EQ(module->ChosenStyleBook().Name, "sbDarkDoradud");
}

TEST_F(SettingsStyleTest, StyleBooksCarryTheirTagsAndDistinctSheets)
{
    EXPECT_EQ(module->sbDarkDoradud.Tag, 1);
    EXPECT_EQ(module->sbDarkDoradud.TagString, "#FFFFFF");
    EXPECT_EQ(module->sbLightDoradud.Tag, 0);
    EXPECT_EQ(module->sbLightDoradud.TagString, "#3F9FFF");
    const QString dark = module->StyleSheetText(module->sbDarkDoradud);
    const QString light = module->StyleSheetText(module->sbLightDoradud);
    EXPECT_TRUE(dark.contains("QPushButton"));
    EXPECT_TRUE(light.contains("QPushButton"));
    EXPECT_NE(dark, light);
}

// A message handler is a plain function, so the warnings it collects are kept in a global list.
QStringList g_styleWarnings;

void collectStyleWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info output is ignored. Warnings, critical and fatal messages are collected.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_styleWarnings.append(message);
}

TEST_F(SettingsStyleTest, BothStyleSheetsParseWhenApplied)
{
    for (const TStyleBook *book : {&module->sbLightDoradud, &module->sbDarkDoradud}) {
        g_styleWarnings.clear();
        // Installed only around applying and polishing, then the previous handler is restored so
        // later output is not swallowed.
        const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
        ApplyStyleBook(*book);
        QPushButton button("Afrekenen");
        // Polishing a button that has the primary property matches the sheet's rules against a
        // real widget while the handler is listening.
        button.setProperty("primary", true);
        button.ensurePolished();
        qInstallMessageHandler(previous);

        EXPECT_EQ(qApp->styleSheet(), module->StyleSheetText(*book));
        // Tag 1 marks the dark book, and applying a book sets IsDarkStyle to match it.
        EXPECT_EQ(IsDarkStyle, book->Tag == 1);
        EXPECT_TRUE(g_styleWarnings.isEmpty()) << g_styleWarnings.join('\n').toStdString();
    }
}

TEST_F(SettingsStyleTest, GridsTakeTheirLineAndBorderColoursFromTheStyle)
{
    TTLGrid grid;
    grid.show();
    EXPECT_EQ(grid.GridCellColor(), TTLGrid::DefaultGridCellColor()) << "grey until a style says otherwise";

    ApplyStyleBook(module->sbDarkDoradud);
    grid.ensurePolished();
    EXPECT_EQ(grid.GridCellColor(), QColor("#3A3D52"));
    EXPECT_EQ(grid.GridBorderColor(), QColor("#292B3A"));

    ApplyStyleBook(module->sbLightDoradud);
    // Lets the events from the style change reach the grid before it is polished again.
    QCoreApplication::processEvents();
    grid.ensurePolished();
    EXPECT_EQ(grid.GridCellColor(), QColor("#A9B7C6"));
    EXPECT_EQ(grid.GridBorderColor(), QColor("#EEF2F6"));
}

} // namespace
