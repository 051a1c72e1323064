#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QString>

// libcrypto loads when a setting's secret is first ciphered or an update's signature first
// checked, not when the till starts (the TLS connection loads it on its own thread meanwhile).
// The functions come from the system's libcrypto.so.3 by name; a till without it gets a clear
// reason instead of a crash.
struct TCryptoLibrary {
    decltype(&::EVP_CIPHER_CTX_new) CipherContextNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) CipherContextFree = nullptr;
    decltype(&::EVP_CIPHER_CTX_set_padding) CipherContextSetPadding = nullptr;
    decltype(&::EVP_aes_256_ecb) Aes256Ecb = nullptr;
    decltype(&::EVP_CipherInit_ex) CipherInit = nullptr;
    decltype(&::EVP_CipherUpdate) CipherUpdate = nullptr;
    decltype(&::EVP_CipherFinal_ex) CipherFinal = nullptr;
    decltype(&::ERR_get_error) GetError = nullptr;
    decltype(&::ERR_clear_error) ClearError = nullptr;
    decltype(&::ERR_error_string_n) ErrorString = nullptr;
    decltype(&::BIO_new_mem_buf) BioNewMemoryBuffer = nullptr;
    decltype(&::BIO_free) BioFree = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) ReadPemPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) KeyFree = nullptr;
    decltype(&::EVP_PKEY_get_base_id) KeyBaseId = nullptr;
    decltype(&::EVP_PKEY_get_bits) KeyBits = nullptr;
    decltype(&::EVP_sha256) Sha256 = nullptr;
    decltype(&::EVP_MD_CTX_new) DigestContextNew = nullptr;
    decltype(&::EVP_MD_CTX_free) DigestContextFree = nullptr;
    decltype(&::EVP_DigestVerifyInit) DigestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) DigestVerify = nullptr;

    // Empty when every function was found.
    QString LoadError;
};

// Loads libcrypto once, on first call (from any thread), and keeps it for the rest of the run.
const TCryptoLibrary &CryptoLibrary();

// Loads the library `name` (as QLibrary names it, e.g. "crypto" and 3) and its functions; a
// library that cannot be loaded, or lacks one of them, gives LoadError. It stays loaded.
TCryptoLibrary LoadCryptoLibrary(const QString &name, int majorVersion);
