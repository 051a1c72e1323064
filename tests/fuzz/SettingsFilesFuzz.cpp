// The settings files: whatever Setting.json and SettingApp.json hold, the till starts with
// what it can read and the defaults for the rest.

#include "FuzzSupport.h"
#include "core/uDmHelper.h"
#include "platform/Log.h"
#include "platform/MemTable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates one QApplication for the whole process on the first call, on the offscreen platform so
// no display is needed; the statics keep argc and argv alive as long as the application.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    // The folder and the module are static, made once and reused by every input, so each run
    // overwrites both files and reloads them into the same module.
    static QTemporaryDir folder;
    static TdmHelper *module = [] {
        Log::init(folder.path() + QStringLiteral("/log"), QStringLiteral("fuzz"));
        return new TdmHelper(folder.path());
    }();
    const auto [settings, appSettings] = fuzz::split(data, size);
    write(folder.path() + QStringLiteral("/Setting.json"), settings);
    write(folder.path() + QStringLiteral("/SettingApp.json"), appSettings);
    module->LoadSettings();
    // Whatever the two files hold, the settings table must end with exactly one record.
    FUZZ_CHECK(module->TableSettings->recordCount() == 1, QString::fromUtf8(settings));
    (void)module->LoadAppSettings(QStringLiteral("GridOrder"));
    (void)module->ChosenStyleBook();
    return 0;
}
