// The reference of the start benchmark: a bare Qt Widgets program that opens one dialog (a
// login form of two fields and a button) and nothing else. It reports its first paint the
// same way the till does.

#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFirstPaintProbe("QDialog");
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Inloggen"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Gebruiker"), new QLineEdit(&dialog));
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Wachtwoord"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(420, 220);
    dialog.show();
    return app.exec();
}
