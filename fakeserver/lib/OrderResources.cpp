/*
 * Serves the till's order routes: adding and discarding lines, committing with payments, booking
 * lines back, setting ticket status, looking up order ids and details, and releasing bar tables.
 * Every handler is wrapped in memberOnly. Each one first parses its headers and body and answers
 * refused(...) at the first bad value, then hands the change to the fakeorders functions on the
 * shared FakeState, then builds its answer from the state as it stands afterwards.
 * appendOrderDetails writes order lines straight to bytes through JsonRowWriter.
 * orderDetailsMember defers that writing into the envelope, and orderDetailsJson parses the bytes
 * back into a QJsonArray. A commit's answer also carries print text and Base64 PDFs built from the
 * committed order.
 */
#include "OrderResources.h"

#include "FakeMoney.h"
#include "FakePdf.h"
#include "DemoLoginData.h"
#include "FakeServer.h"
#include "JsonRowWriter.h"
#include "HorecaResources.h"
#include "RequestReading.h"
#include "LoginResources.h"
#include "ServerDates.h"
#include "VisitorResources.h"

#include <QHash>
#include <QSet>
#include <QJsonDocument>

#include <optional>

namespace {

// The till sends amounts as JSON numbers with at most two decimals.
int centsOf(const QJsonValue &value)
{
    // Rounds instead of truncating. For example, 0.29 * 100 is 28.999999999999996 as a double,
    // which rounds to 29 cents where int() would give 28. A value that is not a number gives 0.
    return int(qRound64(value.toDouble() * 100));
}

// The till writes its flags as "True" / "False"; anything else is a broken request.
std::optional<bool> flagHeader(const FakeRequest &request, const QString &name)
{
    // The match is exact and case-sensitive, so "true" or a missing header both give std::nullopt.
    const QString value = request.header(name);
    if (value == QLatin1String("True"))
        return true;
    if (value == QLatin1String("False"))
        return false;
    return std::nullopt;
}

// "12,13,14"; std::nullopt when a part is not a number.
std::optional<QList<int>> idList(const QString &text)
{
    // An empty or whitespace-only header gives an empty list, not std::nullopt.
    QList<int> ids;
    if (text.trimmed().isEmpty())
        return ids;
    // Each part is trimmed before parsing, so "12, 13" is read as 12 and 13. An empty part, as in
    // "12,,13" or "12,", makes the whole list std::nullopt.
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

// The till modes accepted by exact name. Handlers refuse any other TilloraMode value before
// reading the rest of the request.
bool isTilloraModeName(const QString &name)
{
    static const QStringList names = {
        "VerkopenNormaal", "VerkopenOpNaam", "Afhalen", "AfhalenReservering", "TerugboekenBM",
        "TerugboekenReservering", "PasScannedAutoSelectOn", "PasScannedAutoSelectOff", "PasScannedButInvalid",
        "Init", "Afgehaald", "IsTeruggeboekt", "IsTeruggeboektAndNietAfgehaald"};
    return names.contains(name);
}

// The accepted ticket printer kinds. Of these, commitOrder treats "ETicket" and "NoPrinter"
// differently when choosing what to return for printing.
bool isTicketManagerTypeName(const QString &name)
{
    static const QStringList names = {"Boca", "ETicket", "Bon", "HorecaBon", "NoPrinter", "AdyenBon", "AdyenHoreca"};
    return names.contains(name);
}

// A closed table booking still names the tables it had, so the till can say it was closed.
QJsonArray horecaTablesJson(const FakeOrder *order)
{
    // A null order, for example when the order id is unknown, gives an empty array.
    QJsonArray rows;
    if (!order)
        return rows;
    for (const FakeHorecaTable &table : order->horecaBookingClosed ? order->closedHorecaTables : order->horecaTables)
        rows.append(QJsonObject{{"Id", table.id}, {"TableName", table.tableName}, {"SeatCount", table.seatCount},
                                {"SortOrder", table.sortOrder}});
    return rows;
}

QString paymentTypeName(const FakeState &state, int paymentTypeId)
{
    // A linear search of the preloaded paymentTypes; the first row whose id matches wins. An id
    // that is not listed gives an empty name.
    for (const QJsonValue &row : state.preloadContext.value("paymentTypes").toArray()) {
        if (row.toObject().value("id").toInt() == paymentTypeId)
            return row.toObject().value("name").toString();
    }
    return QString();
}

// The orders the till may touch are open or finished ones it names by id.
std::optional<int> orderIdHeader(const FakeRequest &request, const char *name = "orderId")
{
    // The header name defaults to "orderId". deleteFromHorecaTableOrders passes "OrderId" instead.
    return integerHeader(request, QString::fromLatin1(name));
}

// ------------------------------------------------------------------------------ resources

FakeResponse addOrderItem(FakeState &state, const FakeRequest &request)
{
    // The checks run in this order: body, mode, IsWaitingList, VisitorId, PromoCodes. The first
    // one that fails decides the refusal text.
    const QJsonDocument body = request.json();
    if (!body.isObject())
        return refused(QStringLiteral("De orderregel ontbreekt of is geen JSON-object."));
    if (!isTilloraModeName(request.header(QStringLiteral("TilloraMode"))))
        return refused(QStringLiteral("Onbekende kassamodus."));
    if (!flagHeader(request, QStringLiteral("IsWaitingList")))
        return refused(QStringLiteral("IsWaitingList moet True of False zijn."));
    const std::optional<int> visitorId = integerHeader(request, QStringLiteral("VisitorId"));
    if (!visitorId)
        return refused(QStringLiteral("VisitorId is geen getal."));
    const QString promoCodes = request.header(QStringLiteral("PromoCodes"));
    // An empty PromoCodes header is allowed. A non-empty one must parse as a JSON array.
    const QJsonDocument promoList = QJsonDocument::fromJson(promoCodes.toUtf8());
    if (!promoCodes.isEmpty() && !promoList.isArray())
        return refused(QStringLiteral("PromoCodes is geen JSON-lijst."));

    const QJsonObject o = body.object();
    fakeorders::AddItem item;
    // Missing or mistyped members are not refused here; they become 0, an empty string or false.
    item.orderId = o.value("orderId").toInt();
    item.count = o.value("count").toInt();
    item.ticketTypeId = o.value("ticketTypeId").toInt();
    item.rankId = o.value("rankId").toInt();
    item.salePriceCents = centsOf(o.value("salePrice"));
    item.showId = o.value("showId").toInt();
    item.extraInfo = o.value("extraInfo").toString();
    item.capacityIsUnlimited = o.value("capacityIsUnlimited").toBool();
    item.doUpdateExisting = o.value("doUpdateExisting").toBool();
    item.orgOrderDetailId = o.value("orgOrderDetailId").toInt();
    item.externalTypeId = o.value("externalTypeId").toInt();
    item.externalRef1 = o.value("externalRef1").toString();
    item.externalRef2 = o.value("externalRef2").toString();
    item.discountedDealId = o.value("discountedDealId").toInt();
    item.revenueType = o.value("revenueType").toInt();
    item.isShopProduct = o.value("isShopProduct").toBool();
    item.visitorId = *visitorId;
    item.ticketName = o.value("ticketname").toString();
    // A code counts as personal only when it has an explicit IsGlobalPromoCode false, because a
    // missing flag reads as true. For example,
    // [{"Value":"A"},{"Value":"B","IsGlobalPromoCode":false}] yields only B.
    for (const QJsonValue &promo : promoList.array()) {
        if (!promo.toObject().value("IsGlobalPromoCode").toBool(true))
            item.personalPromoCodes.append(promo.toObject().value("Value").toString());
    }
    // Seats stay as text ids split on commas. An empty header means the line has no seats.
    const QString seats = request.header(QStringLiteral("SeatsIdCsv")).trimmed();
    if (!seats.isEmpty())
        item.seats = seats.split(u',');

    // A seat already taken is refused before the line is made, as the server does.
    if (const QString taken = fakeseats::checkSeatsNotTaken(state, item.showId, item.seats); !taken.isEmpty())
        return refused(taken);
    if (!item.seats.isEmpty()) {
        const FakeShow *show = state.programme.show(item.showId);
        const FakeTicketType *type = show ? show->ticketType(item.ticketTypeId) : nullptr;
        // Sellability is checked against the ticket type's own rank when it has one (rankId > 0),
        // and otherwise against the rank the line names. For example, a type with rank 3 sold as
        // rank 1 is checked against rank 3.
        const int rankId = type && type->rankId > 0 ? type->rankId : item.rankId;
        if (const QString refusal = fakeseats::checkSeatsSellable(state, item.showId, rankId, item.seats); !refusal.isEmpty())
            return refused(refusal);
    }

    // addItem writes the id of the order the line went into. The answer reads capacities, tables
    // and lines from that order.
    int orderId = 0;
    const QString refusal = fakeorders::addItem(state, item, &orderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    // Capacities are read after the add, so the counts the till receives already include the new
    // line.
    QJsonObject answer{{"capacitiesAvailable", capacitiesJson(state, item.showId)},
                       {"horecaTables", horecaTablesJson(state.orders.order(orderId))}};
    // A bar line changes the bar's stock: the till refreshes its product matrix from this.
    if (state.horeca.isShopTicketType(item.ticketTypeId))
        answer.insert("shopProducts", shopProductsJson(state));
    return FakeResponse::envelope(answer, {orderDetailsMember(state, orderId)});
}

FakeResponse discardOrder(FakeState &state, const FakeRequest &request)
{
    // Both headers must parse. The capacities returned are those of activeShowId, not necessarily
    // a show of the discarded order.
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<int> showId = integerHeader(request, QStringLiteral("activeShowId"));
    if (!orderId || !showId)
        return refused(QStringLiteral("orderId en activeShowId moeten getallen zijn."));
    const QString refusal = fakeorders::discardOrder(state, *orderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    return FakeResponse::envelope(Notification::Information, {}, {{"capacitiesAvailable", capacitiesJson(state, *showId)}});
}

FakeResponse discardOrderItems(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<int> showId = integerHeader(request, QStringLiteral("activeShowId"));
    // An empty includedOrderDetailIds header passes as an empty list and is still handed to
    // fakeorders::discardOrderItems.
    const std::optional<QList<int>> ids = idList(request.header(QStringLiteral("includedOrderDetailIds")));
    if (!orderId || !showId || !ids)
        return refused(QStringLiteral("De te verwijderen regels zijn onleesbaar."));
    const QString refusal = fakeorders::discardOrderItems(state, *orderId, *ids);
    if (!refusal.isEmpty())
        return refused(refusal);
    return FakeResponse::envelope({{"capacitiesAvailable", capacitiesJson(state, *showId)}},
                                  {orderDetailsMember(state, *orderId)});
}

// The order's tickets: those of the lines named, or all when none are named.
QList<const FakeOrderLine *> ticketLines(FakeState &state, int orderId, const QSet<int> &only)
{
    QList<const FakeOrderLine *> tickets;
    for (const FakeOrderLine *line : fakeorders::linesOf(state, orderId)) {
        if (!line->isProduct && (only.isEmpty() || only.contains(line->orderItemId)))
            tickets.append(line);
    }
    return tickets;
}

// The print data the till routes by ticket printer kind: one "<p>" part per ticket.
QString ticketPrintData(FakeState &state, int orderId, const QSet<int> &only)
{
    // Each ticket adds "<p>title|ticket type|barcode|price". A ticket whose show is unknown gets
    // an empty title, and an order with no tickets gives an empty string.
    QString data;
    for (const FakeOrderLine *line : ticketLines(state, orderId, only)) {
        const FakeShow *show = state.programme.show(line->showId);
        data += QStringLiteral("<p>%1|%2|%3|%4").arg(show ? show->title : QString(), line->ticketTypeName,
                                                    fakeorders::lineState(state, line->orderItemId).barcode,
                                                    moneyJson(line->salePriceCents).toVariant().toString());
    }
    return data;
}

// The bill the till sends to its receipt printer: one line per order line, then the payments
// and the total, closed by one "<p>".
QString billPrintData(FakeState &state, int orderId)
{
    // The first three lines are the venue name, the order number and a blank line.
    QStringList lines = {QStringLiteral("Theater De Demo"), QStringLiteral("Bestelling %1").arg(orderId), QString()};
    qint64 totalCents = 0;
    for (const FakeOrderLine *line : fakeorders::linesOf(state, orderId)) {
        const FakeShow *show = state.programme.show(line->showId);
        const QString what = line->isProduct || !show ? line->ticketTypeName : show->title + QStringLiteral(" ") + line->ticketTypeName;
        // Count times price is computed in qint64 so that large totals cannot overflow int. For
        // example, 3 x 1250 cents gives 3750, which goes to amountText and into the total.
        lines << QStringLiteral("%1 x %2  %3").arg(line->count).arg(what, amountText(qint64(line->salePriceCents) * line->count));
        totalCents += qint64(line->salePriceCents) * line->count;
    }
    lines << QString() << QStringLiteral("Totaal  %1").arg(amountText(totalCents));
    for (const FakeOrderPayment &payment : state.orderPayments) {
        if (payment.orderId == orderId)
            lines << QStringLiteral("Betaald (%1)  %2").arg(payment.paymentTypeId).arg(payment.amount);
    }
    // Lines are joined with CRLF, and one final "\r\n<p>" closes the whole bill.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n<p>");
}

// The tickets as one PDF (e-tickets) and the invoice of the order, both Base64 as the server
// sends them.
QString eTicketsPdf(FakeState &state, int orderId, const QSet<int> &only)
{
    QStringList lines = {QStringLiteral("E-tickets bestelling %1").arg(orderId)};
    for (const FakeOrderLine *line : ticketLines(state, orderId, only)) {
        const FakeShow *show = state.programme.show(line->showId);
        lines << QStringLiteral("%1 %2 %3").arg(show ? show->title : QString(), line->ticketTypeName,
                                               fakeorders::lineState(state, line->orderItemId).barcode);
    }
    // The first line becomes the PDF's title and the rest its body. The PDF bytes are
    // Base64-encoded, so Latin-1 conversion loses nothing.
    return QString::fromLatin1(fakePdfDocument(lines.value(0), lines.mid(1)).toBase64());
}

QString invoicePdf(FakeState &state, int orderId)
{
    // Reuses the bill text: removing "<p>" and splitting on CRLF gives back the bill's lines, with
    // an empty last line from the closing CRLF. "Factuur" is prepended as the title, so the venue
    // line becomes the first body line.
    QStringList lines = billPrintData(state, orderId).remove(QStringLiteral("<p>")).split(QStringLiteral("\r\n"));
    lines.prepend(QStringLiteral("Factuur"));
    return QString::fromLatin1(fakePdfDocument(lines.value(0), lines.mid(1)).toBase64());
}

// A pass product sold to a visitor becomes that visitor's pass, valid for a year from today;
// the answer names the new pass so the till can print it. 0 when the order sold none.
int passOfCommit(FakeState &state, int orderId, int visitorId)
{
    // A visitor id of 0 or less creates no pass.
    if (visitorId <= 0)
        return 0;
    QList<int> passProducts;
    // Pass product ids come from demoPreloadContext(), not from the state's preloadContext.
    for (const QJsonValue &row : demoPreloadContext().value(QStringLiteral("passProducts")).toArray())
        passProducts << row.toObject().value(QStringLiteral("productId")).toInt();
    const FakeOrderLine *sold = nullptr;
    // If the order has several pass lines, the last one decides the pass, and at most one pass is
    // created per commit.
    for (const FakeOrderLine *line : fakeorders::linesOf(state, orderId)) {
        if (line->isProduct && passProducts.contains(line->ticketTypeId))
            sold = line;
    }
    FakeVisitor *visitor = nullptr;
    for (FakeVisitor &v : state.visitors) {
        if (v.id == visitorId)
            visitor = &v;
    }
    if (!sold || !visitor)
        return 0;
    // The new id is one above the highest pass id of any visitor, starting at 1. For example,
    // existing ids 3 and 7 give 8.
    int nextId = 1;
    for (const FakeVisitor &v : state.visitors) {
        for (const FakeVisitorPass &pass : v.passes)
            nextId = qMax(nextId, pass.id + 1);
    }
    FakeVisitorPass pass;
    pass.id = nextId;
    pass.title = sold->ticketTypeName;
    pass.barcodePreChars = QStringLiteral("PAS");
    // The number is zero-padded to seven digits, so id 8 gives "PAS0000008".
    pass.barcode = QStringLiteral("PAS%1").arg(nextId, 7, 10, QLatin1Char('0'));
    // Valid from today at 00:00 until the same date next year at 23:59:59.
    pass.validFrom = QDateTime(QDate::currentDate(), QTime(0, 0));
    pass.validTo = QDateTime(QDate::currentDate().addYears(1), QTime(23, 59, 59));
    visitor->passes.append(pass);
    return pass.id;
}

// What the commit's answer says happened: 2 for a reservation (with its ReservationId), 0 for
// an order that is finished. 1 (paid by an authorisation still to be settled) the fake never
// gives, and a waiting-list entry, for which no answer is named, it answers 0 like a
// finished order: both are the server's own choices.
int transactionStatusOf(int orderStatus)
{
    return orderStatus == 2 ? 2 : 0;
}

// A payment by wallet (external type 2) or cinema voucher (10) stands only when the card was
// charged for this order by at least that much; the till charges before it commits.
QString unchargedCardPayment(const FakeState &state, const fakeorders::Commit &commit)
{
    // Only payments with external type 2 or 10 and a positive amount are checked. The first one
    // that falls short decides the refusal.
    for (const fakeorders::Commit::Payment &payment : commit.payments) {
        if ((payment.externalTypeId != 2 && payment.externalTypeId != 10) || payment.amountCents <= 0)
            continue;
        qint64 chargedCents = 0;
        for (const FakeCardCharge &charge : state.cards.charges) {
            // A voucher payment (10) counts charges of kind 0, and a wallet payment (2) counts
            // kinds 2 and 3. A charge only counts if it is not cancelled, belongs to this order,
            // and its card code matches the trimmed externalRef1 ignoring case. For example, a
            // 2000-cent payment passes with charges of 1500 and 500, and is refused if one of them
            // is cancelled.
            const bool sameKind = payment.externalTypeId == 10 ? charge.kind == 0 : (charge.kind == 2 || charge.kind == 3);
            if (sameKind && !charge.cancelled && charge.orderId == commit.orderId
                && charge.cardCode.compare(payment.externalRef1.trimmed(), Qt::CaseInsensitive) == 0)
                chargedCents += charge.takenCents;
        }
        if (chargedCents < payment.amountCents)
            return QStringLiteral("De betaling met kaart %1 (%2) is niet van de kaart afgeschreven.")
                .arg(payment.externalRef1, amountText(payment.amountCents));
    }
    return QString();
}

FakeResponse commitOrder(FakeState &state, const FakeRequest &request)
{
    // The mode and printer kind must be known names before any number or JSON is read.
    if (!isTilloraModeName(request.header(QStringLiteral("tilloraMode"))))
        return refused(QStringLiteral("Onbekende kassamodus."));
    if (!isTicketManagerTypeName(request.header(QStringLiteral("ticketManagerType"))))
        return refused(QStringLiteral("Onbekende soort ticketprinter."));
    const std::optional<bool> needHardcopy = flagHeader(request, QStringLiteral("needHardcopy"));
    // This loop refuses a missing or malformed needHardcopy, so the later *needHardcopy
    // dereferences only run on a real value. The same goes for isTestOrder.
    for (const char *flag : {"needHardcopy", "needAddressHardCopy", "sendMail", "isTestOrder"}) {
        if (!flagHeader(request, QString::fromLatin1(flag)))
            return refused(QStringLiteral("%1 moet True of False zijn.").arg(QString::fromLatin1(flag)));
    }
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<int> visitorId = integerHeader(request, QStringLiteral("VisitorId"));
    if (!orderId || !visitorId)
        return refused(QStringLiteral("orderId en VisitorId moeten getallen zijn."));
    // orderPayments comes as a JSON text header, and the lines come as a JSON array body that must
    // not be empty.
    const QJsonDocument payments = QJsonDocument::fromJson(request.header(QStringLiteral("orderPayments")).toUtf8());
    if (!payments.isArray())
        return refused(QStringLiteral("orderPayments is geen JSON-lijst."));
    const QJsonDocument lines = request.json();
    if (!lines.isArray())
        return refused(QStringLiteral("includedOrderDetails is geen JSON-lijst."));
    if (lines.array().isEmpty())
        return refused(QStringLiteral("Er zijn geen orderregels om af te ronden."));

    fakeorders::Commit commit;
    commit.orderId = *orderId;
    commit.visitorId = *visitorId;
    commit.visitorName = request.header(QStringLiteral("visitorName"));
    commit.tilloraName = request.header(QStringLiteral("tilloraName"));
    commit.accountName = request.header(QStringLiteral("accountName"));
    commit.tillId = state.session.tillId;
    commit.isTestOrder = *flagHeader(request, QStringLiteral("isTestOrder"));
    // Rebook lines keep their own order id together with their item id. Every other line is named
    // by orderItemId alone.
    for (const QJsonValue &value : lines.array()) {
        const QJsonObject line = value.toObject();
        if (line.value("isRebook").toBool())
            commit.rebookLines.append({line.value("orderId").toInt(), line.value("orderItemId").toInt()});
        else
            commit.orderItemIds.append(line.value("orderItemId").toInt());
    }
    for (const QJsonValue &value : payments.array()) {
        const QJsonObject p = value.toObject();
        commit.payments.append({p.value("paymentTypeId").toInt(), centsOf(p.value("amount")),
                                p.value("externalTypeId").toInt(), p.value("externalRef1").toString(),
                                p.value("externalRef2").toString()});
    }
    // The card check reads the state without changing it, so a refusal here leaves the order
    // exactly as it was.
    if (const QString unpaid = unchargedCardPayment(state, commit); !unpaid.isEmpty())
        return refused(unpaid);
    // An order that was finished before hands over only the lines collected now.
    const FakeOrder *before = fakeorders::findOrder(state, commit.orderId);
    const bool collecting = before && !fakeorders::isOpen(*before);
    int status = 0;
    int committedOrderId = 0;
    const QString refusal = fakeorders::commitOrder(state, commit, &status, &committedOrderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    const QSet<int> handedOver = collecting ? QSet<int>(commit.orderItemIds.cbegin(), commit.orderItemIds.cend())
                                            : QSet<int>();

    const QString ticketManager = request.header(QStringLiteral("ticketManagerType"));
    // Ticket print text is produced for printer kinds other than ETicket and NoPrinter. E-tickets
    // go out as a PDF instead, and NoPrinter gets neither.
    const bool printed = *needHardcopy && ticketManager != QLatin1String("ETicket") && ticketManager != QLatin1String("NoPrinter");
    const bool eTickets = *needHardcopy && ticketManager == QLatin1String("ETicket");
    const bool invoice = flagHeader(request, QStringLiteral("needAddressHardCopy")).value_or(false);
    // A reservation is not paid: no bill, no tickets, no invoice, no pass yet.
    const bool paid = status != 2;
    const int passId = paid ? passOfCommit(state, committedOrderId, *visitorId) : 0;
    // ReservationId repeats the order id only for a reservation (status 2). A pass can be printed
    // only when passOfCommit created one.
    return FakeResponse::envelope(
        Notification::Information, QStringLiteral("De bestelling is afgerond."),
        {{"CanPrintTemplatePass", passId > 0},
         {"HasCinevillePas", false},
         {"OrderId", committedOrderId},
         {"PassId", passId},
         {"ReservationId", status == 2 ? committedOrderId : 0},
         {"TransactieStatus", transactionStatusOf(status)},
         {"ClientPrintLineA", printed ? ticketPrintData(state, committedOrderId, handedOver) : QString()},
         {"ClientPrintLineB", *needHardcopy && paid ? billPrintData(state, committedOrderId) : QString()},
         {"ClientDoc", invoice && paid ? invoicePdf(state, committedOrderId) : QString()},
         {"ClientProcessByteArray", eTickets && paid ? eTicketsPdf(state, committedOrderId, handedOver) : QString()}});
}

FakeResponse bookbackOrderItems(FakeState &state, const FakeRequest &request)
{
    // The mode name is checked first, before the number headers.
    if (!isTilloraModeName(request.header(QStringLiteral("tilloraMode"))))
        return refused(QStringLiteral("Onbekende kassamodus."));
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<int> paymentTypeId = integerHeader(request, QStringLiteral("paymentTypeId"));
    const std::optional<int> tillId = integerHeader(request, QStringLiteral("bookbackTilloraId"));
    if (!orderId || !paymentTypeId || !tillId)
        return refused(QStringLiteral("orderId, paymentTypeId en bookbackTilloraId moeten getallen zijn."));
    const QJsonDocument lines = request.json();
    if (!lines.isArray())
        return refused(QStringLiteral("includedOrderDetails is geen JSON-lijst."));
    QList<int> ids;
    QStringList idTexts;
    // Each body line adds its orderItemId; a missing one counts as 0. The ids are echoed back as
    // comma-separated text in includedOrderDetails.
    for (const QJsonValue &line : lines.array()) {
        ids.append(line.toObject().value("orderItemId").toInt());
        idTexts << QString::number(ids.last());
    }
    // The bookback till must exist in the state. This is checked after parsing and before
    // fakeorders::bookback changes anything.
    if (!state.till(*tillId))
        return refused(QStringLiteral("Kassa %1 is niet bekend; de terugboeking hoort bij een kassa.").arg(*tillId));
    int bookbackOrderId = 0;
    // bookback writes the id of the order that holds the bookback. The answer's orderDetails are
    // those of the original order.
    const QString refusal = fakeorders::bookback(state, *orderId, ids, *paymentTypeId, *tillId, &bookbackOrderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    return FakeResponse::envelope(Notification::Information, QStringLiteral("De regels zijn teruggeboekt."),
                                  {{"BookbackedOrderId", bookbackOrderId},
                                   {"includedOrderDetails", idTexts.join(u',')},
                                   {"ClientDoc", QString()},
                                   {"orderDetails", orderDetailsJson(state, *orderId)}});
}

FakeResponse ticketUpdate(FakeState &state, const FakeRequest &request)
{
    // The line ids must parse as a list. An empty list passes and goes to fakeorders::ticketUpdate
    // unchanged.
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<int> statusType = integerHeader(request, QStringLiteral("ticketSetStatusType"));
    const std::optional<QList<int>> ids = idList(request.header(QStringLiteral("includedOrderDetailIds")));
    if (!orderId || !statusType || !ids)
        return refused(QStringLiteral("De mutatie van de kaartstatus is onleesbaar."));
    const QString refusal = fakeorders::ticketUpdate(state, *orderId, *ids, *statusType);
    if (!refusal.isEmpty())
        return refused(refusal);
    return FakeResponse::envelope(Notification::Information, {}, {{"orderDetails", orderDetailsJson(state, *orderId)}});
}

FakeResponse orderIdFromDetail(FakeState &state, const FakeRequest &request)
{
    // Both headers must parse. The answer's OrderId is whatever fakeorders::orderIdFromDetail
    // returns for them.
    const std::optional<int> detailId = integerHeader(request, QStringLiteral("orderDetailId"));
    const std::optional<bool> reversed = flagHeader(request, QStringLiteral("IsReversed"));
    if (!detailId || !reversed)
        return refused(QStringLiteral("orderDetailId of IsReversed is ongeldig."));
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"OrderId", fakeorders::orderIdFromDetail(state, *detailId, *reversed)}});
}

FakeResponse orderIdFromRebookId(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> orderId = orderIdHeader(request);
    const std::optional<bool> bookedBack = flagHeader(request, QStringLiteral("isBookedBackOrder"));
    if (!orderId || !bookedBack)
        return refused(QStringLiteral("orderId of isBookedBackOrder is ongeldig."));
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"OrderId", fakeorders::orderIdFromRebookId(state, *orderId, *bookedBack)}});
}

FakeResponse orderDetails(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> orderId = orderIdHeader(request);
    if (!orderId)
        return refused(QStringLiteral("orderId is geen getal."));
    // An unknown order is not refused: it gets an information envelope with order id 0 and empty
    // lines.
    const FakeOrder *order = fakeorders::findOrder(state, *orderId);
    if (!order) {
        // The server's way of saying it does not know the order.
        return FakeResponse::envelope(Notification::Information, {},
                                      {{"note", QString()}, {"orderId", 0}, {"OrderIsPayed", false},
                                       {"orderStatus", 0}, {"orderDetails", QJsonArray()}});
    }
    QJsonObject data{{"note", order->note},
                     {"orderId", order->id},
                     {"OrderIsPayed", order->isPayed},
                     {"orderStatus", order->status},
                     {"horecaTables", horecaTablesJson(order)}};
    // The visitor, wallet codes and passes appear only when the order's visitor is found.
    if (const FakeVisitor *visitor = findVisitor(state, order->visitorId)) {
        data.insert("visitor", visitorJson(*visitor));
        data.insert("vxWalletCodes", visitorWalletCodesJson(*visitor));
        data.insert("passes", visitorPassesJson(*visitor));
    }
    QJsonArray payments;
    // Payment Ids are numbered from 1 within this answer only. Every payment of the order gets the
    // same time stamp: the finish time, or the creation time if the order is unfinished.
    int paymentId = 0;
    for (const FakeOrderPayment &payment : std::as_const(state.orderPayments)) {
        if (payment.orderId != order->id)
            continue;
        // The stored amount is read as a number and passed through cents, so it goes out in the
        // same money form as the order lines.
        payments.append(QJsonObject{{"Id", ++paymentId},
                                    {"Name", paymentTypeName(state, payment.paymentTypeId)},
                                    {"Amount", moneyJson(int(qRound64(payment.amount.toDouble() * 100)))},
                                    {"timeDateStamp", serverDateText(order->finished.isValid() ? order->finished : order->created)},
                                    {"PaymentTypeId", payment.paymentTypeId},
                                    {"ExternalTypeId", payment.externalTypeId},
                                    {"ExternalRef1", payment.externalRef1},
                                    {"ExternalRef2", payment.externalRef2},
                                    {"ExtraInfo", payment.extraInfo}});
    }
    data.insert("paymentDetails", payments);
    QJsonArray info;
    // orderInfo has a row only for a finished order. Its Status is "c" for a closed bar booking
    // and otherwise the order status number.
    if (order->finished.isValid())
        info.append(QJsonObject{{"tilloraName", order->tilloraName},
                                {"AccountName", order->accountName},
                                {"TimeDateStamp", serverDateText(order->finished)},
                                {"Status", order->horecaBookingClosed ? QStringLiteral("c") : QString::number(order->status)}});
    data.insert("orderInfo", info);
    return FakeResponse::envelope(data, {orderDetailsMember(state, order->id)});
}

FakeResponse deleteFromHorecaTableOrders(FakeState &state, const FakeRequest &request)
{
    // This route names the header "OrderId", with a capital O.
    const std::optional<int> orderId = orderIdHeader(request, "OrderId");
    if (!orderId)
        return refused(QStringLiteral("OrderId is geen getal."));
    const QString refusal = fakeorders::releaseHorecaTables(state, *orderId);
    if (!refusal.isEmpty())
        return refused(refusal);
    return FakeResponse::envelope(Notification::Information);
}

} // namespace

// An unknown show gives an empty array. Otherwise there is one row per capacity, in the show's own
// order.
QJsonArray capacitiesJson(const FakeState &state, int showId)
{
    QJsonArray rows;
    const FakeShow *show = state.programme.show(showId);
    if (!show)
        return rows;
    // A capacity whose rank is not found gets an empty rank name and sort order 0.
    for (const FakeCapacity &capacity : show->capacities) {
        const FakeRank *rank = show->rank(capacity.rankId);
        rows.append(QJsonObject{
            {"capacityGroupId", capacity.capacityGroupId},
            {"rankname", rank ? rank->name : QString()},
            {"rankId", capacity.rankId},
            {"capacityGroupname", capacity.capacityGroupName},
            {"capacity", capacity.capacity},
            {"locked", capacity.locked},
            {"reserved", capacity.reserved},
            {"sold", capacity.sold},
            {"rankSortorder", rank ? rank->sortOrder : 0},
        });
    }
    return rows;
}

namespace {

// The wallets the till's products charge, by product id; a line of another type charges none.
QHash<int, int> productWallets(const FakeState &state)
{
    // A later row with the same product id overwrites the earlier one. A product without
    // walletTypeId maps to 0.
    QHash<int, int> wallets;
    for (const QJsonValue &row : state.preloadContext.value("tilloraProducts").toArray()) {
        const QJsonObject product = row.toObject();
        wallets.insert(product.value("id").toInt(), product.value("walletTypeId").toInt());
    }
    return wallets;
}

// What a row needs of its show, looked up once for the lines of that show that follow each
// other (an order's lines come in runs of one show).
struct RowShow
{
    // Starts at -1, so the first moveTo with a real show id always does the lookup.
    int showId = -1;
    const FakeShow *show = nullptr;
    QString start;

    // Looks the show up again only when the id changes. For example, lines for shows 4, 4, 9, 4
    // cause three lookups.
    void moveTo(const FakeState &state, int id)
    {
        if (id == showId)
            return;
        showId = id;
        show = state.programme.show(id);
        start = serverDateText(show ? show->start : QDateTime());
    }
};

// The lines of one add are made in the same millisecond or so: their date text is made once.
struct RowDate
{
    QDateTime dateTime;
    QString text;

    const QString &of(const QDateTime &value)
    {
        // The time spec is compared as well, because QDateTime equality compares instants, and the
        // same instant in another spec could produce different text.
        if (text.isNull() || value != dateTime || value.timeSpec() != dateTime.timeSpec()) {
            dateTime = value;
            text = serverDateText(value);
        }
        // The reference points at this object's text and stays valid only until the next call to
        // of().
        return text;
    }
};

// An order line takes about this much text.
constexpr qsizetype orderRowBytes = 1400;

} // namespace

// Writes the order's lines as a JSON array straight into out, one object per line, and reads the
// order, visitor and product wallets only once per call.
void appendOrderDetails(QByteArray &out, FakeState &state, int orderId)
{
    using namespace Qt::StringLiterals;
    const QList<FakeOrderLine *> lines = fakeorders::linesOf(state, orderId);
    // Reserves an estimated size for every line plus one row of slack, so that appending seldom
    // reallocates.
    out.reserve(out.size() + orderRowBytes * (lines.size() + 1));
    JsonRowWriter json(out);
    json.beginArray();
    // An order with no lines writes "[]" and skips the order, visitor and wallet lookups.
    if (lines.isEmpty()) {
        json.endArray();
        return;
    }
    const FakeOrder *order = fakeorders::findOrder(state, orderId);
    const FakeVisitor *visitor = order ? findVisitor(state, order->visitorId) : nullptr;
    const QHash<int, int> wallets = productWallets(state);
    const QString noText;
    RowShow rowShow;
    RowDate rowDate;
    // lineState supplies per-line fields such as barcode, seat and scan status. The line itself
    // supplies prices, ids and the type name.
    for (const FakeOrderLine *line : lines) {
        const FakeOrderLineState &s = fakeorders::lineState(state, line->orderItemId);
        rowShow.moveTo(state, line->showId);
        const FakeShow *show = rowShow.show;
        const FakeRank *rank = show ? show->rank(line->rankId) : nullptr;
        const FakeTicketType *type = show ? show->ticketType(line->ticketTypeId) : nullptr;
        // OrderDateTime and OrderItemDateTime both carry the line's order time.
        const QString &ordered = rowDate.of(line->orderDateTime);
        // The members in the order the answer lists them (QJsonObject's, by name).
        json.beginObject();
        json.member("Barcode"_L1, s.barcode);
        json.member("BookedBackIn"_L1, s.bookedBackIn);
        json.moneyMember("BookingPrice"_L1, line->bookingPriceCents);
        json.member("CancelExternalType"_L1, false);
        json.member("CapacityIsUnlimited"_L1, s.capacityIsUnlimited);
        json.member("Count"_L1, line->count);
        json.member("DefaultSortOrder"_L1, s.defaultSortOrder);
        json.member("ExternalRef1"_L1, line->externalRef1);
        json.member("ExternalRef2"_L1, line->externalRef2);
        json.member("ExternalType"_L1, line->externalType);
        json.member("ExtraInfo"_L1, s.extraInfo);
        json.member("HasRoommap"_L1, show && show->roommapId > 0);
        json.member("InterSolveChosenVoucherTitle"_L1, noText);
        json.member("IntersolveIssuedVoucherId"_L1, type ? type->intersolveIssuedVoucherId : noText);
        json.member("IntersolveVoucherLeadingDigits"_L1, type ? type->intersolveVoucherLeadingDigits : noText);
        json.member("IsProduct"_L1, line->isProduct);
        json.member("IsShopProduct"_L1, s.isShopProduct);
        json.member("Location"_L1, show ? show->location : noText);
        json.member("MinutesBlockagePrinting"_L1, show ? show->minutesBlockagePrinting : 0);
        json.member("Note"_L1, order ? order->note : noText);
        json.member("OrderDateTime"_L1, ordered);
        json.member("OrderId"_L1, line->orderId);
        json.member("OrderIsPayed"_L1, order && order->isPayed);
        json.member("OrderItemDateTime"_L1, ordered);
        json.member("OrderItemId"_L1, line->orderItemId);
        json.member("OrderItemRebookOrderId"_L1, s.rebookedInOrderId);
        json.member("PackageId"_L1, 0);
        json.member("PriceIsEditable"_L1, s.priceIsEditable);
        json.member("RankId"_L1, line->rankId);
        json.member("RankName"_L1, rank ? rank->name : noText);
        json.member("RebookOrderId"_L1, s.rebookOrderId);
        json.member("RevenueType"_L1, s.revenueType);
        json.member("RoommapRow"_L1, s.seatRow);
        json.member("RoommapSeat"_L1, s.seat);
        json.member("RoommapSection"_L1, s.seatSection);
        json.moneyMember("SalePrice"_L1, line->salePriceCents);
        json.member("ShowDateTimeStart"_L1, rowShow.start);
        json.member("ShowId"_L1, line->showId);
        json.member("ShowTitle"_L1, show ? show->title : noText);
        json.member("TicketId"_L1, s.ticketId);
        json.member("TicketScanStatus"_L1, s.ticketScanStatus);
        json.member("TicketTaken"_L1, s.ticketTaken);
        json.member("TicketTypeId"_L1, line->ticketTypeId);
        json.member("TicketTypeName"_L1, line->ticketTypeName);
        json.moneyMember("VAT"_L1, line->vatCents);
        json.member("VisitorEmail"_L1, visitor ? visitor->email : noText);
        json.member("VisitorHouseNumber"_L1, visitor ? visitor->housenumber : noText);
        json.member("VisitorName"_L1, visitor ? visitor->lastname : noText);
        json.member("VisitorPhone1"_L1, visitor ? visitor->phonenumber1 : noText);
        json.member("VisitorZip"_L1, visitor ? visitor->zipcode : noText);
        json.member("VistorId"_L1, visitor ? visitor->id : 0);
        // The ticket type's own wallet is used when it is greater than 0. Otherwise the preloaded
        // product's wallet is used, and otherwise 0. For example, a type with wallet 0 whose
        // product has walletTypeId 5 gives 5.
        json.member("WalletTypeId"_L1,
                    type && type->walletTypeId > 0 ? type->walletTypeId : wallets.value(line->ticketTypeId));
        json.member("discountedDealId"_L1, s.discountedDealId);
        json.member("orderStatus"_L1, line->orderStatus);
        json.endObject();
    }
    json.endArray();
}

// The lines are written only when the envelope writes this member, so they reflect the state at
// that moment.
WrittenMember orderDetailsMember(FakeState &state, int orderId)
{
    WrittenMember member;
    member.name = QStringLiteral("orderDetails");
    // Captures the state by reference, so the state must outlive the returned member.
    member.write = [&state, orderId](QByteArray &out) { appendOrderDetails(out, state, orderId); };
    return member;
}

// Writes the lines to text and parses them back, for answers built as a QJsonObject.
QJsonArray orderDetailsJson(FakeState &state, int orderId)
{
    QByteArray text;
    appendOrderDetails(text, state, orderId);
    // If the text fails to parse, the result is an empty array.
    return QJsonDocument::fromJson(text).array();
}

// Every route runs through memberOnly, which checks the member's token before the handler sees the
// state. The rules list after each handler names the headers the route expects, and marks the
// routes that take a JSON body.
void registerOrderResources(FakeServer &server)
{
    using namespace routerules;
    const auto post = QStringLiteral("POST");
    const auto get = QStringLiteral("GET");
    // SeatsIdCsv and includedOrderDetailIds are declared with raw(integerList(...)), while the
    // other number headers use integer.
    server.route(post, QStringLiteral("AddOrderItem"), memberOnly(server, addOrderItem),
                 {{text("TilloraMode"), integer("VisitorId"), raw(integerList("SeatsIdCsv")), text("PromoCodes"),
                   flag("IsWaitingList")},
                  JsonBody});
    server.route(post, QStringLiteral("DiscardOrder"), memberOnly(server, discardOrder),
                 {{integer("orderId"), integer("activeShowId")}});
    server.route(post, QStringLiteral("DiscardOrderItems"), memberOnly(server, discardOrderItems),
                 {{raw(integerList("includedOrderDetailIds")), integer("activeShowId"), integer("orderId")}});
    server.route(post, QStringLiteral("CommitOrder"), memberOnly(server, commitOrder),
                 {{text("tilloraMode"), integer("orderId"), integer("VisitorId"), text("visitorName"),
                   text("tilloraName"), flag("needHardcopy"), flag("needAddressHardCopy"), flag("sendMail"),
                   flag("isTestOrder"), integer("activeShowId"), text("accountName"), text("sourceIPAddress"),
                   jsonArray("orderPayments"), text("ticketManagerType"), text("eTicketCulture")},
                  JsonBody});
    server.route(post, QStringLiteral("BookbackOrderItems"), memberOnly(server, bookbackOrderItems),
                 {{text("tilloraMode"), integer("orderId"), integer("paymentTypeId"), integer("bookbackTilloraId")},
                  JsonBody});
    server.route(post, QStringLiteral("TicketUpdate"), memberOnly(server, ticketUpdate),
                 {{raw(integerList("includedOrderDetailIds")), integer("ticketSetStatusType"), integer("orderId")}});
    server.route(get, QStringLiteral("GetOrderIdFromDetail"), memberOnly(server, orderIdFromDetail),
                 {{integer("orderDetailId"), flag("IsReversed")}});
    server.route(get, QStringLiteral("GetOrderIdFromRebookId"), memberOnly(server, orderIdFromRebookId),
                 {{integer("orderId"), flag("isBookedBackOrder")}});
    server.route(get, QStringLiteral("GetOrderDetails"), memberOnly(server, orderDetails), {{integer("orderId")}});
    server.route(get, QStringLiteral("DeleteOrderFromHorecaTableOrders"), memberOnly(server, deleteFromHorecaTableOrders),
                 {{integer("OrderId")}});
}
