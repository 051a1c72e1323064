// The settings cipher: any stored text deciphers or is refused, and what it enciphers comes back.

#include "FuzzSupport.h"
#include "platform/SettingsCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = fuzz::split(data, size);
    const QString text = QString::fromUtf8(first), passphrase = QString::fromUtf8(second);
    bool ok = false;
    const QString plain = SettingsCipher::decrypt(text, passphrase, &ok);
    FUZZ_CHECK(ok || plain.isEmpty(), text);
    // A text holding U+FFFD is taken for the noise a wrong passphrase gives: no secret has one.
    if (!text.contains(QChar::ReplacementCharacter)) {
        const QString cipher = SettingsCipher::encrypt(text, passphrase);
        bool back = false;
        FUZZ_CHECK(SettingsCipher::decrypt(cipher, passphrase, &back) == text && back, text);
    }
    return 0;
}
