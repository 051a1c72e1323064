#pragma once

#include "FakeRequest.h"
#include "FakeResponse.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the ticketing server insists on before a resource does anything: the headers it reads,
// how each travels and what it must hold, and the content type of the body. The server reads
// a request exactly this way, so a till that passes against the fake does against the server.
//
// How to declare a new route: pass a RouteRules as the last argument of FakeServer::route,
// listing every header the till's request for that resource carries, e.g.
//
//     server.route("GET", "GetSeats", memberOnly(server, getSeats),
//                  {{integer("showId"), integer("rankId"), integer("sectionId")}});
//
// Wrap a header in raw() when the till sends it as it is (not URL-encoded), in optional() when
// the request may leave it out, and set bodyType for a request whose body the resource reads.
// The handler then reads request.header(name) the declared way; the shared check
// (checkRequest) has refused anything missing, misshapen or in the wrong encoding with an
// error envelope before the handler runs.

enum class HeaderValue {
    Text,         // anything
    Integer,      // "12", "-3"
    IntegerOrEmpty, // "12", or empty for "none" (a new record's id)
    IntegerList,  // "12,13,14" or empty
    Amount,       // the invariant form only: "1.50", "-3", never "1,50"
    Flag,         // "True" or "False", as the till writes its Booleans
    Date,         // the server's date text, "2026-12-13T20:00:00.000Z"
    JsonArray,    // a JSON list
};

struct HeaderRule
{
    QString name;
    HeaderValue value = HeaderValue::Text;
    bool raw = false;       // sent as it is, so read without URL decoding
    bool required = true;   // a request without it is refused
};

struct RouteRules
{
    RouteRules() = default;
    RouteRules(QList<HeaderRule> headerRules, QByteArray contentTypeOfBody = {})
        : headers(std::move(headerRules)), bodyType(std::move(contentTypeOfBody))
    {
    }

    QList<HeaderRule> headers;
    // The content type a body must declare (parameters such as charset aside); empty: the
    // resource reads no body and its content type is not looked at.
    QByteArray bodyType;
    // Asked before any login, so no member token is looked at first (see
    // FakeServer::setAuthentication).
    bool anonymous = false;

    bool isEmpty() const { return headers.isEmpty() && bodyType.isEmpty(); }
    // The names of the headers read without URL decoding.
    QStringList rawHeaderNames() const;
};

namespace routerules {

HeaderRule text(const char *name);
HeaderRule integer(const char *name);
HeaderRule integerOrEmpty(const char *name);
HeaderRule integerList(const char *name);
HeaderRule amount(const char *name);
HeaderRule flag(const char *name);
HeaderRule date(const char *name);
HeaderRule jsonArray(const char *name);
HeaderRule raw(HeaderRule rule);
HeaderRule optional(HeaderRule rule);

inline constexpr const char *JsonBody = "application/json";

} // namespace routerules

// The refusal of a request that breaks its route's rules; nothing when it keeps them.
// Reads the headers of `request` as they are declared (request.rawHeaderNames set).
std::optional<FakeResponse> checkRequest(const RouteRules &rules, const FakeRequest &request);

// A header value the till URL-encoded although the server reads it raw: it holds a "%XX"
// escape. A lone "%" ("50%") is a character of the value and passes.
bool looksUrlEncoded(const QString &value);
