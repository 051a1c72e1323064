/*
 * Generates throwaway key pairs with OpenSSL, writes zip archives into memory with QuaZip, and
 * reads or writes folders on disk for the self-update tests. A TestKey owns its OpenSSL key
 * through a private Impl, so callers never touch OpenSSL types; Sign picks the digest from the key
 * kind. BuildZip, FolderSnapshot and WriteFile need no shared state. Failures to generate, sign,
 * zip or write are thrown as std::runtime_error, so a broken fixture stops the test instead of
 * handing it wrong data.
 */
#include "support/UpdateTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <stdexcept>

namespace updatetest {

// Owns the generated key; the destructor frees it. The kind is kept because Sign must choose a
// digest by it.
struct TestKey::Impl {
    EVP_PKEY *key = nullptr;
    KeyKind kind;
};

TestKey::TestKey(KeyKind kind)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->kind = kind;
    switch (kind) {
    case KeyKind::Ed25519:
        m_impl->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        break;
    case KeyKind::Rsa2048:
        m_impl->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
        break;
    case KeyKind::Rsa1024:
        m_impl->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
        break;
    case KeyKind::EcP256:
        m_impl->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        break;
    }
    // Each KeyKind case sets the key; a null key after the switch means generation failed, and the
    // constructor throws before the object exists.
    if (!m_impl->key)
        throw std::runtime_error("key generation failed");
}

TestKey::~TestKey()
{
    EVP_PKEY_free(m_impl->key);
}

QByteArray TestKey::PublicPem() const
{
    // The PEM text goes into a memory BIO. The pointer from BIO_get_mem_data points into that
    // BIO's own buffer, so it is copied into the QByteArray before BIO_free.
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, m_impl->key);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(length));
    BIO_free(bio);
    return pem;
}

QByteArray TestKey::Sign(const QByteArray &data) const
{
    // Ed25519 signs the whole message in one pass and must be given no digest; the RSA and EC
    // kinds hash with SHA-256 first.
    const EVP_MD *digest = m_impl->kind == KeyKind::Ed25519 ? nullptr : EVP_sha256();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    QByteArray signature;
    // Two calls: the first, with a null buffer, only reports the maximum length; the second writes
    // the signature and the real length. An EC signature can come out shorter than that maximum,
    // hence the second resize.
    if (EVP_DigestSignInit(ctx, nullptr, digest, nullptr, m_impl->key) == 1
        && EVP_DigestSign(ctx, nullptr, &length, bytes, size_t(data.size())) == 1) {
        signature.resize(qsizetype(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length, bytes,
                           size_t(data.size()))
            == 1)
            signature.resize(qsizetype(length));
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    // Any failed step leaves the signature empty, and this check turns every failure into one
    // exception.
    if (signature.isEmpty())
        throw std::runtime_error("signing failed");
    return signature;
}

QByteArray BuildZip(const QList<ZipEntry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // Scoped so that zip.close() and QuaZip's destructor finish the archive, including the
        // central directory, before buffer.data() is read.
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("cannot create a zip");
        for (const ZipEntry &entry : entries) {
            QuaZipNewInfo info(entry.Name);
            // A zip keeps the Unix mode in the high 16 bits of the external attributes. For
            // example, 0100755 becomes 0100755 << 16; no mode gives 0, as an archive made on
            // Windows has.
            info.externalAttr = entry.UnixMode ? (*entry.UnixMode << 16) : 0;
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, info))
                throw std::runtime_error("cannot add a zip entry");
            file.write(entry.Data);
            file.close();
        }
        zip.close();
    }
    return buffer.data();
}

QMap<QString, QByteArray> FolderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // A real folder is stored as "path/" with empty content, so an empty folder still appears
        // in a before/after comparison. Anything else, a symlink included, is stored under its
        // relative path with whatever QFile reads from it.
        if (info.isDir() && !info.isSymLink()) {
            files.insert(root.relativeFilePath(path) + QLatin1Char('/'), {});
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(root.relativeFilePath(path), file.readAll());
    }
    return files;
}

void WriteFile(const QString &path, const QByteArray &data)
{
    // Creates any missing parent folders first, so a test can write deep paths into an empty
    // temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw std::runtime_error("cannot write a test file");
}

} // namespace updatetest
