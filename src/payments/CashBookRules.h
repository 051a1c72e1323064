#pragma once

// The arithmetic of a cash book: the drawer counts at begin and end, the float, and per
// payment type the counted amount against the turnover the server recorded. Pure functions on
// Currency, so the dialog only copies values in and out.

#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <array>

// Notes and coins in the order of the rows and of every sum: 200 down to 0.05.
constexpr int CashDenominationCount = 12;

struct TCashDenomination {
    const char *Suffix;   // of the count fields and headers: "200" ... "005"
    Currency Value;
};

const std::array<TCashDenomination, CashDenominationCount> &CashDenominations();

using TCashCounts = std::array<int, CashDenominationCount>;

// The subtotal of one row: count times the denomination.
Currency CashRowSubtotal(int denominationIndex, int count);
// The drawer's total of all twelve rows.
Currency CashDrawerTotal(const TCashCounts &counts);

// The payment type whose counted amount is the drawer's own turnover (cash).
constexpr int CashPaymentTypeId = 1;

struct TCashBookPaymentRow {
    int Id = 0;
    Currency TheoOmzet;   // what the server recorded for the till and period
    Currency OmzetKas;    // what the cashier counted
    Currency Verschil() const { return OmzetKas - TheoOmzet; }
};

struct TCashBookTotals {
    Currency KasBegin;
    Currency KasEind;
    Currency KasVerschilSaldo;   // shown as "Kas omzet"
    Currency KasVerschilBegin;
    Currency KasOmzet;
    Currency TheoretischeOmzet;
    Currency KasVerschilEind;
};

// Every total in the order the book is read: begin, end, drawer difference, then the payment
// rows. The cash row's counted amount becomes the drawer's turnover (end minus begin).
// A cash book holds whole cents only: the float and the rows' amounts are taken rounded to
// cents (the rows are left so), so every figure saved agrees with what is shown and sent.
TCashBookTotals RecalcCashBook(const TCashCounts &begin, const TCashCounts &end, Currency kasBedrag,
                               QList<TCashBookPaymentRow> &rows);

// The list's period around two moments: from `from`'s date at 03:00 up to the day after
// `to`'s date at 03:00, so whole business days are shown.
QPair<QDateTime, QDateTime> CashBooksPeriod(const QDateTime &to, const QDateTime &from);

// The "payments" form field: one object per row in grid order with "PaymentTypeId",
// "Amount", "TheoreticalAmount", characters outside printable ASCII escaped.
QByteArray BuildPaymentsJson(const QList<TCashBookPaymentRow> &rows);

// The body of a form post with one field, as a browser encodes it.
QByteArray FormFieldBody(const QString &name, const QByteArray &value);
