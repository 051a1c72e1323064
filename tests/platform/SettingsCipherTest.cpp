/*
 * Checks that SettingsCipher::encrypt gives fixed texts for one pass, and that decrypt turns them
 * back. It also checks that decrypt undoes encrypt with ok set for empty, non-ASCII, BOM-led and
 * null-holding texts. Texts that are not valid output, or a wrong pass, must give an empty string
 * with ok false.
 */
#include "platform/SettingsCipher.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsCipher, MatchesTheKnownVectors)
{
    const QString pass = QStringLiteral("gravsun!");
    EXPECT_EQ(SettingsCipher::encrypt("abc", pass), "AdV1F8n4BS4eauH4CYkyNg==");
    EXPECT_EQ(SettingsCipher::encrypt("0123456789abcdef", pass), "ZJ6Frw7Jl258iCvW99fsRfXUymb9BtSRjxSwKY7AYec=");
    EXPECT_EQ(SettingsCipher::decrypt("AdV1F8n4BS4eauH4CYkyNg==", pass), "abc");
    EXPECT_EQ(SettingsCipher::decrypt("ZJ6Frw7Jl258iCvW99fsRfXUymb9BtSRjxSwKY7AYec=", pass), "0123456789abcdef");
}

TEST(SettingsCipher, RoundTripsAnyText)
{
    const QString pass = QStringLiteral("gravsun!");
    // By the known vectors, 3 characters come out as 16 bytes and 16 characters as 32, so lengths
    // 15, 16 and 17 sit on either side of that step.
    for (const QString &text : {QString(), QStringLiteral("a"), QStringLiteral("wachtwoord-met-é-en-€"),
                                QString(15, u'x'), QString(16, u'y'), QString(17, u'z'),
                                QChar(0xFEFF) + QStringLiteral("begint-met-een-bom"), QStringLiteral("nul\0binnen")}) {
        // ok starts false so only decrypt setting it can pass the check.
        bool ok = false;
        EXPECT_EQ(SettingsCipher::decrypt(SettingsCipher::encrypt(text, pass), pass, &ok), text);
        EXPECT_TRUE(ok);
    }
}

TEST(SettingsCipher, TextsThatDoNotDecipherGiveEmpty)
{
    const QString pass = QStringLiteral("gravsun!");
    for (const char *bad : {"not base64 !!", "YWJj", "AdJ0M9c7NA2xkzW7UGumJp=q", "plainpassword"}) {
        // ok starts true here so a decrypt that never writes ok would be caught.
        bool ok = true;
        EXPECT_EQ(SettingsCipher::decrypt(QString::fromLatin1(bad), pass, &ok), QString()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    bool ok = true;
    EXPECT_EQ(SettingsCipher::decrypt(SettingsCipher::encrypt("abc", pass), "other", &ok), QString());
    EXPECT_FALSE(ok);
}

} // namespace
