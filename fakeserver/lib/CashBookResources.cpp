/*
 * Keeps the cash books of the tills in state.cashBooks and answers the till's cash book resources.
 * These list books by period, fetch one with its payment rows, list the accounts, total the order
 * payments per payment type for a till and period, and save or delete a book. amountHeaders and
 * amountMember tie the eight amount names to the book's fields, and that one list drives the JSON,
 * the saving and the route rules alike. A book marked closed can no longer be saved or deleted.
 * New books take their id from state.lastCashBookId.
 */
#include "CashBookResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"
#include "FakeState.h"
#include "LoginResources.h"
#include "RequestReading.h"
#include "ServerDates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The order of these names is the order in which saveCashbook checks the amount headers and in
// which the rules and the JSON list them.
const QStringList &amountHeaders()
{
    static const QStringList names = {
        QStringLiteral("kasBegin"),         QStringLiteral("kasEind"),
        QStringLiteral("kasVerschilBegin"), QStringLiteral("kasVerschilEind"),
        QStringLiteral("kasVerschilSaldo"), QStringLiteral("kasOmzet"),
        QStringLiteral("theoretischeOmzet"), QStringLiteral("kasBedrag"),
    };
    return names;
}

QString *amountMember(FakeCashBook &book, const QString &name)
{
    // Callers pass only names from amountHeaders; any other name would land on kasBedrag.
    if (name == QLatin1String("kasBegin")) return &book.kasBegin;
    if (name == QLatin1String("kasEind")) return &book.kasEind;
    if (name == QLatin1String("kasVerschilBegin")) return &book.kasVerschilBegin;
    if (name == QLatin1String("kasVerschilEind")) return &book.kasVerschilEind;
    if (name == QLatin1String("kasVerschilSaldo")) return &book.kasVerschilSaldo;
    if (name == QLatin1String("kasOmzet")) return &book.kasOmzet;
    if (name == QLatin1String("theoretischeOmzet")) return &book.theoretischeOmzet;
    return &book.kasBedrag;
}

QString tillName(const FakeState &state, int tillId)
{
    const FakeTill *till = state.till(tillId);
    return till ? till->name : QString();
}

QString accountName(const FakeState &state, int accountId)
{
    // An account with no user gives an empty name, which saveCashbook takes as "not found", so a
    // user whose full name is empty is refused as well.
    for (const FakeUser &user : state.users) {
        if (user.id == accountId)
            return user.fullName;
    }
    return {};
}

// The book is taken by value because amountMember needs a non-const book.
QJsonObject bookJson(const FakeState &state, FakeCashBook book)
{
    QJsonObject json{
        {QStringLiteral("id"), book.id},
        {QStringLiteral("datumVan"), serverDateText(book.datumVan)},
        {QStringLiteral("datumTot"), serverDateText(book.datumTot)},
        {QStringLiteral("notities"), book.notities},
        {QStringLiteral("closedForEdit"), book.closed},
        {QStringLiteral("tilloraName"), tillName(state, book.tilloraId)},
    };
    for (const QString &name : amountHeaders())
        json.insert(name, amountJson(*amountMember(book, name)));
    const QStringList &suffixes = fakeCashCountSuffixes();
    for (int i = 0; i < suffixes.size(); ++i) {
        // The JSON names start with a lower-case "aantal", while saveCashbook reads headers
        // starting with "Aantal".
        json.insert(QStringLiteral("aantalBegin") + suffixes.at(i), book.begin.value(i));
        json.insert(QStringLiteral("aantalEind") + suffixes.at(i), book.end.value(i));
    }
    return json;
}

// The pointer points into state.cashBooks and is only valid until that list changes.
FakeCashBook *findBook(FakeState &state, int id)
{
    for (FakeCashBook &book : state.cashBooks) {
        if (book.id == id)
            return &book;
    }
    return nullptr;
}

// The period headers, sent as the server's wall-clock text.
bool readPeriod(const FakeRequest &request, QDateTime *from, QDateTime *to)
{
    *from = parseServerDate(request.header(QStringLiteral("fromDateTime")));
    *to = parseServerDate(request.header(QStringLiteral("toDateTime")));
    // Both headers are parsed, and the period holds only when both give valid dates.
    return from->isValid() && to->isValid();
}

// The "payments" field: a JSON array of {PaymentTypeId, Amount, TheoreticalAmount}.
std::optional<QList<FakeCashBookPayment>> readPayments(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Anything but a well-formed JSON array is rejected; an empty array "[]" is accepted and gives
    // no payment rows.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<FakeCashBookPayment> payments;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QStringLiteral("PaymentTypeId"));
        const QJsonValue amount = object.value(QStringLiteral("Amount"));
        const QJsonValue theoretical = object.value(QStringLiteral("TheoreticalAmount"));
        // An element that is not an object reads as an empty object, so its members are missing
        // and the whole list is rejected.
        if (!id.isDouble() || !amount.isDouble() || !theoretical.isDouble())
            return std::nullopt;
        const auto amountCentsOf = [](const QJsonValue &number) {
            // Each number goes through its text form into amountCents, so the amounts are checked
            // and stored the same way as header amounts.
            return amountCents(number.toVariant().toString());
        };
        const std::optional<qint64> counted = amountCentsOf(amount);
        const std::optional<qint64> recorded = amountCentsOf(theoretical);
        if (!counted || !recorded)
            return std::nullopt;
        payments.append({id.toInt(), amountText(*counted), amountText(*recorded)});
    }
    return payments;
}

FakeResponse saveCashbook(FakeState &state, const FakeRequest &request)
{
    // All three ids are required, and the till and the account must exist, before the book is
    // looked at.
    const std::optional<int> id = integerHeader(request, QStringLiteral("id"));
    const std::optional<int> tillId = integerHeader(request, QStringLiteral("tilloraId"));
    const std::optional<int> accountId = integerHeader(request, QStringLiteral("accountId"));
    if (!id || !tillId || !accountId)
        return refused(QStringLiteral("id, tilloraId en accountId zijn verplicht."));
    if (!state.till(*tillId))
        return refused(QStringLiteral("Kassa niet gevonden."));
    if (accountName(state, *accountId).isEmpty())
        return refused(QStringLiteral("Medewerker niet gevonden."));

    FakeCashBook book;
    // A positive id changes that book, and zero or a negative id creates one; for an existing book
    // the period headers are ignored.
    if (*id > 0) {
        const FakeCashBook *existing = findBook(state, *id);
        if (!existing)
            return refused(QStringLiteral("Kasboek niet gevonden."));
        if (existing->closed)
            return refused(QStringLiteral("Dit kasboek is afgedragen en kan niet meer worden gewijzigd."));
        book = *existing;
    } else {
        book.datumVan = parseServerDate(request.header(QStringLiteral("datumVan")));
        book.datumTot = parseServerDate(request.header(QStringLiteral("datumTot")));
        // A new book needs a valid period whose end lies after its start, so equal start and end
        // are refused.
        if (!book.datumVan.isValid() || !book.datumTot.isValid() || book.datumTot <= book.datumVan)
            return refused(QStringLiteral("De periode van het kasboek is ongeldig."));
    }
    book.tilloraId = *tillId;
    book.accountId = *accountId;
    // A single unreadable amount refuses the whole save; nothing is written to the state until all
    // checks below have passed.
    for (const QString &name : amountHeaders()) {
        const std::optional<qint64> cents = amountCents(request.header(name));
        if (!cents)
            return refused(name + QStringLiteral(" is geen bedrag."));
        *amountMember(book, name) = amountText(*cents);
    }
    const QStringList &suffixes = fakeCashCountSuffixes();
    for (int i = 0; i < suffixes.size(); ++i) {
        const std::optional<int> begin = integerHeader(request, QStringLiteral("AantalBegin") + suffixes.at(i));
        const std::optional<int> end = integerHeader(request, QStringLiteral("AantalEind") + suffixes.at(i));
        // Both counts are needed for every suffix and must not be negative.
        if (!begin || !end || *begin < 0 || *end < 0)
            return refused(QStringLiteral("De aantallen van het kasboek zijn ongeldig."));
        book.begin[i] = *begin;
        book.end[i] = *end;
    }
    const QString closed = request.header(QStringLiteral("closed"));
    // Only the exact texts "True" and "False" are accepted, case included.
    if (closed != QLatin1String("True") && closed != QLatin1String("False"))
        return refused(QStringLiteral("closed is geen True of False."));
    book.closed = closed == QLatin1String("True");
    book.notities = request.header(QStringLiteral("notities"));

    // The payment rows come from the form body, not from a header; a missing field gives empty
    // JSON, which readPayments rejects.
    const QHash<QString, QString> form = formFields(request.body);
    const QByteArray json = form.value(QStringLiteral("payments")).toUtf8();
    const std::optional<QList<FakeCashBookPayment>> payments = readPayments(json);
    if (!payments)
        return refused(QStringLiteral("payments is geen geldige lijst."));
    book.payments = *payments;
    // The raw text is kept next to the parsed rows.
    book.paymentsJson = json;

    // The book found at the start is looked up again to write the copy back, since it still exists
    // and nothing has changed the list in between.
    if (*id > 0) {
        *findBook(state, *id) = book;
    } else {
        // With lastCashBookId at 4, the new book gets id 5.
        book.id = ++state.lastCashBookId;
        state.cashBooks.append(book);
    }
    return FakeResponse::envelope(Notification::Information, QStringLiteral("Kasboek opgeslagen."),
                                  {{QStringLiteral("id"), book.id}});
}

// The cash book's save: its figures travel as headers, amounts and dates as they are, the
// payment rows as the form field "payments" of the body.
RouteRules saveCashbookRules()
{
    using namespace routerules;
    // The body is form-encoded, and the amount and count headers are appended from the same lists
    // that saveCashbook reads.
    RouteRules rules{{integer("id"), integer("accountId"), integer("tilloraId"), raw(date("datumVan")),
                      raw(date("datumTot")), text("notities"), flag("closed"), raw(text("cashBookOrderPaymentTypes"))},
                     "application/x-www-form-urlencoded"};
    for (const QString &name : amountHeaders())
        rules.headers.append(raw(HeaderRule{name, HeaderValue::Amount}));
    for (const QString &suffix : fakeCashCountSuffixes()) {
        rules.headers.append(HeaderRule{QStringLiteral("AantalBegin") + suffix, HeaderValue::Integer});
        rules.headers.append(HeaderRule{QStringLiteral("AantalEind") + suffix, HeaderValue::Integer});
    }
    return rules;
}

} // namespace

QHash<QString, QString> formFields(const QByteArray &body)
{
    QHash<QString, QString> fields;
    // Empty pieces between '&' are skipped, a pair without '=' gets an empty value, and a repeated
    // name keeps the last value, since QHash::insert replaces.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // '+' becomes a space before the percent decoding, so an encoded "%2B" still ends up as
        // '+'; "payments=%5B%5D" gives payments "[]".
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

void registerCashBookResources(FakeServer &server)
{
    using namespace routerules;
    const RouteRules period{{raw(date("fromDateTime")), raw(date("toDateTime"))}};
    const RouteRules byId{{integer("id")}};
    server.route(QStringLiteral("GET"), QStringLiteral("GetCashbooks"),
                 memberOnly(server, [](FakeState &state, const FakeRequest &request) {
                     QDateTime from;
                     QDateTime to;
                     if (!readPeriod(request, &from, &to))
                         return refused(QStringLiteral("De periode is ongeldig."));
                     QJsonArray books;
                     for (const FakeCashBook &book : std::as_const(state.cashBooks)) {
                         // A book falls in the period when its start lies at or after "from" and
                         // before "to".
                         if (book.datumVan >= from && book.datumVan < to)
                             books.append(bookJson(state, book));
                     }
                     // The server's way of saying "none": one book with id 0.
                     if (books.isEmpty())
                         books.append(bookJson(state, FakeCashBook{}));
                     return FakeResponse::envelope(Notification::Information, {}, {{QStringLiteral("cashBooks"), books}});
                 }),
                 period);
    server.route(QStringLiteral("GET"), QStringLiteral("GetCashbook"),
                 memberOnly(server, [](FakeState &state, const FakeRequest &request) {
                     const std::optional<int> id = integerHeader(request, QStringLiteral("id"));
                     const FakeCashBook *book = id ? findBook(state, *id) : nullptr;
                     if (!book)
                         return refused(QStringLiteral("Kasboek niet gevonden."));
                     QJsonArray payments;
                     // The payment rows are returned only by this resource, not by the list of
                     // books.
                     for (const FakeCashBookPayment &payment : book->payments)
                         payments.append(QJsonObject{{QStringLiteral("paymentTypeId"), payment.paymentTypeId},
                                                     {QStringLiteral("amount"), amountJson(payment.amount)},
                                                     {QStringLiteral("theoreticalAmount"), amountJson(payment.theoreticalAmount)}});
                     return FakeResponse::envelope(
                         Notification::Information, {},
                         {{QStringLiteral("cashBook"), bookJson(state, *book)},
                          {QStringLiteral("bedrijfsleider"),
                           QJsonObject{{QStringLiteral("id"), book->accountId},
                                       {QStringLiteral("name"), accountName(state, book->accountId)}}},
                          {QStringLiteral("tillora"), QJsonObject{{QStringLiteral("id"), book->tilloraId},
                                                                  {QStringLiteral("name"), tillName(state, book->tilloraId)}}},
                          {QStringLiteral("cashBookOrderPaymentTypes"), payments}});
                 }),
                 byId);
    server.route(QStringLiteral("GET"), QStringLiteral("GetAccounts"),
                 memberOnly(server, [](FakeState &state, const FakeRequest &) {
                     QJsonArray accounts;
                     // Every user is listed, with no filtering.
                     for (const FakeUser &user : std::as_const(state.users))
                         accounts.append(QJsonObject{{QStringLiteral("id"), user.id}, {QStringLiteral("name"), user.fullName}});
                     return FakeResponse::envelope(Notification::Information, {}, {{QStringLiteral("accountEnts"), accounts}});
                 }));
    server.route(QStringLiteral("GET"), QStringLiteral("OrderedPaymentTypes"),
                 memberOnly(server, [](FakeState &state, const FakeRequest &request) {
                     QDateTime from;
                     QDateTime to;
                     // The period and the till are both required.
                     const std::optional<int> tillId = integerHeader(request, QStringLiteral("tilloraIdPayments"));
                     if (!readPeriod(request, &from, &to) || !tillId)
                         return refused(QStringLiteral("Periode en kassa zijn verplicht."));
                     const QString till = tillName(state, *tillId);
                     QList<int> typeOrder;
                     QHash<int, qint64> cents;
                     for (const FakeOrderPayment &payment : std::as_const(state.orderPayments)) {
                         const FakeOrder *order = state.orders.order(payment.orderId);
                         // A till's turnover: its sales and the refunds of its book-backs; a test
                         // order is none.
                         const bool ofTill = order && (order->tillId != 0 ? order->tillId == *tillId
                                                                           : order->tilloraName == till);
                         // Only finished orders count, with their finish inside [from, to), and
                         // test orders are left out.
                         if (!ofTill || order->isTestOrder || !order->finished.isValid()
                             || order->finished < from || order->finished >= to)
                             continue;
                         // Payment types keep the order in which they first appear: type 1 at
                         // 10.00, type 3 at 5.00 and type 1 at 2.50 give the rows 1 → 12.50 and 3
                         // → 5.00.
                         if (!cents.contains(payment.paymentTypeId))
                             typeOrder.append(payment.paymentTypeId);
                         cents[payment.paymentTypeId] += amountCents(payment.amount).value_or(0);
                     }
                     QJsonArray rows;
                     for (const int typeId : std::as_const(typeOrder))
                         rows.append(QJsonObject{{QStringLiteral("paymentTypeId"), typeId},
                                                 {QStringLiteral("amount"), moneyJson(cents.value(typeId))}});
                     return FakeResponse::envelope(Notification::Information, {}, {{QStringLiteral("orderPayments"), rows}});
                 }),
                 {{raw(date("fromDateTime")), raw(date("toDateTime")), integer("tilloraIdPayments")}});
    server.route(QStringLiteral("POST"), QStringLiteral("SaveCashbook"), memberOnly(server, saveCashbook),
                 saveCashbookRules());
    server.route(QStringLiteral("POST"), QStringLiteral("DeleteCashbook"),
                 memberOnly(server, [](FakeState &state, const FakeRequest &request) {
                     const std::optional<int> id = integerHeader(request, QStringLiteral("id"));
                     const FakeCashBook *book = id ? findBook(state, *id) : nullptr;
                     if (!book)
                         return refused(QStringLiteral("Kasboek niet gevonden."));
                     if (book->closed)
                         return refused(QStringLiteral("Een afgedragen kasboek kan niet worden verwijderd."));
                     // Every book with this id is removed, and only after the closed check above.
                     state.cashBooks.removeIf([&](const FakeCashBook &b) { return b.id == *id; });
                     return FakeResponse::envelope(Notification::Information);
                 }),
                 byId);
}
