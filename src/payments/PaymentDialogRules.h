#pragma once

// The rules of the payment dialog that need no widget: what its total line says, whether
// "OK" may be pressed, which payment types it offers as buttons, and what a scanned card does
// to its payment row.

#include "core/CardsModuleHook.h"
#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QDateTime>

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

// What becomes of the payment row a card was scanned for.
struct TCardScanVerdict {
    enum class Kind {
        Refused,     // the look-up failed or the card may not pay here: the row goes
        Duplicate,   // the card already pays in another row: nothing written (the row goes on close)
        Accepted     // the card is written into the row
    };
    Kind Verdict = Kind::Refused;
    QString Message;       // for the message label (the scan dialog's or the payment dialog's)
    bool DeleteRow = false;
    bool WarnUnusable = false; // accepted, but expired or not activated
};

// A wallet card must be of a known card type that is not a unit card, and can pay in one row
// only; a cinema voucher is taken as the server knows it.
TCardScanVerdict JudgeScannedCard(TGiftCardKind kind, const TCardLookupAnswer &answer, const QString &paymentName,
                                  bool sameWalletCardInOtherRow, const QDateTime &now);
