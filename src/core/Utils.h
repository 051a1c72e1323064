#pragma once

#include <QString>

// The version data of a program. Linux executables carry no version resource: the values
// come from the build (project version, commit comment) and are the same for any file asked.
struct TEXEVersionData {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;       // four parts, "3.2.16.0"
    QString InternalName;
    QString LegalCopyRight;
    QString LegalTradeMarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// The version data of the running program (the file name only fills OriginalFilename;
// empty means the running program).
TEXEVersionData GetEXEVersionData(const QString &fileName = {});

// "v" + FileVersion up to its last "." + " (" + Comments + ")": "v3.2.16 (x)".
QString GetVersionText(const TEXEVersionData &data);
QString GetVersionText(const QString &fileName = {});
QString GetAppVersionText();
// The running program's FileVersion up to and including its last ".": "3.2.16.".
QString GetAppVersionPrefix();

// The folder of the settings files: the program's folder + "Veltrix/", created with missing
// parents when absent. Always ends with "/".
QString GetSettingsFolder();

// The settings cipher (AES-256-ECB, Base64 text; plain text as UTF-8). A text that does not
// decipher gives an empty text and a warning in the log.
QString EncryptString(const QString &plainText, const QString &password);
QString DecryptString(const QString &cipherTextBase64, const QString &password);

// Count characters drawn from "123456789abcdefhijklmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ!?/*+-".
QString RandomString(int count);
// Every UTF-16 code unit of the text XOR the low 16 bits of the key.
QString XorString(const QString &text, int key);
// RandomString(padLength) + XorString(text, appConfig().PasswordScrambleKey) +
// RandomString(padLength): how passwords travel in the login headers (padLength 5).
QString ScramblePassword(const QString &text, int padLength);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", upper-case hexadecimal digits.
QString NewGuidString();
