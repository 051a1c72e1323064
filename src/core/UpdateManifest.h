#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the operator signs for one release: the version the archive installs and the archive's
// exact size and SHA-256 digest. Signing this small text, not the archive alone, ties the
// version to the signature: an announcement of "9.9.9" next to a genuinely signed older
// archive can no longer make the till go back to it, and the archive itself is checked while
// it streams to disk instead of being held in memory for the signature check.
//
// "Tillora.manifest" in the setup folder, lines "name=value" (names without regard to case,
// names and values trimmed):
//   version=3.3.0
//   size=48213377
//   sha256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
// and "Tillora.manifest.sig" its detached signature (UpdateSignature.h), made as
//   openssl pkeyutl -sign -rawin -inkey update-key.pem -in Tillora.manifest -out Tillora.manifest.sig
struct TUpdateManifest {
    QString Version;
    qint64 Size = 0;
    QByteArray Sha256;   // 32 raw bytes
};

// nullopt (with the reason) when a line is missing or unreadable: a manifest is all or nothing.
std::optional<TUpdateManifest> ParseUpdateManifest(const QByteArray &text, QString *error = nullptr);
