#pragma once

#include <QString>

// The cipher of secrets kept in the settings file: AES-256 in ECB mode, key = SHA-1 of the
// passphrase extended to 32 bytes by repeating its first 12 bytes, plain text padded with 0x80
// and zeros (always at least one byte), Base64 text. Kept byte-compatible with the settings
// files the till has always written.
namespace SettingsCipher {

QString encrypt(const QString &plainText, const QString &passphrase);
// A text that does not decipher gives an empty text; `ok` tells the caller which case it was.
QString decrypt(const QString &cipherTextBase64, const QString &passphrase, bool *ok = nullptr);

} // namespace SettingsCipher
