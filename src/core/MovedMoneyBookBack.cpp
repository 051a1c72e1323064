/*
 * Books back money that moved before an order is committed. A terminal payment is logged and then
 * removed once the cashier confirms the refund on the terminal itself. A card charge is cancelled
 * at the card service through CardsCancelCharge, and that cancel covers every charge of the order
 * on one card. So CardCancelScopeOf first gathers all payment rows and lines of that card, and the
 * book-back is refused when a charged one was already handed to the server. The asynchronous
 * answer either removes the scope's payment rows and clears its lines' charge, or marks them
 * CardBookBackUnknown so a later retry can settle a lost answer. The remaining functions build the
 * cashier's texts.
 */
#include "core/MovedMoneyBookBack.h"

#include "core/CardsModuleHook.h"
#include "core/MovedMoney.h"
#include "core/RestRedaction.h"
#include "core/ServerResult.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MemTable.h"

#include <QPointer>

namespace {

constexpr int WalletCardExternalType = 2;
constexpr int CinemaVoucherExternalType = 10;

const QString PaymentId = QStringLiteral("Id");
const QString LineId = QStringLiteral("OrderItemId");
const QString BookBackUnknownField = QStringLiteral("CardBookBackUnknown");
// The card service's answer to a cancel that finds no charge of the order left on the card.
const QString NothingLeftToCancel = QStringLiteral("Betaling niet gevonden.");

QString idFieldOf(const TMovedMoneyRow &row)
{
    // CardLine rows live in the order lines, keyed by OrderItemId, and use the internal-card
    // flags. Both payment roads use the payment table's Id and its external flags, and the two
    // helpers below follow the same split.
    return row.Road == TBookBackRoad::CardLine ? LineId : PaymentId;
}

QString completeFieldOf(const TMovedMoneyRow &row)
{
    return row.Road == TBookBackRoad::CardLine ? QStringLiteral("InternalCardIsComplete")
                                               : QStringLiteral("ExtenalIsComplete");
}

QString unknownFieldOf(const TMovedMoneyRow &row)
{
    return row.Road == TBookBackRoad::CardLine ? QStringLiteral("InternalCardChargeUnknown")
                                               : QStringLiteral("ExternalChargeUnknown");
}

QString roadName(TBookBackRoad road)
{
    switch (road) {
    case TBookBackRoad::Terminal:
        return QStringLiteral("PIN payment");
    case TBookBackRoad::CardPayment:
        return QStringLiteral("card payment");
    case TBookBackRoad::CardLine:
        return QStringLiteral("strip card charge");
    }
    return {};
}

void recordInLog(const TMovedMoneyRow &row, const TBookBackContext &context, const QString &how,
                 std::optional<TCardCancelScope> scope = std::nullopt)
{
    // Terminal references are logged as stored, while card codes pass through MaskCardCode. With a
    // scope, the summed amount is logged, plus a charge count when there is more than one, e.g. "
    // (3 charges)".
    const QString reference = row.Road == TBookBackRoad::Terminal ? row.Reference : MaskCardCode(row.Reference);
    const Currency amount = scope ? scope->Amount : row.Amount;
    const QString charges = scope && scope->Count > 1 ? QStringLiteral(" (%1 charges)").arg(scope->Count) : QString();
    Log::warning(QStringLiteral("Booked back before commit: %1 of order %2, amount %3%4, reference %5, user %6, at %7: %8")
                     .arg(roadName(row.Road))
                     .arg(context.OrderId)
                     .arg(amount.toInvariantText(), charges, reference.isEmpty() ? QStringLiteral("-") : reference,
                          context.User, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), how));
}

bool flag(const MemTable &table, int row, const QString &field)
{
    return table.hasField(field) && table.valueAt(row, field).toBool();
}

// The card service knows a card by its code, whatever the letters' case.
bool sameCode(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A wallet is one card, used as a gift card (payment rows) or as a unit card (lines); a cinema
// voucher pays only as a payment row.
bool paymentRowOfCard(const MemTable &payments, int row, const TMovedMoneyRow &card)
{
    const int externalType = payments.valueAt(row, QStringLiteral("ExternalTypeId")).toInt();
    const bool wallet = card.CardKind == TGiftCardKind::VeltrixWalletAsWallet
                     || card.CardKind == TGiftCardKind::VeltrixWalletAsUnit;
    // A wallet kind matches only payment rows of WalletCardExternalType, and BioscoopBon only rows
    // of CinemaVoucherExternalType; any other kind matches nothing. The code must also agree,
    // ignoring case and outer spaces.
    const bool kindMatches = wallet ? externalType == WalletCardExternalType
                                    : card.CardKind == TGiftCardKind::BioscoopBon
                                          && externalType == CinemaVoucherExternalType;
    return kindMatches && sameCode(payments.valueAt(row, QStringLiteral("ExternalRef1")).toString(), card.Reference);
}

bool lineOfCard(const MemTable &lines, int row, const TMovedMoneyRow &card)
{
    const bool wallet = card.CardKind == TGiftCardKind::VeltrixWalletAsWallet
                     || card.CardKind == TGiftCardKind::VeltrixWalletAsUnit;
    // Only wallet kinds reach lines, so a BioscoopBon scope never includes an order line.
    return wallet && sameCode(lines.valueAt(row, QStringLiteral("ExternalRef1")).toString(), card.Reference);
}

// Writes `values` on the row of `id` through a cursor of its own; false when it is gone.
bool setOnRow(MemTable &table, const QString &idField, qint64 id, const QList<QPair<QString, QVariant>> &values)
{
    MemTable row;
    // The edit runs on a clone rather than on `table` itself, unlike removeRow. A failed post is
    // cancelled so the clone is not left in edit state.
    row.cloneCursor(table);
    if (!row.locate(idField, id) || !row.edit())
        return false;
    for (const auto &[name, value] : values)
        row.setValue(name, value);
    if (row.post())
        return true;
    row.cancel();
    return false;
}

bool removeRow(MemTable &table, const QString &idField, qint64 id)
{
    // A pending edit or insert on the table's own cursor is cancelled first, which discards its
    // unposted changes, before the row is located and deleted.
    if (table.state() == DataSetState::Edit || table.state() == DataSetState::Insert)
        table.cancel();
    if (!table.locate(idField, id))
        return false;
    table.deleteRecord();
    return true;
}

TGiftCardKind paymentCardKind(int externalType)
{
    if (externalType == WalletCardExternalType)
        return TGiftCardKind::VeltrixWalletAsWallet;
    if (externalType == CinemaVoucherExternalType)
        return TGiftCardKind::BioscoopBon;
    return TGiftCardKind::None;
}

} // namespace

std::optional<TMovedMoneyRow> MovedMoneyPaymentRow(const MemTable &payments, int row)
{
    if (!PaymentRowHoldsMovedMoney(payments, row))
        return std::nullopt;
    TMovedMoneyRow moved;
    const int externalType = payments.valueAt(row, QStringLiteral("ExternalTypeId")).toInt();
    // An ExternalTypeId above zero marks a card payment. Zero or less, including a null value,
    // which converts to 0, marks a terminal payment, the same split MovedMoneyIn makes.
    moved.Road = externalType > 0 ? TBookBackRoad::CardPayment : TBookBackRoad::Terminal;
    moved.Id = payments.valueAt(row, PaymentId).toLongLong();
    moved.OutcomeUnknown = payments.valueAt(row, QStringLiteral("ExternalChargeUnknown")).toBool();
    moved.Amount = payments.valueAt(row, QStringLiteral("Amount")).value<Currency>();
    if (moved.Road == TBookBackRoad::Terminal) {
        // The terminal reference is read only when the column exists; otherwise it stays empty,
        // and the texts show a placeholder or "-" instead.
        if (payments.hasField(QStringLiteral("TerminalReference")))
            moved.Reference = payments.valueAt(row, QStringLiteral("TerminalReference")).toString();
    } else {
        moved.Reference = payments.valueAt(row, QStringLiteral("ExternalRef1")).toString().trimmed();
        moved.CardKind = paymentCardKind(externalType);
    }
    return moved;
}

std::optional<TMovedMoneyRow> MovedMoneyOrderLine(const MemTable &lines, int row)
{
    if (!OrderLineHoldsMovedMoney(lines, row))
        return std::nullopt;
    TMovedMoneyRow moved;
    moved.Road = TBookBackRoad::CardLine;
    moved.Id = lines.valueAt(row, LineId).toLongLong();
    moved.OutcomeUnknown = lines.valueAt(row, QStringLiteral("InternalCardChargeUnknown")).toBool();
    // The amount is taken from the line's per-unit field, read as cents.
    moved.Amount = Currency::fromCents(lines.valueAt(row, QStringLiteral("InternalCardAmountPerUnit")).toInt());
    moved.Reference = lines.valueAt(row, QStringLiteral("ExternalRef1")).toString().trimmed();
    moved.CardKind = TGiftCardKind::VeltrixWalletAsUnit;
    return moved;
}

TCardCancelScope CardCancelScopeOf(const TMovedMoneyRow &row, MemTable *payments, MemTable *lines)
{
    TCardCancelScope scope;
    // A terminal row, or a row without a card code, gets the scope as default-constructed: no ids
    // are gathered and HeldByServer is never set.
    if (row.Road == TBookBackRoad::Terminal || row.Reference.isEmpty())
        return scope;
    auto take = [&scope](const MemTable &table, int at, bool moved, const QString &completeField,
                         const QString &unknownField, const Currency &amount, QList<qint64> &ids, const QString &idField) {
        // Every row of the card is checked for HeldByServer, even one that no longer holds moved
        // money, because a handed row fails the Holds test yet the cancel would still reach its
        // charge. Only rows that still hold moved money add their id, amount and count. For
        // example, two unhanded lines of the card plus one handed payment row give Count 2, the
        // two lines' summed amount, and HeldByServer true.
        const bool charged = flag(table, at, completeField) || flag(table, at, unknownField);
        if (charged && flag(table, at, HandedToServerField))
            scope.HeldByServer = true;
        if (!moved)
            return;
        ids.append(table.valueAt(at, idField).toLongLong());
        scope.Amount += amount;
        ++scope.Count;
        scope.BookBackUnknown = scope.BookBackUnknown || flag(table, at, BookBackUnknownField);
    };
    if (payments && payments->isActive()) {
        MemTable all;
        all.cloneCursor(*payments);
        for (int at = 0; at < all.recordCount(); ++at) {
            if (paymentRowOfCard(all, at, row))
                take(all, at, PaymentRowHoldsMovedMoney(all, at), QStringLiteral("ExtenalIsComplete"),
                     QStringLiteral("ExternalChargeUnknown"), all.valueAt(at, QStringLiteral("Amount")).value<Currency>(),
                     scope.PaymentRowIds, PaymentId);
        }
    }
    if (lines && lines->isActive()) {
        MemTable all;
        all.cloneCursor(*lines);
        for (int at = 0; at < all.recordCount(); ++at) {
            if (lineOfCard(all, at, row))
                take(all, at, OrderLineHoldsMovedMoney(all, at), QStringLiteral("InternalCardIsComplete"),
                     QStringLiteral("InternalCardChargeUnknown"),
                     Currency::fromCents(all.valueAt(at, QStringLiteral("InternalCardAmountPerUnit")).toInt()),
                     scope.LineIds, LineId);
        }
    }
    return scope;
}

bool BookBackOutcomeUnknownIn(MemTable *payments, MemTable *lines)
{
    // Payments are checked first, then lines, each through a clone so filters do not hide rows. A
    // null or closed table, or one without the CardBookBackUnknown column, is skipped rather than
    // read.
    for (MemTable *table : {payments, lines}) {
        if (!table || !table->isActive() || !table->hasField(BookBackUnknownField))
            continue;
        MemTable all;
        all.cloneCursor(*table);
        for (int at = 0; at < all.recordCount(); ++at) {
            if (flag(all, at, BookBackUnknownField))
                return true;
        }
    }
    return false;
}

QString BookBackUnknownBlocksCommitText()
{
    return QStringLiteral("Het is niet bekend of het terugboeken op een kaart is gelukt. Kies eerst opnieuw "
                          "\"Terugboeken\" om het af te ronden; daarna kan de bestelling worden afgerekend.");
}

QString TerminalBookBackQuestion(const TMovedMoneyRow &row)
{
    const QString reference = row.Reference.isEmpty() ? QStringLiteral("onbekend") : row.Reference;
    return QStringLiteral("Boek %1 eerst terug op de pinterminal zelf (terminalreferentie: %2).\n\n"
                          "Is het bedrag op de pinterminal teruggeboekt?")
        .arg(row.Amount.toDisplayText(), reference);
}

QString CardBookBackQuestion(const TMovedMoneyRow &row, const TCardCancelScope &scope)
{
    QString text;
    if (scope.BookBackUnknown)
        text = QStringLiteral("Het is niet bekend of het vorige terugboeken op deze kaart is gelukt; het wordt opnieuw "
                              "geprobeerd.\n\n");
    // With Count 3, the plural question names all three charges and their summed amount. With
    // Count 1 it names the scope's amount, and with Count 0 it falls back to row.Amount. A scope
    // marked BookBackUnknown is prefixed with the retry notice.
    if (scope.Count > 1)
        text += QStringLiteral("De kaartenservice annuleert alle %1 afwaarderingen van deze bestelling op kaart \"%2\", "
                               "samen %3.\n\nWilt u deze afwaarderingen terugboeken?")
                    .arg(scope.Count)
                    .arg(row.Reference, scope.Amount.toDisplayText());
    else
        text += QStringLiteral("De afwaardering van %1 op kaart \"%2\" wordt bij de kaartenservice geannuleerd.\n\n"
                               "Wilt u deze betaling terugboeken?")
                    .arg((scope.Count > 0 ? scope.Amount : row.Amount).toDisplayText(), row.Reference);
    return text;
}

QString CardBookBackHeldByServerText(const TMovedMoneyRow &row)
{
    return QStringLiteral("Terugboeken op kaart \"%1\" is niet mogelijk: de kaartenservice annuleert alle afwaarderingen "
                          "van deze bestelling op de kaart tegelijk, ook die de server al heeft vastgelegd. Reken deze "
                          "regel af met de bestelling.")
        .arg(row.Reference);
}

QString CardBookBackUnknownText()
{
    return QStringLiteral("Het is niet bekend of het terugboeken op de kaart is gelukt: het antwoord van de "
                          "kaartenservice kwam niet (goed) aan. De betaling blijft staan; kies opnieuw "
                          "\"Terugboeken\" om het af te ronden.");
}

QString CardBookBackRefusedText(const QString &reason)
{
    QString text = QStringLiteral("Het terugboeken op de kaart is niet gelukt");
    // The trimmed reason follows a colon, and a full stop is added unless the text already ends
    // with one. An empty reason and a reason ending in "." therefore both end in a single full
    // stop.
    text += reason.trimmed().isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason.trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral(" De betaling blijft staan.");
}

QString CardBookBackDoneText()
{
    return QStringLiteral("De betaling is teruggeboekt op de kaart.");
}

QString ChargeUnknownQuestion(const QString &code, const QString &amountText)
{
    return QStringLiteral("Van kaart \"") + code + QStringLiteral("\" is niet bekend of het afwaarderen van ") + amountText
         + QStringLiteral(" is gelukt. Controleer het saldo of de transacties van de kaart.\n\n"
                          "Is de kaart afgewaardeerd?");
}

bool BookBackTerminalRow(MemTable &payments, const TMovedMoneyRow &row, const TBookBackContext &context)
{
    // Only terminal rows are handled; a card row returns false without logging. The result says
    // whether the row was found and deleted.
    if (row.Road != TBookBackRoad::Terminal || !payments.isActive())
        return false;
    // The log is the one record left of this money: it is written before the row goes.
    recordInLog(row, context, QStringLiteral("refunded on the terminal, confirmed by the cashier"));
    return removeRow(payments, PaymentId, row.Id);
}

bool SettleUnknownRow(MemTable &table, const TMovedMoneyRow &row, bool taken)
{
    if (!table.isActive())
        return false;
    Log::warning(QStringLiteral("%1 of %2 with an unknown outcome: %3 on the cashier's word")
                     .arg(roadName(row.Road), row.Amount.toInvariantText(),
                          taken ? QStringLiteral("taken") : QStringLiteral("not taken")));
    // When taken, the row becomes a completed charge and keeps holding moved money. When not
    // taken, only the unknown flag is cleared, so the row stops holding moved money unless its
    // complete flag was already set.
    if (taken)
        return setOnRow(table, idFieldOf(row), row.Id, {{completeFieldOf(row), true}, {unknownFieldOf(row), false}});
    return setOnRow(table, idFieldOf(row), row.Id, {{unknownFieldOf(row), false}});
}

void LogPinOutcomeOnCashiersWord(Currency amount, qint64 orderId, bool paid, const QString &then)
{
    Log::warning(QStringLiteral("PIN payment of %1 for order %2 %3 on the cashier's word%4.")
                     .arg(amount.toInvariantText())
                     .arg(orderId)
                     .arg(paid ? QStringLiteral("recorded as paid") : QStringLiteral("not charged"),
                          then.isEmpty() ? QString() : QStringLiteral(": ") + then));
}

namespace {

// The cancel went through: the scope's payment rows go and its lines lose their charge.
void releaseScope(MemTable *payments, MemTable *lines, const TCardCancelScope &scope)
{
    if (payments && payments->isActive()) {
        // Each payment row is located again by id, so rows that are already gone are skipped.
        // Lines keep existing, but lose every charge flag, including InternalCardOk and the
        // book-back mark.
        for (qint64 id : scope.PaymentRowIds)
            removeRow(*payments, PaymentId, id);
    }
    if (lines && lines->isActive()) {
        for (qint64 id : scope.LineIds)
            setOnRow(*lines, LineId, id,
                     {{QStringLiteral("InternalCardIsComplete"), false},
                      {QStringLiteral("InternalCardChargeUnknown"), false},
                      {QStringLiteral("InternalCardOk"), false},
                      {BookBackUnknownField, false}});
    }
}

// The cancel's answer was lost: the scope's rows stay as money that moved, marked so the next
// try knows an earlier cancel may have gone through.
void markScopeUnknown(MemTable *payments, MemTable *lines, const TCardCancelScope &scope)
{
    if (payments && payments->isActive()) {
        // The mark goes on every row of the scope, not only the one the cashier picked. Any of
        // them then makes BookBackOutcomeUnknownIn true and sets BookBackUnknown on the next
        // scope.
        for (qint64 id : scope.PaymentRowIds)
            setOnRow(*payments, PaymentId, id, {{BookBackUnknownField, true}});
    }
    if (lines && lines->isActive()) {
        for (qint64 id : scope.LineIds)
            setOnRow(*lines, LineId, id, {{BookBackUnknownField, true}});
    }
}

} // namespace

void BookBackCardCharge(MemTable *payments, MemTable *lines, const TMovedMoneyRow &row,
                        const TBookBackContext &context, TBookBackDone done)
{
    // finish captures `done` by reference and is used only on the synchronous refusals below,
    // before `done` is moved into the service callback.
    auto finish = [&done](bool bookedBack, const QString &text) {
        if (done)
            done(bookedBack, text);
    };
    // Rejects terminal rows, rows of unknown card kind, and rows without a code, before any scope
    // is gathered or any call is made.
    if (row.Road == TBookBackRoad::Terminal || row.CardKind == TGiftCardKind::None || row.Reference.isEmpty())
        return finish(false, CardBookBackRefusedText(QStringLiteral("de kaart van deze betaling is niet bekend")));
    const TCardCancelScope scope = CardCancelScopeOf(row, payments, lines);
    // The cancel would also give back what the server holds as paid.
    if (scope.HeldByServer) {
        Log::warning(QStringLiteral("Book-back of %1 of order %2 refused: a charge on the card was handed to the server")
                         .arg(roadName(row.Road))
                         .arg(context.OrderId));
        return finish(false, CardBookBackHeldByServerText(row));
    }
    // The tables may be gone or changed when the answer comes: rows are found again by their ids.
    QPointer<MemTable> paymentRows(payments);
    QPointer<MemTable> lineRows(lines);
    CardsCancelCharge(
        row.CardKind, row.Reference, QString::number(context.OrderId),
        [paymentRows, lineRows, row, scope, context, done = std::move(done)](const TServerResult &result) {
            auto report = [&done](bool bookedBack, const QString &text) {
                if (done)
                    done(bookedBack, text);
            };
            QString how = QStringLiteral("cancelled at the card service");
            if (result.HasError()) {
                // After a cancel whose answer was lost, nothing left to cancel means it went through.
                const bool settled = scope.BookBackUnknown && !result.OutcomeUnknown
                                     && result.Message.trimmed() == NothingLeftToCancel;
                if (!settled) {
                    Log::warning(QStringLiteral("Book-back of %1 of order %2 %3: %4")
                                     .arg(roadName(row.Road))
                                     .arg(context.OrderId)
                                     .arg(result.OutcomeUnknown ? QStringLiteral("has an unknown outcome")
                                                                : QStringLiteral("refused"),
                                          result.Message));
                    // A definite refusal leaves the rows untouched. An unknown outcome marks the
                    // whole scope, so BookBackOutcomeUnknownIn reports true until a retry settles
                    // it.
                    if (!result.OutcomeUnknown)
                        return report(false, CardBookBackRefusedText(result.Message));
                    markScopeUnknown(paymentRows.data(), lineRows.data(), scope);
                    return report(false, CardBookBackUnknownText());
                }
                how = QStringLiteral("cancelled at the card service by an earlier cancel whose answer was lost "
                                     "(nothing left to cancel)");
            }
            // The log entry is written before the rows go, with the scope's summed amount and
            // charge count.
            recordInLog(row, context, how, scope);
            releaseScope(paymentRows.data(), lineRows.data(), scope);
            report(true, CardBookBackDoneText());
        });
}
