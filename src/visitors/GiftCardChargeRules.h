#pragma once

// The pure half of the automatic card charging: how one answer of "ChargeGiftCard" is read,
// and the texts the cashier sees.

#include "core/MovedMoneyBookBack.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QString>

// The answer of one charge (members matched without regard to case; absent ones stay 0,
// false or empty).
struct TChargeResult {
    Currency ChargeAmount;
    Currency PrevBalance;      // the balance before the charge
    Currency CurrentBalance;   // the balance after the charge
    bool HasError = false;
    bool HasMessage = false;
    QString Message;
};

enum class TChargeOutcome {
    Charged,   // a 200 answer whose JSON says no error
    Refused,   // a 200 answer whose JSON says error: the server charged nothing
    Unknown    // anything else: the charge may or may not have gone through
};

struct TChargeAnswer {
    TChargeOutcome Outcome = TChargeOutcome::Unknown;
    TChargeResult Result;
    QString Reason;            // why the outcome is not Charged, for the cashier
};

// `status` 0 with `transportError` set: no answer arrived (time-out, dropped connection).
TChargeAnswer ReadChargeAnswer(int status, const QByteArray &body, const QString &transportError);

// One card's status block: each value followed by a blank and a line break, an empty line
// after the block. Amounts read as money everywhere in the program: "€ 1.234,50".
QString PaymentChargeStatusBlock(const QString &code, Currency charged, Currency previous, Currency current);
QString UnitChargeStatusBlock(const QString &code, Currency previous, Currency current, int unitCents);
// A balance counted in units of `unitCents` as the program writes a number ("4", "3,5");
// empty when the unit has no amount.
QString UnitsText(Currency balance, int unitCents);

// The cashier's texts.
QString ChargeRefusedText(const QString &code, const QString &serverMessage);
QString ChargeUnknownText(const QString &code, const QString &reason);
// ChargeUnknownQuestion (core/MovedMoneyBookBack.h) asks after a charge of unknown outcome.
QString UnitWithoutAmountText(const QString &code);
