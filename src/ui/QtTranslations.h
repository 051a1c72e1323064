#pragma once

// Qt's own dialogs (print, file, colour) and standard texts in the till's language.

class QCoreApplication;

// Loads Qt's Dutch translations from Qt's translations folder into the application; false
// when they are not installed (the dialogs then stay in English).
bool InstallQtDutchTranslations(QCoreApplication &app);
