/*
 * Tests the visitor, pass and promo-code rules of the main data module, first as free functions
 * driven by fixed tables, then through a fixture that talks to a fake server. The table tests call
 * PassIsExpired, PassDisplayText, StartsWithPassPrefix, ActionCodesJson, SplitActionCodes and
 * related helpers with fixed inputs and compare exact results. The DmMainVisitors fixture wraps
 * each callback-based module call in await or waitUntil, so each test reads as a sequence of
 * steps. After each step it checks both the module's tables and the requests the fake server
 * recorded. Some steps must come in order: a visitor must be loaded before its photo is fetched,
 * and a code must be typed through typePromoCode before AddActionCode applies it.
 */
#include "DmMainVisitorSideFixture.h"
#include "DemoProgramme.h"
#include "DemoVisitors.h"
#include "VisitorResources.h"
#include "core/Helpers.h"
#include "core/PromoCodeRules.h"
#include "core/VeltrixRest.h"
#include "core/VisitorRules.h"
#include "core/uCommon.h"
#include "platform/Clock.h"
#include "platform/TMsg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// ------------------------------------------------------------------ passes, as tables

struct PassCase {
    const char *description;
    bool noExpirationDate;
    const char *validTo;  // "" for none
    // Passed unchanged to PassIsExpired; in these rows 0 makes every case expired, and 1 leaves
    // the outcome to the dates.
    int pasStatus;
    bool expired;
    // Compared exactly; a blocked open-ended pass has no date, so its text stops right after "tot
    // ".
    const char *displayText;
};

// Lets gtest print the case description in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const PassCase &c, std::ostream *os) { *os << c.description; }

class PassRules : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassRules, ExpiryAndDisplayText)
{
    const PassCase &c = GetParam();
    // Noon is fixed, so the row ending at 11:59:59 on the same day is one second past its end and
    // counts as expired.
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
    // An empty validTo parses to an invalid QDateTime, which is what the open-ended rows hand
    // over.
    const QDateTime validTo = QDateTime::fromString(QString::fromLatin1(c.validTo), Qt::ISODate);
    // The computed expiry, not the expected one, feeds PassDisplayText, so a wrong expiry rule
    // also shows up in the text check.
    const bool expired = PassIsExpired(c.noExpirationDate, validTo, c.pasStatus, now);
    EXPECT_EQ(expired, c.expired);
    EXPECT_EQ(PassDisplayText(QStringLiteral("Theaterpas"), expired, c.noExpirationDate, validTo).toStdString(),
              c.displayText);
}

// An open-ended pass ignores any end date it has. A dated pass shows its date as day-month-year
// without leading zeros, so 2025-03-10 becomes "10-3-2025".
INSTANTIATE_TEST_SUITE_P(
    DmMainVisitors, PassRules,
    ::testing::Values(
        PassCase{"open ended and valid", true, "", 1, false, "Theaterpas [onbeperkt]"},
        PassCase{"open ended and blocked", true, "", 0, true, "Theaterpas tot "},
        PassCase{"open ended ignores an old end date", true, "2020-01-01T00:00:00", 1, false, "Theaterpas [onbeperkt]"},
        PassCase{"dated and valid", false, "2025-12-31T23:59:59", 1, false, "Theaterpas tot 31-12-2025"},
        PassCase{"dated and past its end", false, "2025-03-10T11:59:59", 1, true, "Theaterpas tot 10-3-2025"},
        PassCase{"dated and blocked", false, "2025-12-31T23:59:59", 0, true, "Theaterpas tot 31-12-2025"}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

struct PassCodeCase {
    const char *description;
    const char *value;
    bool isPassCode;
};

void PrintTo(const PassCodeCase &c, std::ostream *os) { *os << c.description; }

class PassCodes : public ::testing::TestWithParam<PassCodeCase> {};

TEST_P(PassCodes, ByTheMembersPrefixes)
{
    // One prefix of letters and one of digits. The rows expect a match regardless of case, and a
    // refusal when letters or symbols follow the prefix, as in the word row and the e-mail row.
    const QStringList prefixes = {QStringLiteral("PAS"), QStringLiteral("9900")};
    EXPECT_EQ(StartsWithPassPrefix(QString::fromUtf8(GetParam().value), prefixes), GetParam().isPassCode);
}

INSTANTIATE_TEST_SUITE_P(
    DmMainVisitors, PassCodes,
    ::testing::Values(PassCodeCase{"upper case prefix", "PAS0501001", true},
                      PassCodeCase{"lower case prefix", "pas0501001", true},
                      PassCodeCase{"digit prefix", "99000501", true},
                      PassCodeCase{"other prefix", "TK0501001", false},
                      PassCodeCase{"prefix without digits", "PASSEPARTOUT", false},
                      PassCodeCase{"an e-mail address", "pas1@example.nl", false},
                      PassCodeCase{"empty", "", false}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.description); });

TEST(VisitorRules, AnEmptyPrefixMatchesEveryScannedCode)
{
    // An empty entry in the prefix list makes any code count as a pass code, even one with no
    // digits after it.
    EXPECT_TRUE(StartsWithPassPrefix(QStringLiteral("X12"), {QStringLiteral("PAS"), QString()}));
}

TEST(VisitorRules, NameLeavesNoBlanksForMissingParts)
{
    // Parts are joined with single spaces, and missing parts leave no leading, trailing or double
    // blanks; three empty parts give an empty name.
    EXPECT_EQ(VisitorNameComplete("Anna", "de", "Vries"), "Anna de Vries");
    EXPECT_EQ(VisitorNameComplete("", "", "Jansen"), "Jansen");
    EXPECT_EQ(VisitorNameComplete("Anna", "", ""), "Anna");
    EXPECT_EQ(VisitorNameComplete("", "", ""), "");
}

TEST(VisitorRules, PasswordAndBankAccountAreNeverAmongTheShownColumns)
{
    // Every shown column is checked; the two checks below show the secret test ignores case, since
    // "bankaccount" is lower case.
    for (const TVisitorColumn &column : VisitorDisplayColumns())
        EXPECT_FALSE(IsVisitorSecretField(column.FieldName)) << column.FieldName.toStdString();
    EXPECT_TRUE(IsVisitorSecretField("Password"));
    EXPECT_TRUE(IsVisitorSecretField("bankaccount"));
}

// ------------------------------------------------------------------ promo codes, as text

TAppliedPromoCode promo(int id, const char *name, const char *code, bool unique, const char *ticketIds, int kenmerk)
{
    // Builds an applied code whose PromotionalCodeId is ten times its Id, so the JSON checks can
    // tell the two ids apart: Id 1 gives "10" and Id 3 gives "30".
    TAppliedPromoCode p;
    p.Id = id;
    p.PromotionalCodeId = id * 10;
    p.Name = QString::fromUtf8(name);
    p.Code = QString::fromUtf8(code);
    p.IsUnique = unique;
    p.TicketIds = QString::fromUtf8(ticketIds);
    p.KenmerkId = kenmerk;
    return p;
}

TEST(PromoCodeRules, HeaderJsonKeepsMembersInOrderAndTicketIdsAsArray)
{
    const QString json = ActionCodesJson({promo(1, "Voorjaarsactie", "VOORJAAR", false, "[100102,100103]", 7),
                                          promo(3, "Vriendenkorting", "VRIEND-0501", true, "", 9)});
    // Ids are written as strings, members come in a fixed order, and IsGlobalPromoCode is the
    // opposite of IsUnique. TicketIds text that is a JSON array becomes an array, an empty text
    // stays "", and KenmerkId stays a number.
    EXPECT_EQ(json.toStdString(),
              R"([{"Id":"1","PromotionalCodeId":"10","Name":"Voorjaarsactie","Value":"VOORJAAR",)"
              R"("IsGlobalPromoCode":true,"TicketTypeIds":[100102,100103],"KenmerkId":7},)"
              R"({"Id":"3","PromotionalCodeId":"30","Name":"Vriendenkorting","Value":"VRIEND-0501",)"
              R"("IsGlobalPromoCode":false,"TicketTypeIds":"","KenmerkId":9}])");
}

TEST(PromoCodeRules, BracketsAndQuotesInNamesStayText)
{
    // Removing quotes around brackets from the written text turned these into broken JSON.
    const QString json = ActionCodesJson({promo(2, "[VIP]", "VIP\"AVOND\"", false, "[ 100102 ]", 8),
                                          promo(4, "Café 50%", "A]\"B", false, "100103;100104", 0)});
    // The text is parsed back instead of compared, because what matters is that quotes and
    // brackets inside values come out as valid JSON strings.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    ASSERT_TRUE(doc.isArray()) << json.toStdString();
    const QJsonArray array = doc.array();
    EXPECT_EQ(array.at(0)["Name"].toString(), "[VIP]");
    EXPECT_EQ(array.at(0)["Value"].toString(), "VIP\"AVOND\"");
    // "[ 100102 ]" with inner blanks still becomes an array, while the semicolon list below is not
    // JSON and stays a plain string.
    EXPECT_EQ(array.at(0)["TicketTypeIds"].toArray(), (QJsonArray{100102}));
    EXPECT_EQ(array.at(1)["Name"].toString(), "Café 50%");
    EXPECT_EQ(array.at(1)["TicketTypeIds"].toString(), "100103;100104");
    // A header value: plain ASCII, no line breaks.
    for (const QChar c : json)
        EXPECT_TRUE(c.unicode() >= 32 && c.unicode() < 127) << json.toStdString();
    EXPECT_TRUE(json.contains("Caf\\u00e9"));
}

TEST(PromoCodeRules, NoCodesGiveEmptyTexts)
{
    EXPECT_EQ(ActionCodesJson({}), "");
    EXPECT_EQ(ActionCodeKenmerkIds({}), "");
    // Kenmerk ids are joined with commas in list order, and a zero id is kept rather than skipped.
    EXPECT_EQ(ActionCodeKenmerkIds({promo(1, "a", "A", false, "", 7), promo(2, "b", "B", false, "", 0)}), "7,0");
}

TEST(PromoCodeRules, CommaTextSplitsLikeTheTillsLists)
{
    // Commas and blanks both separate codes, and double quotes group a code that contains a blank.
    // A doubled quote inside quotes yields one quote. Empty items such as ",," and the trailing
    // comma are dropped, which leaves four codes.
    EXPECT_EQ(SplitActionCodes(R"(VOORJAAR, "HERFST 50%" ZOMER,,  "a""b" ,)"),
              (QStringList{"VOORJAAR", "HERFST 50%", "ZOMER", "a\"b"}));
    EXPECT_EQ(SplitActionCodes("VRIEND-0501,"), (QStringList{"VRIEND-0501"}));
    EXPECT_TRUE(SplitActionCodes(" , ").isEmpty());
}

TEST(PromoCodeRules, TicketTypeIdsSkipWhatIsNoNumber)
{
    // Brackets and blanks are ignored. Items may be split by commas or semicolons, an item that is
    // no number ("x") is skipped, and a trailing separator adds nothing.
    EXPECT_EQ(PromoCodeTicketTypeIds("[100102, 100103]"), (QList<int>{100102, 100103}));
    EXPECT_EQ(PromoCodeTicketTypeIds("7;x;8,"), (QList<int>{7, 8}));
    EXPECT_TRUE(PromoCodeTicketTypeIds("").isEmpty());
}

// ------------------------------------------------------------------ the data module

class DmMainVisitors : public DmMainVisitorSide {
protected:
    TServerResult loadVisitor(int id)
    {
        // Hands VisitorLoad a completion callback through await and returns the TServerResult that
        // the callback receives.
        return await([&](TdmMain::TOnResult done) { main->VisitorLoad(id, std::move(done)); });
    }
    TServerResult loadByPass(const QString &barcode)
    {
        return await([&](TdmMain::TOnResult done) { main->VisitorLoadByPassBarcode(barcode, std::move(done)); });
    }
    bool loadImage()
    {
        // An optional tells "no answer yet" apart from a false answer; if waitUntil times out, the
        // expectation fails and false is returned.
        std::optional<bool> received;
        main->VisitorLoadImage([&](bool r) { received = r; });
        EXPECT_TRUE(waitUntil([&] { return received.has_value(); }));
        return received.value_or(false);
    }
    TServerResult typePromoCode(const QString &code)
    {
        // Sets the code parameter on the promo-code table's request and points that request at the
        // fixture's client before running it. AddActionCode then works from the row this leaves in
        // TableGetPromocode.
        main->TableGetPromocode->RestRequestParams().SetValue("code", code);
        main->TableGetPromocode->RestRequest().Client = client.get();
        return await([&](TdmMain::TOnResult done) { main->TableGetPromocode->RestRequestExecuteAsync(done); });
    }
    TServerResult fetchCodes(const QString &codes)
    {
        return await([&](TdmMain::TOnResult done) { main->FetchCollectionOfActionCodes(codes, std::move(done)); });
    }
};

TEST_F(DmMainVisitors, LoadingByIdFillsVisitorWalletsAndPassesValidFirst)
{
    // Captured before the load so the checks at the end can show that the form content type and
    // the request headers did not stay on the shared client.
    const QString contentTypeBefore = client->contentType();
    const auto headersBefore = client->headers();

    const TServerResult result = loadVisitor(501);

    EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
    EXPECT_EQ(main->LoadedVisitorId(), 501);
    EXPECT_EQ(main->GetCurrentVisitorId(), 501);
    EXPECT_EQ(main->GetNameComplete(), "Anna de Vries");
    EXPECT_EQ(main->TableVisitor->asString("Zipcode"), "3511 LK");
    EXPECT_EQ(main->TableVisitor->asDateTime("DateOfBirth"), QDateTime(QDate(1984, 5, 17), QTime(0, 0)));
    EXPECT_EQ(column(*main->TableVisitorWallets, "code"), (QStringList{"VXW-0501-7731", "VXU-0501-2208"}));
    // The expired Jazzpas goes last; the open-ended pass shows so.
    EXPECT_EQ(column(*main->TableVisitorPasses, "title"), (QStringList{"Theaterpas", "Vriendenpas", "Jazzpas"}));
    EXPECT_EQ(column(*main->TableVisitorPasses, "IsExpired"), (QStringList{"false", "false", "true"}));
    EXPECT_EQ(main->TableVisitorPasses->valueAt(1, "DisplayText").toString(), "Vriendenpas [onbeperkt]");
    // Only the start is checked for this pass, since its end date comes from the demo data.
    EXPECT_TRUE(main->TableVisitorPasses->valueAt(0, "DisplayText").toString().startsWith("Theaterpas tot "));

    // The last GetVisitor request is the one this load made.
    const RecordedRequest request = server->requestsFor("GetVisitor").last();
    EXPECT_EQ(request.header("visitorId"), "501");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Accept"), "application/json");
    // The form content type went with this request only.
    EXPECT_EQ(client->contentType(), contentTypeBefore);
    EXPECT_EQ(client->headers(), headersBefore);
}

TEST_F(DmMainVisitors, LoadingByPassTrimsTheScanAndFindsTheOwner)
{
    // Leading blanks and a trailing tab surround the scan; the header must carry the trimmed text
    // with its case unchanged.
    const TServerResult result = loadByPass("  pas0503001 \t");
    EXPECT_FALSE(result.HasError());
    EXPECT_EQ(server->requestsFor("GetVisitorViaPasscode").last().header("pascode"), "pas0503001");
    EXPECT_EQ(main->LoadedVisitorId(), 503);
    // ScannedPasStatus is checked here because this load starts from a pass rather than from an
    // id.
    EXPECT_EQ(main->TableVisitor->asString("ScannedPasStatus"), "Geldig");
    EXPECT_EQ(main->GetNameComplete(), "Fatima El Amrani");
}

TEST_F(DmMainVisitors, AFailedLoadKeepsTheVisitorThatWasLoaded)
{
    ASSERT_FALSE(loadVisitor(501).HasError());

    // An unknown pass returns its own message and leaves visitor 501 with its three passes in
    // place.
    const TServerResult unknownPass = loadByPass("PAS9999999");
    EXPECT_TRUE(unknownPass.HasError());
    EXPECT_EQ(unknownPass.Message, "Deze pas is niet bekend.");
    EXPECT_EQ(main->LoadedVisitorId(), 501);
    EXPECT_EQ(main->TableVisitorPasses->recordCount(), 3);

    // A server error on GetVisitor also leaves the loaded visitor as it was.
    server->script500("GetVisitor");
    EXPECT_TRUE(loadVisitor(502).HasError());
    EXPECT_EQ(main->LoadedVisitorId(), 501);

    // Another visitor that does exist replaces the first one, passes and wallets included.
    server->clearScripts();
    ASSERT_FALSE(loadVisitor(502).HasError());
    EXPECT_EQ(main->LoadedVisitorId(), 502);
    // Visitor 502 has no wallets and a single expired pass; the counts prove the new load replaced
    // the old rows instead of adding to them.
    EXPECT_EQ(main->TableVisitorWallets->recordCount(), 0);
    EXPECT_EQ(column(*main->TableVisitorPasses, "IsExpired"), (QStringList{"true"}));
}

TEST_F(DmMainVisitors, ThePasswordAndBankAccountNeverReachTheLog)
{
    QStringList lines;
    // Collects every REST log line; the session info text is added below, so both outputs are
    // searched for the secrets.
    TMsg::Subscribe<TRestLog>([&](const TRestLog &log) { lines << log.LogLine; });
    ASSERT_FALSE(loadVisitor(501).HasError());
    ASSERT_TRUE(loadByPass("PAS9999999").HasError());
    // Confirms the bank account really reached the visitor table, so its absence from the log is
    // meaningful.
    ASSERT_EQ(main->TableVisitor->asString("BankAccount"), "NL91ABNA0417164300");
    const QString all = lines.join('\n') + main->GetSessionInfoText();
    EXPECT_FALSE(all.contains("NL91ABNA0417164300"));
    EXPECT_FALSE(all.contains("Geheim!2024"));
}

TEST_F(DmMainVisitors, ScannedValuesAreCheckedAgainstTheMembersPrefixes)
{
    // The prefixes come from TableBarcodePreChars; once that table is closed no code matches, not
    // even one that matched a moment before.
    EXPECT_TRUE(main->ValueStartsWithPassCode("pas0501001"));
    EXPECT_FALSE(main->ValueStartsWithPassCode("TK0501001"));
    main->TableBarcodePreChars->close();
    EXPECT_FALSE(main->ValueStartsWithPassCode("PAS0501001"));
}

TEST_F(DmMainVisitors, ThePhotoComesOnlyForALoadedVisitorWithOne)
{
    // With no visitor loaded, the call answers false without sending any request.
    EXPECT_FALSE(loadImage());
    EXPECT_TRUE(server->requestsFor("GetVisitorImage").isEmpty());

    ASSERT_FALSE(loadVisitor(501).HasError());
    EXPECT_TRUE(loadImage());
    EXPECT_EQ(main->VisitorImageBytes, demoVisitorPhoto());
    const RecordedRequest request = server->requestsFor("GetVisitorImage").last();
    EXPECT_EQ(request.header("visitorId"), "501");
    // The image request asks for image/jpg, but the client's Accept value is back to JSON
    // afterwards.
    EXPECT_EQ(request.header("Accept"), "image/jpg");
    EXPECT_EQ(client->accept(), "application/json");

    ASSERT_FALSE(loadVisitor(502).HasError());
    // Visitor 502 has no photo, so the call answers false and the bytes of the previous visitor
    // are cleared.
    EXPECT_FALSE(loadImage());
    EXPECT_TRUE(main->VisitorImageBytes.isEmpty());
}

TEST_F(DmMainVisitors, ClosingTheVisitorDropsVisitorPassesWalletsAndPromoCodes)
{
    ASSERT_FALSE(loadVisitor(501).HasError());
    // A code must be typed before AddActionCode can apply it; this gives one applied code for
    // CloseVisitor to drop.
    ASSERT_FALSE(typePromoCode("VOORJAAR").HasError());
    main->AddActionCode();
    ASSERT_EQ(main->TablePromoCodes->recordCount(), 1);

    main->CloseVisitor();

    EXPECT_EQ(main->LoadedVisitorId(), 0);
    EXPECT_EQ(main->GetNameComplete(), "");
    EXPECT_FALSE(main->TableVisitorPasses->isActive());
    EXPECT_FALSE(main->TableVisitorWallets->isActive());
    EXPECT_EQ(main->GetActionCodes(), "");
}

TEST_F(DmMainVisitors, ATypedCodeIsAppliedAndTravelsWithTheShowRequests)
{
    ASSERT_FALSE(typePromoCode("VOORJAAR").HasError());
    main->AddActionCode();
    ASSERT_FALSE(typePromoCode("vipavond").HasError());
    main->AddActionCode();

    // The first demo code is the one typed as "VOORJAAR"; its ticket type ids are compared as
    // compact JSON text.
    const FakePromoCode &spring = server->state().promoCodes.at(0);
    const QJsonArray codes = QJsonDocument::fromJson(main->GetActionCodes().toUtf8()).array();
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes.at(0)["Value"].toString(), "VOORJAAR");
    EXPECT_EQ(codes.at(0)["IsGlobalPromoCode"].toBool(), true);
    EXPECT_EQ(QJsonDocument(codes.at(0)["TicketTypeIds"].toArray()).toJson(QJsonDocument::Compact),
              spring.ticketTypeIds.toUtf8());
    EXPECT_EQ(codes.at(1)["Name"].toString(), "[VIP]");
    // The kenmerk ids of both applied codes, in the order they were added.
    EXPECT_EQ(main->GetActionCodeKenmerkIds(), "7,8");

    std::optional<TServerResult> status;
    // Loading a show's status after applying codes must send their kenmerk ids in the
    // ForcedKenmerkIds header.
    main->ShowLoadStatus(server->state().programme.shows.first().id, true, [&](const TServerResult &r) { status = r; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    EXPECT_EQ(server->requestsFor("ShowStatus").last().header("ForcedKenmerkIds"), "7,8");

    // A code the server does not know comes back empty and applies nothing of its own.
    EXPECT_FALSE(typePromoCode("ONBEKEND").HasError());
    // An unknown code gives no error, but the row it leaves has id 0 and kenmerk 0, and no code is
    // added by typing it.
    EXPECT_EQ(main->TableGetPromocode->asInteger("id"), 0);
    EXPECT_EQ(main->TableGetPromocode->asInteger("kenmerkId"), 0);
    EXPECT_EQ(main->TablePromoCodes->recordCount(), 2);
}

TEST_F(DmMainVisitors, TheBatchAppliesTheCodesThatCameAndReportsTheOthers)
{
    std::optional<TNotificationItem> notification;
    TMsg::Subscribe<TNotificationItem>([&](const TNotificationItem &item) { notification = item; });

    // Four codes, of which only the first two exist on the fake server; the quoted code contains a
    // blank and a percent sign.
    const TServerResult result = fetchCodes(R"(VOORJAAR, "HERFST 50%" ONBEKEND,ZOMER,)");

    EXPECT_EQ(column(*main->TablePromoCodes, "Code"), (QStringList{"VOORJAAR", "HERFST 50%"}));
    EXPECT_TRUE(result.HasError());
    // The failed codes are listed in input order, joined by ", ", and an Error notification is
    // published as well.
    EXPECT_EQ(result.Message, "De actiecode(s) ONBEKEND, ZOMER kon(den) niet worden opgehaald.");
    ASSERT_TRUE(notification.has_value());
    EXPECT_EQ(notification->NotificationType, TNotificationType::Error);

    // The batch sends its codes URL-encoded.
    QStringList sent;
    for (const RecordedRequest &request : server->requestsFor("GetPromoCode"))
        sent << QString::fromUtf8(request.rawHeader("code"));
    // The raw header shows the batch's URL encoding: the blank becomes %20 and the percent sign
    // becomes %25.
    EXPECT_EQ(sent, (QStringList{"VOORJAAR", "HERFST%2050%25", "ONBEKEND", "ZOMER"}));
}

TEST_F(DmMainVisitors, TheBatchReportsALostConnectionAndStillFinishes)
{
    // Drops the connection for every GetPromoCode request, so both codes fail and must both be
    // named in the message.
    server->scriptDrop("GetPromoCode");
    const TServerResult result = fetchCodes("VOORJAAR,VIPAVOND");
    EXPECT_TRUE(result.HasError());
    EXPECT_TRUE(result.Message.contains("VOORJAAR, VIPAVOND"));
    // After the failed batch the code table is either closed or empty.
    EXPECT_FALSE(main->TablePromoCodes->isActive() && !main->TablePromoCodes->isEmpty());

    server->clearScripts();
    const TServerResult good = fetchCodes("VIPAVOND");
    EXPECT_FALSE(good.HasError());
    EXPECT_EQ(column(*main->TablePromoCodes, "Code"), (QStringList{"VIPAVOND"}));
    // An empty code text fetches nothing and is no error.
    EXPECT_FALSE(fetchCodes("").HasError());
}

TEST_F(DmMainVisitors, AResetTakesThePromoCodesTicketTypesOutOfTheList)
{
    // The evening show the demo codes unlock types of.
    int eveningShowId = 0;
    // Picks the first show in the grand hall, the one whose ticket types the demo codes unlock.
    for (const FakeShow &s : server->state().programme.shows) {
        if (s.locationId == DemoIds::GrandHall) {
            eveningShowId = s.id;
            break;
        }
    }
    std::optional<TServerResult> status;
    main->ShowLoadStatus(eveningShowId, true, [&](const TServerResult &r) { status = r; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    // The filter is switched off to count every ticket type, then switched back on before the code
    // is applied.
    main->TableTicketTypes->setFiltered(false);
    const int typesBefore = main->TableTicketTypes->recordCount();
    main->TableTicketTypes->setFiltered(true);
    ASSERT_FALSE(typePromoCode("VOORJAAR").HasError());
    main->AddActionCode();

    main->ResetTillora(false, false, false);

    main->TableTicketTypes->setFiltered(false);
    // The reset removes the two types the code unlocked. Type ids are the show id times 100 plus a
    // number, so for show 1004 these are 100402 and 100403, while 100401 stays.
    EXPECT_EQ(main->TableTicketTypes->recordCount(), typesBefore - 2);
    EXPECT_LT(main->TableTicketTypes->findRow({"TicketTypeId"}, {eveningShowId * 100 + 2}), 0);
    EXPECT_LT(main->TableTicketTypes->findRow({"TicketTypeId"}, {eveningShowId * 100 + 3}), 0);
    EXPECT_GE(main->TableTicketTypes->findRow({"TicketTypeId"}, {eveningShowId * 100 + 1}), 0);
    EXPECT_FALSE(main->TablePromoCodes->isActive());
}

TEST_F(DmMainVisitors, DemoCodesUnlockTicketTypesThatExistAndTheHistoryVisitorExists)
{
    const FakeState &state = server->state();
    // The demo history visitor must exist in the fake server's state.
    ASSERT_NE(findVisitor(state, DemoHistoryVisitorId), nullptr);
    for (const FakePromoCode &code : state.promoCodes) {
        // Every ticket type id in every demo code must belong to some show in the programme.
        for (const int id : PromoCodeTicketTypeIds(code.ticketTypeIds)) {
            bool found = false;
            for (const FakeShow &show : state.programme.shows)
                found = found || show.ticketType(id) != nullptr;
            EXPECT_TRUE(found) << code.value.toStdString() << " " << id;
        }
    }
}

TEST_F(DmMainVisitors, EveryResourceAsksForTheMembersToken)
{
    // Without the bearer token the visitor load must fail with a popup and leave no visitor
    // loaded.
    client->removeHeader("Authorization");
    const TServerResult result = loadVisitor(501);
    EXPECT_EQ(result.NotificationType, TNotificationType::ErrorPopup);
    EXPECT_EQ(main->LoadedVisitorId(), 0);
    for (const char *resource : {"GetVisitorViaPasscode", "GetVisitorImage", "GetPromoCode", "GetPaymentTypes"}) {
        std::optional<TPlainResponse> answer;
        // Each resource gets every parameter any of them uses, so only the missing token can cause
        // the refusal, which must be status 401.
        RestPlainRequestAsync(*client, "GET", client->resourceUrl(resource), {{"visitorId", "501"}, {"orderId", "7001"},
                                                                              {"code", "VOORJAAR"}, {"pascode", "PAS0501001"}},
                              {}, [&](const TPlainResponse &r) { answer = r; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->StatusCode, 401) << resource;
    }
}

} // namespace
