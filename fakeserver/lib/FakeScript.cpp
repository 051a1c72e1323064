/*
 * Turns a test's FakeScript into the answer the server sends, and keeps the queue of scripts
 * matched by path pattern. The server takes a script with ScriptBook::take. replacesAnswer decides
 * whether answer() stands in for the route, while overRouteAnswer wraps the route's own data when
 * keepRouteData is set. lostAnswerScript builds preset scripts for answers lost after the work was
 * done.
 */
#include "FakeScript.h"

#include <QJsonDocument>
#include <QJsonObject>

bool FakeScript::replacesAnswer() const
{
    return status || body || notification || !message.isEmpty() || !confirmationMessage.isEmpty()
        || brokenBody;
}

int FakeScript::effectiveNotification() const
{
    if (notification)
        return *notification;
    // Without an explicit notification the status picks it: 401 gives the popup, 404 or 500 the
    // error, and 200 the information.
    const int effectiveStatus = status.value_or(200);
    if (effectiveStatus == 401)
        return Notification::ErrorPopup;
    return effectiveStatus >= 400 ? Notification::Error : Notification::Information;
}

FakeResponse FakeScript::answer() const
{
    // A raw body keeps the default JSON content type; otherwise the answer is an envelope with no
    // data members.
    FakeResponse response = body
        ? FakeResponse::raw(*body, FakeResponse().contentType, status.value_or(200))
        : FakeResponse::envelope(effectiveNotification(), message, {}, status.value_or(200),
                                 confirmationMessage);
    // Halving keeps at least one byte, so a 40-byte body becomes 20 bytes and a 1-byte body stays
    // 1.
    if (brokenBody) {
        // Cut inside the object: the closing brace is what makes any JSON object whole, so
        // every prefix without it is malformed, the way a connection cut mid-answer leaves it.
        response.body.truncate(qMax<qsizetype>(1, response.body.size() / 2));
    }
    return response;
}

FakeResponse FakeScript::overRouteAnswer(const FakeResponse &routeAnswer) const
{
    // A route body that is not a JSON object parses to an empty object, so the envelope then
    // carries no data. The route's headers and content type are kept.
    QJsonObject data = QJsonDocument::fromJson(routeAnswer.body).object();
    FakeResponse response = routeAnswer;
    response.status = status.value_or(routeAnswer.status);
    const Envelope envelope{effectiveNotification(), message, confirmationMessage};
    response.body = envelope.toJson(data);
    if (brokenBody)
        response.body.truncate(qMax<qsizetype>(1, response.body.size() / 2));
    return response;
}

FakeScript lostAnswerScript(LostAnswer kind, int lateMs)
{
    FakeScript s;
    switch (kind) {
    case LostAnswer::DropAfterProcessing:
        s.dropConnection = true;
        s.processBeforeDrop = true;
        break;
    case LostAnswer::LateAnswer:
        s.delayMs = lateMs;
        break;
    case LostAnswer::ServerErrorAfterProcessing:
        // The route's work stands; its answer goes out under a 500.
        s.status = 500;
        s.notification = Notification::Severe;
        s.message = QStringLiteral("Interne serverfout");
        s.keepRouteData = true;
        break;
    }
    return s;
}

void ScriptBook::add(const QString &pathPattern, const FakeScript &script)
{
    if (script.times == 0)
        return;
    m_entries.append({RoutePattern(pathPattern), script});
}

std::optional<FakeScript> ScriptBook::take(const QString &method, const QStringList &segments)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!it->script.method.isEmpty() && it->script.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!it->pattern.match(segments))
            continue;
        const FakeScript script = it->script;
        // The copy is taken before counting down, so the caller sees the uses left before this
        // one. A script with times -1 never counts down and stays until cleared; any other entry
        // is removed when its last use is taken.
        if (it->script.times > 0 && --it->script.times == 0)
            m_entries.erase(it);
        return script;
    }
    return std::nullopt;
}
