#pragma once

#include <QByteArray>
#include <QString>

// An update is installed only when the detached signature of its release manifest (version,
// size and digest of the archive, UpdateManifest.h) checks out against the operator's public
// key (`Update/PublicKeyFile` in tillora.ini), so neither a compromised setup host nor
// anything between it and the till can hand the till a program of its own, or an old one.
//
// The key is a PEM public key ("-----BEGIN PUBLIC KEY-----") of one of two kinds, and its
// kind fixes the scheme:
//  - Ed25519: a pure Ed25519 signature over the manifest's bytes
//      openssl genpkey -algorithm ed25519 -out update-key.pem
//      openssl pkey -in update-key.pem -pubout -out update-public.pem
//      openssl pkeyutl -sign -rawin -inkey update-key.pem -in Tillora.manifest -out Tillora.manifest.sig
//  - RSA of at least 2048 bits: RSASSA-PKCS1-v1_5 over the SHA-256 digest of the manifest
//      openssl dgst -sha256 -sign update-key.pem -out Tillora.manifest.sig Tillora.manifest
// The signature file holds the raw signature bytes as these commands write them. Any other
// key kind (DSA, EC, small RSA keys) is refused.

struct TSignatureCheck {
    bool Valid = false;
    QString Error;   // why not, for the log; empty when valid
};

TSignatureCheck VerifyUpdateSignature(const QByteArray &data, const QByteArray &signature,
                                      const QByteArray &publicKeyPem);

// The smallest RSA key accepted.
constexpr int MinimumUpdateRsaKeyBits = 2048;
