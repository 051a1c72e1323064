#pragma once

// The rules of the payment dialog that need no widget: what its total line says, whether
// "OK" may be pressed, and which payment types it offers as buttons.

#include "platform/Currency.h"

#include <QList>
#include <QString>

constexpr int PaymentTypeReservationButton = 7;
constexpr int PaymentTypeWaitingListButton = 10;

struct TPaymentTotalState {
    QString Text;          // the total label
    bool Positive = false; // drawn in the positive colour (else the alert colour)
    bool OkEnabled = false;
    QString Message;       // the message label; empty: hidden
};

// Remaining = what the selected lines cost minus what the payment rows cover. Zero: "Nog te
// verrekenen" and OK; otherwise "Uitbetalen / verrekenen" with the opposite sign and OK only
// with the right to pay out. An unusable card blocks OK whatever the remaining amount.
TPaymentTotalState PaymentTotalState(Currency remaining, bool canWithdrawExtraCash, bool hasInvalidCard);

// The payment types offered as buttons, in list order: never the reservation type, the
// waiting-list type only for a member with a waiting list.
QList<int> OfferedPaymentTypeIds(const QList<int> &paymentTypeIds, bool hasWaitingList);
