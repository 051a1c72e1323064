/*
 * Small helpers for the program: version data and version text built from compile-time macros, the
 * settings folder path, calls through to the settings cipher, random strings, XOR scrambling of
 * passwords and GUID text. Version data does not read the file it is given. GetVersionText and
 * GetAppVersionPrefix both cut the four-part FileVersion at its last dot, so they depend on
 * fourPartVersion having padded it. The other helpers are independent and keep no shared state.
 */
#include "core/Utils.h"

#include "core/AppConfig.h"
#include "platform/Log.h"
#include "platform/SettingsCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#ifndef TILLORA_VERSION
#define TILLORA_VERSION "0.0.0"
#endif
// A build may name its channel or commit here; it becomes the version text's comment.
#ifndef TILLORA_VERSION_COMMENT
#define TILLORA_VERSION_COMMENT ""
#endif

namespace {

// The build gives "major.minor.patch"; a file version has four parts.
QString fourPartVersion(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString upToLastDot(const QString &version, bool includeDot)
{
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return version.left(includeDot ? dot + 1 : dot);
}

const QString RandomAlphabet = QStringLiteral("123456789abcdefhijklmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ!?/*+-");

} // namespace

TEXEVersionData GetEXEVersionData(const QString &fileName)
{
    // The file name feeds only OriginalFilename; every other field comes from the build macros.
    const QString file = fileName.isEmpty() ? QCoreApplication::applicationFilePath() : fileName;
    const QString version = fourPartVersion(QStringLiteral(TILLORA_VERSION));
    TEXEVersionData data;
    data.CompanyName = QStringLiteral("Veltrix");
    data.FileDescription = QStringLiteral("Tillora");
    data.FileVersion = version;
    data.InternalName = QStringLiteral("Tillora");
    data.OriginalFilename = QFileInfo(file).fileName();
    data.ProductName = QStringLiteral("Tillora");
    data.ProductVersion = version;
    data.Comments = QStringLiteral(TILLORA_VERSION_COMMENT);
    return data;
}

QString GetVersionText(const TEXEVersionData &data)
{
    const QString version = QStringLiteral("v") + upToLastDot(data.FileVersion, false);
    // A build without a comment shows its version alone, not an empty pair of brackets.
    if (data.Comments.trimmed().isEmpty())
        return version;
    return version + QStringLiteral(" (") + data.Comments + QLatin1Char(')');
}

QString GetVersionText(const QString &fileName)
{
    return GetVersionText(GetEXEVersionData(fileName));
}

QString GetAppVersionText()
{
    return GetVersionText(GetEXEVersionData());
}

QString GetAppVersionPrefix()
{
    return upToLastDot(GetEXEVersionData().FileVersion, true);
}

QString GetSettingsFolder()
{
    // When the folder cannot be created, only a warning is logged and the path is still returned,
    // so later file access is where such a failure shows.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Veltrix"));
    if (!QDir().mkpath(folder))
        Log::warning(QStringLiteral("Cannot create the settings folder %1").arg(folder));
    return folder + QLatin1Char('/');
}

QString EncryptString(const QString &plainText, const QString &password)
{
    return SettingsCipher::encrypt(plainText, password);
}

QString DecryptString(const QString &cipherTextBase64, const QString &password)
{
    bool ok = false;
    // On failure, whatever the cipher returned is passed on after the warning.
    const QString plain = SettingsCipher::decrypt(cipherTextBase64, password, &ok);
    if (!ok)
        Log::warning(QStringLiteral("A setting could not be deciphered; it is read as empty"));
    return plain;
}

QString RandomString(int count)
{
    // Never re-seeded from the clock, which would repeat texts for calls in the same tick: the
    // global generator is seeded once from the system's entropy.
    QString result;
    // A negative count reserves nothing and gives an empty string.
    result.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i)
        result.append(RandomAlphabet.at(QRandomGenerator::global()->bounded(int(RandomAlphabet.size()))));
    return result;
}

QString XorString(const QString &text, int key)
{
    // Only the key's low 16 bits count, so 0x12345 masks with 0x2345. Applying the same key twice
    // gives back the original text.
    const char16_t mask = char16_t(key & 0xFFFF);
    QString result = text;
    for (QChar &c : result)
        c = QChar(char16_t(c.unicode() ^ mask));
    return result;
}

QString ScramblePassword(const QString &text, int padLength)
{
    return RandomString(padLength) + XorString(text, appConfig().PasswordScrambleKey) + RandomString(padLength);
}

QString NewGuidString()
{
    // toUpper turns the lower-case hex digits of the UUID text into upper case, as the header
    // promises.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
