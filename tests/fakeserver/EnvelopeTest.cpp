#include "Envelope.h"
#include "FakeResponse.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(Envelope, WritesEnvelopeMembersFirstInFixedOrderThenData)
{
    const QJsonObject data{{QStringLiteral("context"), QJsonObject{{QStringLiteral("genres"), QJsonArray{1, 2}}}},
                           {QStringLiteral("alpha"), true}};
    const QByteArray text = Envelope{Notification::Warning, QStringLiteral("Let op"), {}}.toJson(data);

    EXPECT_EQ(text.toStdString(),
              R"({"hasMessage":true,"confirmationMessage":"","hasError":false,"notification":3,)"
              R"("message":"Let op","alpha":true,"context":{"genres":[1,2]}})");
}

TEST(Envelope, HasErrorFollowsTheNotificationNumber)
{
    struct Case { int notification; bool hasError; };
    const Case cases[] = {
        {Notification::Critical, true},     {Notification::Severe, true},
        {Notification::Error, true},        {Notification::Warning, false},
        {Notification::Information, false}, {Notification::ErrorPopup, true},
        {Notification::InformationPopUp, false}, {Notification::Confirmation, false},
        {8, false}, {-1, false},
    };
    for (const Case &c : cases) {
        const QJsonObject parsed = QJsonDocument::fromJson(Envelope{c.notification, {}, {}}.toJson()).object();
        EXPECT_EQ(parsed.value(QStringLiteral("hasError")).toBool(), c.hasError) << "notification " << c.notification;
        EXPECT_EQ(parsed.value(QStringLiteral("notification")).toInt(), c.notification);
    }
}

TEST(Envelope, HasMessageWhenEitherTextIsPresent)
{
    struct Case { const char *message; const char *confirmation; bool hasMessage; };
    const Case cases[] = {
        {"", "", false},
        {"Bestelling opgeslagen", "", true},
        {"", "Weet u het zeker?", true},
        {"a", "b", true},
    };
    for (const Case &c : cases) {
        const QByteArray text = Envelope{Notification::Information, QString::fromUtf8(c.message),
                                         QString::fromUtf8(c.confirmation)}.toJson();
        const QJsonObject parsed = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(parsed.value(QStringLiteral("hasMessage")).toBool(), c.hasMessage) << text.toStdString();
        EXPECT_EQ(parsed.value(QStringLiteral("confirmationMessage")).toString(), QString::fromUtf8(c.confirmation));
    }
}

TEST(Envelope, EscapesTextsAndKeepsTheEnvelopeOverClashingDataMembers)
{
    const QString awkward = QStringLiteral("Zaal \"Groot\"\\ café € \n\t regel");
    const QJsonObject data{{QStringLiteral("hasError"), true}, {QStringLiteral("message"), QStringLiteral("data")},
                           {QStringLiteral("na\"me"), awkward}};
    const QByteArray text = Envelope{Notification::Information, awkward, {}}.toJson(data);

    QJsonParseError error{};
    const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_EQ(parsed.value(QStringLiteral("message")).toString(), awkward);
    EXPECT_FALSE(parsed.value(QStringLiteral("hasError")).toBool());
    EXPECT_EQ(parsed.value(QStringLiteral("na\"me")).toString(), awkward);
    EXPECT_EQ(text.count("\"hasError\""), 1);
    EXPECT_EQ(text.count("\"message\""), 1);
}

TEST(FakeResponse, EnvelopeFactoryCarriesStatusConfirmationAndData)
{
    const FakeResponse response = FakeResponse::envelope(Notification::Confirmation, QStringLiteral("Doorgaan?"),
                                                         {{QStringLiteral("orderId"), 12}}, 409,
                                                         QStringLiteral("Ja"));
    EXPECT_EQ(response.status, 409);
    EXPECT_EQ(response.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(response.body.toStdString(),
              R"({"hasMessage":true,"confirmationMessage":"Ja","hasError":false,"notification":7,)"
              R"("message":"Doorgaan?","orderId":12})");
}
