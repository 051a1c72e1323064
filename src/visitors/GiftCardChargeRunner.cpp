/*
 * Charges, one after another, each card that an order still needs charged, using the
 * "ChargeGiftCard" resource, and reports every step through callbacks. Start takes a snapshot of
 * MatchingRows. Next skips rows that the live table no longer needs charged. Send issues an
 * asynchronous GET, and Answered sets the row flags and then advances or stops. A row marked with
 * an unknown outcome pauses the run (fWaiting) until ResolveUnknown or Abandon. fRows, fIndex,
 * fRunning and fWaiting carry the run between these asynchronous steps, and Finish always ends the
 * run and calls OnDone.
 */
#include "visitors/GiftCardChargeRunner.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/HttpHeaderCheck.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "visitors/CardChecks.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QTimer>

namespace {

// Used both in the request URL and as the prefix of every log line.
const QString Resource = QStringLiteral("ChargeGiftCard");

// Has the same first line as the status blocks, for a card that the cashier says was charged while
// no answer from the server confirms it.
QString confirmedBlock(const QString &code)
{
    return QStringLiteral("Afwaardering kaart: ") + code + QStringLiteral(" \nAfgewaardeerd volgens de kassamedewerker \n\n");
}

} // namespace

TGiftCardChargeRunner::TGiftCardChargeRunner(TGiftCardKind kind, int externalType, QObject *parent)
    : QObject(parent), fKind(kind), fExternalType(externalType)
{
}

// Unit runs charge order lines and the other kinds charge payment rows. Without dmMain there is no
// table, and MatchingRows then yields nothing.
MemTable *TGiftCardChargeRunner::SourceTable() const
{
    if (!dmMain)
        return nullptr;
    return IsUnitRun() ? dmMain->TableOrderDetails : dmMain->TableOrderPaymentTypes;
}

QString TGiftCardChargeRunner::IdField() const
{
    return IsUnitRun() ? QStringLiteral("OrderItemId") : QStringLiteral("Id");
}

// Row i of the cloned cursor is paired with entry i of checks.Lines or checks.Payments, so both
// must list the rows in the same order. The loop stops at the shorter of the two.
QList<TChargeRow> TGiftCardChargeRunner::MatchingRows() const
{
    QList<TChargeRow> rows;
    MemTable *source = SourceTable();
    if (!source || !source->isActive() || !dmCards)
        return rows;
    // The checks read the table in the order a fresh cursor sees it; so does this one.
    const TCardChecks checks = dmCards->CurrentCardChecks();
    MemTable all;
    all.cloneCursor(*source);
    if (IsUnitRun()) {
        // The lines the commit's question counted, and no others.
        if (!checks.MemberHasWalletAndNeedsToChargeUnitCards())
            return rows;
        // For example, with 5 table rows and 4 line checks, only rows 0 to 3 are looked at.
        for (int row = 0; row < all.recordCount() && row < checks.Lines.size(); ++row) {
            if (!LineNeedsUnitCharge(checks.Lines.at(row), checks.Context.Ids))
                continue;
            TChargeRow charge;
            charge.Id = all.valueAt(row, IdField()).toLongLong();
            charge.Code = all.valueAt(row, QStringLiteral("ExternalRef1")).toString();
            charge.UnitCents = all.valueAt(row, QStringLiteral("InternalCardAmountPerUnit")).toInt();
            // A unit charge takes one unit, so its amount is the unit's cents. A zero here is
            // caught in Send.
            charge.Amount = Currency::fromCents(charge.UnitCents);
            charge.OutcomeUnknown = all.valueAt(row, QStringLiteral("InternalCardChargeUnknown")).toBool();
            rows.append(charge);
        }
        return rows;
    }
    for (int row = 0; row < all.recordCount() && row < checks.Payments.size(); ++row) {
        if (!PaymentNeedsCharge(checks.Payments.at(row), fExternalType))
            continue;
        TChargeRow charge;
        charge.Id = all.valueAt(row, IdField()).toLongLong();
        charge.Code = all.valueAt(row, QStringLiteral("ExternalRef1")).toString();
        // A payment's amount comes from its check rather than from the table.
        charge.Amount = checks.Payments.at(row).Amount;
        charge.OutcomeUnknown = all.valueAt(row, QStringLiteral("ExternalChargeUnknown")).toBool();
        rows.append(charge);
    }
    return rows;
}

// Rebuilds the whole row list on every call, so a row whose flag was set after the snapshot, by
// this run or by anything else, drops out and is not charged twice.
bool TGiftCardChargeRunner::StillNeedsCharge(qint64 id) const
{
    const QList<TChargeRow> rows = MatchingRows();
    return std::any_of(rows.begin(), rows.end(), [id](const TChargeRow &row) { return row.Id == id; });
}

// Failures are only logged: the run carries on even when a flag could not be stored.
void TGiftCardChargeRunner::SetRowFlags(qint64 id, const QList<QPair<QString, QVariant>> &values)
{
    MemTable *source = SourceTable();
    if (!source || !source->isActive())
        return;
    // Through a cursor of its own, so the grid's current row stays where the cashier left it.
    MemTable row;
    row.cloneCursor(*source);
    if (!row.locate(IdField(), id) || !row.edit()) {
        Log::error(QStringLiteral("%1: row %2 is gone; its flags could not be set").arg(Resource).arg(id));
        return;
    }
    for (const auto &[name, value] : values)
        row.setValue(name, value);
    if (!row.post())
        Log::error(QStringLiteral("%1: the flags of row %2 could not be saved").arg(Resource).arg(id));
}

// A second Start while a run is going is ignored. A new run always begins from a fresh snapshot of
// the table, not from the previous one.
void TGiftCardChargeRunner::Start()
{
    if (fRunning)
        return;
    fRunning = true;
    fWaiting = false;
    fRows = MatchingRows();
    fIndex = 0;
    Log::info(QStringLiteral("%1: %2 card(s) to charge").arg(Resource).arg(fRows.size()));
    Next();
}

void TGiftCardChargeRunner::Next()
{
    // Skips rows that have been settled since the snapshot. An empty snapshot reaches Finish(true)
    // at once.
    while (fIndex < fRows.size() && !StillNeedsCharge(fRows.at(fIndex).Id))
        ++fIndex;
    if (fIndex >= fRows.size())
        return Finish(true);
    const TChargeRow &row = fRows.at(fIndex);
    // The run stops sending and waits. Until ResolveUnknown or Abandon is called,
    // IsWaitingForCashier stays true.
    if (row.OutcomeUnknown) {
        fWaiting = true;
        if (OnAskUnknown)
            OnAskUnknown(ChargeUnknownQuestion(row.Code, row.Amount.toDisplayText()));
        return;
    }
    Send(row);
}

// Does nothing unless the run is paused on a question. If the row was settled meanwhile, the run
// simply moves on.
void TGiftCardChargeRunner::ResolveUnknown(bool wasCharged)
{
    if (!fRunning || !fWaiting)
        return;
    fWaiting = false;
    TChargeRow &row = fRows[fIndex];
    if (!StillNeedsCharge(row.Id))
        return Next();
    const QString flag = IsUnitRun() ? QStringLiteral("InternalCardIsComplete") : QStringLiteral("ExtenalIsComplete");
    const QString unknown = IsUnitRun() ? QStringLiteral("InternalCardChargeUnknown") : QStringLiteral("ExternalChargeUnknown");
    if (wasCharged) {
        Log::warning(QStringLiteral("%1: card %2 marked as charged by the cashier after an unknown outcome")
                         .arg(Resource, row.Code));
        SetRowFlags(row.Id, {{flag, true}, {unknown, false}});
        if (OnCharged)
            OnCharged(confirmedBlock(row.Code));
        ++fIndex;
        return Next();
    }
    Log::warning(QStringLiteral("%1: card %2 charged again on the cashier's word after an unknown outcome")
                     .arg(Resource, row.Code));
    // The unknown mark is cleared in the table and in the snapshot before sending again. If this
    // attempt also gets no clear answer, Answered sets the mark once more.
    SetRowFlags(row.Id, {{unknown, false}});
    row.OutcomeUnknown = false;
    Send(row);
}

// Only a paused run can be abandoned. While a request is in flight this call does nothing, and the
// answer is still handled.
void TGiftCardChargeRunner::Abandon()
{
    if (!fRunning || !fWaiting)
        return;
    fWaiting = false;
    Finish(false);
}

void TGiftCardChargeRunner::Send(const TChargeRow &row)
{
    // The row is marked not OK, so the card has to be scanned again before a later run. The run
    // stops without sending anything.
    if (IsUnitRun() && row.UnitCents <= 0) {
        // Nothing sensible to charge: the card must be scanned again, which gives the amount.
        SetRowFlags(row.Id, {{QStringLiteral("InternalCardOk"), false}});
        Log::error(QStringLiteral("%1: unit card %2 has no amount per unit; not charged").arg(Resource, row.Code));
        if (OnError)
            OnError(UnitWithoutAmountText(row.Code));
        return Finish(false);
    }
    RestClient *client = mainRestClient();
    // Without a client, or with a code that may not go into a header, nothing is sent and no flag
    // changes, so a later run tries the row again.
    if (!client || !isSafeHeaderValue(row.Code)) {
        if (OnError)
            OnError(ChargeRefusedText(row.Code, QStringLiteral("De kaartcode bevat ongeldige tekens; er is niets verzonden.")));
        return Finish(false);
    }
    // An order table without rows sends "0" as the order id.
    const QString orderId = DataSetIsEmpty(dmMain->TableOrder) ? QStringLiteral("0")
                                                                : QString::number(dmMain->TableOrder->asInteger(QStringLiteral("Id")));
    // cardType is the kind's ordinal. The amount is written in invariant form.
    const QList<QPair<QString, QString>> headers = {
        {QStringLiteral("cardType"), QString::number(int(fKind))},
        {QStringLiteral("cardIdentifier"), row.Code},
        {QStringLiteral("orderId"), orderId},
        {QStringLiteral("moneyToCharge"), CurrToInvariantStr(row.Amount)},
    };
    Log::info(QStringLiteral("%1: card %2, %3").arg(Resource, row.Code, CurrToInvariantStr(row.Amount)));
    // A copy, because `row` refers into fRows. The callback keeps the values that were actually
    // sent.
    const TChargeRow sent = row;
    RestPlainRequestAsync(
        *client, "GET", client->resourceUrl(Resource), headers, {},
        [this, sent](const TPlainResponse &response) {
            Answered(sent, ReadChargeAnswer(response.StatusCode, response.Body, response.ErrorText));
        },
        this, TimeoutMs, {}, {QStringLiteral("cardIdentifier"), QStringLiteral("moneyToCharge")}, true);
}

// The flag names depend on the kind of run, as in ResolveUnknown.
void TGiftCardChargeRunner::Answered(const TChargeRow &row, const TChargeAnswer &answer)
{
    const QString flag = IsUnitRun() ? QStringLiteral("InternalCardIsComplete") : QStringLiteral("ExtenalIsComplete");
    const QString unknown = IsUnitRun() ? QStringLiteral("InternalCardChargeUnknown") : QStringLiteral("ExternalChargeUnknown");
    switch (answer.Outcome) {
    case TChargeOutcome::Charged: {
        SetRowFlags(row.Id, {{flag, true}, {unknown, false}});
        const TChargeResult &r = answer.Result;
        Log::info(QStringLiteral("%1: card %2 charged, balance %3 -> %4")
                      .arg(Resource, row.Code, CurrToInvariantStr(r.PrevBalance), CurrToInvariantStr(r.CurrentBalance)));
        if (OnCharged)
            OnCharged(IsUnitRun() ? UnitChargeStatusBlock(row.Code, r.PrevBalance, r.CurrentBalance, row.UnitCents)
                                  : PaymentChargeStatusBlock(row.Code, row.Amount, r.PrevBalance, r.CurrentBalance));
        ++fIndex;
        return Next();
    }
    // No flag is set, so a later run sends this row again.
    case TChargeOutcome::Refused:
        Log::warning(QStringLiteral("%1: card %2 refused: %3").arg(Resource, row.Code, answer.Reason));
        if (OnError)
            OnError(ChargeRefusedText(row.Code, answer.Reason));
        return Finish(false);
    case TChargeOutcome::Unknown:
        // The mark makes any later run ask the cashier before this card is sent again.
        SetRowFlags(row.Id, {{unknown, true}});
        Log::error(QStringLiteral("%1: card %2, outcome unknown (%3); not to be charged again without the cashier")
                       .arg(Resource, row.Code, answer.Reason));
        if (OnError)
            OnError(ChargeUnknownText(row.Code, answer.Reason));
        return Finish(false);
    }
}

// Clears both state flags before OnDone, so that the callback may start a new run.
void TGiftCardChargeRunner::Finish(bool success)
{
    fRunning = false;
    fWaiting = false;
    Log::info(QStringLiteral("%1: run ended, %2").arg(Resource, success ? QStringLiteral("all charged") : QStringLiteral("stopped")));
    if (OnDone)
        OnDone(success);
}
