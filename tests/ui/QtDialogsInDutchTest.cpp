// Qt's own print and file dialogs as the till opens them: in Dutch, on a system printer.

#include "ui/PrinterChoice.h"
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QPrintDialog>

#include <gtest/gtest.h>

namespace {

TEST(QtDialogsInDutch, QtsOwnTextsReadInDutchOnceLoaded)
{
    ASSERT_TRUE(InstallQtDutchTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QPrintDialog::tr("Print"), QStringLiteral("Afdrukken"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("Op&slaan"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuleren"));
}

TEST(QtDialogsInDutch, ThePrintDialogOpensOnTheDefaultPrinterOrElseTheFirst)
{
    struct Case {
        QStringList printers;
        QString defaultPrinter;
        QString chosen;
    } cases[] = {
        {{QStringLiteral("Kantoor"), QStringLiteral("Bonnen")}, QStringLiteral("Bonnen"), QStringLiteral("Bonnen")},
        {{QStringLiteral("Kantoor"), QStringLiteral("Bonnen")}, QString(), QStringLiteral("Kantoor")},
        // A default that is gone falls back on a printer that is there.
        {{QStringLiteral("Kantoor")}, QStringLiteral("Weg"), QStringLiteral("Kantoor")},
        {{}, QStringLiteral("Weg"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChoosePrinterName(c.printers, c.defaultPrinter), c.chosen) << c.printers.join(',').toStdString();
}

} // namespace
