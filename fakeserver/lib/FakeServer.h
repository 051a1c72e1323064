#pragma once

#include "DemoVenue.h"
#include "FakeRequest.h"
#include "FakeResponse.h"
#include "FakeScript.h"
#include "FakeState.h"
#include "RouteTable.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

// The ticketing server's double: HTTPS on 127.0.0.1 with the project's test certificates,
// a route table of resources, scripts with which a test bends the next answers (error
// envelopes, 401, 500, delays, broken bodies, dropped connections) and a recording of every
// request.
//
// It runs on the thread that created it and never blocks it: delayed answers wait on timers,
// so a client on the same event loop (the tests) is served while an answer is pending.
//
// Base URL convention: baseUrl() ends with "/" ("https://127.0.0.1:<port>/"); a resource is
// the path below it ("shows" is https://127.0.0.1:<port>/shows). Empty path segments are
// ignored, so a client that joins base and resource with an extra "/" reaches the same route.
class FakeServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = FakeHandler;

    // The state starts as the demo venue; no resources are registered (registerDemoResources).
    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1 with TLS 1.2 or newer, presenting server.pem/server.key of certDir,
    // or rogue-server.pem/rogue-server.key (signed by an authority the till does not trust).
    // Port 0 picks a free port. Returns false with errorString() set when it cannot.
    bool start(const QString &certDir, bool rogueCertificate = false, quint16 port = 0);
    // Closes the listener and every connection; pending delayed answers are never sent.
    void stop();
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    QString errorString() const { return m_error; }

    // Resources. Methods compare without regard to case; a path pattern takes {name}
    // placeholders for single segments ("barcode/{barcode}"). An unknown path answers 404,
    // a known path with another method 405, both with an error envelope. The rules say how the
    // route reads its requests (RouteRules.h); a request that breaks them is refused before
    // the handler runs. A test's override of a route keeps to the rules it is given.
    void route(const QString &method, const QString &pathPattern, Handler handler, RouteRules rules = {});

    // Who may ask at all, checked before a route's rules so that a caller without the member's
    // token hears 401 rather than what is wrong with the request (as the server authenticates
    // before it reads). Nothing: the caller may ask.
    using Authentication = std::function<std::optional<FakeResponse>(const FakeRequest &)>;
    void setAuthentication(Authentication authentication) { m_authentication = std::move(authentication); }

    // Every route with the rules it declares, so a test can walk them all.
    QList<RouteTable::Declared> routes() const { return m_routes.declared(); }

    // Scripts take precedence over the route for the requests they fit; see FakeScript.
    void script(const QString &pathPattern, const FakeScript &script);
    void scriptStatus(const QString &pathPattern, int status, int notification, const QString &message = {});
    void scriptDelay(const QString &pathPattern, int delayMs);
    // Until cleared by default: Qt's client quietly resends a request (of any method, and more
    // than once) whose connection closes before any answer, so dropping only the first would be
    // healed by the resend and the client would never see the failure.
    void scriptDrop(const QString &pathPattern, int times = -1);
    void scriptBroken(const QString &pathPattern);
    void script401(const QString &pathPattern, const QString &message = {});
    void script500(const QString &pathPattern);
    // The next request of the resource is processed and its answer then lost (FakeScript.h).
    // Every request that fits counts, so a client that resends would be processed again.
    void scriptLostAnswer(const QString &pathPattern, LostAnswer kind, int lateMs = 60000);
    void clearScripts();
    // Sends every delayed answer now, so a test decides when "later" is instead of a clock.
    void releaseDelayedAnswers();
    int delayedAnswerCount() const { return int(m_pending.size()); }

    // Recording, in arrival order. requestsFor takes a path pattern like route().
    QList<RecordedRequest> requests() const { return m_recorded; }
    QList<RecordedRequest> requestsFor(const QString &pathPattern) const;
    RecordedRequest lastRequest() const;
    void clearRecording() { m_recorded.clear(); }

    // Requests between arrival and the moment their answer is written or dropped.
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    // Starts a new peak from the requests in flight right now.
    void resetMaxInFlight() { m_maxInFlight = m_inFlight; }

    FakeState &state() { return m_state; }
    const FakeState &state() const { return m_state; }

Q_SIGNALS:
    // After the request is recorded and its answer decided, before the answer is written.
    void requestReceived(const FakeRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct PendingAnswer;

    FakeResponse dispatch(const RouteTable::Match &route, const FakeRequest &request) const;
    void deliverLater(std::unique_ptr<PendingAnswer> pending, int delayMs);
    void settle(PendingAnswer *pending, bool write);
    void finishInFlight() { --m_inFlight; }

    RouteTable m_routes;
    Authentication m_authentication;
    ScriptBook m_scripts;
    QList<RecordedRequest> m_recorded;
    std::vector<std::unique_ptr<PendingAnswer>> m_pending;
    FakeState m_state = demoVenue();
    quint16 m_port = 0;
    QString m_error;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};
