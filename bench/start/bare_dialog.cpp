// The reference of the start benchmark: a bare Qt Widgets program with a window of the till's
// own size (1448 by 776) that shows one login form (two fields and two buttons) in its middle,
// as the till shows its login dialog over its main window, and nothing else. It reports the
// frame that first shows the form the same way the till does.

#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFirstPaintProbe("QDialog");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Veltrix"));
    auto *centre = new QGridLayout(&window);
    // The form is a panel of the window, not a window of its own: a QDialog made with the flag
    // Qt::Widget is still a dialog window, so the flags are set after it is made.
    auto *dialog = new QDialog(&window);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setWindowTitle(QStringLiteral("Inloggen"));
    auto *form = new QFormLayout(dialog);
    form->addRow(QStringLiteral("Gebruiker"), new QLineEdit(dialog));
    auto *password = new QLineEdit(dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Wachtwoord"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &app, &QApplication::quit);
    dialog->setFixedSize(420, 220);
    centre->addWidget(dialog, 0, 0, Qt::AlignCenter);
    window.resize(1448, 776);
    window.show();
    return app.exec();
}
