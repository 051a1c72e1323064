/*
 * Checks RedactSecrets and RedactHeaders, which mask secret values in JSON bodies, header lists
 * and raw header text. A key counts as secret by its name, whatever its case or nesting depth,
 * while the near name Tokens and ordinary keys keep their values. Numbers and unterminated strings
 * are masked too.
 */
#include "core/RestRedaction.h"

#include <gtest/gtest.h>

namespace {

TEST(RestRedaction, MasksSecretMembersAtAnyDepthAndCase)
{
    const QString body = QStringLiteral(
        R"({"clientMemberEnt":{"token":"abc.def","name":"Demo","AdyenApiKey":"AQE-123","nested":{"PASSWORD":"geheim \"x\""}},)"
        R"("prePittedPassword": "p1", "count": 3, "Tokens": "keep"})");
    const QString out = RedactSecrets(body);
    for (const char *secret : {"abc.def", "AQE-123", "geheim", "p1"})
        EXPECT_FALSE(out.contains(QLatin1String(secret))) << secret << " in " << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String(R"("name":"Demo")")));
    EXPECT_TRUE(out.contains(QLatin1String(R"("count": 3)")));
    EXPECT_TRUE(out.contains(QLatin1String(R"("Tokens": "keep")")));
}

TEST(RestRedaction, MasksNumbersAndBrokenBodies)
{
    // A numeric secret becomes the quoted mask, so the output stays valid JSON.
    EXPECT_EQ(RedactSecrets(QStringLiteral(R"({"password":12345,"a":1})")), QStringLiteral(R"({"password":"***","a":1})"));
    // The string never ends, yet its start is still masked.
    EXPECT_FALSE(RedactSecrets(QStringLiteral(R"({"token":"abc)")).contains(QLatin1String("abc")));
}

TEST(RestRedaction, MasksSecretHeaders)
{
    // pw, userpw, Authorization and X-API-Key are masked; m and TilloraId keep their values.
    const QList<QPair<QString, QString>> headers = {{"m", "DEMO"}, {"pw", "x1"}, {"userpw", "x2"}, {"Authorization", "Bearer t"}, {"TilloraId", "3"}, {"X-API-Key", "AQE-9"}};
    const auto out = RedactHeaders(headers);
    EXPECT_EQ(out[0].second, "DEMO");
    EXPECT_EQ(out[1].second, "***");
    EXPECT_EQ(out[2].second, "***");
    EXPECT_EQ(out[3].second, "***");
    EXPECT_EQ(out[4].second, "3");
    EXPECT_EQ(out[5].second, "***");
    // The same names are masked in free text, in both the colon and the equals form.
    const QString text = RedactSecrets(QStringLiteral("Authorization: Bearer abc\r\npw=secret\r\nx-api-key: AQE-7\r\nm: DEMO"));
    EXPECT_FALSE(text.contains(QLatin1String("abc")));
    EXPECT_FALSE(text.contains(QLatin1String("secret")));
    EXPECT_FALSE(text.contains(QLatin1String("AQE-7")));
    EXPECT_TRUE(text.contains(QLatin1String("m: DEMO")));
}

} // namespace
