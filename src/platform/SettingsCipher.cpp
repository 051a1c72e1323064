/*
 * Encrypts and decrypts the settings' secrets through the crypto library's functions. encrypt pads
 * the UTF-8 text to whole 16-byte blocks, runCipher makes one AES pass with the library's padding
 * off, and the result becomes Base64. decrypt reverses each step, then checks the padding and the
 * UTF-8 before it reports success.
 */
#include "platform/SettingsCipher.h"

#include "platform/CryptoLibrary.h"
#include "platform/Log.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringDecoder>

#include <memory>

namespace {

constexpr int BlockSize = 16;

QByteArray deriveKey(const QString &passphrase)
{
    const QByteArray digest = QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Sha1);
    // SHA-1 gives 20 bytes; its first 12 again make the 32 bytes that AES-256 needs.
    return digest + digest.left(12);
}

bool runCipher(bool encrypting, const QByteArray &key, const QByteArray &input, QByteArray *output)
{
    // The library's padding is switched off below, so the input must already be whole blocks.
    if (input.size() % BlockSize != 0)
        return false;
    const TCryptoLibrary &crypto = CryptoLibrary();
    if (!crypto.LoadError.isEmpty()) {
        Log::error(QStringLiteral("A setting's secret cannot be ciphered: ") + crypto.LoadError);
        return false;
    }
    // The context is freed with the library's own function on every return path.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(crypto.CipherContextFree)> ctx(crypto.CipherContextNew(),
                                                                             crypto.CipherContextFree);
    if (!ctx)
        return false;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    if (crypto.CipherInit(ctx.get(), crypto.Aes256Ecb(), nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1)
        return false;
    crypto.CipherContextSetPadding(ctx.get(), 0);
    // One spare block of room for the final call, which adds nothing here because padding is off.
    QByteArray out(input.size() + BlockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    if (crypto.CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                            int(input.size()))
        != 1)
        return false;
    if (crypto.CipherFinal(ctx.get(), outBytes + written, &finalWritten) != 1)
        return false;
    out.resize(written + finalWritten);
    *output = out;
    return true;
}

} // namespace

namespace SettingsCipher {

QString encrypt(const QString &plainText, const QString &passphrase)
{
    // Stored settings of the earlier till hold an empty text for an empty value, and decrypt
    // reads an empty text back as empty.
    if (plainText.isEmpty())
        return {};
    QByteArray data = plainText.toUtf8();
    // Example: "abc" is 3 bytes, 0x80 makes 4, then 12 zeros fill the block; a text of exactly 16
    // bytes gets a whole extra block.
    data.append(char(0x80));
    while (data.size() % BlockSize != 0)
        data.append('\0');
    QByteArray cipher;
    if (!runCipher(true, deriveKey(passphrase), data, &cipher))
        return {};
    return QString::fromLatin1(cipher.toBase64());
}

QString decrypt(const QString &cipherTextBase64, const QString &passphrase, bool *ok)
{
    if (ok)
        *ok = false;
    if (cipherTextBase64.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    const auto decoded = QByteArray::fromBase64Encoding(cipherTextBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Invalid Base64, an empty result or a length that is not a multiple of 16 is refused with ok
    // left false.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % BlockSize != 0)
        return {};
    QByteArray plain;
    if (!runCipher(false, deriveKey(passphrase), decoded.decoded, &plain))
        return {};
    // Strip the padding: zeros, then the 0x80 marker that must be there.
    int end = int(plain.size());
    while (end > 0 && plain[end - 1] == '\0')
        --end;
    // encrypt adds at most 15 zeros after the marker, so a missing 0x80 or 16 or more trailing
    // zeros means a wrong key or a damaged text.
    if (end == 0 || uchar(plain[end - 1]) != 0x80 || plain.size() - end >= BlockSize)
        return {};
    plain.truncate(end - 1);
    // Every character back, a U+FEFF at the start too (QString::fromUtf8 would drop it).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(plain);
    // A wrong key gives random bytes; they are no valid UTF-8 far more often than not.
    if (text.contains(QChar::ReplacementCharacter))
        return {};
    if (ok)
        *ok = true;
    return text;
}

} // namespace SettingsCipher
