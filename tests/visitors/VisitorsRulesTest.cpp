// The visitor rules without widgets: names of the search list, the summary's texts and remove
// check, a wallet button's balance, the "UpdatePass" body and the status a save sends.

#include "visitors/VisitorSearchRules.h"
#include "visitors/VisitorSummaryRules.h"
#include "visitors/WalletsAndPassesRules.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Shows how names are built: the last name is trimmed and capitalised, and any infix is
// lower-cased and put after a comma, so "berg" with "Van Den" gives "Berg, van den". With no infix
// there is no comma, and with no name the result is empty.
TEST(VisitorSearchRules, NamesAsTheListShowsThem)
{
    EXPECT_EQ(VisitorLastNameWithInfix(QStringLiteral("berg"), QStringLiteral("Van Den")), QStringLiteral("Berg, van den"));
    EXPECT_EQ(VisitorLastNameWithInfix(QStringLiteral(" berg "), QStringLiteral("de")), QStringLiteral("Berg, de"));
    EXPECT_EQ(VisitorLastNameWithInfix(QStringLiteral("jansen"), QString()), QStringLiteral("Jansen"));
    EXPECT_EQ(VisitorLastNameWithInfix(QString(), QString()), QString());
    EXPECT_EQ(VisitorFirstNameCalc(QStringLiteral("anna")), QStringLiteral("Anna"));
}

TEST(VisitorSearchRules, FocusGoesToOrdersThenVisitorsThenTheBox)
{
    // The first flag decides alone: when it is true the focus goes to Orders whatever the second
    // flag is. The second flag only chooses between Visitors and the search box.
    EXPECT_EQ(VisitorSearchFocusAfter(true, true), TVisitorSearchFocus::Orders);
    EXPECT_EQ(VisitorSearchFocusAfter(true, false), TVisitorSearchFocus::Orders);
    EXPECT_EQ(VisitorSearchFocusAfter(false, true), TVisitorSearchFocus::Visitors);
    EXPECT_EQ(VisitorSearchFocusAfter(false, false), TVisitorSearchFocus::SearchBox);
}

TEST(VisitorSummaryRules, DockedTextJoinsOnlyWhatIsThere)
{
    EXPECT_EQ(VisitorDockedText(QStringLiteral("Anna de Vries"), QString(), QString()), QStringLiteral("Anna de Vries"));
    EXPECT_EQ(VisitorDockedText(QStringLiteral(" Anna "), QStringLiteral("  "), QStringLiteral("a@b.nl ")),
              QStringLiteral("Anna, a@b.nl"));
    EXPECT_EQ(VisitorDockedText(QStringLiteral("P"), QStringLiteral("Org"), QStringLiteral("p@o.nl")),
              QStringLiteral("P, Org, p@o.nl"));
    EXPECT_EQ(VisitorDockedText(QString(), QString(), QStringLiteral("x@y.nl")), QStringLiteral("x@y.nl"));
}

TEST(VisitorSummaryRules, PlaceAndRemoveCheck)
{
    // Postcode and city are joined by one space, and a missing side leaves no stray space behind.
    EXPECT_EQ(VisitorPlaceText(QStringLiteral("3511 LK"), QStringLiteral("Utrecht")), QStringLiteral("3511 LK Utrecht"));
    EXPECT_EQ(VisitorPlaceText(QString(), QStringLiteral("Amersfoort")), QStringLiteral("Amersfoort"));
    EXPECT_EQ(VisitorPlaceText(QStringLiteral("1234 AB"), QString()), QStringLiteral("1234 AB"));
    EXPECT_TRUE(VisitorPlaceText(QString(), QString()).isEmpty());

    // A true first argument allows removal whatever the second is. Otherwise the second must be at
    // least 2: 0 and 1 refuse, while 2 and 3 allow.
    EXPECT_TRUE(VisitorSummaryCanRemoveVisitor(true, -1));
    EXPECT_FALSE(VisitorSummaryCanRemoveVisitor(false, 0));
    EXPECT_FALSE(VisitorSummaryCanRemoveVisitor(false, 1));
    EXPECT_TRUE(VisitorSummaryCanRemoveVisitor(false, 2));
    EXPECT_TRUE(VisitorSummaryCanRemoveVisitor(false, 3));
}

TEST(WalletsRules, BalanceTextAndErrorLook)
{
    // Each row fills the five inputs of a balance message and expects both the button text and
    // whether it is drawn as an error.
    struct Case {
        bool valid;
        bool unit;
        int units;
        Currency money;
        QString error;
        QString text;
        bool errorLook;
    } cases[] = {
        {true, true, 1, Currency::fromCents(250), {}, QStringLiteral("Tegoed: 1 strip"), false},
        {true, true, 3, Currency::fromCents(750), {}, QStringLiteral("Tegoed: 3 strippen"), false},
        {true, true, 0, Currency(), {}, QStringLiteral("Tegoed: 0 strippen"), true},
        {true, false, 0, Currency::fromCents(123450), {}, QStringLiteral("Tegoed: € 1.234,50"), false},
        {true, false, 0, Currency(), {}, QStringLiteral("Tegoed: € 0,00"), true},
        {false, false, 0, Currency::fromCents(500), {}, QStringLiteral("Tegoed: € 5,00"), true},
        {false, false, 0, Currency(), QStringLiteral("Kaart niet gevonden."), QStringLiteral("Kaart niet gevonden."), true},
    };
    // A valid unit card says "strip" for 1 and "strippen" otherwise. A zero balance is valid but
    // still drawn as an error. An invalid card with money shows the amount with the error look,
    // and an invalid card with an error message shows that message in place of the balance.
    for (const Case &c : cases) {
        TUpdateWalletButtonMessage balance;
        balance.IsValid = c.valid;
        balance.IsUnitCard = c.unit;
        balance.NumberUnitsLeft = c.units;
        balance.Money = c.money;
        balance.ErrorMsg = c.error;
        EXPECT_EQ(WalletBalanceText(balance), c.text);
        // Streaming the expected text names the failing row, since several rows share the same
        // flags.
        EXPECT_EQ(WalletBalanceIsError(balance), c.errorLook) << c.text.toStdString();
    }
}

TEST(PassRules, UpdatePassBodyKeepsTheOrderAndEscapes)
{
    TPassUpdate pass;
    pass.Id = 51;
    pass.Barcode = QStringLiteral("  PAS0505001 ");
    pass.PasStatus = 10;
    pass.NoExpirationDate = false;
    pass.Notes = QStringLiteral("Caf\u00e9\tzaal \u20ac");
    pass.ValidFrom = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    pass.ValidTo = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    const QByteArray body = UpdatePassBody(pass);
    EXPECT_EQ(body, QByteArray("{\"Id\":51,\"Barcode\":\"PAS0505001\",\"PasStatus\":10,\"NoExpirationDate\":false,"
                               "\"Notes\":\"Caf\\u00e9\\tzaal \\u20ac\",\"ValidFrom\":\"2026-01-02T03:04:05.000Z\","
                               "\"ValidTo\":\"2026-12-31T23:59:59.000Z\"}"));
    // Every byte must be printable ASCII, so no raw tab or UTF-8 byte may slip through.
    for (const char c : body)
        EXPECT_TRUE(static_cast<unsigned char>(c) < 128 && static_cast<unsigned char>(c) >= 32);
    // The hand-built text must also still parse as a JSON object.
    EXPECT_TRUE(QJsonDocument::fromJson(body).isObject());
}

TEST(PassRules, AnUnknownStatusIsKeptUnlessTheCashierChangesIt)
{
    // When the third argument is false the result is 0. When it is true, the first value is kept
    // if the second argument is true, and 10 is sent if it is false; in the case (0, false, true)
    // that gives 10.
    EXPECT_EQ(PassStatusToSave(10, true, true), 10);
    EXPECT_EQ(PassStatusToSave(10, true, false), 0);
    EXPECT_EQ(PassStatusToSave(0, false, true), 10);
    EXPECT_EQ(PassStatusToSave(0, false, false), 0);
    // 5 reads as "Geldig"; left alone it stays 5, not 10.
    EXPECT_EQ(PassStatusToSave(5, true, true), 5);
    EXPECT_EQ(PassStatusToSave(5, true, false), 0);
    EXPECT_EQ(PassStatusToSave(1, true, true), 1);
}

TEST(PassRules, TheThreeDocuments)
{
    // Order follows list position, not Number: the first template has Number 3 and the second
    // Number 1. The second prints rotated 270°, which the printing test below relies on when it
    // clicks TemplateButtons[1].
    const QList<TPassTemplate> &templates = PassTemplates();
    ASSERT_EQ(templates.size(), 3);
    EXPECT_EQ(templates[0].Number, 3);
    EXPECT_EQ(templates[0].ViewerTitle, QStringLiteral("Machtiging"));
    EXPECT_EQ(templates[1].Number, 1);
    EXPECT_EQ(templates[1].Rotation, QPdfDocumentRenderOptions::Rotation::Clockwise270);
    // The third template's button text and viewer title differ by one letter, so each field is
    // checked on its own.
    EXPECT_EQ(templates[2].ButtonText, QStringLiteral("Tijdelijk pas"));
    EXPECT_EQ(templates[2].ViewerTitle, QStringLiteral("Tijdelijke pas"));
}

} // namespace
