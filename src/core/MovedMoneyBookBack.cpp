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

QString idFieldOf(const TMovedMoneyRow &row)
{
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

void recordInLog(const TMovedMoneyRow &row, const TBookBackContext &context, const QString &how)
{
    const QString reference = row.Road == TBookBackRoad::Terminal ? row.Reference : MaskCardCode(row.Reference);
    Log::warning(QStringLiteral("Booked back before commit: %1 of order %2, amount %3, reference %4, user %5, at %6: %7")
                     .arg(roadName(row.Road))
                     .arg(context.OrderId)
                     .arg(row.Amount.toInvariantText(), reference.isEmpty() ? QStringLiteral("-") : reference,
                          context.User, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), how));
}

// Writes `values` on the row of `id` through a cursor of its own; false when it is gone.
bool setOnRow(MemTable &table, const QString &idField, qint64 id, const QList<QPair<QString, QVariant>> &values)
{
    MemTable row;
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
    moved.Road = externalType > 0 ? TBookBackRoad::CardPayment : TBookBackRoad::Terminal;
    moved.Id = payments.valueAt(row, PaymentId).toLongLong();
    moved.OutcomeUnknown = payments.valueAt(row, QStringLiteral("ExternalChargeUnknown")).toBool();
    moved.Amount = payments.valueAt(row, QStringLiteral("Amount")).value<Currency>();
    if (moved.Road == TBookBackRoad::Terminal) {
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
    moved.Amount = Currency::fromCents(lines.valueAt(row, QStringLiteral("InternalCardAmountPerUnit")).toInt());
    moved.Reference = lines.valueAt(row, QStringLiteral("ExternalRef1")).toString().trimmed();
    moved.CardKind = TGiftCardKind::VeltrixWalletAsUnit;
    return moved;
}

QString BookBackNeedsRightText()
{
    return QStringLiteral("Alleen een gebruiker met het recht Terugboeken kan een betaling terugboeken.");
}

QString TerminalBookBackQuestion(const TMovedMoneyRow &row)
{
    const QString reference = row.Reference.isEmpty() ? QStringLiteral("onbekend") : row.Reference;
    return QStringLiteral("Boek %1 eerst terug op de pinterminal zelf (terminalreferentie: %2).\n\n"
                          "Is het bedrag op de pinterminal teruggeboekt?")
        .arg(row.Amount.toDisplayText(), reference);
}

QString CardBookBackQuestion(const TMovedMoneyRow &row)
{
    return QStringLiteral("De afwaardering van %1 op kaart \"%2\" wordt bij de kaartenservice geannuleerd.\n\n"
                          "Wilt u deze betaling terugboeken?")
        .arg(row.Amount.toDisplayText(), row.Reference);
}

QString CardBookBackRefusedText(const QString &reason)
{
    QString text = QStringLiteral("Het terugboeken op de kaart is niet gelukt");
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
    if (taken)
        return setOnRow(table, idFieldOf(row), row.Id, {{completeFieldOf(row), true}, {unknownFieldOf(row), false}});
    return setOnRow(table, idFieldOf(row), row.Id, {{unknownFieldOf(row), false}});
}

void BookBackCardCharge(MemTable &table, const TMovedMoneyRow &row, const TBookBackContext &context,
                        TBookBackDone done)
{
    auto finish = [&done](bool bookedBack, const QString &text) {
        if (done)
            done(bookedBack, text);
    };
    if (row.Road == TBookBackRoad::Terminal || row.CardKind == TGiftCardKind::None || row.Reference.isEmpty())
        return finish(false, CardBookBackRefusedText(QStringLiteral("de kaart van deze betaling is niet bekend")));
    // The table may be gone or changed when the answer comes: the row is found again by its id.
    QPointer<MemTable> rows(&table);
    CardsCancelCharge(row.CardKind, row.Reference, QString::number(context.OrderId),
                      [rows, row, context, done = std::move(done)](const TServerResult &result) {
                          auto report = [&done](bool bookedBack, const QString &text) {
                              if (done)
                                  done(bookedBack, text);
                          };
                          if (result.HasError()) {
                              Log::warning(QStringLiteral("Book-back of %1 of order %2 refused: %3")
                                               .arg(roadName(row.Road))
                                               .arg(context.OrderId)
                                               .arg(result.Message));
                              const QString reason = result.OutcomeUnknown
                                                         ? QStringLiteral("het antwoord van de kaartenservice kwam "
                                                                          "niet (goed) aan; probeer het opnieuw")
                                                         : result.Message;
                              return report(false, CardBookBackRefusedText(reason));
                          }
                          recordInLog(row, context, QStringLiteral("cancelled at the card service"));
                          if (!rows || !rows->isActive())
                              return report(true, CardBookBackDoneText());
                          if (row.Road == TBookBackRoad::CardPayment) {
                              removeRow(*rows, PaymentId, row.Id);
                              return report(true, CardBookBackDoneText());
                          }
                          // The service gave back every charge of this order on the card.
                          MemTable all;
                          all.cloneCursor(*rows);
                          QList<qint64> lineIds;
                          for (int at = 0; at < all.recordCount(); ++at) {
                              if (OrderLineHoldsMovedMoney(all, at)
                                  && all.valueAt(at, QStringLiteral("ExternalRef1")).toString().trimmed()
                                         == row.Reference)
                                  lineIds.append(all.valueAt(at, LineId).toLongLong());
                          }
                          for (qint64 id : std::as_const(lineIds))
                              setOnRow(*rows, LineId, id,
                                       {{QStringLiteral("InternalCardIsComplete"), false},
                                        {QStringLiteral("InternalCardChargeUnknown"), false},
                                        {QStringLiteral("InternalCardOk"), false}});
                          report(true, CardBookBackDoneText());
                      });
}
