/*
 * Checks how BuildServerResult turns a server answer (cancelled flag, HTTP status and body) into a
 * TServerResult. A table of cases runs through one parameterised test, and each case fixes the
 * expected status, notification type, message, and the HasError and HasMessage verdicts. Two plain
 * tests cover keeping the integer Notification and the enum NotificationType in step, and the
 * local error built by MakeError.
 */
#include "core/ServerResult.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One answer and what it must yield. hasMessage can be true while expectedMessage is empty, as in
// the confirmation case where only confirmationMessage is set.
struct ResultCase {
    const char *name;
    bool cancelled;
    int status;
    const char *body;
    int expectedStatus;
    TNotificationType expectedType;
    const char *expectedMessage;
    bool hasError;
    bool hasMessage;
};

// Lets gtest print a failing case by its name instead of as a byte dump.
void PrintTo(const ResultCase &c, std::ostream *os) { *os << c.name; }

class ResultRules : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultRules, FollowTheEnvelopeAndStatus)
{
    const ResultCase c = GetParam();
    const TServerResult r = BuildServerResult({c.cancelled, c.status, QByteArray(c.body)});
    EXPECT_EQ(r.StatusCode, c.expectedStatus) << c.name;
    EXPECT_EQ(r.NotificationType, c.expectedType) << c.name << " got " << NotificationTypeName(r.NotificationType).toStdString();
    // Only the numbers 0 to 7 each have their own type, so only there must the integer equal the
    // enum. The cases with 12 and -1 expect Error, and their raw number is not compared.
    if (r.Notification >= 0 && r.Notification <= 7) {
        EXPECT_EQ(int(r.NotificationType), r.Notification) << c.name;
    }
    EXPECT_EQ(r.Message, QString::fromUtf8(c.expectedMessage)) << c.name;
    EXPECT_EQ(r.HasError(), c.hasError) << c.name;
    EXPECT_EQ(r.HasMessage(), c.hasMessage) << c.name;
}

// Short aliases keep each case on one line. The envelope cases show the numbering: Critical 0,
// Severe 1, Error 2, Warning 3, Information 4, ErrorPopup 5, InformationPopUp 6, Confirmation 7.
constexpr auto Crit = TNotificationType::Critical;
constexpr auto Sev = TNotificationType::Severe;
constexpr auto Err = TNotificationType::Error;
constexpr auto Warn = TNotificationType::Warning;
constexpr auto Info = TNotificationType::Information;
constexpr auto ErrPop = TNotificationType::ErrorPopup;
constexpr auto InfoPop = TNotificationType::InformationPopUp;
constexpr auto Conf = TNotificationType::Confirmation;

// Each case reads as name, cancelled, status and body, then the expected status, type, message,
// HasError and HasMessage. Without an envelope, a 200 is Information, other statuses are an Error
// with a built text, and a 401 is an ErrorPopup. A cancelled call gives status -1 and Critical
// even when a body is present, and an unreadable body on a 400 also gives -1. Member names match
// in any letter case, and a number outside 0..7, or one given as text, falls to Error.
INSTANTIATE_TEST_SUITE_P(Cases, ResultRules, ::testing::Values(
    ResultCase{"200 without envelope", false, 200, R"({"context":{"genres":[]}})", 200, Info, "", false, false},
    ResultCase{"404 without envelope", false, 404, "Not Found", 404, Err, "De server kent deze aanvraag niet (HTTP 404).", true, true},
    ResultCase{"403 empty body", false, 403, "", 403, Err, "De server geeft geen toegang tot deze gegevens (HTTP 403).", true, true},
    ResultCase{"cancelled", true, 200, R"({"notification":4})", -1, Crit, "", true, false},
    ResultCase{"401 with other notification", false, 401, R"({"notification":4,"message":"Wachtwoord onjuist"})", 401, ErrPop, "Wachtwoord onjuist", true, true},
    ResultCase{"401 without body", false, 401, "", 401, ErrPop, "De server weigert de inloggegevens (HTTP 401).", true, true},
    ResultCase{"401 broken body", false, 401, "{\"notification\":", 401, ErrPop, "De server weigert de inloggegevens (HTTP 401).", true, true},
    ResultCase{"envelope information", false, 200, R"({"hasMessage":true,"confirmationMessage":"","hasError":false,"notification":4,"message":"Opgeslagen"})", 200, Info, "Opgeslagen", false, true},
    ResultCase{"envelope error on 200", false, 200, R"({"notification":2,"message":"Uitverkocht"})", 200, Err, "Uitverkocht", true, true},
    ResultCase{"envelope severe", false, 200, R"({"notification":1,"message":"x"})", 200, Sev, "x", true, true},
    ResultCase{"envelope critical", false, 200, R"({"notification":0})", 200, Crit, "", true, false},
    ResultCase{"envelope warning", false, 200, R"({"notification":3,"message":"Let op"})", 200, Warn, "Let op", false, true},
    ResultCase{"envelope error popup", false, 200, R"({"notification":5,"message":"p"})", 200, ErrPop, "p", true, true},
    ResultCase{"envelope information popup", false, 200, R"({"notification":6,"message":"p"})", 200, InfoPop, "p", false, true},
    ResultCase{"envelope confirmation", false, 200, R"({"notification":7,"confirmationMessage":"Zeker?"})", 200, Conf, "", false, true},
    // The envelope fills only the server's number; the non-200 rule judges the client's own
    // type, so the server's severity stands.
    ResultCase{"envelope information on 404", false, 404, R"({"notification":4,"message":"Niet gevonden"})", 404, Info, "Niet gevonden", false, true},
    ResultCase{"envelope error on 409", false, 409, R"({"notification":2,"message":"Conflict"})", 409, Err, "Conflict", true, true},
    ResultCase{"member names in any case", false, 200, R"({"NOTIFICATION":3,"Message":"m","CONFIRMATIONMESSAGE":"c"})", 200, Warn, "m", false, true},
    ResultCase{"number above 7", false, 200, R"({"notification":12,"message":"x"})", 200, Err, "x", true, true},
    ResultCase{"negative number", false, 200, R"({"notification":-1})", 200, Err, "", true, false},
    ResultCase{"unreadable envelope on 200", false, 200, "{\"notification\": 4, broken", 200, Info, "", false, false},
    ResultCase{"unreadable envelope on 400", false, 400, "{\"notification\": 4, broken", -1, Err, "", true, false},
    ResultCase{"notification as text is not a number", false, 200, R"({"notification":"4"})", 200, Err, "", true, false},
    ResultCase{"quoted member name in any case", false, 200, R"({"Notification":6,"message":"hoi"})", 200, InfoPop, "hoi", false, true}),
    [](const ::testing::TestParamInfo<ResultCase> &info) { return testsupport::caseName(info.index, info.param.name); });

// SetNotificationType writes the enum's number into Notification, and SetEnums goes the other way.
// A 5 set by hand reads back as ErrorPopup, which counts as an error.
TEST(ServerResult, SetNotificationTypeSetsBothFields)
{
    TServerResult r;
    r.SetNotificationType(TNotificationType::Warning);
    EXPECT_EQ(r.Notification, 3);
    r.Notification = 5;
    r.SetEnums();
    EXPECT_EQ(r.NotificationType, TNotificationType::ErrorPopup);
    EXPECT_TRUE(r.HasError());
}

// MakeError builds a result without any server call. It carries the given text as its message and
// the Error number 2.
TEST(ServerResult, LocalRefusalIsAnErrorWithItsText)
{
    const TServerResult r = TServerResult::MakeError(QStringLiteral("Maximaal 500 regels"));
    EXPECT_TRUE(r.HasError());
    EXPECT_TRUE(r.HasMessage());
    EXPECT_EQ(r.Notification, int(TNotificationType::Error));
}

} // namespace
