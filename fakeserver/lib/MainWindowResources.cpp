/*
 * Registers two routes that a logged-in member's till uses. SendMail stores a message in the
 * state's sentMails, and GetShowMemo returns a show's attached document. Neither handler is
 * wrapped in memberOnly. Each one calls hasMemberToken and then sessionRefusal itself, and only
 * then reads the request. Both lambdas fetch the state from the server on every call, so they
 * always see the state as it is now rather than as it was at registration.
 */
#include "MainWindowResources.h"

#include "FakeServer.h"
#include "LoginResources.h"

#include <QJsonDocument>
#include <QJsonObject>

void registerMainWindowResources(FakeServer &server)
{
    // The lambda captures the server by reference, so the server must outlive its route table. The
    // rules after the handler name a text header "subject" and a JSON body.
    server.route(QStringLiteral("POST"), QStringLiteral("SendMail"), [&server](const FakeRequest &request) {
        FakeState &state = server.state();
        if (!hasMemberToken(state, request))
            return notLoggedIn();
        // The token check comes first, so a request with no token gets notLoggedIn rather than a
        // session-specific refusal.
        if (std::optional<FakeResponse> refusal = sessionRefusal(state, request))
            return *refusal;
        const QJsonDocument json = request.json();
        // If the body is not a JSON object, or its msgBody is missing or not a string, the request
        // gets a 400 error and nothing is stored.
        if (!json.isObject() || !json.object().value(QStringLiteral("msgBody")).isString())
            return FakeResponse::envelope(Notification::Error, QStringLiteral("Geen bericht ontvangen."), {}, 400);
        // Each mail keeps three things: the subject header, the msgBody text and the raw body
        // bytes. Mails are appended in arrival order.
        state.sentMails.append({request.header(QStringLiteral("subject")),
                                json.object().value(QStringLiteral("msgBody")).toString(), request.body});
        return FakeResponse::envelope(Notification::Information);
    }, {{routerules::text("subject")}, routerules::JsonBody});

    server.route(QStringLiteral("GET"), QStringLiteral("GetShowMemo"), [&server](const FakeRequest &request) {
        const FakeState &state = server.state();
        if (!hasMemberToken(state, request))
            return notLoggedIn();
        if (std::optional<FakeResponse> refusal = sessionRefusal(state, request))
            return *refusal;
        bool ok = false;
        // The header is trimmed before parsing. If it is not a number, both lookups are skipped
        // and the request falls through to the 404 answer.
        const int showId = request.header(QStringLiteral("showId")).trimmed().toInt(&ok);
        if (ok) {
            // A document stored under the show's id takes precedence over the show's own memo, and
            // is returned with its stored content type.
            const auto document = state.showDocuments.constFind(showId);
            if (document != state.showDocuments.constEnd())
                return FakeResponse::raw(document->bytes, document->contentType);
            const FakeShow *show = state.programme.show(showId);
            // The memo is served only when the show exists and is flagged hasMemoFile. Its text is
            // sent as UTF-8 plain text.
            if (show && show->hasMemoFile)
                return FakeResponse::raw(show->memo.toUtf8(), "text/plain; charset=utf-8");
        }
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Geen document gevonden."), {}, 404);
    }, {{routerules::integer("showId")}});
}
