/*
 * Tests the parts that turn a downloaded update into an installed program. VerifyUpdateSignature
 * checks a detached signature over bytes against a PEM public key and accepts Ed25519 and RSA keys
 * of at least 2048 bits. SafeArchivePath turns a zip entry name into a clean relative path or
 * refuses it. InstallUpdate unpacks an archive into the program folder, keeps a .bak copy of each
 * file it replaces, makes the program runnable and undoes every change when any step fails. The
 * InstallTest fixture builds a small installed folder in a temporary directory and collects the
 * install's log lines through its callback.
 */
#include "support/UpdateTestSupport.h"

#include "core/UpdateInstaller.h"
#include "core/UpdateSignature.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace updatetest;

namespace {

// ------------------------------------------------------------------------------ signature

const QByteArray ProgramArchive = QByteArray("PK\x03\x04 the new program", 21).repeated(1000);

// Each key kind must accept its own signature over the exact bytes and nothing else: a changed
// byte, an extra byte, a signature from another key of the same kind and a damaged signature must
// each fail.
TEST(UpdateSignature, BothAcceptedKeyKindsVerifyTheirOwnSignatureOnly)
{
    for (KeyKind kind : {KeyKind::Ed25519, KeyKind::Rsa2048}) {
        SCOPED_TRACE(kind == KeyKind::Ed25519 ? "Ed25519" : "RSA-2048");
        const TestKey key(kind);
        const TestKey stranger(kind);
        const QByteArray signature = key.Sign(ProgramArchive);

        EXPECT_TRUE(VerifyUpdateSignature(ProgramArchive, signature, key.PublicPem()).Valid);

        QByteArray tampered = ProgramArchive;
        // ProgramArchive is 21 bytes repeated 1000 times, 21000 bytes, so this flips the lowest
        // bit of byte 10500.
        tampered[tampered.size() / 2] = tampered[tampered.size() / 2] ^ 0x01;
        EXPECT_FALSE(VerifyUpdateSignature(tampered, signature, key.PublicPem()).Valid);
        EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive + "x", signature, key.PublicPem()).Valid);
        EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive, stranger.Sign(ProgramArchive), key.PublicPem()).Valid);

        QByteArray brokenSignature = signature;
        // XOR with 0x80 flips the top bit of the signature's first byte.
        brokenSignature[0] = brokenSignature[0] ^ 0x80;
        EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive, brokenSignature, key.PublicPem()).Valid);
    }
}

// An RSA-1024 key is refused even with its own good signature, and the error names the 2048-bit
// minimum; an EC P-256 key is refused as a kind not accepted. An empty signature, text that is no
// key and an empty key are all refused, and the no-key case must carry an error text.
TEST(UpdateSignature, RefusesWeakOrForeignKeysAndEmptyInput)
{
    const TestKey smallRsa(KeyKind::Rsa1024);
    const TSignatureCheck small = VerifyUpdateSignature(ProgramArchive, smallRsa.Sign(ProgramArchive), smallRsa.PublicPem());
    EXPECT_FALSE(small.Valid);
    EXPECT_TRUE(small.Error.contains(QStringLiteral("2048"))) << small.Error.toStdString();

    const TestKey ec(KeyKind::EcP256);
    EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive, ec.Sign(ProgramArchive), ec.PublicPem()).Valid);

    const TestKey key(KeyKind::Ed25519);
    EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive, {}, key.PublicPem()).Valid);
    const TSignatureCheck noKey = VerifyUpdateSignature(ProgramArchive, key.Sign(ProgramArchive), "not a key");
    EXPECT_FALSE(noKey.Valid);
    EXPECT_FALSE(noKey.Error.isEmpty());
    EXPECT_FALSE(VerifyUpdateSignature(ProgramArchive, key.Sign(ProgramArchive), {}).Valid);
}

// ------------------------------------------------------------------------------ entry paths

struct PathCase {
    const char *description;
    QString entry;
    // std::nullopt means the entry must be refused.
    std::optional<QString> expected;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << c.description;
}

// SafeArchivePath turns backslashes into slashes, drops "." and empty segments and a trailing
// slash, so "./lib//x" becomes "lib/x". It refuses any "..", a leading slash or backslash, a drive
// letter with or without a slash, control characters, and a name with nothing left after cleaning.
class SafeArchivePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SafeArchivePathTest, KeepsEntriesInsideTheFolder)
{
    EXPECT_EQ(SafeArchivePath(GetParam().entry), GetParam().expected);
}

// Each case's test name is built from its index and description, since descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Entries, SafeArchivePathTest,
    ::testing::Values(PathCase{"plain file", QStringLiteral("tillora"), QStringLiteral("tillora")},
                      PathCase{"nested file", QStringLiteral("lib/libx.so"), QStringLiteral("lib/libx.so")},
                      PathCase{"windows separators", QStringLiteral("lib\\libx.so"), QStringLiteral("lib/libx.so")},
                      PathCase{"dot and empty segments", QStringLiteral("./lib//x"), QStringLiteral("lib/x")},
                      PathCase{"folder entry", QStringLiteral("lib/"), QStringLiteral("lib")},
                      PathCase{"dot dot at start", QStringLiteral("../evil"), std::nullopt},
                      PathCase{"dot dot inside", QStringLiteral("lib/../../evil"), std::nullopt},
                      PathCase{"dot dot with backslashes", QStringLiteral("..\\evil"), std::nullopt},
                      PathCase{"absolute", QStringLiteral("/etc/evil"), std::nullopt},
                      PathCase{"absolute with backslash", QStringLiteral("\\evil"), std::nullopt},
                      PathCase{"drive letter", QStringLiteral("C:/evil"), std::nullopt},
                      PathCase{"drive relative", QStringLiteral("c:evil"), std::nullopt},
                      PathCase{"control character", QStringLiteral("evil\nname"), std::nullopt},
                      PathCase{"nothing", QStringLiteral("./"), std::nullopt}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// ------------------------------------------------------------------------------ installing

// A program folder as an installed till has it.
class InstallTest : public ::testing::Test {
protected:
    // The folder holds the program, a library and a settings file in a subfolder that no archive
    // carries, so the tests can show that files outside the archive survive. The program is given
    // the owner's run bit so a later check can see the bit still set after it is replaced from an
    // archive that lacks it.
    void SetUp() override
    {
        ASSERT_TRUE(outer.isValid());
        folder = outer.filePath(QStringLiteral("Tillora"));
        WriteFile(Path("tillora"), "old program");
        WriteFile(Path("pdfium.so"), "old pdf library");
        WriteFile(Path("Veltrix/Setting.json"), "{\"the\":\"settings\"}");
        QFile(Path("tillora")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const QString &relative) const { return QDir(folder).filePath(relative); }
    // The open result is not checked, so a missing file reads as empty bytes.
    QByteArray Content(const QString &relative) const
    {
        QFile file(Path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    TInstallResult Install(const QByteArray &archive)
    {
        // The program's name inside the folder is passed with the folder. The log level is
        // ignored; only the text is kept.
        return InstallUpdate(archive, {folder, QStringLiteral("tillora")},
                             [this](const QString &text, LogLevel) { logLines.append(text); });
    }
    // Nothing of a failed install may stay behind: no staging folder, no backups.
    void ExpectUntouched(const QMap<QString, QByteArray> &before) const
    {
        // The folder must match its snapshot exactly, so leftover staging folders or .bak files
        // fail this as well.
        EXPECT_EQ(FolderSnapshot(folder), before);
        // Entries reaching outside would land beside the program folder, so the whole temporary
        // directory is searched for any "evil" path.
        EXPECT_EQ(FolderSnapshot(outer.path()).keys().filter(QStringLiteral("evil")), QStringList());
    }

    QTemporaryDir outer;
    QString folder;
    QStringList logLines;
};

// The program entry has no mode, while the plugin has 0100644, a regular file with read and write
// bits but no run bit, so only the program should come out runnable.
TEST_F(InstallTest, ReplacesTheFilesKeepsBackupsAndMakesTheProgramRunnable)
{
    const QByteArray archive = BuildZip({
        {QStringLiteral("tillora"), "new program", std::nullopt},   // made on Windows: no run bit
        {QStringLiteral("pdfium.so"), "new pdf library", std::nullopt},
        {QStringLiteral("plugins/platforms/libqoffscreen.so"), "new plugin", 0100644},
    });

    const TInstallResult result = Install(archive);

    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(Content("tillora"), "new program");
    EXPECT_EQ(Content("pdfium.so"), "new pdf library");
    EXPECT_EQ(Content("plugins/platforms/libqoffscreen.so"), "new plugin");
    EXPECT_EQ(Content("tillora.bak"), "old program");
    EXPECT_EQ(Content("pdfium.so.bak"), "old pdf library");
    EXPECT_EQ(Content("Veltrix/Setting.json"), "{\"the\":\"settings\"}");
    EXPECT_TRUE(QFileInfo(Path("tillora")).isExecutable());
    EXPECT_FALSE(QFileInfo(Path("plugins/platforms/libqoffscreen.so")).isExecutable());
    // Staging folders begin with a dot, which hides them on Unix, so QDir::Hidden is needed for
    // this check to see a leftover one.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".tillora-update-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(logLines.contains(QStringLiteral("Unzip OK.")));
    // The new plugin had no old file, so only the replaced files get a .bak and a backing-up line.
    EXPECT_TRUE(logLines.contains(QStringLiteral("Start backing up: ") + Path("pdfium.so")));
}

// Only one backup generation is kept: the second install overwrites the .bak with the first
// install's program.
TEST_F(InstallTest, ASecondInstallReplacesTheOldBackup)
{
    ASSERT_TRUE(Install(BuildZip({{QStringLiteral("tillora"), "version 2", std::nullopt}})).Ok);
    ASSERT_TRUE(Install(BuildZip({{QStringLiteral("tillora"), "version 3", std::nullopt}})).Ok);
    EXPECT_EQ(Content("tillora"), "version 3");
    EXPECT_EQ(Content("tillora.bak"), "version 2");
}

struct BadArchiveCase {
    const char *description;
    std::function<QByteArray()> archive;
    // An empty reason is contained in any error text, so that case checks only that the install
    // fails.
    const char *reason;   // part of the logged "Unzip error: " line
};

void PrintTo(const BadArchiveCase &c, std::ostream *os)
{
    *os << c.description;
}

class BadArchiveTest : public InstallTest, public ::testing::WithParamInterface<BadArchiveCase> {};

// Every bad archive must be refused during unpacking, with exactly one unzip error line, no "Unzip
// OK." and a folder byte for byte as before.
TEST_P(BadArchiveTest, IsRefusedBeforeAnythingInTheFolderChanges)
{
    const auto before = FolderSnapshot(folder);

    const TInstallResult result = Install(GetParam().archive());

    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(QLatin1String(GetParam().reason))) << result.Error.toStdString();
    ExpectUntouched(before);
    const QStringList errors = logLines.filter(QStringLiteral("Unzip error: "));
    ASSERT_EQ(errors.size(), 1) << logLines.join(u'\n').toStdString();
    EXPECT_FALSE(logLines.contains(QStringLiteral("Unzip OK.")));
}

// Putting a valid program first means the failure comes from the added entries and not from a
// missing program.
QByteArray withProgram(QList<ZipEntry> entries)
{
    entries.prepend({QStringLiteral("tillora"), "new program", std::nullopt});
    return BuildZip(entries);
}

// A valid archive with one byte of its compressed data changed.
QByteArray damagedArchive()
{
    // The program text is 12 bytes repeated 500 times, 6000 bytes, so the entry has data well past
    // the changed byte.
    QByteArray archive = BuildZip({{QStringLiteral("tillora"), QByteArray("new program ").repeated(500), std::nullopt}});
    // The first entry's data follow its local header (30 bytes, the name, the extra field).
    auto word = [&](int at) { return int(quint8(archive[at])) | int(quint8(archive[at + 1])) << 8; };
    // Offsets 26 and 28 of the local header hold the name length and the extra-field length. With
    // the 7-byte name "tillora" and no extra field the data start at 30 + 7 + 0 = 37, and byte 41
    // is changed with XOR 0x55.
    const int data = 30 + word(26) + word(28);
    archive[data + 4] = archive[data + 4] ^ 0x55;
    return archive;
}

// The symbolic link case uses mode 0120777, whose type bits mark a link; its target text would
// point outside the folder.
INSTANTIATE_TEST_SUITE_P(
    Archives, BadArchiveTest,
    ::testing::Values(
        BadArchiveCase{"not a zip", [] { return QByteArray("<html>gateway error</html>"); }, "not a zip"},
        BadArchiveCase{"parent folder entry",
                       [] { return withProgram({{QStringLiteral("../evil"), "x", std::nullopt}}); }, "unsafe path"},
        BadArchiveCase{"deep parent entry",
                       [] { return withProgram({{QStringLiteral("lib/../../evil"), "x", std::nullopt}}); },
                       "unsafe path"},
        BadArchiveCase{"absolute entry",
                       [] { return withProgram({{QStringLiteral("/tmp/evil"), "x", std::nullopt}}); }, "unsafe path"},
        BadArchiveCase{"windows parent entry",
                       [] { return withProgram({{QStringLiteral("..\\evil"), "x", std::nullopt}}); }, "unsafe path"},
        BadArchiveCase{"symbolic link",
                       [] { return withProgram({{QStringLiteral("evil-link"), "/etc/passwd", 0120777}}); }, "link"},
        BadArchiveCase{"without the program",
                       [] { return BuildZip({{QStringLiteral("pdfium.so"), "new", std::nullopt}}); }, "holds no tillora"},
        BadArchiveCase{"empty program", [] { return BuildZip({{QStringLiteral("tillora"), {}, std::nullopt}}); },
                       "is empty"},
        BadArchiveCase{"damaged data", damagedArchive, ""}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

// Here the install fails partway through: "a.txt" has been replaced and "new-folder" created
// before "sub/lib.so" cannot be written. The snapshot check shows the backup restored and the new
// folder removed, and the restore lines show that the program itself was not among the files
// replaced before the failure.
TEST_F(InstallTest, AFailedMoveRestoresEveryFileAlreadyReplaced)
{
    // "sub" is a file here, so the archive's "sub/lib.so" cannot go in after "a.txt" went in.
    WriteFile(Path("a.txt"), "old a");
    WriteFile(Path("sub"), "a file, not a folder");
    const auto before = FolderSnapshot(folder);

    const TInstallResult result = Install(withProgram({
        {QStringLiteral("a.txt"), "new a", std::nullopt},
        {QStringLiteral("new-folder/b.txt"), "new b", std::nullopt},
        {QStringLiteral("sub/lib.so"), "new lib", std::nullopt},
    }));

    EXPECT_FALSE(result.Ok);
    ExpectUntouched(before);
    EXPECT_TRUE(logLines.contains(QStringLiteral("Restored from backup: ") + Path("a.txt")))
        << logLines.join(u'\n').toStdString();
    EXPECT_TRUE(logLines.filter(QStringLiteral("Restored from backup: ") + Path("tillora")).isEmpty());
}

// A folder standing at the program's path must make the install fail, and "a.txt" must come back
// unchanged.
TEST_F(InstallTest, AFolderWhereTheProgramShouldGoIsRefusedAndRolledBack)
{
    WriteFile(Path("a.txt"), "old a");
    QFile::remove(Path("tillora"));
    QDir().mkpath(Path("tillora"));
    const auto before = FolderSnapshot(folder);

    EXPECT_FALSE(Install(withProgram({{QStringLiteral("a.txt"), "new a", std::nullopt}})).Ok);
    ExpectUntouched(before);
}

} // namespace
