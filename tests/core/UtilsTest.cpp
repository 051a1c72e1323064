/*
 * Tests the helpers in core/Utils with Google Test. They cover the version text built from file
 * version data, the settings folder beside the program and the password cipher round trip. They
 * also cover random strings, the 16-bit XOR, the padded password scramble and the braced GUID
 * form. The scramble test swaps in a global AppConfig and puts a default one back straight after
 * the call, so the later tests run with default settings.
 */
#include "core/AppConfig.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each character RandomString returns must be in this set, or allFromAlphabet fails. The last
// check of the random test pins its size at 64: 9 digits, 25 lower case letters, 24 upper case
// letters and 6 signs.
const QString Alphabet = QStringLiteral("123456789abcdefhijklmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ!?/*+-");

// An empty string passes too, since all_of over no characters is true.
bool allFromAlphabet(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return Alphabet.contains(c); });
}

TEST(UtilsVersionTest, VersionTextDropsTheLastPartAndAddsTheComment)
{
    TEXEVersionData data;
    data.FileVersion = "3.2.16.0";
    data.Comments = "x";
    EXPECT_EQ(GetVersionText(data), "v3.2.16 (x)");

    // A one-part version has nothing left once its last part is dropped, and an empty comment adds
    // no "()", so only "v" remains.
    data.FileVersion = "7";
    data.Comments = "";
    EXPECT_EQ(GetVersionText(data), "v");
    data.FileVersion = "0.1.0.5";
    EXPECT_EQ(GetVersionText(data), "v0.1.0");
}

TEST(UtilsVersionTest, RunningProgramVersionComesFromTheBuild)
{
    const TEXEVersionData data = GetEXEVersionData();
    // Three dots means the running program's file version has four parts.
    EXPECT_EQ(data.FileVersion.count('.'), 3);
    EXPECT_EQ(data.ProductName, "Tillora");
    const QString prefix = GetAppVersionPrefix();
    EXPECT_TRUE(prefix.endsWith('.'));
    EXPECT_TRUE(data.FileVersion.startsWith(prefix));
    // The prefix without its trailing dot, "v" in front, opens the version text: a prefix "3.2."
    // expects text starting "v3.2".
    EXPECT_TRUE(GetAppVersionText().startsWith("v" + prefix.chopped(1)));
    // An empty comment must not show up as empty parentheses.
    EXPECT_FALSE(GetAppVersionText().contains("()"));
}

TEST(UtilsSettingsFolderTest, IsTheVeltrixFolderBesideTheProgramAndExists)
{
    const QString folder = GetSettingsFolder();
    // The returned path keeps its trailing slash.
    EXPECT_TRUE(folder.endsWith("/Veltrix/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // absolutePath drops that trailing slash, so it compares equal to the program folder joined
    // with the folder name.
    EXPECT_EQ(QDir(folder).absolutePath(), QDir(QCoreApplication::applicationDirPath()).filePath("Veltrix"));
}

TEST(UtilsCipherTest, RoundTripsUtf8AndRefusesWhatItCannotDecipher)
{
    // The euro sign makes the round trip cover UTF-8 text beyond ASCII.
    const QString cipher = EncryptString("wachtwoord \u20ac", "gravsun!");
    EXPECT_NE(cipher, "wachtwoord \u20ac");
    EXPECT_EQ(DecryptString(cipher, "gravsun!"), "wachtwoord \u20ac");
    // A wrong key, text that is not base64 and an empty string each decrypt to an empty string.
    EXPECT_EQ(DecryptString(cipher, "anders!!"), "");
    EXPECT_EQ(DecryptString("geen base64 !", "gravsun!"), "");
    EXPECT_EQ(DecryptString("", "gravsun!"), "");
}

TEST(UtilsRandomTest, DrawsFromTheAlphabetAndDiffersBetweenCalls)
{
    const QString first = RandomString(40);
    const QString second = RandomString(40);
    EXPECT_EQ(first.size(), 40);
    EXPECT_TRUE(allFromAlphabet(first));
    // Two 40-character draws are expected to differ, so a fixed seed would fail here.
    EXPECT_NE(first, second);
    // A length of zero or below gives an empty string.
    EXPECT_EQ(RandomString(0), "");
    EXPECT_EQ(RandomString(-3), "");
    EXPECT_EQ(Alphabet.size(), 64);
}

TEST(UtilsXorTest, UsesTheLowSixteenBitsAndUndoesItself)
{
    // Each character is XORed with the key on its own: 'a' with 7, 'b' with 7, 'c' with 7.
    EXPECT_EQ(XorString("abc", 7), QString(QChar('a' ^ 7)) + QChar('b' ^ 7) + QChar('c' ^ 7));
    // 0x10007 masked to its low 16 bits is 7, so both keys give the same text.
    EXPECT_EQ(XorString("abc", 0x10007), XorString("abc", 7));
    // XOR with the same key twice restores the input, the non-ASCII characters included.
    EXPECT_EQ(XorString(XorString("G\u00e9heim\u20ac", 0x1234), 0x1234), "G\u00e9heim\u20ac");
}

TEST(UtilsScrambleTest, PadsTheXoredPasswordWithRandomCharacters)
{
    AppConfig config;
    config.PasswordScrambleKey = 5;
    // ScramblePassword reads the global config, so the key must be set before the call.
    setAppConfig(config);
    const QString scrambled = ScramblePassword("abc", 5);
    // The default config is restored before any ASSERT, so an early return on failure cannot leave
    // key 5 behind for later tests.
    setAppConfig(AppConfig());

    // With both keys at 5 the result is 5 random characters, the 3 XORed ones, then 5 random
    // again: 5 + 3 + 5 = 13.
    ASSERT_EQ(scrambled.size(), 13);
    EXPECT_TRUE(allFromAlphabet(scrambled.left(5)));
    EXPECT_TRUE(allFromAlphabet(scrambled.right(5)));
    EXPECT_EQ(scrambled.mid(5, 3), XorString("abc", 5));
    EXPECT_EQ(XorString(scrambled.mid(5, 3), 5), "abc");
}

TEST(UtilsGuidTest, HasTheBracedUpperCaseForm)
{
    // Static so the pattern is built once. It requires braces, 8-4-4-4-12 groups and only upper
    // case hex digits.
    static const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    const QString guid = NewGuidString();
    EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
    // Two new GUIDs are expected to differ.
    EXPECT_NE(guid, NewGuidString());
}

} // namespace
