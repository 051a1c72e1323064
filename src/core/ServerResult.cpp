#include "core/ServerResult.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

bool TServerResult::HasError() const
{
    switch (NotificationType) {
    case TNotificationType::Critical:
    case TNotificationType::Severe:
    case TNotificationType::Error:
    case TNotificationType::ErrorPopup:
        return true;
    default:
        return false;
    }
}

bool TServerResult::HasMessage() const
{
    return !Message.isEmpty() || !ConfirmationMessage.isEmpty();
}

void TServerResult::SetEnums()
{
    NotificationType = NotificationTypeFromNumber(Notification);
}

void TServerResult::SetNotificationType(TNotificationType type)
{
    NotificationType = type;
    Notification = int(type);
}

TNotificationType NotificationTypeFromNumber(int number)
{
    if (number < 0 || number > int(TNotificationType::Confirmation))
        return TNotificationType::Error;
    return TNotificationType(number);
}

QString NotificationTypeName(TNotificationType type)
{
    static const char *names[] = {"Critical", "Severe", "Error", "Warning", "Information",
                                  "ErrorPopup", "InformationPopUp", "Confirmation"};
    return QString::fromLatin1(names[int(type)]);
}

namespace {

// One member of the envelope, by name without regard to case ("message", "fMessage", ...);
// `value` is asked only for a member that fills a field.
template <typename ValueOf>
void ReadEnvelopeMember(const QString &key, ValueOf value, TServerResult *read)
{
    auto is = [&](const char *field) {
        return key.compare(QLatin1String(field), Qt::CaseInsensitive) == 0
            || key.compare(u'f' + QLatin1String(field), Qt::CaseInsensitive) == 0;
    };
    if (is("Message")) {
        const QJsonValue v = value();
        read->Message = v.isString() ? v.toString() : QString();
    } else if (is("ConfirmationMessage")) {
        const QJsonValue v = value();
        read->ConfirmationMessage = v.isString() ? v.toString() : QString();
    } else if (is("Notification")) {
        const QJsonValue v = value();
        read->Notification = v.isDouble() ? v.toInt(int(TNotificationType::Error)) : int(TNotificationType::Error);
    } else if (is("NotificationType")) {
        read->NotificationType = NotificationTypeFromNumber(QJsonValue(value()).toInt(int(TNotificationType::Error)));
    } else if (key.compare(QLatin1String("StatusCode"), Qt::CaseInsensitive) == 0) {
        read->StatusCode = QJsonValue(value()).toInt();
    }
}

// The envelope of a parsed document: for text the outline refuses but QJsonDocument reads (a
// raw control character in a string), so such an answer reads exactly as before.
bool EnvelopeFromDocument(const QByteArray &body, TServerResult *result)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    TServerResult read;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        ReadEnvelopeMember(it.key(), [&] { return it.value(); }, &read);
    *result = read;
    return true;
}

} // namespace

bool TServerResult::FromJson(const QByteArray &body, TServerResult *result, const jsonoutline::Outline *outline)
{
    // Only the envelope's few scalars are read: the data of a large answer is never parsed here.
    jsonoutline::Outline own;
    if (!outline) {
        own = jsonoutline::readOutline(body);
        outline = &own;
    }
    if (!outline->valid)
        return EnvelopeFromDocument(body, result);
    if (!outline->isObject)
        return false;
    // In QJsonObject's order (by name), so of two members naming one field the same one wins.
    QList<const jsonoutline::Member *> members;
    members.reserve(outline->members.size());
    for (const jsonoutline::Member &member : outline->members)
        members.append(&member);
    std::sort(members.begin(), members.end(),
              [](const jsonoutline::Member *a, const jsonoutline::Member *b) { return a->name < b->name; });
    TServerResult read;
    for (const jsonoutline::Member *member : std::as_const(members))
        ReadEnvelopeMember(member->name, [&] { return jsonoutline::scalarValue(body, *member); }, &read);
    *result = read;
    return true;
}

TServerResult TServerResult::MakeError(const QString &message, TNotificationType type)
{
    TServerResult result;
    result.StatusCode = -1;
    result.Message = message;
    result.SetNotificationType(type);
    return result;
}

QString HttpStatusText(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("De server weigert de inloggegevens (HTTP 401).");
    case 403:
        return QStringLiteral("De server geeft geen toegang tot deze gegevens (HTTP 403).");
    case 404:
        return QStringLiteral("De server kent deze aanvraag niet (HTTP 404).");
    case 408:
    case 504:
        return QStringLiteral("De server heeft niet op tijd geantwoord (HTTP %1).").arg(status);
    default:
        if (status >= 300 && status < 400)
            return QStringLiteral("De server verwijst door naar een ander adres; die doorverwijzing is geweigerd (HTTP %1).").arg(status);
        if (status >= 500)
            return QStringLiteral("Fout op de server (HTTP %1).").arg(status);
        return QStringLiteral("De server weigert de aanvraag (HTTP %1).").arg(status);
    }
}

TServerResult BuildServerResult(const TResponseFacts &response)
{
    TServerResult result;
    if (response.Cancelled) {
        result.StatusCode = -1;
        result.SetNotificationType(TNotificationType::Critical);
        return result;
    }

    if (response.HttpStatus == 401) {
        if (!TServerResult::FromJson(response.Body, &result, response.Outline))
            result = TServerResult();
        result.StatusCode = response.HttpStatus;
        result.SetNotificationType(TNotificationType::ErrorPopup);
    } else if (response.Body.contains("\"notification\"")
               || QString::fromUtf8(response.Body).contains(QLatin1String("\"notification\""), Qt::CaseInsensitive)) {
        if (TServerResult::FromJson(response.Body, &result, response.Outline)) {
            result.StatusCode = response.HttpStatus;
        } else {
            result = TServerResult();
            if (response.HttpStatus == 200) {
                result.StatusCode = 200;
                result.SetNotificationType(TNotificationType::Information);
            } else {
                result.StatusCode = -1;
                result.SetNotificationType(TNotificationType::Warning);
            }
        }
    } else {
        result.StatusCode = response.HttpStatus;
        result.SetNotificationType(TNotificationType::Information);
    }

    // A non-200 answer that the client itself judged harmless is an error all the same. An
    // envelope read from the body has filled only `Notification`, so this looks at
    // `NotificationType` and leaves the server's own severity alone.
    const TNotificationType type = result.NotificationType;
    if (result.StatusCode != 200 && type != TNotificationType::ErrorPopup
        && int(type) >= int(TNotificationType::Warning)) {
        result.SetNotificationType(TNotificationType::Error);
    }
    result.SetEnums();
    // An error status without the server's own words (an HTML page of a proxy, say) still
    // tells the cashier what happened.
    if (result.HasError() && result.Message.isEmpty() && result.StatusCode > 0 && result.StatusCode != 200)
        result.Message = HttpStatusText(result.StatusCode);
    return result;
}
