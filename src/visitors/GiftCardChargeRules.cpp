/*
 * Turns one answer of the "ChargeGiftCard" resource into a charge outcome, and builds the texts
 * the cashier sees after a charge. ReadChargeAnswer sorts each answer into Charged, Refused or
 * Unknown. The caller turns that outcome into a status block or a message. The helpers in the
 * anonymous namespace read JSON members without regard to case and lay out one status line. No
 * state is shared between calls.
 */
#include "visitors/GiftCardChargeRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Every status line ends in this break, and every block ends in one more, which leaves the empty
// line after a block.
const QString Break = QStringLiteral("\n");

// Walks every key and compares it without regard to case, so "chargeamount" and "ChargeAmount"
// both match; the first match in the object's iteration order wins. An absent member gives an
// undefined value, which reads as false, empty text or, through currencyMember, zero.
QJsonValue memberOf(const QJsonObject &object, const QString &name)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// An absent member and a value that Currency::fromJson cannot read both become a zero Currency, so
// a malformed amount never stops the answer from being read.
Currency currencyMember(const QJsonObject &object, const QString &name)
{
    return Currency::fromJson(memberOf(object, name)).value_or(Currency());
}

// Label, value, then a blank before the break, as the header describes for each value.
QString valueLine(const QString &label, const QString &value)
{
    return label + value + QStringLiteral(" ") + Break;
}

} // namespace

// The checks run from least to most informative. Any failure before the JSON is read leaves
// Outcome at its default, Unknown, because the charge may have gone through. Only a readable 200
// answer decides, through its HasError member.
TChargeAnswer ReadChargeAnswer(int status, const QByteArray &body, const QString &transportError)
{
    TChargeAnswer answer;
    // Status 0 with no error text still counts as no answer, and gets a reason of its own so that
    // Reason is never empty here.
    if (!transportError.isEmpty() || status == 0) {
        answer.Reason = transportError.isEmpty() ? QStringLiteral("Geen antwoord van de server.") : transportError;
        return answer;
    }
    if (status != 200) {
        answer.Reason = QStringLiteral("De server antwoordde met status %1.").arg(status);
        return answer;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body that parses but is not an object, such as a bare array, counts as unreadable too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        answer.Reason = QStringLiteral("Het antwoord van de server is onleesbaar.");
        return answer;
    }
    const QJsonObject object = document.object();
    TChargeResult &r = answer.Result;
    r.ChargeAmount = currencyMember(object, QStringLiteral("ChargeAmount"));
    r.PrevBalance = currencyMember(object, QStringLiteral("PrevBalance"));
    r.CurrentBalance = currencyMember(object, QStringLiteral("CurrentBalance"));
    r.HasError = memberOf(object, QStringLiteral("HasError")).toBool();
    r.HasMessage = memberOf(object, QStringLiteral("HasMessage")).toBool();
    r.Message = memberOf(object, QStringLiteral("Message")).toString();
    // A 200 answer without a HasError member reads as false and is treated as Charged.
    if (r.HasError) {
        answer.Outcome = TChargeOutcome::Refused;
        answer.Reason = r.Message;
        return answer;
    }
    answer.Outcome = TChargeOutcome::Charged;
    return answer;
}

QString PaymentChargeStatusBlock(const QString &code, Currency charged, Currency previous, Currency current)
{
    return valueLine(QStringLiteral("Afwaardering kaart: "), code)
         + valueLine(QStringLiteral("Afwaardering: "), charged.toDisplayText())
         + valueLine(QStringLiteral("Vorig: "), previous.toDisplayText())
         + valueLine(QStringLiteral("Nieuw: "), current.toDisplayText()) + Break;
}

QString UnitChargeStatusBlock(const QString &code, Currency previous, Currency current, int unitCents)
{
    return valueLine(QStringLiteral("Afwaardering kaart: "), code)
         + valueLine(QStringLiteral("Vorig: "), UnitsText(previous, unitCents))
         + valueLine(QStringLiteral("Nieuw: "), UnitsText(current, unitCents)) + Break;
}

// A zero or negative unit amount would divide by zero or give a meaningless count, so the result
// is empty text instead.
QString UnitsText(Currency balance, int unitCents)
{
    if (unitCents <= 0)
        return {};
    // The quotient to four decimals, worked out on the integers (no binary fractions).
    const __int128 units = static_cast<__int128>(balance.raw()) * Currency::Scale / (static_cast<__int128>(unitCents) * 100);
    // The 128-bit product cannot overflow, but the quotient must fit the 64-bit raw value of a
    // Currency. An out-of-range result gives empty text rather than a wrapped number. For example,
    // a balance of 7,00 with 200-cent units gives 3.5 units, shown as "3,5".
    if (units > INT64_MAX || units < INT64_MIN)
        return {};
    QString text = Currency::fromRaw(static_cast<int64_t>(units)).toPlainText();
    text.replace(u'.', u',');
    return text;
}

// The <br> tags separate the card line from the server's own message.
QString ChargeRefusedText(const QString &code, const QString &serverMessage)
{
    return QStringLiteral("Controleer de transactie. Een fout heeft plaatsgevonden bij het afwaarderen van kaart: \"")
         + code + QStringLiteral("\"<br><br>") + serverMessage;
}

QString ChargeUnknownText(const QString &code, const QString &reason)
{
    return QStringLiteral("Controleer de transactie. Het is niet bekend of kaart \"") + code
         + QStringLiteral("\" is afgewaardeerd: er kwam geen duidelijk antwoord van de server.<br><br>") + reason
         + QStringLiteral("<br><br>De kaart wordt niet opnieuw afgewaardeerd zonder dat u dat bevestigt.");
}

QString UnitWithoutAmountText(const QString &code)
{
    return QStringLiteral("Van strippenkaart \"") + code
         + QStringLiteral("\" is het bedrag per strip niet bekend. Er is niets afgewaardeerd; scan de kaart opnieuw.");
}
