/*
 * Answers the member-only read requests for visitors, promo codes and an order's payments from the
 * fake state, without changing it. Each handler checks the member's token itself, reads one
 * header, looks the item up in its state list and wraps the JSON in an Information envelope. A
 * missing item is refused, except that a promo code always comes back as a code and a missing
 * photo gets a 404. The exported findVisitor and visitor JSON builders give every answer that
 * carries a visitor the same shape.
 */
#include "VisitorResources.h"

#include "FakeMoney.h"
#include "FakeServer.h"
#include "RequestReading.h"
#include "LoginResources.h"
#include "ServerDates.h"

#include <QUrl>

#include <optional>

namespace {


QJsonObject passJson(const FakeVisitorPass &pass)
{
    return QJsonObject{
        {"id", pass.id},
        {"title", pass.title},
        {"barcode", pass.barcode},
        {"noExpirationDate", pass.noExpirationDate},
        {"validTo", serverDateText(pass.validTo)},
        {"validFrom", serverDateText(pass.validFrom)},
        {"barcodePreChars", pass.barcodePreChars},
        {"pasStatus", pass.pasStatus},
        {"notes", pass.notes},
    };
}

// Every visitor answer has the same three members. scannedPasStatus stays empty except when a
// visitor was found by a pass.
QJsonObject visitorAnswer(const FakeVisitor &visitor, const QString &scannedPasStatus = {})
{
    return QJsonObject{{"visitor", visitorJson(visitor, scannedPasStatus)},
                       {"vxWalletCodes", visitorWalletCodesJson(visitor)},
                       {"passes", visitorPassesJson(visitor)}};
}

FakeResponse getVisitor(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const std::optional<int> id = integerHeader(request, QStringLiteral("visitorId"));
    // A missing or non-integer id is refused before any lookup.
    if (!id)
        return refused(QStringLiteral("Ongeldig bezoekersnummer."));
    const FakeVisitor *visitor = findVisitor(state, *id);
    if (!visitor)
        return refused(QStringLiteral("Bezoeker %1 is niet gevonden.").arg(*id));
    return FakeResponse::envelope(Notification::Information, {}, visitorAnswer(*visitor));
}

QString passStatusText(const FakeVisitorPass &pass)
{
    // A blocked pass reads as blocked even when it has also expired.
    if (pass.pasStatus == 0)
        return QStringLiteral("Geblokkeerd");
    // A pass without an expiry date, or with an invalid validTo, stays valid.
    if (!pass.noExpirationDate && pass.validTo.isValid() && pass.validTo < QDateTime::currentDateTime())
        return QStringLiteral("Verlopen");
    return QStringLiteral("Geldig");
}

FakeResponse getVisitorViaPasscode(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const QString barcode = request.header(QStringLiteral("pascode")).trimmed();
    if (!barcode.isEmpty()) {
        // The barcode is compared case-insensitively, and the first visitor in list order that has
        // a matching pass is answered, with that pass's status.
        for (const FakeVisitor &visitor : state.visitors) {
            for (const FakeVisitorPass &pass : visitor.passes) {
                if (pass.barcode.compare(barcode, Qt::CaseInsensitive) == 0)
                    return FakeResponse::envelope(Notification::Information, {},
                                                  visitorAnswer(visitor, passStatusText(pass)));
            }
        }
    }
    // An unknown pass names no visitor: the till keeps the one it has.
    return refused(QStringLiteral("Deze pas is niet bekend."));
}

FakeResponse getVisitorImage(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const std::optional<int> id = integerHeader(request, QStringLiteral("visitorId"));
    const FakeVisitor *visitor = id ? findVisitor(state, *id) : nullptr;
    if (!visitor || visitor->photoJpeg.isEmpty())
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Geen foto gevonden."), {}, 404);
    return FakeResponse::raw(visitor->photoJpeg, "image/jpeg");
}

// Matches case-insensitively and returns the first code in state order.
const FakePromoCode *findPromoCode(const FakeState &state, const QString &code)
{
    for (const FakePromoCode &promo : state.promoCodes) {
        if (promo.value.compare(code, Qt::CaseInsensitive) == 0)
            return &promo;
    }
    return nullptr;
}

QJsonObject promoCodeJson(const FakePromoCode &promo)
{
    // activationDate and timeDateStamp both repeat validFrom, and the messages for reuse and
    // duplicates are fixed texts.
    return QJsonObject{
        {"id", promo.id},
        {"promotionalCodeId", promo.promotionalCodeId},
        {"value", promo.value},
        {"visitorId", promo.visitorId},
        {"used", promo.used},
        {"isValid", promo.isValid},
        {"activationDate", serverDateText(promo.validFrom)},
        {"isPublished", promo.isPublished},
        {"name", promo.name},
        {"kenmerkId", promo.kenmerkId},
        {"isGlobalPromoCode", promo.isGlobalPromoCode},
        {"codesPerVisitor", promo.codesPerVisitor},
        {"validFrom", serverDateText(promo.validFrom)},
        {"validTo", serverDateText(promo.validTo)},
        {"timeDateStamp", serverDateText(promo.validFrom)},
        {"firstActivationMessage", promo.firstActivationMessage},
        {"subsequentActivationMessage", QString()},
        {"tooManyActivationsMessage", QStringLiteral("Deze code is al gebruikt.")},
        {"duplicateCodeActivationMessage", QStringLiteral("Deze code is al toegepast.")},
        {"ticketTypeIds", promo.ticketTypeIds},
    };
}

// The server answers every code with a code: one it does not know comes back empty (id and
// kenmerkId 0), one past its end or not yet begun with isValid false, a spent one with used.
FakeResponse getPromoCode(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const QString code = request.header(QStringLiteral("code")).trimmed();
    const FakePromoCode *found = code.isEmpty() ? nullptr : findPromoCode(state, code);
    // A default-constructed code is the base of the answer for an unknown code, which gives the
    // empty row the comment above describes.
    FakePromoCode answer;
    if (found) {
        answer = *found;
        const QDateTime now = QDateTime::currentDateTime();
        // Only the answer's copy is marked invalid, so the stored code keeps its own flag. A code
        // without valid dates never falls outside its window.
        if ((answer.validTo.isValid() && answer.validTo < now) || (answer.validFrom.isValid() && answer.validFrom > now))
            answer.isValid = false;
    } else {
        answer.value = code;
        answer.isValid = false;
        answer.isPublished = false;
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"promoCodeModel", promoCodeJson(answer)}});
}

FakeResponse getPaymentTypes(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    const std::optional<int> orderId = integerHeader(request, QStringLiteral("orderId"));
    // Order ids of zero or below are refused, while an order with no payments gets an empty list.
    if (!orderId || *orderId <= 0)
        return refused(QStringLiteral("Ongeldig ordernummer."));
    QJsonArray rows;
    for (const FakeOrderPayment &payment : state.orderPayments) {
        if (payment.orderId != *orderId)
            continue;
        rows.append(QJsonObject{
            {"PaymentTypeId", payment.paymentTypeId},
            {"Amount", amountJson(payment.amount)},
            {"ExtraInfo", payment.extraInfo},
            {"ExternalTypeId", payment.externalTypeId},
            {"ExternalRef1", payment.externalRef1},
            {"ExternalRef2", payment.externalRef2},
        });
    }
    return FakeResponse::envelope(Notification::Information, {}, {{"paymentTypes", rows}});
}

} // namespace

const FakeVisitor *findVisitor(const FakeState &state, int visitorId)
{
    for (const FakeVisitor &visitor : state.visitors) {
        if (visitor.id == visitorId)
            return &visitor;
    }
    return nullptr;
}

// Used by this file's visitor answers and exported for the other resources.
QJsonObject visitorJson(const FakeVisitor &visitor, const QString &scannedPasStatus)
{
    return QJsonObject{
        {"dateModified", serverDateText(visitor.dateModified)},
        {"id", visitor.id},
        {"email", visitor.email},
        {"onMailingList", visitor.onMailingList},
        {"gender", visitor.gender},
        {"gender2", visitor.gender2},
        {"organisation", visitor.organisation},
        {"initials", visitor.initials},
        {"firstname", visitor.firstname},
        {"infix", visitor.infix},
        {"lastname", visitor.lastname},
        {"street", visitor.street},
        {"housenumber", visitor.housenumber},
        {"zipcode", visitor.zipcode},
        {"city", visitor.city},
        {"phonenumber1", visitor.phonenumber1},
        {"phoneMobile", visitor.phoneMobile},
        {"phonenumber2", visitor.phonenumber2},
        {"inNameOf", visitor.inNameOf},
        {"dateOfBirth", visitor.dateOfBirth.isValid() ? serverDateText(QDateTime(visitor.dateOfBirth, QTime(0, 0)))
                                                      : QString()},
        {"password", visitor.password},
        {"bankAccount", visitor.bankAccount},
        {"notes", visitor.notes},
        {"countryId", visitor.countryId},
        {"hasTicketsToCollect", visitor.hasTicketsToCollect},
        {"isLightUser", visitor.isLightUser},
        {"scannedPasStatus", scannedPasStatus},
        {"characteristics", visitor.characteristics},
        {"interests", visitor.interests},
    };
}

QJsonArray visitorPassesJson(const FakeVisitor &visitor)
{
    QJsonArray passes;
    for (const FakeVisitorPass &pass : visitor.passes)
        passes.append(passJson(pass));
    return passes;
}

QJsonArray visitorWalletCodesJson(const FakeVisitor &visitor)
{
    QJsonArray codes;
    for (const FakeWalletCode &code : visitor.walletCodes) {
        codes.append(QJsonObject{{"cardTypeName", code.cardTypeName},
                                 {"code", code.code},
                                 {"isUnitCard", code.isUnitCard},
                                 {"isWallet", code.isWallet}});
    }
    return codes;
}

void registerVisitorResources(FakeServer &server)
{
    using namespace routerules;
    const auto get = QStringLiteral("GET");
    // Wraps each read-only handler, which takes a const state, in a lambda that takes a mutable
    // one, so these handlers fit the same memberOnly call as the handlers that edit the state.
    auto reading = [](FakeResponse (*handler)(const FakeState &, const FakeRequest &)) {
        return [handler](FakeState &state, const FakeRequest &request) { return handler(state, request); };
    };
    server.route(get, QStringLiteral("GetVisitor"), memberOnly(server, reading(getVisitor)), {{integer("visitorId")}});
    server.route(get, QStringLiteral("GetVisitorViaPasscode"), memberOnly(server, reading(getVisitorViaPasscode)),
                 {{text("pascode")}});
    server.route(get, QStringLiteral("GetVisitorImage"), memberOnly(server, reading(getVisitorImage)),
                 {{integer("visitorId")}});
    // The till has two senders of a promo code, one sending it as it is and one URL-encoded;
    // the server decodes it, which reads both alike because a code holds letters and digits.
    server.route(get, QStringLiteral("GetPromoCode"), memberOnly(server, reading(getPromoCode)), {{text("code")}});
    server.route(get, QStringLiteral("GetPaymentTypes"), memberOnly(server, reading(getPaymentTypes)),
                 {{integer("orderId")}});
}
