/*
 * Works out, from plain lists of order lines, rebook rows and payment rows, which card step an
 * order still needs. LineMatchesCardKind is the shared filter, and the MemberHas predicates
 * combine it with the member's card flags, the order status and a per-kind extra test. The Read
 * functions fill the lists from tables, and ValidateRebookTicketsOnExternals may change each
 * line's CancelExternalType and InternalCardOk. WriteCardCheckLineFlags writes those two flags
 * back row by row, so the lines must keep their table order between reading and writing.
 */
#include "visitors/CardChecks.h"

#include "platform/MemTable.h"

namespace {

// Extra tests passed to DoMemberHasUnitCardsToRedeem; each one decides whether a matching line
// still needs its card step.
bool notValidated(const TCardCheckLine &line)
{
    return !line.InternalCardOk;
}

bool validatedNotCharged(const TCardCheckLine &line)
{
    return line.InternalCardOk && !line.InternalCardIsComplete;
}

// A museum line counts only while it has no ExternalRef2 and is not validated; either one takes it
// out.
bool museumNotValidated(const TCardCheckLine &line)
{
    return line.ExternalRef2.isEmpty() && !line.InternalCardOk;
}

} // namespace

bool LineMatchesCardKind(TGiftCardKind kind, const TCardCheckLine &line, const TCardTicketTypeIds &ids)
{
    // The common conditions are checked before the kind, so a cancelled, booked-back or zero-count
    // line matches no kind at all, not even None.
    if (!line.IsChecked || line.IsProduct || line.CancelExternalType || line.BookedBackIn != 0 || line.Count <= 0)
        return false;
    switch (kind) {
    case TGiftCardKind::Cineville:
        return line.TicketTypeId == ids.Cineville;
    case TGiftCardKind::VeltrixWalletAsUnit:
        return line.WalletTypeId > 0;
    case TGiftCardKind::InterSolveCoupon:
        return !line.IntersolveIssuedVoucherId.isEmpty();
    case TGiftCardKind::InterSolveGiftCardMusea:
        // With no museum ids configured only lines with TicketTypeId 0 match, the same as the "in
        // (0)" of CardOrderLineFilter.
        return ids.Musea.isEmpty() ? line.TicketTypeId == 0 : ids.Musea.contains(line.TicketTypeId);
    case TGiftCardKind::InterSolveBGL:
        return line.TicketTypeId == ids.BglA;
    // These kinds add no condition of their own, so every line that passes the common test
    // matches.
    case TGiftCardKind::BioscoopBon:
    case TGiftCardKind::VeltrixWalletAsWallet:
    case TGiftCardKind::None:
        return true;
    }
    return false;
}

bool PaymentNeedsCharge(const TCardCheckPayment &payment, int externalTypeId)
{
    // A zero or negative amount never needs a charge, and neither does a row of another external
    // type.
    return payment.ExternalIsOk && !payment.ExternalIsComplete && payment.ExternalTypeId == externalTypeId
        && payment.Amount > Currency();
}

bool LineNeedsUnitCharge(const TCardCheckLine &line, const TCardTicketTypeIds &ids)
{
    return LineMatchesCardKind(TGiftCardKind::VeltrixWalletAsUnit, line, ids) && validatedNotCharged(line);
}

bool TCardChecks::MemberHasExternalToCharge(int externalTypeId) const
{
    for (const TCardCheckPayment &payment : Payments) {
        if (PaymentNeedsCharge(payment, externalTypeId))
            return true;
    }
    return false;
}

bool TCardChecks::MemberHasWalletAndNeedsToChargeWallet() const
{
    return Context.HasVeltrixWallet && MemberHasExternalToCharge(2);
}

bool TCardChecks::MemberHasDutchCinemaCardAndNeedsToChargeCard() const
{
    return Context.HasCardCinemaDutch && MemberHasExternalToCharge(10);
}

bool TCardChecks::DoMemberHasUnitCardsToRedeem(TGiftCardKind kind, bool (*extra)(const TCardCheckLine &)) const
{
    // A reservation redeems no card.
    if (!Context.HasOrder || Context.HotIsReservation)
        return false;
    for (const TCardCheckLine &line : Lines) {
        if (LineMatchesCardKind(kind, line, Context.Ids) && extra(line))
            return true;
    }
    return false;
}

bool TCardChecks::StatusAllowsUnitCards() const
{
    // Statuses 0 and 1 exclude unit cards; the default -1 and any other status allow them.
    return Context.OrderStatus != 0 && Context.OrderStatus != 1;
}

bool TCardChecks::MemberHasWalletAndNeedsToChargeUnitCards() const
{
    // Uses the same order guards as DoMemberHasUnitCardsToRedeem, plus the wallet flag and the
    // status. The line test is LineNeedsUnitCharge instead: validated and not yet complete.
    if (!Context.HasVeltrixWallet || !StatusAllowsUnitCards() || !Context.HasOrder || Context.HotIsReservation)
        return false;
    for (const TCardCheckLine &line : Lines) {
        if (LineNeedsUnitCharge(line, Context.Ids))
            return true;
    }
    return false;
}

bool TCardChecks::MemberHasWalletAndNeedsToValidateUnitCards() const
{
    return Context.HasVeltrixWallet && StatusAllowsUnitCards()
        && DoMemberHasUnitCardsToRedeem(TGiftCardKind::VeltrixWalletAsUnit, notValidated);
}

bool TCardChecks::MemberHasCinevilleAndNeedsToCharge() const
{
    return Context.HasCinevilleCard && DoMemberHasUnitCardsToRedeem(TGiftCardKind::Cineville, notValidated);
}

bool TCardChecks::MemberHasMuseaCardsToRedeem() const
{
    return Context.HasInterSolve
        && DoMemberHasUnitCardsToRedeem(TGiftCardKind::InterSolveGiftCardMusea, museumNotValidated);
}

bool TCardChecks::MemberHasInterSolveCardsToRedeem() const
{
    return Context.HasInterSolve && StatusAllowsUnitCards()
        && DoMemberHasUnitCardsToRedeem(TGiftCardKind::InterSolveCoupon, notValidated);
}

bool TCardChecks::MemberHasBGLCardsToRedeem() const
{
    return Context.HasInterSolve && DoMemberHasUnitCardsToRedeem(TGiftCardKind::InterSolveBGL, notValidated);
}

bool TCardChecks::MemberHasExternalToChargeOrToRegister() const
{
    // Any positive payment row with an external type counts, whether or not it is validated or
    // charged, so this holds both before and after validation.
    for (const TCardCheckPayment &payment : Payments) {
        if (payment.ExternalTypeId > 0 && payment.Amount > Currency())
            return true;
    }
    return MemberHasWalletAndNeedsToValidateUnitCards() || MemberHasCinevilleAndNeedsToCharge()
        || MemberHasInterSolveCardsToRedeem() || MemberHasMuseaCardsToRedeem() || MemberHasBGLCardsToRedeem();
}

bool TCardChecks::ValidateRebookTicketsOnExternals(bool rebookActive, QString &errorMessage)
{
    errorMessage.clear();
    if (!rebookActive)
        return true;
    // Only what an earlier run of this check marked is undone: a card that a scan dialog
    // validated stays validated, so the chain never asks for (or charges) it a second time.
    for (TCardCheckLine &line : Lines) {
        if (line.CancelExternalType) {
            line.CancelExternalType = false;
            line.InternalCardOk = false;
        }
    }
    // Any unvalidated Cineville line on the order refuses the whole rebook; Cineville is not among
    // the kinds whose counts are matched below.
    if (MemberHasCinevilleAndNeedsToCharge()) {
        errorMessage = QStringLiteral("Cineville kaarten kunnen niet worden omgeboekt. De klant dient zelf online te "
                                      "annuleren.");
        return false;
    }
    // Kinds are checked in this order and the first refusal stops the loop, so the kinds after it
    // are left unmarked and errorMessage names the refused kind.
    for (TGiftCardKind kind : {TGiftCardKind::VeltrixWalletAsUnit, TGiftCardKind::InterSolveBGL,
                               TGiftCardKind::InterSolveCoupon, TGiftCardKind::InterSolveGiftCardMusea}) {
        if (!RebookExternalTypeCountValidated(kind, errorMessage))
            return false;
    }
    return true;
}

bool TCardChecks::RebookExternalTypeCountValidated(TGiftCardKind kind, QString &errorMessage)
{
    int rebookCount = 0;
    QString ticketTypeName;
    // Only the first matching rebook row's ticket type name is kept, for the message.
    for (const TCardCheckLine &row : RebookRows) {
        if (row.IsRebook && LineMatchesCardKind(kind, row, Context.Ids)) {
            if (rebookCount == 0)
                ticketTypeName = row.TicketTypeName;
            ++rebookCount;
        }
    }
    if (rebookCount == 0)
        return true;
    int newCount = 0;
    for (const TCardCheckLine &line : Lines) {
        if (!line.IsRebook && LineMatchesCardKind(kind, line, Context.Ids))
            ++newCount;
    }
    // Example: two matching rebook rows against three matching new lines are refused, while two
    // against two pass. Rows and lines are counted here, not their Count values.
    if (newCount != rebookCount) {
        errorMessage = QStringLiteral("Tickets die betaald zijn met externe kaarten, zoals '%1' kunnen alleen worden "
                                      "omgeboekt naar een gelijk aantal kaarten van hetzelfde type.")
                           .arg(ticketTypeName);
        return false;
    }
    // Every matching line is marked, including ones flagged IsRebook. Marking sets
    // CancelExternalType, which makes those lines fail LineMatchesCardKind from then on.
    for (TCardCheckLine &line : Lines) {
        if (LineMatchesCardKind(kind, line, Context.Ids)) {
            line.CancelExternalType = true;
            line.InternalCardOk = true;
        }
    }
    return true;
}

QList<TCardCheckLine> ReadCardCheckLines(const MemTable *table)
{
    QList<TCardCheckLine> lines;
    if (!table || !table->isActive())
        return lines;
    MemTable all;
    all.cloneCursor(*const_cast<MemTable *>(table));
    for (int row = 0; row < all.recordCount(); ++row) {
        auto v = [&all, row](const char *name) { return all.valueAt(row, QString::fromLatin1(name)); };
        TCardCheckLine line;
        line.IsChecked = v("IsChecked").toBool();
        line.IsProduct = v("IsProduct").toBool();
        line.CancelExternalType = v("CancelExternalType").toBool();
        line.BookedBackIn = v("BookedBackIn").toInt();
        line.Count = v("Count").toInt();
        line.TicketTypeId = v("TicketTypeId").toInt();
        line.WalletTypeId = v("WalletTypeId").toInt();
        line.IntersolveIssuedVoucherId = v("IntersolveIssuedVoucherId").toString();
        line.ExternalRef2 = v("ExternalRef2").toString();
        line.InternalCardOk = v("InternalCardOk").toBool();
        line.InternalCardIsComplete = v("InternalCardIsComplete").toBool();
        line.IsRebook = v("IsRebook").toBool();
        line.TicketTypeName = v("TicketTypeName").toString();
        lines.append(line);
    }
    return lines;
}

QList<TCardCheckPayment> ReadCardCheckPayments(const MemTable *table)
{
    QList<TCardCheckPayment> payments;
    if (!table || !table->isActive())
        return payments;
    MemTable all;
    all.cloneCursor(*const_cast<MemTable *>(table));
    // The rows carry both spellings in the wild; the table finds either without regard to case.
    const int completeField = all.fieldIndex(QStringLiteral("ExtenalIsComplete")) >= 0
                                  ? all.fieldIndex(QStringLiteral("ExtenalIsComplete"))
                                  : all.fieldIndex(QStringLiteral("ExternalIsComplete"));
    const int okField = all.fieldIndex(QStringLiteral("ExternalIsOk"));
    for (int row = 0; row < all.recordCount(); ++row) {
        TCardCheckPayment payment;
        // A payment table without ExternalIsOk, or without either complete field, reads those
        // flags as false instead of reading a missing index.
        payment.ExternalIsOk = okField >= 0 && all.valueAt(row, okField).toBool();
        payment.ExternalIsComplete = completeField >= 0 && all.valueAt(row, completeField).toBool();
        payment.ExternalTypeId = all.valueAt(row, QStringLiteral("ExternalTypeId")).toInt();
        payment.Amount = all.valueAt(row, QStringLiteral("Amount")).value<Currency>();
        payments.append(payment);
    }
    return payments;
}

void WriteCardCheckLineFlags(MemTable *table, const QList<TCardCheckLine> &lines)
{
    if (!table || !table->isActive())
        return;
    MemTable all;
    all.cloneCursor(*table);
    all.first();
    // The loop stops at the shorter of the table and the list; setRecNo counts from 1, hence row +
    // 1.
    for (int row = 0; row < all.recordCount() && row < lines.size(); ++row) {
        all.setRecNo(row + 1);
        const TCardCheckLine &line = lines.at(row);
        // Rows whose two flags already match are skipped, so unchanged rows are never put into
        // edit.
        if (all.asBoolean(QStringLiteral("CancelExternalType")) == line.CancelExternalType
            && all.asBoolean(QStringLiteral("InternalCardOk")) == line.InternalCardOk)
            continue;
        all.edit();
        all.setValue(QStringLiteral("CancelExternalType"), line.CancelExternalType);
        all.setValue(QStringLiteral("InternalCardOk"), line.InternalCardOk);
        all.post();
    }
}
