/*
 * Checks a detached signature over the given bytes against a PEM public key, through a crypto
 * library reached via CryptoLibrary(). The key is read from memory, and its kind picks the scheme:
 * Ed25519 with no digest, or RSA of at least MinimumUpdateRsaKeyBits with SHA-256. Every library
 * object is held by a unique_ptr with a deleter that calls the library's own free function, so
 * each early refusal releases what was made so far. Failures come back as a TSignatureCheck
 * carrying a readable reason.
 */
#include "core/UpdateSignature.h"

#include "platform/CryptoLibrary.h"

#include <memory>

namespace {

// These deleters let unique_ptr free key, context and buffer objects through the crypto library's
// own free functions.
struct PkeyFree {
    void operator()(EVP_PKEY *key) const { CryptoLibrary().KeyFree(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { CryptoLibrary().DigestContextFree(ctx); }
};
struct BioFree {
    void operator()(BIO *bio) const { CryptoLibrary().BioFree(bio); }
};

// Takes the oldest queued library error, then clears the queue so it cannot leak into a later
// check. When the library queued nothing, the caller's text is returned alone.
QString openSslError(const QString &what)
{
    const TCryptoLibrary &crypto = CryptoLibrary();
    const unsigned long code = crypto.GetError();
    crypto.ClearError();
    if (code == 0)
        return what;
    char text[256] = {};
    crypto.ErrorString(code, text, sizeof text);
    return what + QStringLiteral(" (") + QString::fromLatin1(text) + QLatin1Char(')');
}

TSignatureCheck refused(const QString &error)
{
    return TSignatureCheck{false, error};
}

} // namespace

TSignatureCheck VerifyUpdateSignature(const QByteArray &data, const QByteArray &signature,
                                      const QByteArray &publicKeyPem)
{
    const TCryptoLibrary &crypto = CryptoLibrary();
    // A crypto library that failed to load refuses every signature rather than passing it.
    if (!crypto.LoadError.isEmpty())
        return refused(QStringLiteral("the signature cannot be checked: ") + crypto.LoadError);
    // The error queue is cleared first, so openSslError below reports only errors from this check.
    crypto.ClearError();
    if (signature.isEmpty())
        return refused(QStringLiteral("the signature is empty"));

    std::unique_ptr<BIO, BioFree> bio(crypto.BioNewMemoryBuffer(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return refused(openSslError(QStringLiteral("cannot read the public key")));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(crypto.ReadPemPublicKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return refused(openSslError(QStringLiteral("the public key file holds no PEM public key")));

    // The key's kind decides the scheme, so a signature can never be checked under a weaker
    // scheme than the operator chose.
    const EVP_MD *digest = nullptr;
    switch (crypto.KeyBaseId(key.get())) {
    case EVP_PKEY_ED25519:
        digest = nullptr;   // Ed25519 hashes internally; OpenSSL wants no digest here
        break;
    case EVP_PKEY_RSA:
        // RSA keys shorter than the minimum are refused before any verification is tried.
        if (crypto.KeyBits(key.get()) < MinimumUpdateRsaKeyBits)
            return refused(QStringLiteral("the RSA public key is shorter than %1 bits").arg(MinimumUpdateRsaKeyBits));
        digest = crypto.Sha256();
        break;
    default:
        return refused(QStringLiteral("the public key is neither Ed25519 nor RSA"));
    }

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(crypto.DigestContextNew());
    if (!ctx || crypto.DigestVerifyInit(ctx.get(), nullptr, digest, nullptr, key.get()) != 1)
        return refused(openSslError(QStringLiteral("cannot start the signature check")));
    const int verdict = crypto.DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                            size_t(signature.size()),
                                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    // Any result other than 1 counts as a mismatch, including negative error codes.
    if (verdict != 1)
        return refused(openSslError(QStringLiteral("the signature does not match the archive")));
    return TSignatureCheck{true, {}};
}
