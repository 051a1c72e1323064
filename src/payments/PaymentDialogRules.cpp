/*
 * Pure rules for the payment dialog: the total line and OK state from the remaining amount, the
 * payment type buttons filtered from a list, and a verdict for a scanned card from the server's
 * look-up answer. Each function takes plain values and returns a small struct or list, which the
 * dialog applies to its widgets.
 */
#include "payments/PaymentDialogRules.h"

TPaymentTotalState PaymentTotalState(Currency remaining, bool canWithdrawExtraCash, bool hasInvalidCard)
{
    TPaymentTotalState state;
    if (remaining != Currency()) {
        // The sign is turned for display: a cost of 20,00 against rows covering 25,00 gives
        // remaining -5,00, which is shown as 5,00 to pay out.
        state.Text = QStringLiteral("Uitbetalen / verrekenen: ") + (Currency() - remaining).toDisplayText();
        state.OkEnabled = canWithdrawExtraCash;
    } else {
        state.Text = QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText();
        state.Positive = true;
        state.OkEnabled = true;
    }
    // Checked last, so it overrides the OK state that either branch above set.
    if (hasInvalidCard) {
        state.OkEnabled = false;
        state.Message = QStringLiteral("Verwijder de ongeldige kaart.");
    }
    return state;
}

QList<int> OfferedPaymentTypeIds(const QList<int> &paymentTypeIds, bool hasWaitingList)
{
    QList<int> offered;
    for (int id : paymentTypeIds) {
        if (id == PaymentTypeReservationButton)
            continue;
        if (id == PaymentTypeWaitingListButton && !hasWaitingList)
            continue;
        offered.append(id);
    }
    return offered;
}

TCardScanVerdict JudgeScannedCard(TGiftCardKind kind, const TCardLookupAnswer &answer, const QString &paymentName,
                                  bool sameWalletCardInOtherRow, const QDateTime &now)
{
    TCardScanVerdict verdict;
    if (answer.Failed) {
        // The row has no card yet; it goes when the scan dialog closes.
        verdict.Verdict = TCardScanVerdict::Kind::Refused;
        verdict.Message = answer.FailText;
        return verdict;
    }
    // Only a wallet card gets these checks; any other kind falls through to Accepted.
    if (kind == TGiftCardKind::VeltrixWalletAsWallet) {
        if (!answer.TypeKnown) {
            // Verdict keeps its default Refused, and DeleteRow tells the caller to drop the row.
            verdict.Message = QStringLiteral("De kaart voor: '") + paymentName + QStringLiteral("' is niet gevonden");
            verdict.DeleteRow = true;
            return verdict;
        }
        if (answer.TypeAmountPerUnit > 0) {
            verdict.Message = QStringLiteral("Probeert u een strippenkaart te scannen? U dient een cadeaukaart of wallet "
                                             "hier te scannen.");
            verdict.DeleteRow = true;
            return verdict;
        }
        if (sameWalletCardInOtherRow) {
            verdict.Verdict = TCardScanVerdict::Kind::Duplicate;
            verdict.Message = QStringLiteral("Een kaart met dezelfde barcode kan maar 1 keer worden toegevoegd.");
            return verdict;
        }
    }
    verdict.Verdict = TCardScanVerdict::Kind::Accepted;
    // A ValidUntil that is not set never counts as expired.
    verdict.WarnUnusable = (answer.ValidUntil.isValid() && answer.ValidUntil < now) || answer.NeedsActivation;
    return verdict;
}
