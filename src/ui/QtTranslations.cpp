/*
 * Installs Qt's Dutch (Netherlands) qtbase translations from Qt's own translations folder. The
 * translator is parented to the application.
 */
#include "ui/QtTranslations.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtDutchTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks for a qtbase file with "_" before the locale name; on failure the translator is freed
    // because it was never installed.
    if (!translator->load(QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        Log::warning(QStringLiteral("Qt's Dutch translations not found in %1; its dialogs stay in English").arg(folder));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
