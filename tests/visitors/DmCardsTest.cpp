// The cards module against the demo venue's fake server: look-up with units and owner,
// save and creation bodies, display formats, visits and charges with the balances they move,
// local refusals and the table resets.

#include "DemoLoginData.h"
#include "DemoResources.h"
#include "core/CardsModuleHook.h"
#include "core/RestClientMain.h"
#include "ui/TLGridModel.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/RestClient.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Each test gets a fake server with the demo resources, a main data module whose member row holds
// the demo options, and the client set as the main REST client with the demo member's bearer
// token. The cards module is built last. TearDown undoes this in reverse before the base fixture
// stops the server.
class DmCards : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        main = std::make_unique<TdmMain>();
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        setMainRestClient(client.get());
        fillMember(demoMemberOptions());
        // Built after the client and member row are in place. WithoutTheMembersWallets shows the
        // member options are read when a look-up answers, not only here.
        cards = std::make_unique<TdmCards>();
    }

    void TearDown() override
    {
        // Cards go first, then main, and the main REST client is cleared before the base teardown
        // runs.
        cards.reset();
        main.reset();
        setMainRestClient(nullptr);
        FakeServerFixture::TearDown();
    }

    void fillMember(QJsonObject options)
    {
        // The options are wrapped under "clientMemberEnt", the key fillFromJson is told to read.
        const QByteArray body = QJsonDocument(QJsonObject{{"clientMemberEnt", options}}).toJson();
        ASSERT_TRUE(main->TableMember->fillFromJson(body, QStringLiteral("clientMemberEnt")));
    }

    // Starts the call with a completion that stores its result, then spins the event loop until
    // the result arrives. On a timeout the EXPECT fails and an empty result is returned, so the
    // test goes on to its own checks.
    TServerResult await(const std::function<void(TdmCards::TOnResult)> &start)
    {
        std::optional<TServerResult> result;
        start([&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    // The demo server offers two wallet types. Units per card are only worked out once types are
    // loaded, as BeforeTheTypesAreLoaded shows.
    void loadWalletTypes()
    {
        const TServerResult result =
            await([&](auto done) { cards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, done); });
        ASSERT_FALSE(result.HasError()) << result.Message.toStdString();
        ASSERT_EQ(cards->TableAvailableCardTypes->recordCount(), 2);
    }

    TServerResult lookUp(TGiftCardKind kind, const QString &code, bool withOwner = false)
    {
        return await([&](auto done) { cards->GetGiftCardInfo(kind, code, withOwner, done); });
    }

    // Puts one record holding the Id in the order table. ValidateVisit sends that Id as the
    // orderId header, and cancels by order match it.
    void setOrderId(int orderId)
    {
        main->TableOrder->open();
        main->TableOrder->append();
        main->TableOrder->setValue(QStringLiteral("Id"), orderId);
        main->TableOrder->post();
    }

    // Charges by way of ValidateVisit with no voucher. The amount text goes through
    // Currency::parse, and the optional is dereferenced.
    TServerResult charge(TGiftCardKind kind, const QString &code, qint64 refPos, const char *amount,
                         bool needsActivation = false)
    {
        return await([&](auto done) {
            cards->ValidateVisit(kind, code, {}, refPos, *Currency::parse(QString::fromLatin1(amount)),
                                 needsActivation, done);
        });
    }

    TServerResult cancelCharge(TGiftCardKind kind, const QString &code, const char *reference)
    {
        return await([&](auto done) { cards->CancelCharge(kind, code, QString::fromLatin1(reference), done); });
    }

    // The balance a fresh look-up shows.
    Currency balanceOf(TGiftCardKind kind, const QString &code)
    {
        // The look-up replaces TableCardInfo, so TotalUnitsLeft read after this call belongs to
        // the same fresh card.
        const TServerResult result = lookUp(kind, code);
        EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
        return cards->TableCardInfo->asCurrency(QStringLiteral("currentBalance"));
    }

    QJsonObject lastSaveBody() const
    {
        // The JSON of the last SaveCard request, or an empty object when none was sent.
        const QList<RecordedRequest> saves = server->requestsFor(QStringLiteral("SaveCard"));
        return saves.isEmpty() ? QJsonObject() : saves.last().jsonObject();
    }

    std::unique_ptr<TdmMain> main;
    std::unique_ptr<TdmCards> cards;
};

TEST_F(DmCards, AUnitCardGetsItsUnitsFromItsType)
{
    loadWalletTypes();
    // The scanner's line end is trimmed off before the code goes out.
    const TServerResult result = lookUp(TGiftCardKind::VeltrixWalletAsUnit, QStringLiteral(" VXU-0501-2208\r\n"));
    ASSERT_FALSE(result.HasError()) << result.Message.toStdString();
    EXPECT_EQ(result.StatusCode, 0);  // the copy handed on carries no HTTP status

    const RecordedRequest request = server->lastRequest();
    // The header carries the trimmed code and the kind by its enum name. The test only checks that
    // paramStrings is present.
    EXPECT_EQ(request.header(QStringLiteral("cardIdentifier")), QStringLiteral("VXU-0501-2208"));
    EXPECT_EQ(request.header(QStringLiteral("cardType")), QStringLiteral("VeltrixWalletAsUnit"));
    EXPECT_TRUE(request.hasHeader(QStringLiteral("paramStrings")));

    MemTable &card = *cards->TableCardInfo;
    EXPECT_EQ(card.asCurrency(QStringLiteral("currentBalance")), *Currency::parse(QStringLiteral("25.00")));
    // 2500 cents of balance at 250 cents per unit gives 10 units.
    EXPECT_EQ(card.asInteger(QStringLiteral("TotalUnitsLeft")), 10);
    EXPECT_EQ(card.asInteger(QStringLiteral("AmountPerUnit")), 250);
    // These read the fields shown on the card as it was looked up.
    EXPECT_FALSE(card.asBoolean(QStringLiteral("isRechargable")));
    EXPECT_TRUE(card.asBoolean(QStringLiteral("IsActivated")));
}

TEST_F(DmCards, TheCardIsQuietWhileLookedUpAndAwakeWhenTheCallerReadsIt)
{
    // A view bound to the card must not repaint a half-filled row, nor stay frozen after a
    // refusal.
    for (const QString &code : {QStringLiteral("VXW-0501-7731"), QStringLiteral("ONBEKEND-1")}) {
        SCOPED_TRACE(code.toStdString());
        std::optional<bool> awakeInCompletion;
        // The completion records whether the table is already live again at the moment the caller
        // gets the result.
        cards->GetGiftCardInfo(TGiftCardKind::VeltrixWalletAsWallet, code, true, [&](const TServerResult &) {
            awakeInCompletion = !cards->TableCardInfo->controlsDisabled();
        });
        // Right after the call returns, before the event loop has run, the table's controls are
        // disabled.
        EXPECT_TRUE(cards->TableCardInfo->controlsDisabled());
        ASSERT_TRUE(testsupport::waitUntil([&] { return awakeInCompletion.has_value(); }));
        // Both for a known card and for the refused code, controls are on again inside the
        // completion, not only after it.
        EXPECT_TRUE(*awakeInCompletion);
        EXPECT_FALSE(cards->TableCardInfo->controlsDisabled());
    }
}

TEST_F(DmCards, CardAmountsShowTwoDecimalsAndCardDatesTheShortDayAndMonth)
{
    // Turns the declarations into "field=format" strings so the lists compare in one step.
    auto declared = [](const QList<TFieldDisplay> &displays) {
        QStringList fields;
        for (const TFieldDisplay &display : displays)
            fields << display.FieldName + QLatin1Char('=') + display.DisplayFormat;
        return fields;
    };
    // The four amount fields declare an empty format, so the grid's currency rendering applies.
    // The date field declares the short day-and-month pattern.
    EXPECT_EQ(declared(TdmCards::CardFieldDisplays()),
              QStringList({"currentBalance=", "minReloadValue=", "maxReloadValue=", "maxDevalueAmount=",
                           "validUntil=ddd d MMM HH:mm"}));
    EXPECT_EQ(declared(TdmCards::CardOwnerFieldDisplays()), QStringList({"DateOfBirth=ddd d MMM HH:mm"}));

    MemTable &card = *cards->TableCardInfo;
    card.open();
    card.append();
    // Amounts are stored as text. The expected texts below show the table turns them into currency
    // values.
    card.setValue(QStringLiteral("currentBalance"), QStringLiteral("1234.5"));
    card.setValue(QStringLiteral("minReloadValue"), QStringLiteral("10"));
    card.setValue(QStringLiteral("maxReloadValue"), QStringLiteral("0"));
    card.setValue(QStringLiteral("maxDevalueAmount"), QStringLiteral("12.345"));
    card.setValue(QStringLiteral("validUntil"), QDateTime(QDate(2026, 12, 12), QTime(20, 30)));
    card.post();
    MemTable &owner = *cards->TableVisitor;
    owner.open();
    owner.append();
    owner.setValue(QStringLiteral("DateOfBirth"), QDateTime(QDate(1990, 3, 5), QTime(9, 5)));
    owner.post();

    // Rendered the way a grid bound to the tables renders them.
    struct Shown {
        MemTable *table;
        QList<TFieldDisplay> displays;
        const char *field;
        const char *text;
    };
    // Expected texts use a comma for decimals and a dot for thousands, with two decimals. 12.345
    // shows as 12,35 and 0 as 0,00.
    const QList<Shown> cases = {
        {&card, TdmCards::CardFieldDisplays(), "currentBalance", "€ 1.234,50"},
        {&card, TdmCards::CardFieldDisplays(), "minReloadValue", "€ 10,00"},
        {&card, TdmCards::CardFieldDisplays(), "maxReloadValue", "€ 0,00"},
        {&card, TdmCards::CardFieldDisplays(), "maxDevalueAmount", "€ 12,35"},
        {&card, TdmCards::CardFieldDisplays(), "validUntil", "za 12 dec 20:30"},
        {&owner, TdmCards::CardOwnerFieldDisplays(), "DateOfBirth", "ma 5 mrt 09:05"},
    };
    for (const Shown &shown : cases) {
        SCOPED_TRACE(shown.field);
        // Each case builds its own model over the table and a grid model over that, then renders
        // row 0 with the field's declared format.
        MemTableModel source(shown.table);
        TTLGridModel grid;
        grid.setMemTableModel(&source);
        QString format;
        // The format stays empty when the field is not declared.
        for (const TFieldDisplay &display : shown.displays)
            if (display.FieldName == QLatin1String(shown.field))
                format = display.DisplayFormat;
        EXPECT_EQ(grid.fieldText(0, QString::fromLatin1(shown.field), format), QString::fromUtf8(shown.text));
    }
}

TEST_F(DmCards, WithoutTheMembersWalletsTheCardStaysAsTheServerSentIt)
{
    loadWalletTypes();
    QJsonObject options = demoMemberOptions();
    // With the member's wallet option off, a look-up after the types are loaded gets no units and
    // keeps the server's rechargeable flag.
    options.insert("HasVeltrixWallet", false);
    fillMember(options);
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731")).HasError());
    EXPECT_EQ(cards->TableCardInfo->asInteger(QStringLiteral("TotalUnitsLeft")), 0);
    EXPECT_EQ(cards->TableCardInfo->asInteger(QStringLiteral("AmountPerUnit")), 0);
    EXPECT_TRUE(cards->TableCardInfo->asBoolean(QStringLiteral("isRechargable")));
}

TEST_F(DmCards, BeforeTheTypesAreLoadedTheCardStaysAsTheServerSentIt)
{
    // No types are loaded in this test, so the unit card keeps 0 units.
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsUnit, QStringLiteral("VXU-0501-2208")).HasError());
    EXPECT_EQ(cards->TableCardInfo->asInteger(QStringLiteral("TotalUnitsLeft")), 0);
}

TEST_F(DmCards, TheOwnerIsLoadedBeforeTheCompletionAndNeverOutlivesTheCard)
{
    // With the owner asked for, the owner's table is already filled when the look-up completes.
    // FullName follows CardOwnerFullName's first, last, infix order.
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731"), true).HasError());
    ASSERT_FALSE(cards->TableVisitor->isEmpty());
    EXPECT_EQ(cards->TableVisitor->asString(QStringLiteral("FullName")), QStringLiteral("Anna Vries de"));
    // The owner request is made with the card's vxVisitorId, 501.
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("visitorId")), QStringLiteral("501"));

    // A card without an owner: the previous card's owner is gone, nothing is asked.
    const int requestsBefore = server->requests().size();
    // This card has no owner, so only the card request is sent and the previous owner's table is
    // closed.
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-NIEUW-0001"), true).HasError());
    EXPECT_FALSE(cards->TableVisitor->isActive());
    EXPECT_EQ(server->requests().size(), requestsBefore + 1);
}

TEST_F(DmCards, AFailedLookUpKeepsThePreviousCard)
{
    loadWalletTypes();
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsUnit, QStringLiteral("VXU-0501-2208")).HasError());
    // The refusal carries the server's text, and the unit card from the earlier look-up, with its
    // 10 units, is still held.
    const TServerResult result = lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("ONBEKEND-1"));
    ASSERT_TRUE(result.HasError());
    EXPECT_EQ(result.Message, QStringLiteral("Kaart niet gevonden."));
    EXPECT_EQ(cards->TableCardInfo->asString(QStringLiteral("Id")), QStringLiteral("W-1002"));
    EXPECT_EQ(cards->TableCardInfo->asInteger(QStringLiteral("TotalUnitsLeft")), 10);
}

TEST_F(DmCards, ACouponBringsItsVouchers)
{
    ASSERT_FALSE(lookUp(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001")).HasError());
    // The coupon's vouchers land in their own table, one row per voucher in the server's order.
    ASSERT_EQ(cards->TableInterSolveVouchers->recordCount(), 2);
    EXPECT_EQ(cards->TableInterSolveVouchers->valueAt(0, QStringLiteral("voucherId")).toString(),
              QStringLiteral("V-100"));
    EXPECT_EQ(cards->TableInterSolveVouchers->valueAt(1, QStringLiteral("valueIsPercentage")).toBool(), true);
}

TEST_F(DmCards, ACodeWithAControlCharacterIsRefusedBeforeAnythingIsSent)
{
    const int requestsBefore = server->requests().size();
    const QString bad = QStringLiteral("VXW-0501\r\nX-Injected: 1");
    // Five calls get the same code with CR LF. Each is refused locally with the code label's text,
    // and the request count before and after shows none reached the server.
    const QList<TServerResult> results = {
        lookUp(TGiftCardKind::VeltrixWalletAsWallet, bad),
        await([&](auto done) { cards->ValidateVisit(TGiftCardKind::InterSolveCoupon, bad, {}, 1, {}, false, done); }),
        await([&](auto done) { cards->CancelVisit(TGiftCardKind::Cineville, bad, 1, QStringLiteral("V1"), done); }),
        await([&](auto done) { cards->CancelCharge(TGiftCardKind::InterSolveCoupon, bad, QStringLiteral("1"), done); }),
        await([&](auto done) {
            // RegisterVisit's completion also passes a visit id, which is dropped here to fit
            // await.
            cards->RegisterVisit(TGiftCardKind::Cineville, bad, 1,
                                 [done](const TServerResult &r, const QString &) { done(r); });
        }),
    };
    for (const TServerResult &result : results) {
        EXPECT_TRUE(result.HasError());
        EXPECT_TRUE(result.Message.startsWith(QStringLiteral("De kaartcode bevat een regeleinde")))
            << result.Message.toStdString();
    }
    EXPECT_EQ(server->requests().size(), requestsBefore);
}

TEST_F(DmCards, SaveSendsTheCardWithTheGivenCodeMemberByMember)
{
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731")).HasError());
    // The name is changed on the held card to show that SaveCard sends what the table holds.
    cards->TableCardInfo->edit();
    cards->TableCardInfo->setValue(QStringLiteral("name"), QStringLiteral("Anna de Vries-Bos"));
    cards->TableCardInfo->post();

    // The code passed in is trimmed and put in the body in place of the held code.
    const TServerResult result = await(
        [&](auto done) { cards->SaveCard(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral(" VXW-0501-7731 "), done); });
    ASSERT_FALSE(result.HasError()) << result.Message.toStdString();

    const RecordedRequest request = server->lastRequest();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.header(QStringLiteral("cardType")), QStringLiteral("VeltrixWalletAsWallet"));
    const QJsonObject body = request.jsonObject();
    EXPECT_EQ(body.value("Id").toString(), QStringLiteral("W-1001"));
    EXPECT_EQ(body.value("code").toString(), QStringLiteral("VXW-0501-7731"));
    EXPECT_EQ(body.value("Name").toString(), QStringLiteral("Anna de Vries-Bos"));
    EXPECT_EQ(body.value("currentBalance").toDouble(), 12.5);
    EXPECT_EQ(body.value("vxVisitorId").toInt(), 501);
    // The raw text keeps the server's member order.
    const QByteArray raw = request.body;
    EXPECT_LT(raw.indexOf("\"Id\""), raw.indexOf("\"typeId\""));
    EXPECT_LT(raw.indexOf("\"needsActivation\""), raw.indexOf("\"Name\""));
    EXPECT_LT(raw.indexOf("\"currentBalance\""), raw.indexOf("\"birthDay\""));

    // The answer's card replaces the one held.
    EXPECT_EQ(cards->TableCardInfo->asString(QStringLiteral("name")), QStringLiteral("Anna de Vries-Bos"));
    // TableSaveCard keeps the server's result text next to the refreshed card.
    EXPECT_EQ(cards->TableSaveCard->asString(QStringLiteral("result")), QStringLiteral("OK"));
}

TEST_F(DmCards, SaveWithoutACardAnswersNoCard)
{
    // No look-up came first, so no card is held. The call fails as Critical with "No card." and
    // sends nothing.
    const TServerResult result =
        await([&](auto done) { cards->SaveCard(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("X"), done); });
    EXPECT_TRUE(result.HasError());
    EXPECT_EQ(result.Message, QStringLiteral("No card."));
    EXPECT_EQ(result.NotificationType, TNotificationType::Critical);
    EXPECT_TRUE(server->requestsFor(QStringLiteral("SaveCard")).isEmpty());
}

TEST_F(DmCards, CreateSendsANewCardOfTheTypeWithAGeneratedCode)
{
    // No types are loaded yet, so no code can be made.
    EXPECT_TRUE(cards->GenerateCode().isEmpty());
    loadWalletTypes();
    const QString code = cards->GenerateCode();  // the first type by sortOrder: 2, the gift card
    // 38 = the four padded type digits plus the 34-character braced GUID, checked as uppercase
    // hex.
    ASSERT_EQ(code.size(), 38);
    EXPECT_TRUE(code.startsWith(QStringLiteral("0002{")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0002\\{[0-9A-F]{32}\\}$")).match(code).hasMatch())
        << code.toStdString();

    // Fixes the clock for this scope, so the new card's birthDay is a known value.
    const ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(20, 30)));
    const QDateTime validUntil(QDate(2027, 12, 12), QTime(23, 59, 59));
    const TServerResult result = await(
        [&](auto done) { cards->CreateCard(TGiftCardKind::VeltrixWalletAsWallet, code, 2, validUntil, done); });
    ASSERT_FALSE(result.HasError()) << result.Message.toStdString();
    const QJsonObject body = lastSaveBody();
    EXPECT_EQ(body.value("Id").toString(), QString());
    EXPECT_EQ(body.value("typeId").toInt(), 2);
    EXPECT_EQ(body.value("voucherId").toString(), QStringLiteral("0"));
    EXPECT_TRUE(body.value("needsActivation").toBool());
    EXPECT_EQ(body.value("birthDay").toString(), QStringLiteral("2026-12-12T20:30:00.000Z"));
    EXPECT_EQ(body.value("validUntil").toString(), QStringLiteral("2027-12-12T23:59:59.000Z"));
    // The answer's card replaces the held one and brings the Id the server gave it.
    EXPECT_TRUE(cards->TableCardInfo->asBoolean(QStringLiteral("needsActivation")));
    EXPECT_FALSE(cards->TableCardInfo->asString(QStringLiteral("Id")).isEmpty());
}

TEST_F(DmCards, ValidationSendsTheOrderAndTurnsARefusedStatusIntoAnError)
{
    setOrderId(4711);
    TServerResult result = await([&](auto done) {
        // The order id comes from setOrderId, refPos is 42, the voucher holds a space and a slash,
        // and activation is asked for.
        cards->ValidateVisit(TGiftCardKind::BioscoopBon, QStringLiteral("6064361234567890"), QStringLiteral("V 1/2"), 42,
                             *Currency::parse(QStringLiteral("12.5")), true, done);
    });
    EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
    const RecordedRequest request = server->lastRequest();
    // This kind goes out as the number 0, while look-ups send the kind by name.
    EXPECT_EQ(request.header(QStringLiteral("cardType")), QStringLiteral("0"));
    EXPECT_EQ(request.header(QStringLiteral("orderId")), QStringLiteral("4711"));
    EXPECT_EQ(request.header(QStringLiteral("refPos")), QStringLiteral("42"));
    // The amount is written with two decimals.
    EXPECT_EQ(request.header(QStringLiteral("chargeAmount")), QStringLiteral("12.50"));
    // The raw header is percent-encoded (space %20, slash %2F), and read back it gives the text as
    // passed.
    EXPECT_EQ(request.rawHeader("voucherId"), QByteArray("V%201%2F2"));
    EXPECT_EQ(request.header(QStringLiteral("voucherId")), QStringLiteral("V 1/2"));
    EXPECT_EQ(request.header(QStringLiteral("paramStrings")), QStringLiteral("NeedsActivation=True"));

    // More than the balance: the server's status 402 becomes an error with its description.
    result = await([&](auto done) {
        cards->ValidateVisit(TGiftCardKind::BioscoopBon, QStringLiteral("6064361234567890"), {}, 43,
                             Currency::fromUnits(100), false, done);
    });
    EXPECT_TRUE(result.HasError());
    // A refused charge becomes an Error carrying the server's description as its message.
    EXPECT_EQ(result.NotificationType, TNotificationType::Error);
    EXPECT_EQ(result.Message, QStringLiteral("Onvoldoende saldo."));
}

TEST_F(DmCards, AMuseumCardsStatusIsNeverAnError)
{
    // Replaces the demo answer with a status of code 3 and a description.
    server->route(QStringLiteral("GET"), QStringLiteral("ValidateGiftCard"), [](const FakeRequest &) {
        return FakeResponse::envelope(Notification::Information, {},
                                      {{"status", QJsonObject{{"code", 3}, {"description", "Museumkaart gebruikt"}}}});
    });
    const TServerResult museum = await([&](auto done) {
        cards->ValidateVisit(TGiftCardKind::InterSolveGiftCardMusea, QStringLiteral("MUSEUM-0001"), {}, 1, {}, false, done);
    });
    // The museum kind passes over the status. The coupon kind turns the same answer into an error
    // with the description as its message.
    EXPECT_FALSE(museum.HasError());
    const TServerResult coupon = await([&](auto done) {
        cards->ValidateVisit(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001"), {}, 1, {}, false, done);
    });
    EXPECT_TRUE(coupon.HasError());
    EXPECT_EQ(coupon.Message, QStringLiteral("Museumkaart gebruikt"));
}

TEST_F(DmCards, AVisitIsRegisteredAndCancelledWithItsId)
{
    std::optional<QString> visitId;
    TServerResult registered;
    // The completion gets the result and the visit id together.
    cards->RegisterVisit(TGiftCardKind::Cineville, QStringLiteral("CV12345678"), 1001,
                         [&](const TServerResult &result, const QString &id) {
                             registered = result;
                             visitId = id;
                         });
    ASSERT_TRUE(testsupport::waitUntil([&] { return visitId.has_value(); }));
    ASSERT_FALSE(registered.HasError()) << registered.Message.toStdString();
    EXPECT_EQ(*visitId, QStringLiteral("V9001"));
    // This kind goes out as "1", together with the show id.
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("cardType")), QStringLiteral("1"));
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("showId")), QStringLiteral("1001"));

    const TServerResult cancelled = await([&](auto done) {
        cards->CancelVisit(TGiftCardKind::Cineville, QStringLiteral("CV12345678"), 1001, *visitId, done);
    });
    EXPECT_FALSE(cancelled.HasError()) << cancelled.Message.toStdString();
    // Cancelling with the id from the registration marks the server's first visit as cancelled.
    EXPECT_TRUE(server->state().cards.visits.first().cancelled);

    // A refused registration hands on no visit id, not even the previous one.
    visitId.reset();
    cards->RegisterVisit(TGiftCardKind::Cineville, QStringLiteral("ONBEKEND"), 1001,
                         [&](const TServerResult &result, const QString &id) {
                             registered = result;
                             visitId = id;
                         });
    ASSERT_TRUE(testsupport::waitUntil([&] { return visitId.has_value(); }));
    EXPECT_TRUE(registered.HasError());
    // The completion still runs on a refusal, with an empty id.
    EXPECT_TRUE(visitId->isEmpty());
}

// The server registers, validates or gives back when it reads these: an answer lost after the
// work never makes the HTTP layer send the request again, and the caller hears of a failure.
TEST_F(DmCards, ACardStepWhoseAnswerIsLostArrivesOnce)
{
    // Each lambda adapts one card step to await's shape. RegisterVisit's extra id is dropped.
    const auto registerVisit = [&](TdmCards::TOnResult done) {
        cards->RegisterVisit(TGiftCardKind::Cineville, QStringLiteral("CV12345678"), 1001,
                             [done](const TServerResult &result, const QString &) { done(result); });
    };
    const auto validate = [&](TdmCards::TOnResult done) {
        cards->ValidateVisit(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001"), QStringLiteral("V-100"),
                             78, Currency::fromUnits(3), false, done);
    };
    const auto cancelVisit = [&](TdmCards::TOnResult done) {
        cards->CancelVisit(TGiftCardKind::Cineville, QStringLiteral("CV12345678"), 1001, QStringLiteral("V9001"), done);
    };
    const auto cancelCharge = [&](TdmCards::TOnResult done) {
        cards->CancelCharge(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001"), QStringLiteral("78"), done);
    };
    const QList<std::pair<QString, std::function<void(TdmCards::TOnResult)>>> steps = {
        {QStringLiteral("RegisterCardVisit"), registerVisit},
        {QStringLiteral("ValidateGiftCard"), validate},
        {QStringLiteral("CancelVisitCard"), cancelVisit},
        {QStringLiteral("CancelGiftCardPurchase"), cancelCharge},
    };
    for (const auto &[resource, start] : steps) {
        SCOPED_TRACE(resource.toStdString());
        // The server does the work and then drops its answer.
        server->scriptLostAnswer(resource, LostAnswer::DropAfterProcessing);
        EXPECT_TRUE(await(start).HasError());
        // Exactly one request reaches the server, so nothing resent the step.
        EXPECT_EQ(server->requestsFor(resource).size(), 1);
    }
}

TEST_F(DmCards, AChargeIsCancelledByItsReferenceInTheOrderIdHeader)
{
    ASSERT_FALSE(await([&](auto done) {
                     cards->ValidateVisit(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001"),
                                          QStringLiteral("V-100"), 77, Currency::fromUnits(3), false, done);
                 }).HasError());
    // The reference goes out in the orderId header. The server then marks the charge made with
    // refPos 77 as cancelled.
    const TServerResult result = await([&](auto done) {
        cards->CancelCharge(TGiftCardKind::InterSolveCoupon, QStringLiteral("IS-COUPON-0001"), QStringLiteral("77"), done);
    });
    EXPECT_FALSE(result.HasError()) << result.Message.toStdString();
    EXPECT_EQ(server->lastRequest().header(QStringLiteral("orderId")), QStringLiteral("77"));
    EXPECT_TRUE(server->state().cards.charges.first().cancelled);
}

TEST_F(DmCards, AChargeLowersTheBalanceTheNextLookUpShows)
{
    loadWalletTypes();
    setOrderId(4711);
    struct ChargeCase {
        TGiftCardKind kind;
        const char *code;
        const char *amount;
        const char *balanceAfter;
        int unitsAfter;
    };
    const QList<ChargeCase> cases = {
        {TGiftCardKind::VeltrixWalletAsWallet, "VXW-0501-7731", "5.00", "7.50", 0},
        {TGiftCardKind::BioscoopBon, "6064361234567890", "12.50", "12.50", 0},
        // One unit of 250 cents: 25.00 held ten units, 22.50 holds nine.
        {TGiftCardKind::VeltrixWalletAsUnit, "VXU-0501-2208", "2.50", "22.50", 9},
        // A partner scheme's balance is the partner's own: the charge takes nothing from it.
        {TGiftCardKind::InterSolveCoupon, "IS-COUPON-0001", "3.00", "0.00", 0},
    };
    // Each case charges with refPos 900 on the order set above. It then reads the balance and
    // units from a fresh look-up of the same code.
    for (const ChargeCase &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        const TServerResult result = charge(c.kind, code, 900, c.amount);
        ASSERT_FALSE(result.HasError()) << result.Message.toStdString();
        EXPECT_EQ(balanceOf(c.kind, code), *Currency::parse(QString::fromLatin1(c.balanceAfter)));
        EXPECT_EQ(cards->TableCardInfo->asInteger(QStringLiteral("TotalUnitsLeft")), c.unitsAfter);
    }
}

TEST_F(DmCards, AChargeBeyondTheBalanceIsRefusedAndTakesNothing)
{
    const auto wallet = TGiftCardKind::VeltrixWalletAsWallet;
    const QString code = QStringLiteral("VXW-0501-7731");  // 12.50
    // 12.50 - 5.00 - 5.00 leaves 2.50.
    ASSERT_FALSE(charge(wallet, code, 1, "5.00").HasError());
    ASSERT_FALSE(charge(wallet, code, 2, "5.00").HasError());

    // A third 5.00 is more than 2.50. It is refused with the server's text, and the server still
    // holds only two charges.
    const TServerResult refused = charge(wallet, code, 3, "5.00");
    EXPECT_TRUE(refused.HasError());
    EXPECT_EQ(refused.Message, QStringLiteral("Onvoldoende saldo."));
    EXPECT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("2.50")));
    EXPECT_EQ(server->state().cards.charges.size(), 2);

    // The last cent can be spent, and then nothing more.
    ASSERT_FALSE(charge(wallet, code, 4, "2.50").HasError());
    EXPECT_TRUE(charge(wallet, code, 5, "0.01").HasError());
    EXPECT_EQ(balanceOf(wallet, code), Currency());
}

TEST_F(DmCards, ACancelGivesTheChargesBackOnce)
{
    setOrderId(4711);
    const auto wallet = TGiftCardKind::VeltrixWalletAsWallet;
    const QString code = QStringLiteral("VXW-0501-7731");  // 12.50
    // 12.50 - 5.00 - 2.00 leaves 5.50. Both charges belong to order 4711.
    ASSERT_FALSE(charge(wallet, code, 501, "5.00").HasError());
    ASSERT_FALSE(charge(wallet, code, 502, "2.00").HasError());
    ASSERT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("5.50")));

    // By the charge's reference, as the scan dialog cancels; a second cancel gives nothing.
    EXPECT_FALSE(cancelCharge(wallet, code, "501").HasError());
    EXPECT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("10.50")));
    const TServerResult again = cancelCharge(wallet, code, "501");
    EXPECT_TRUE(again.HasError());
    EXPECT_EQ(again.Message, QStringLiteral("Betaling niet gevonden."));
    EXPECT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("10.50")));

    // By the order: what is left of the order's charges on the card.
    EXPECT_FALSE(cancelCharge(wallet, code, "4711").HasError());
    EXPECT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("12.50")));
    EXPECT_TRUE(cancelCharge(wallet, code, "4711").HasError());
    EXPECT_EQ(balanceOf(wallet, code), *Currency::parse(QStringLiteral("12.50")));
}

TEST_F(DmCards, ACardToActivateIsChargedOnlyWhenTheTillActivatesIt)
{
    // Museum cards: the till never reads their status code as a refusal, so this refusal must
    // reach it all the same.
    const auto museum = TGiftCardKind::InterSolveGiftCardMusea;
    const QString code = QStringLiteral("MUSEUM-NIEUW-0001");
    // Without activation, the charge is refused with the server's text, and a look-up shows the
    // card still not activated.
    const TServerResult refused = charge(museum, code, 1, "0.00", false);
    EXPECT_TRUE(refused.HasError());
    EXPECT_EQ(refused.Message, QStringLiteral("Deze kaart is niet geactiveerd."));
    ASSERT_FALSE(lookUp(museum, code).HasError());
    EXPECT_FALSE(cards->TableCardInfo->asBoolean(QStringLiteral("IsActivated")));

    // With activation asked for, the charge succeeds and the card is activated. After that, a
    // charge without the flag is accepted.
    ASSERT_FALSE(charge(museum, code, 2, "0.00", true).HasError());
    ASSERT_FALSE(lookUp(museum, code).HasError());
    EXPECT_TRUE(cards->TableCardInfo->asBoolean(QStringLiteral("IsActivated")));
    EXPECT_FALSE(charge(museum, code, 3, "0.00", false).HasError());
}

TEST_F(DmCards, TheProductsOfAWalletType)
{
    // Wallet type 2 has one product, 30301, sold for 25.
    ASSERT_FALSE(await([&](auto done) { cards->GetProductsOnWalletType(2, done); }).HasError());
    ASSERT_EQ(cards->TableProductsOnWalletType->recordCount(), 1);
    EXPECT_EQ(cards->TableProductsOnWalletType->asInteger(QStringLiteral("productId")), 30301);
    EXPECT_EQ(cards->TableProductsOnWalletType->asCurrency(QStringLiteral("salesAmount")), Currency::fromUnits(25));
}

TEST_F(DmCards, TheCardTypesSurviveALightResetOnly)
{
    loadWalletTypes();
    ASSERT_FALSE(lookUp(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731"), true).HasError());
    // The main window's reset reaches the module through the core hook.
    CardsCloseAllTables(false);
    EXPECT_FALSE(cards->TableCardInfo->isActive());
    EXPECT_FALSE(cards->TableVisitor->isActive());
    EXPECT_TRUE(cards->TableAvailableCardTypes->isActive());
    CardsCloseAllTables(true);
    EXPECT_FALSE(cards->TableAvailableCardTypes->isActive());

    cards.reset();
    // Resetting the module clears dmCards, and the hook then does nothing.
    CardsCloseAllTables(true);  // no module: nothing to do, nothing to crash
    EXPECT_EQ(dmCards, nullptr);
}

TEST_F(DmCards, FiltersUseTheMembersIdsAsIntegers)
{
    // A and B are set, C and the first kind's id are removed. The missing museum id becomes 0 in
    // "31,32,0", and the first kind's filter compares with 0.
    QJsonObject options = demoMemberOptions();
    options.insert("MuseaCard_A_TicketTypeId", 31);
    options.insert("MuseaCard_B_TicketTypeId", 32);
    options.remove("MuseaCard_C_TicketTypeId");
    options.remove("CinevilleCardTicketTypeId");
    fillMember(options);
    EXPECT_EQ(cards->GetMuseaCardTicketTypeIds(), QStringLiteral("31,32,0"));
    EXPECT_TRUE(cards->GetFilter(TGiftCardKind::Cineville).endsWith(QStringLiteral("(TicketTypeId = 0)")));
}

} // namespace

namespace {

// The payment dialog's look-up through the module's hook: the card, and its type among the
// loaded types (a unit card shows by its money per unit); a card the server does not know fails
// with the server's text; without the module the look-up fails at once.
TEST_F(DmCards, PaymentLookUpAnswersCardAndTypeThroughTheHook)
{
    // The hook reports a look-up only while the module exists.
    loadWalletTypes();
    ASSERT_TRUE(CardsLookupAvailable());
    // Waits for the hook's completion. If it never comes, an empty answer is returned.
    auto lookUpForPayment = [](TGiftCardKind kind, const QString &code) {
        std::optional<TCardLookupAnswer> answer;
        CardsLookup(kind, code, [&](const TCardLookupAnswer &a) { answer = a; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(TCardLookupAnswer());
    };

    // The padded code is trimmed. The wallet type 2 is found among the loaded types, and a money
    // card has 0 per unit.
    const TCardLookupAnswer wallet = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, " VXW-0501-7731 ");
    EXPECT_FALSE(wallet.Failed) << wallet.FailText.toStdString();
    EXPECT_EQ(wallet.TypeId, 2);
    EXPECT_TRUE(wallet.TypeKnown);
    EXPECT_EQ(wallet.TypeAmountPerUnit, 0);
    EXPECT_EQ(wallet.CurrentBalance, *Currency::parse(QStringLiteral("12.50")));
    EXPECT_TRUE(wallet.CardIsUsable);
    EXPECT_TRUE(wallet.IsRechargable);

    // As the scan dialog hands it on: without the "VX" of the printed barcode.
    const TCardLookupAnswer scanned = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("W-0501-7731"));
    EXPECT_FALSE(scanned.Failed) << scanned.FailText.toStdString();
    EXPECT_EQ(scanned.CurrentBalance, wallet.CurrentBalance);

    // The unit card's type shows 250 cents per unit.
    const TCardLookupAnswer strips = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXU-0501-2208"));
    EXPECT_FALSE(strips.Failed);
    EXPECT_TRUE(strips.TypeKnown);
    EXPECT_EQ(strips.TypeAmountPerUnit, 250);

    const TCardLookupAnswer expired = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-OUD-0001"));
    // An expired card is still found, but reported unusable, and its ValidUntil lies before the
    // clock's now.
    EXPECT_FALSE(expired.Failed);
    EXPECT_FALSE(expired.CardIsUsable);
    EXPECT_LT(expired.ValidUntil, Clock::now());

    // An unknown code fails with the server's own text.
    const TCardLookupAnswer unknown = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("GEEN-KAART"));
    EXPECT_TRUE(unknown.Failed);
    EXPECT_EQ(unknown.FailText, QStringLiteral("Kaart niet gevonden."));

    cards.reset();
    EXPECT_FALSE(CardsLookupAvailable());
    // With no module the look-up still completes, as a failure with a non-empty text.
    const TCardLookupAnswer without = lookUpForPayment(TGiftCardKind::VeltrixWalletAsWallet, QStringLiteral("VXW-0501-7731"));
    EXPECT_TRUE(without.Failed);
    EXPECT_FALSE(without.FailText.isEmpty());
}

} // namespace
