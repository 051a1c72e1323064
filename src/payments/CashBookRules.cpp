/*
 * Computes a cash book's figures from the drawer counts. A fixed table of twelve denominations
 * gives each row's subtotal, and the rows add up to a drawer total. RecalcCashBook combines the
 * begin and end totals with the float and the payment rows into the totals that are shown and
 * saved. It changes the rows in place: their amounts are rounded to cents and the cash row's
 * counted amount is overwritten. The file also builds the list's period and the JSON and form body
 * that a save posts.
 */
#include "payments/CashBookRules.h"

#include "core/VXClasses.h"
#include "platform/OrderedJson.h"

#include <QTime>
#include <QUrl>

const std::array<TCashDenomination, CashDenominationCount> &CashDenominations()
{
    // Function-local static, built once on first call. Index order is row order, so index 0 is 200
    // and index 11 is 0.05.
    static const std::array<TCashDenomination, CashDenominationCount> denominations = {{
        {"200", Currency::fromUnits(200)},
        {"100", Currency::fromUnits(100)},
        {"50", Currency::fromUnits(50)},
        {"20", Currency::fromUnits(20)},
        {"10", Currency::fromUnits(10)},
        {"5", Currency::fromUnits(5)},
        {"2", Currency::fromUnits(2)},
        {"1", Currency::fromUnits(1)},
        {"050", Currency::fromCents(50)},
        {"020", Currency::fromCents(20)},
        {"010", Currency::fromCents(10)},
        {"005", Currency::fromCents(5)},
    }};
    return denominations;
}

Currency CashRowSubtotal(int denominationIndex, int count)
{
    // An index outside 0..11 yields a default-constructed Currency instead of reading past the
    // array. The count is not checked, so a negative count gives a negative subtotal.
    if (denominationIndex < 0 || denominationIndex >= CashDenominationCount)
        return {};
    // Example: index 8 (0.50) with count 3 gives 1.50.
    return CashDenominations()[std::size_t(denominationIndex)].Value * count;
}

Currency CashDrawerTotal(const TCashCounts &counts)
{
    // Example: 2 notes of 200 plus 5 coins of 0.05 sum to 400.25.
    Currency total;
    for (int i = 0; i < CashDenominationCount; ++i)
        total += CashRowSubtotal(i, counts[std::size_t(i)]);
    return total;
}

TCashBookTotals RecalcCashBook(const TCashCounts &begin, const TCashCounts &end, Currency kasBedrag,
                               QList<TCashBookPaymentRow> &rows)
{
    TCashBookTotals totals;
    totals.KasBegin = CashDrawerTotal(begin);
    totals.KasEind = CashDrawerTotal(end);
    // End minus begin, e.g. begin 150.00 and end 420.50 give 270.50. The loop below uses this same
    // figure as the cash row's counted amount.
    totals.KasVerschilSaldo = totals.KasEind - totals.KasBegin;
    totals.KasVerschilBegin = totals.KasBegin - kasBedrag.roundedToCents();
    for (TCashBookPaymentRow &row : rows) {
        row.OmzetKas = row.OmzetKas.roundedToCents();
        row.TheoOmzet = row.TheoOmzet.roundedToCents();
        // Runs after rounding, so whatever the cash row held is replaced by the drawer difference,
        // and its Verschil compares that figure with the recorded turnover.
        if (row.Id == CashPaymentTypeId)
            row.OmzetKas = totals.KasVerschilSaldo;
        totals.KasOmzet += row.OmzetKas;
        totals.TheoretischeOmzet += row.TheoOmzet;
        // Summed after the overwrite, so this total equals KasOmzet minus TheoretischeOmzet.
        totals.KasVerschilEind += row.Verschil();
    }
    return totals;
}

QPair<QDateTime, QDateTime> CashBooksPeriod(const QDateTime &to, const QDateTime &from)
{
    // Only the dates of the two moments count. With `from` at 10:00 on day D and `to` at 01:00 on
    // day D+2, the period runs from D 03:00 to D+3 03:00.
    const QTime dayStart(3, 0);
    const QDateTime start(from.date(), dayStart);
    const QDateTime end(to.date().addDays(1), dayStart);
    return {start, end};
}

QByteArray BuildPaymentsJson(const QList<TCashBookPaymentRow> &rows)
{
    OrderedJson list = OrderedJson::array();
    for (const TCashBookPaymentRow &row : rows) {
        OrderedJson item = OrderedJson::object();
        item["PaymentTypeId"] = row.Id;
        // For the cash row this is the drawer difference once RecalcCashBook has run on the rows.
        item["Amount"] = CurrencyToJson(row.OmzetKas);
        item["TheoreticalAmount"] = CurrencyToJson(row.TheoOmzet);
        list.push_back(std::move(item));
    }
    return toJsonBody(list);
}

QByteArray FormFieldBody(const QString &name, const QByteArray &value)
{
    // Name and value are both percent-encoded. The value's bytes are read as UTF-8 first, so
    // non-ASCII text is encoded as UTF-8 sequences.
    return QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(value));
}
