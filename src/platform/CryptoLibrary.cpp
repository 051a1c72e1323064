/*
 * LoadCryptoLibrary hands LoadSystemLibrary a callback that looks up each OpenSSL function by its
 * exported name into the matching pointer field, and stores the text that call returns as
 * LoadError. CryptoLibrary keeps a single result in a function-local static: the library loads on
 * the first call, a concurrent first call waits for that initialisation, and every later call
 * returns the same struct.
 */
#include "platform/CryptoLibrary.h"

#include "platform/SystemLibrary.h"

TCryptoLibrary LoadCryptoLibrary(const QString &name, int majorVersion)
{
    TCryptoLibrary crypto;
    const auto take = [&crypto](TSystemFunctions &functions) {
        functions.Take("EVP_CIPHER_CTX_new", crypto.CipherContextNew);
        functions.Take("EVP_CIPHER_CTX_free", crypto.CipherContextFree);
        functions.Take("EVP_CIPHER_CTX_set_padding", crypto.CipherContextSetPadding);
        functions.Take("EVP_aes_256_ecb", crypto.Aes256Ecb);
        functions.Take("EVP_CipherInit_ex", crypto.CipherInit);
        functions.Take("EVP_CipherUpdate", crypto.CipherUpdate);
        functions.Take("EVP_CipherFinal_ex", crypto.CipherFinal);
        functions.Take("ERR_get_error", crypto.GetError);
        functions.Take("ERR_clear_error", crypto.ClearError);
        functions.Take("ERR_error_string_n", crypto.ErrorString);
        functions.Take("BIO_new_mem_buf", crypto.BioNewMemoryBuffer);
        functions.Take("BIO_free", crypto.BioFree);
        functions.Take("PEM_read_bio_PUBKEY", crypto.ReadPemPublicKey);
        functions.Take("EVP_PKEY_free", crypto.KeyFree);
        functions.Take("EVP_PKEY_get_base_id", crypto.KeyBaseId);
        functions.Take("EVP_PKEY_get_bits", crypto.KeyBits);
        functions.Take("EVP_sha256", crypto.Sha256);
        functions.Take("EVP_MD_CTX_new", crypto.DigestContextNew);
        functions.Take("EVP_MD_CTX_free", crypto.DigestContextFree);
        functions.Take("EVP_DigestVerifyInit", crypto.DigestVerifyInit);
        functions.Take("EVP_DigestVerify", crypto.DigestVerify);
    };
    // The callback only fills the fields; whether loading failed is known solely from the returned
    // text.
    crypto.LoadError = LoadSystemLibrary(name, majorVersion, QStringLiteral("libcrypto"), take);
    return crypto;
}

const TCryptoLibrary &CryptoLibrary()
{
    // A failed load is kept as well, so later calls return the same LoadError and never retry.
    static const TCryptoLibrary crypto = LoadCryptoLibrary(QStringLiteral("crypto"), 3);
    return crypto;
}
