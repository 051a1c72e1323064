/*
 * Checks a request against the header and body rules declared for a route, answering the first
 * mismatch with an error envelope in Dutch. Each HeaderRule names a header, the kind of value it
 * must hold, and whether it is required or must arrive unencoded; the routerules functions build
 * these rules and can be nested, as in optional(raw(integer("x"))). checkRequest walks the rules
 * in their order and returns the first refusal, or nothing when the request passes.
 */
#include "RouteRules.h"

#include "ServerDates.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// How the server answers a request it cannot read. The status of such a refusal is the
// server's own choice; the fake answers 400 with an error envelope, and the till only looks at
// the envelope (any status but 200 is an error to it).
constexpr int MalformedStatus = 400;
// A body in another content type than the resource reads: 415, the same way.
constexpr int WrongBodyTypeStatus = 415;

FakeResponse malformed(const QString &message, int status = MalformedStatus)
{
    // Status 400 unless given; the body-type check passes 415.
    return FakeResponse::envelope(Notification::Error, message, {}, status);
}

bool isInteger(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    // A text with a space is refused even where the conversion would accept it: "12" passes, "1 2"
    // and "abc" do not.
    return ok && !text.contains(u' ');
}

bool holdsValue(HeaderValue kind, const QString &value)
{
    switch (kind) {
    case HeaderValue::Text:
        return true;
    case HeaderValue::Integer:
        return isInteger(value);
    case HeaderValue::IntegerOrEmpty:
        return value.isEmpty() || isInteger(value);
    // An empty value is an empty list; otherwise each comma part must be an integer after
    // trimming, so "1, 2" passes and "1,,2" fails on its empty part.
    case HeaderValue::IntegerList: {
        if (value.isEmpty())
            return true;
        const QStringList parts = value.split(u',');
        return std::all_of(parts.begin(), parts.end(), [](const QString &part) { return isInteger(part.trimmed()); });
    }
    case HeaderValue::Amount: {
        // An optional minus, digits, and at most two decimals after a point: "-12.5" and "3" pass,
        // "1,50" and "1." do not.
        static const QRegularExpression invariant(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
        return invariant.match(value).hasMatch();
    }
    case HeaderValue::Flag:
        // Case matters, so "true" is refused.
        return value == QLatin1String("True") || value == QLatin1String("False");
    case HeaderValue::Date: {
        // The server's one form: the wall clock with milliseconds and "Z".
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z$"));
        // The value must both fit the pattern and parse to a valid date through parseServerDate.
        return form.match(value).hasMatch() && parseServerDate(value).isValid();
    }
    case HeaderValue::JsonArray:
        // Only an array passes: "[1,2]" does, while "{}" and malformed JSON do not.
        return QJsonDocument::fromJson(value.toUtf8()).isArray();
    }
    return false;
}

QString expectation(HeaderValue kind)
{
    switch (kind) {
    // Text never fails the check, so its empty expectation never reaches a message.
    case HeaderValue::Text: return QString();
    case HeaderValue::Integer: return QStringLiteral("een geheel getal");
    case HeaderValue::IntegerOrEmpty: return QStringLiteral("een geheel getal of leeg");
    case HeaderValue::IntegerList: return QStringLiteral("een lijst van getallen met komma's");
    case HeaderValue::Amount: return QStringLiteral("een bedrag met een punt (1.50)");
    case HeaderValue::Flag: return QStringLiteral("True of False");
    case HeaderValue::Date: return QStringLiteral("een datum van de server (2026-12-13T20:00:00.000Z)");
    case HeaderValue::JsonArray: return QStringLiteral("een JSON-lijst");
    }
    return QString();
}

QByteArray mediaType(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    // Parameters after a semicolon are dropped and case is ignored: "Application/JSON;
    // charset=utf-8" gives "application/json".
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

} // namespace

// The names of the rules marked raw, in rule order.
QStringList RouteRules::rawHeaderNames() const
{
    QStringList names;
    for (const HeaderRule &rule : headers) {
        if (rule.raw)
            names << rule.name;
    }
    return names;
}

namespace routerules {

namespace {
HeaderRule rule(const char *name, HeaderValue value)
{
    return HeaderRule{QString::fromLatin1(name), value};
}
} // namespace

HeaderRule text(const char *name) { return rule(name, HeaderValue::Text); }
HeaderRule integer(const char *name) { return rule(name, HeaderValue::Integer); }
HeaderRule integerOrEmpty(const char *name) { return rule(name, HeaderValue::IntegerOrEmpty); }
HeaderRule integerList(const char *name) { return rule(name, HeaderValue::IntegerList); }
HeaderRule amount(const char *name) { return rule(name, HeaderValue::Amount); }
HeaderRule flag(const char *name) { return rule(name, HeaderValue::Flag); }
HeaderRule date(const char *name) { return rule(name, HeaderValue::Date); }
HeaderRule jsonArray(const char *name) { return rule(name, HeaderValue::JsonArray); }

// Rules are taken and returned by value, so the modifiers stack on any rule builder.
HeaderRule raw(HeaderRule rule)
{
    rule.raw = true;
    return rule;
}

HeaderRule optional(HeaderRule rule)
{
    rule.required = false;
    return rule;
}

} // namespace routerules

bool looksUrlEncoded(const QString &value)
{
    // Any percent sign followed by two hex digits counts: "A%2FB" does, "100%" does not.
    static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
    return escape.match(value).hasMatch();
}

std::optional<FakeResponse> checkRequest(const RouteRules &rules, const FakeRequest &request)
{
    for (const HeaderRule &rule : rules.headers) {
        // A missing optional header is skipped; an optional header that is present is still
        // checked.
        if (!request.hasHeader(rule.name)) {
            if (rule.required)
                return malformed(QStringLiteral("De header %1 ontbreekt.").arg(rule.name));
            continue;
        }
        const QString value = request.header(rule.name);
        // The encoding check comes first and sees the untrimmed value; the value check sees the
        // trimmed one.
        if (rule.raw && looksUrlEncoded(value))
            return malformed(QStringLiteral("De header %1 hoort niet URL-gecodeerd te zijn.").arg(rule.name));
        if (!holdsValue(rule.value, value.trimmed()))
            return malformed(QStringLiteral("De header %1 moet %2 zijn.").arg(rule.name, expectation(rule.value)));
    }
    // Only when the route declares a body type; a Content-Type whose media type differs after
    // dropping parameters and case fails with 415.
    if (!rules.bodyType.isEmpty()) {
        const QByteArray sent = mediaType(request.rawHeader("Content-Type"));
        if (sent != mediaType(rules.bodyType))
            return malformed(QStringLiteral("De inhoud moet van het type %1 zijn.").arg(QString::fromLatin1(rules.bodyType)),
                             WrongBodyTypeStatus);
    }
    // Nothing means every rule passed.
    return std::nullopt;
}
