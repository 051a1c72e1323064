// Qt's own print and file dialogs as the till opens them: in Dutch, on a system printer.

#include "ui/PrinterChoice.h"
#include "ui/QtTranslations.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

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

// Qt's dialogs in Dutch and in the till's dark style for one test; the application's style
// sheet is put back as it was found.
class TillsDutchLook {
public:
    bool Apply()
    {
        fApp = qobject_cast<QApplication *>(QCoreApplication::instance());
        QFile style(QStringLiteral(":/core/styles/dark.qss"));
        if (!fApp || !InstallQtDutchTranslations(*fApp) || !style.open(QIODevice::ReadOnly))
            return false;
        fBefore = fApp->styleSheet();
        fApplied = true;
        fApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        return true;
    }
    ~TillsDutchLook()
    {
        if (fApplied)
            fApp->setStyleSheet(fBefore);
    }

private:
    QApplication *fApp = nullptr;
    QString fBefore;
    bool fApplied = false;
};

// Qt's print dialog in Dutch and in the till's style (padding round every caption, the default
// button bold): every button reads its whole caption ("Eigenschappen", "Afdrukken", ...).
TEST(QtDialogsInDutch, ThePrintDialogsButtonsReadWholeInTheTillsStyle)
{
    TillsDutchLook look;
    ASSERT_TRUE(look.Apply());

    QPrinter printer;
    QPrintDialog dialog(&printer);
    FitPlatformDialogWhenShown(&dialog);
    dialog.show();
    QCoreApplication::processEvents();
    int captions = 0;
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        ++captions;
        // The caption in bold (as the style writes the default button), its icon and the
        // style's padding at each side stand inside the button.
        QFont bold = button->font();
        bold.setBold(true);
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        EXPECT_LE(QFontMetrics(bold).size(Qt::TextShowMnemonic, button->text()).width() + icon + 16, button->width())
            << button->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    }
    EXPECT_GE(captions, 3);
    dialog.close();
}

// The print dialog stands wholly on its screen as it opens, once "Opties >>" has added its tabs
// and once they are folded away again; kept within 800x600 (the till's smallest screen) every
// button stands whole inside it, none over another.
TEST(QtDialogsInDutch, ThePrintDialogStaysOnALowScreenWithItsOptionsOpenOrClosed)
{
    TillsDutchLook look;
    ASSERT_TRUE(look.Apply());

    QPrinter printer;
    QPrintDialog dialog(&printer);
    FitPlatformDialogWhenShown(&dialog);
    dialog.show();
    QCoreApplication::processEvents();
    const QRect screen = dialog.screen()->availableGeometry();
    const QRect smallest(0, 0, 800, 600);
    QAbstractButton *options = nullptr;
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->text().startsWith(QStringLiteral("&Opties")))
            options = button;
    ASSERT_TRUE(options);
    for (const char *step : {"opened", "options open", "options closed"}) {
        SCOPED_TRACE(step);
        if (std::string(step) != "opened")
            options->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()));
        KeepDialogWithin(&dialog, smallest);
        QCoreApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(smallest.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
        QList<QAbstractButton *> shown;
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                shown.append(button);
        for (QAbstractButton *button : shown) {
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << button->text().toStdString();
            for (QAbstractButton *other : shown)
                if (other != button && other->parentWidget() == button->parentWidget()) {
                    EXPECT_FALSE(button->geometry().intersects(other->geometry()))
                        << button->text().toStdString() << " over " << other->text().toStdString();
                }
        }
    }
    dialog.close();
}

} // namespace
