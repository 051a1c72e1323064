#pragma once

#include "FakeResponse.h"
#include "RoutePattern.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A test's instruction for the next requests of one resource, taking precedence over its route.
// A script with status, body, notification, message, confirmationMessage or brokenBody set
// replaces the route's answer; one that only delays, drops or switches gzip leaves the answer
// to the route.
struct FakeScript
{
    QString method;                        // empty: any method
    int times = 1;                         // requests it applies to; -1: until cleared
    std::optional<int> status;             // 200 when the answer is replaced without one
    std::optional<QByteArray> body;        // raw body; absent: an envelope of the fields below
    std::optional<int> notification;       // absent: 5 on 401, 2 on other failures, 4 otherwise
    QString message;
    QString confirmationMessage;
    int delayMs = 0;                       // answer this much later, serving others meanwhile
    bool brokenBody = false;               // a truncated JSON body
    bool dropConnection = false;           // close the connection instead of answering (after the delay)
    // With dropConnection: the route does its work first, so the request is processed and only
    // its answer is lost on the way back. Without it the request counts as lost on the way in.
    bool processBeforeDrop = false;
    std::optional<bool> gzip;              // force compression on or off whatever the client accepts
    // The route still answers and keeps its data; the envelope members above (notification,
    // message, confirmationMessage, status) take the place of its own. So any resource can
    // answer a warning (3), a popup (6) or a question to confirm (7) along with its data.
    bool keepRouteData = false;

    bool replacesAnswer() const;
    // The answer that takes the route's place; only meaningful when replacesAnswer().
    FakeResponse answer() const;
    // The route's answer under this script's envelope (keepRouteData).
    FakeResponse overRouteAnswer(const FakeResponse &routeAnswer) const;

    int effectiveNotification() const;
};

// How an answer goes missing after the server did the work.
enum class LostAnswer {
    DropAfterProcessing,    // the connection closes before the answer
    LateAnswer,             // the answer comes after the client stopped waiting
    ServerErrorAfterProcessing,  // a 500 follows the work
};

// The script for one such case; lateMs is how late a late answer comes.
FakeScript lostAnswerScript(LostAnswer kind, int lateMs);

// The scripts a test has queued, consumed in the order they were added.
class ScriptBook
{
public:
    void add(const QString &pathPattern, const FakeScript &script);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The first script that fits the request, counting one use of it.
    std::optional<FakeScript> take(const QString &method, const QStringList &segments);

private:
    struct Entry
    {
        RoutePattern pattern;
        FakeScript script;
    };
    QList<Entry> m_entries;
};
