/*
 * Decides from row flags whether a payment row or order line holds money that moved, and over
 * whole tables which kind leads. A row counts only while HandedToServer is not set and its
 * complete or unknown flag is. MovedMoneyIn applies this to every row of both tables through
 * cloned cursors, and MovedMoneyBlocksDropText maps the result to the cashier's text.
 */
#include "core/MovedMoney.h"

#include "platform/MemTable.h"

namespace {

bool flagAt(const MemTable &table, int row, const QString &field)
{
    // A missing column reads as false. A table without HandedToServer therefore treats every row
    // as not yet handed over, and one without a charge flag treats every row as not charged.
    return table.hasField(field) && table.valueAt(row, field).toBool();
}

} // namespace

const QString HandedToServerField = QStringLiteral("HandedToServer");

bool PaymentRowHoldsMovedMoney(const MemTable &payments, int row)
{
    // A row index outside the table counts as no moved money rather than as an error.
    if (row < 0 || row >= payments.recordCount() || flagAt(payments, row, HandedToServerField))
        return false;
    // A charge that may have gone through is money that may have moved.
    return flagAt(payments, row, QStringLiteral("ExtenalIsComplete"))
        || flagAt(payments, row, QStringLiteral("ExternalChargeUnknown"));
}

bool OrderLineHoldsMovedMoney(const MemTable &lines, int row)
{
    if (row < 0 || row >= lines.recordCount() || flagAt(lines, row, HandedToServerField))
        return false;
    return flagAt(lines, row, QStringLiteral("InternalCardIsComplete"))
        || flagAt(lines, row, QStringLiteral("InternalCardChargeUnknown"));
}

TMovedMoney MovedMoneyIn(MemTable *payments, MemTable *lines)
{
    bool card = false;
    bool strip = false;
    if (payments && payments->isActive()) {
        MemTable all;
        all.cloneCursor(*payments);
        for (int row = 0; row < all.recordCount(); ++row) {
            if (!PaymentRowHoldsMovedMoney(all, row))
                continue;
            // A terminal row ends the scan at once, so Terminal wins whatever the row order. A
            // card row at 0 followed by a terminal row at 1 still gives Terminal.
            if (all.valueAt(row, QStringLiteral("ExternalTypeId")).toInt() <= 0)
                return TMovedMoney::Terminal;
            card = true;
        }
    }
    // Lines are read only when no payment row holds moved money, so StripCard is reported only
    // when neither payment kind is present.
    if (card)
        return TMovedMoney::Card;
    if (lines && lines->isActive()) {
        MemTable all;
        all.cloneCursor(*lines);
        for (int row = 0; row < all.recordCount() && !strip; ++row)
            strip = OrderLineHoldsMovedMoney(all, row);
    }
    return strip ? TMovedMoney::StripCard : TMovedMoney::None;
}

QString MovedMoneyBlocksDropText(TMovedMoney kind)
{
    switch (kind) {
    case TMovedMoney::None:
        break;
    case TMovedMoney::Terminal:
        return QStringLiteral("Er is al betaald met de pinterminal. Rond de bestelling af of boek de betaling terug: "
                              "kies \"Meer\" en dan \"Terugboeken\" bij de betaling.");
    case TMovedMoney::Card:
        return QStringLiteral("Er is al betaald met een cadeaukaart of wallet. Rond de bestelling af of boek de betaling "
                              "terug: kies \"Meer\" en dan \"Terugboeken\" bij de betaling.");
    case TMovedMoney::StripCard:
        return QStringLiteral("Er is al afgewaardeerd op een strippenkaart. Rond de bestelling af of boek de afwaardering "
                              "terug: verwijder de regel met \"Verwijder de selectie\" (\u2716) bij de bestelling.");
    }
    // None gives an empty text.
    return {};
}
