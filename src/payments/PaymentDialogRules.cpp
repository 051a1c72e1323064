#include "payments/PaymentDialogRules.h"

TPaymentTotalState PaymentTotalState(Currency remaining, bool canWithdrawExtraCash, bool hasInvalidCard)
{
    TPaymentTotalState state;
    if (remaining != Currency()) {
        state.Text = QStringLiteral("Uitbetalen / verrekenen: ") + (Currency() - remaining).toDisplayText();
        state.OkEnabled = canWithdrawExtraCash;
    } else {
        state.Text = QStringLiteral("Nog te verrekenen: ") + Currency().toDisplayText();
        state.Positive = true;
        state.OkEnabled = true;
    }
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
