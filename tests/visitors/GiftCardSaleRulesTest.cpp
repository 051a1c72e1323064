/*
 * Checks the rules behind gift card sales: how a scanned number is cleaned for look-up, how an
 * amount is checked against activation and reload limits, and which fields each card kind shows.
 * It also checks how amounts and sale references are written and how a sale becomes an order item.
 * Each test calls these free functions directly with inputs built by hand, so no server or dialog
 * is involved.
 */
#include "core/Utils.h"
#include "visitors/CardRules.h"
#include "visitors/GiftCardSaleRules.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Turns a period-decimal literal into a Currency. The parse result is dereferenced without a
// check, so only amounts that parse may be passed.
Currency euros(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TEST(GiftCardSaleRules, OnlyAWalletLosesAnUpperCaseVX)
{
    using K = TGiftCardKind;
    // Whitespace is trimmed first, including the scanner's CR LF, and then the upper-case VX is
    // cut, so " VXW-0501-7731\r\n" becomes "W-0501-7731". Both wallet kinds lose the prefix.
    EXPECT_EQ(GiftCardLookupNumber(K::VeltrixWalletAsWallet, " VXW-0501-7731\r\n"), "W-0501-7731");
    EXPECT_EQ(GiftCardLookupNumber(K::VeltrixWalletAsUnit, "VXU-1"), "U-1");
    // A lower-case prefix is kept whole, and a non-wallet kind keeps VX as part of its number.
    EXPECT_EQ(GiftCardLookupNumber(K::VeltrixWalletAsWallet, "vxW-0501-7731"), "vxW-0501-7731");
    EXPECT_EQ(GiftCardLookupNumber(K::BioscoopBon, "VX123"), "VX123");
    // The control character between the digits is dropped, leaving "1234".
    EXPECT_EQ(GiftCardLookupNumber(K::InterSolveGiftCardMusea, QStringLiteral("12\u000334")), "1234");
}

// Builds an input that passes every check except possibly the amount: a voucher with a card and
// number that needs activation within 10 to 250. It also carries reload limits of 5 to 100 for the
// tests that switch to reloading.
TGiftCardAmountInput activation(const char *amount)
{
    TGiftCardAmountInput in;
    in.Kind = TGiftCardKind::BioscoopBon;
    in.HasCard = true;
    in.Number = QStringLiteral("6064361234567890");
    in.Amount = euros(amount);
    in.NeedsActivation = true;
    in.MinActivation = euros("10");
    in.MaxActivation = euros("250");
    in.MinReload = euros("5");
    in.MaxReload = euros("100");
    return in;
}

TEST(GiftCardSaleRules, ActivationLimitsAreInclusiveAndAMissResetsTheBox)
{
    // Both limits are inclusive. One cent past either end is refused and asks for the amount box
    // to go back to the minimum.
    EXPECT_TRUE(CheckGiftCardAmount(activation("10")).Ok);
    EXPECT_TRUE(CheckGiftCardAmount(activation("250")).Ok);
    for (const char *amount : {"250.01", "9.99"}) {
        SCOPED_TRACE(amount);
        const TGiftCardAmountCheck check = CheckGiftCardAmount(activation(amount));
        EXPECT_FALSE(check.Ok);
        EXPECT_TRUE(check.ResetToMinimum);
        EXPECT_EQ(check.Error, "Het activatie bedrag is minimaal 10,00 en maximaal 250,00");
    }
    // Without a card the check fails with an empty error, so there is nothing to show the cashier.
    TGiftCardAmountInput noCard = activation("10");
    noCard.HasCard = false;
    EXPECT_FALSE(CheckGiftCardAmount(noCard).Ok);
    EXPECT_TRUE(CheckGiftCardAmount(noCard).Error.isEmpty());
}

TEST(GiftCardSaleRules, ReloadNeedsARechargeableCardWithinItsLimits)
{
    // Without activation the amount counts as a reload. A reload is refused outright until the
    // card is marked rechargeable.
    TGiftCardAmountInput in = activation("50");
    in.NeedsActivation = false;
    EXPECT_EQ(CheckGiftCardAmount(in).Error, "Deze kaart kan niet worden opgeladen");
    in.IsRechargable = true;
    EXPECT_TRUE(CheckGiftCardAmount(in).Ok);
    // One cent over the 100 reload maximum fails without resetting the box. Unlike the activation
    // message, this one puts a euro sign before each limit.
    in.Amount = euros("100.01");
    const TGiftCardAmountCheck over = CheckGiftCardAmount(in);
    EXPECT_FALSE(over.Ok);
    EXPECT_FALSE(over.ResetToMinimum);
    EXPECT_EQ(over.Error, QStringLiteral("Het opwaarderingsbedrag is minimaal € 5,00 en maximaal € 100,00"));
}

TEST(GiftCardSaleRules, MuseumCardsNeedNineteenDigits)
{
    TGiftCardAmountInput in = activation("10");
    in.Kind = TGiftCardKind::InterSolveGiftCardMusea;
    // Three numbers are refused: eighteen digits, nineteen characters with a letter, and twenty
    // digits. Only exactly nineteen digits pass.
    const char *refused[] = {"123456789012345678", "123456789012345678A", "12345678901234567890"};
    for (const char *number : refused) {
        SCOPED_TRACE(number);
        in.Number = QString::fromLatin1(number);
        EXPECT_EQ(CheckGiftCardAmount(in).Error, "Het formaat van de Museum jaarkaart barcode is onjuist.");
    }
    in.Number = QStringLiteral("1234567890123456789");
    EXPECT_TRUE(CheckGiftCardAmount(in).Ok);
    // With a valid number, a museum card that needs no activation is still refused, with its own
    // message.
    in.NeedsActivation = false;
    EXPECT_EQ(CheckGiftCardAmount(in).Error, "Kan geen geactiveerde kaarten verkopen.");
}

TEST(GiftCardSaleRules, AWalletOfTheOtherUseIsToldWhatTheSaleTakes)
{
    using K = TGiftCardKind;
    // The message names the other use of the card. A wallet with a zero third argument, or a unit
    // card with the flag false, gets an empty text.
    EXPECT_EQ(GiftCardKindMismatchText(K::VeltrixWalletAsUnit, true, 0),
              "Gebruikt u een Kadobon kaart? U kunt hier alleen strippenkaarten gebruiken.");
    EXPECT_EQ(GiftCardKindMismatchText(K::VeltrixWalletAsWallet, true, 250),
              "Gebruikt u een strippenkaart? U kunt hier alleen Kadobon kaarten gebruiken.");
    EXPECT_TRUE(GiftCardKindMismatchText(K::VeltrixWalletAsWallet, true, 0).isEmpty());
    EXPECT_TRUE(GiftCardKindMismatchText(K::VeltrixWalletAsUnit, false, 0).isEmpty());
}

TEST(GiftCardSaleRules, LayoutPerKind)
{
    // Only the flags asserted here are pinned; any other field of each layout is left free.
    const TGiftCardLayout voucher = GiftCardLayoutFor(TGiftCardKind::BioscoopBon, true, true);
    EXPECT_TRUE(voucher.MinActivation && voucher.Balance && voucher.ValidUntilReadOnly && voucher.AmountEnabled);
    EXPECT_FALSE(voucher.Status || voucher.Units || voucher.Change || voucher.ActivationSwitch || voucher.Products);

    const TGiftCardLayout unit = GiftCardLayoutFor(TGiftCardKind::VeltrixWalletAsUnit, true, false);
    EXPECT_TRUE(unit.Products && unit.Units && unit.Change && unit.ActivationSwitch);
    EXPECT_FALSE(unit.Balance || unit.AmountEnabled || unit.EditsEnabled || unit.MinReload || unit.Usable);

    const TGiftCardLayout gift = GiftCardLayoutFor(TGiftCardKind::VeltrixWalletAsWallet, false, true);
    EXPECT_TRUE(gift.Balance && gift.AmountEnabled && gift.EditsEnabled);
    EXPECT_FALSE(gift.Units || gift.Change);

    const TGiftCardLayout museum = GiftCardLayoutFor(TGiftCardKind::InterSolveGiftCardMusea, true, true);
    EXPECT_TRUE(museum.Usable && museum.Balance && museum.Activated);
    EXPECT_FALSE(museum.ValidUntil || museum.MaxReload || museum.Change || museum.Units || museum.AmountEnabled);
}

TEST(GiftCardSaleRules, AmountsInTheProgramsFormat)
{
    // Amounts are written with a comma decimal, two places and no thousands separator. Empty text
    // reads as a default Currency.
    EXPECT_EQ(GiftCardAmountText(euros("1234.5")), "1234,50");
    EXPECT_EQ(GiftCardAmountFromText("12,34"), euros("12.34"));
    EXPECT_EQ(GiftCardAmountFromText(""), Currency());
    EXPECT_EQ(CardNameWithAmount("Bioscoopbon", euros("25")), QStringLiteral("Bioscoopbon (€ 25,00)"));
}

TEST(GiftCardSaleRules, SaleReferenceCountsWallClockMillisecondsSince1899)
{
    // Milliseconds are counted from midnight on 1899-12-30. One day, one second and five
    // milliseconds later gives 86400000 + 1000 + 5 = 86401005.
    EXPECT_EQ(CardSaleReference(QDateTime(QDate(1899, 12, 31), QTime(0, 0, 1, 5))), "86401005");
    // The wall-clock time is used with no time-zone shift: noon adds 12 × 3600000 to the whole
    // days.
    EXPECT_EQ(CardSaleReference(QDateTime(QDate(2026, 3, 1), QTime(12, 0))),
              QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1)) * 86400000LL + 12 * 3600000LL));
}

TEST(GiftCardSaleRules, TheOrderItemOfASale)
{
    TGiftCardSaleItem sale;
    sale.ProductId = 30301;
    sale.ExternalRef1 = QStringLiteral("W-0501-7731");
    sale.ExternalType = GiftCardExternalType(TGiftCardKind::VeltrixWalletAsWallet);
    sale.ShowId = 303;
    sale.ExtraInfo = sale.ExternalRef1;
    sale.BookPrice = sale.SalePrice = euros("30");
    // The kind's external type lands in ExternalTypeId as 2, and the name passed fills both the
    // ticket name and the show title.
    const TOrderItem item = GiftCardOrderItem(sale, QStringLiteral("Cadeaubon"));
    EXPECT_EQ(item.TicketTypeId, 30301);
    EXPECT_EQ(item.Ticketname, "Cadeaubon");
    EXPECT_EQ(item.ShowTitle, "Cadeaubon");
    EXPECT_EQ(item.Prio, 3);
    EXPECT_EQ(item.Count, 1);
    EXPECT_EQ(item.ProductPrice, euros("30"));
    EXPECT_EQ(item.ExternalTypeId, 2);
    EXPECT_EQ(item.ShowId, 303);
}

TEST(GiftCardSaleRules, GeneratedCodeOfTypeSeven)
{
    // The type id is zero-padded to four digits and followed by a braced GUID of 32 upper-case hex
    // digits with no dashes.
    const QString code = CardCodeFromTypeId(7, NewGuidString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0007\\{[0-9A-F]{32}\\}$")).match(code).hasMatch()) << code.toStdString();
}

} // namespace
