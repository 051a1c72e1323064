/*
 * Stateless helpers that turn settings, row counts and MemTable rows into the panels' choices. The
 * MemTable readers check isActive first and return a neutral value (false, 0, an empty result) on
 * an inactive table. The id parsers share StrictInteger, so a malformed part yields nothing rather
 * than a partial number.
 */
#include "sales/TicketPanelRules.h"

#include "platform/MemTable.h"

#include <QRegularExpression>

#include <algorithm>

TCategoryMode CategoryModeFromSetting(int value)
{
    // Only 2 picks the popup: 0, 1, 3 and -1 all give TCatModeLeft.
    return value == 2 ? TCategoryMode::TCatModePopUp : TCategoryMode::TCatModeLeft;
}

bool MemberOptionOf(const MemTable *member, const QString &name)
{
    if (!member || !member->isActive() || member->isEmpty())
        return false;
    return member->asBoolean(name);
}

int MemberIntegerOf(const MemTable *member, const QString &name)
{
    if (!member || !member->isActive() || member->isEmpty())
        return 0;
    return member->asInteger(name);
}

bool RankButtonVisible(bool memberHasRanks, int rankRows)
{
    // Two or more rows are needed: 0 and 1 give false, 3 gives true.
    return memberHasRanks && rankRows > 0 && rankRows != 1;
}

bool CapacityGroupButtonVisible(int capacityGroupRows)
{
    // 0 and 2 give false, 3 gives true.
    return capacityGroupRows > 0 && capacityGroupRows != 2;
}

int ClampTicketAmount(int amount, int maximum)
{
    // The upper bound is raised to 1 first, so std::clamp never gets a high bound below its low
    // one. Amount 5 with maximum 0 gives 1, amount 5 with maximum 3 gives 3, and amount 0 gives 1.
    return std::clamp(amount, 1, std::max(maximum, 1));
}

QString TicketCountButtonText(int amount)
{
    return QStringLiteral("# ") + QString::number(amount);
}

std::optional<int> StrictInteger(const QString &text)
{
    // The pattern allows surrounding blanks and one sign, but no point or exponent. toInt still
    // rejects values beyond int's range, so "99999999999" matches the pattern yet gives nullopt.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int FirstCategoryIdOf(const QString &ticketTypeCategoryIds)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // The parts are tried in order: "x; 12,7" gives 12 (" 12" passes the blank-tolerant pattern),
    // and "" gives 0.
    for (const QString &part : ticketTypeCategoryIds.split(separators)) {
        if (const std::optional<int> id = StrictInteger(part))
            return *id;
    }
    return 0;
}

int OrderItemIdToDelete(const MemTable &orderDetails, int showId, int rankId, int ticketTypeId, bool isProduct)
{
    if (!orderDetails.isActive())
        return 0;
    int found = 0;
    // The loop does not stop at a match; found is overwritten each time, so the last matching row
    // wins.
    for (int row = 0; row < orderDetails.recordCount(); ++row) {
        if (orderDetails.valueAt(row, QStringLiteral("ShowId")).toInt() != showId)
            continue;
        if (!isProduct && orderDetails.valueAt(row, QStringLiteral("RankId")).toInt() != rankId)
            continue;
        if (orderDetails.valueAt(row, QStringLiteral("TicketTypeId")).toInt() != ticketTypeId)
            continue;
        if (orderDetails.valueAt(row, QStringLiteral("IsProduct")).toBool() != isProduct)
            continue;
        found = orderDetails.valueAt(row, QStringLiteral("OrderItemId")).toInt();
    }
    return found;
}

bool TicketTypeButtonsKeepTheirPlaces(const QList<TTicketTypeButtonFace> &shown,
                                      const QList<TTicketTypeButtonFace> &wanted)
{
    if (shown.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The wanted face takes the shown badge count, so the defaulted == compares every field
        // except DetailCount.
        TTicketTypeButtonFace sameCount = wanted.at(i);
        sameCount.DetailCount = shown.at(i).DetailCount;
        if (!(sameCount == shown.at(i)))
            return false;
    }
    return true;
}

QStringList ProductFilterWords(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words;
    // For example, "  red  wine " gives ["red", "wine"].
    for (const QString &part : text.split(blanks, Qt::SkipEmptyParts)) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

bool ProductTitleMatches(const QString &title, const QStringList &words)
{
    // An empty word list matches every title, so a blank filter keeps all products.
    for (const QString &word : words) {
        if (!title.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

TWalletButtons WalletButtonsFromCardTypes(const MemTable &availableCardTypes)
{
    TWalletButtons buttons;
    if (!availableCardTypes.isActive())
        return buttons;
    for (int row = 0; row < availableCardTypes.recordCount(); ++row) {
        const int amountPerUnit = availableCardTypes.valueAt(row, QStringLiteral("amountPerUnit")).toInt();
        // Negative amounts set neither flag, and one row of each kind is enough to set its flag.
        if (amountPerUnit == 0)
            buttons.WalletAsWallet = true;
        else if (amountPerUnit > 0)
            buttons.WalletAsUnit = true;
    }
    return buttons;
}

TBuyGiveCardMessage CardButtonMessage(TCardButton button, int cardCinemaShowId, int museaCardShowId)
{
    TBuyGiveCardMessage message;
    switch (button) {
    case TCardButton::DutchCinema:
        message.GiftCardType = TGiftCardKind::BioscoopBon;
        message.ShowId = cardCinemaShowId;
        message.Title = QStringLiteral("Bioscoopbon kaart");
        break;
    case TCardButton::MuseumCard:
        message.GiftCardType = TGiftCardKind::InterSolveGiftCardMusea;
        message.ShowId = museaCardShowId;
        message.Title = QStringLiteral("Museum kaart");
        break;
    case TCardButton::WalletAsUnit:
        message.GiftCardType = TGiftCardKind::VeltrixWalletAsUnit;
        message.Title = QStringLiteral("Strippenkaart");
        break;
    case TCardButton::WalletAsWallet:
        message.GiftCardType = TGiftCardKind::VeltrixWalletAsWallet;
        message.Title = QStringLiteral("Wallet / cadeaubon");
        break;
    }
    return message;
}
