#include "platform/CryptoLibrary.h"

#include "platform/SystemLibrary.h"

TCryptoLibrary LoadCryptoLibrary(const QString &name, int majorVersion)
{
    TCryptoLibrary crypto;
    QLibrary *opened = nullptr;
    if (const QString error = OpenSystemLibrary(name, majorVersion, opened); !error.isEmpty()) {
        crypto.LoadError = QStringLiteral("libcrypto cannot be loaded: %1").arg(error);
        return crypto;
    }
    QLibrary &library = *opened;
    QString missing;
    ResolveSystemFunction(library, "EVP_CIPHER_CTX_new", crypto.CipherContextNew, missing);
    ResolveSystemFunction(library, "EVP_CIPHER_CTX_free", crypto.CipherContextFree, missing);
    ResolveSystemFunction(library, "EVP_CIPHER_CTX_set_padding", crypto.CipherContextSetPadding, missing);
    ResolveSystemFunction(library, "EVP_aes_256_ecb", crypto.Aes256Ecb, missing);
    ResolveSystemFunction(library, "EVP_CipherInit_ex", crypto.CipherInit, missing);
    ResolveSystemFunction(library, "EVP_CipherUpdate", crypto.CipherUpdate, missing);
    ResolveSystemFunction(library, "EVP_CipherFinal_ex", crypto.CipherFinal, missing);
    ResolveSystemFunction(library, "ERR_get_error", crypto.GetError, missing);
    ResolveSystemFunction(library, "ERR_clear_error", crypto.ClearError, missing);
    ResolveSystemFunction(library, "ERR_error_string_n", crypto.ErrorString, missing);
    ResolveSystemFunction(library, "BIO_new_mem_buf", crypto.BioNewMemoryBuffer, missing);
    ResolveSystemFunction(library, "BIO_free", crypto.BioFree, missing);
    ResolveSystemFunction(library, "PEM_read_bio_PUBKEY", crypto.ReadPemPublicKey, missing);
    ResolveSystemFunction(library, "EVP_PKEY_free", crypto.KeyFree, missing);
    ResolveSystemFunction(library, "EVP_PKEY_get_base_id", crypto.KeyBaseId, missing);
    ResolveSystemFunction(library, "EVP_PKEY_get_bits", crypto.KeyBits, missing);
    ResolveSystemFunction(library, "EVP_sha256", crypto.Sha256, missing);
    ResolveSystemFunction(library, "EVP_MD_CTX_new", crypto.DigestContextNew, missing);
    ResolveSystemFunction(library, "EVP_MD_CTX_free", crypto.DigestContextFree, missing);
    ResolveSystemFunction(library, "EVP_DigestVerifyInit", crypto.DigestVerifyInit, missing);
    ResolveSystemFunction(library, "EVP_DigestVerify", crypto.DigestVerify, missing);
    if (!missing.isEmpty())
        crypto.LoadError = QStringLiteral("libcrypto (%1) lacks %2").arg(library.fileName(), missing);
    return crypto;
}

const TCryptoLibrary &CryptoLibrary()
{
    static const TCryptoLibrary crypto = LoadCryptoLibrary(QStringLiteral("crypto"), 3);
    return crypto;
}
