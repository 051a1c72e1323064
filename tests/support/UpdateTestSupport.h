#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// Throwaway signing keys, signatures and zip archives for the self-update tests.

namespace updatetest {

enum class KeyKind { Ed25519, Rsa2048, Rsa1024, EcP256 };

// A freshly generated key pair.
class TestKey {
public:
    explicit TestKey(KeyKind kind);
    ~TestKey();
    TestKey(const TestKey &) = delete;
    TestKey &operator=(const TestKey &) = delete;

    QByteArray PublicPem() const;
    // The detached signature the operator's tooling would write (see UpdateSignature.h).
    QByteArray Sign(const QByteArray &data) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct ZipEntry {
    QString Name;
    QByteArray Data;
    // The Unix mode ("0100755") in the entry's attributes; none: an archive made on Windows.
    std::optional<quint32> UnixMode;
};

QByteArray BuildZip(const QList<ZipEntry> &entries);

// Every file below a folder (relative path -> content), for before/after comparisons.
QMap<QString, QByteArray> FolderSnapshot(const QString &folder);
void WriteFile(const QString &path, const QByteArray &data);

} // namespace updatetest
