/*
 * Serves HTTPS requests on the loopback address by turning each request into a FakeRequest,
 * matching it against the route table and the script book, then deciding and recording a
 * FakeResponse before any bytes are written. The decided answer waits in m_pending as a
 * PendingAnswer until settle writes it, aborts the connection for a drop, or discards it.
 * Immediate answers are pushed and settled at once; delayed ones wait for a single-shot timer, a
 * client hang-up or releaseDelayedAnswers. Every answer leaves m_pending through settle, which
 * keeps m_inFlight balanced.
 */
#include "FakeServer.h"

#include "Gzip.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <exception>

// A delayed answer: the responder and the socket wait here until the timer or the test
// releases them, or until the client hangs up first.
struct FakeServer::PendingAnswer
{
    // Built from the request and socket on arrival and held until settle, so a delayed answer can
    // still be written to the same connection.
    std::unique_ptr<QHttpServerResponder> responder;
    // A QPointer, so a socket deleted while the answer waits reads as null instead of dangling,
    // and settle then skips the write.
    QPointer<QTcpSocket> socket;
    FakeResponse response;
    // Set when the script or the route drops the connection; settle then aborts the socket instead
    // of writing the response.
    bool drop = false;
    // Only delayed answers get a timer; it stays null for answers settled at once.
    QPointer<QTimer> timer;
    // The socket's disconnected hook set by deliverLater; settle breaks it so a later hang-up
    // cannot settle this answer a second time.
    QMetaObject::Connection hangUpWatch;
};

namespace {

// Gives the upper-case name that routes and scripts compare against; any method outside the nine
// listed becomes "UNKNOWN".
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect: return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace: return QStringLiteral("TRACE");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The segments are already split, so path carries no leading or doubled slash: a request for
// "/shows//12" gets the path "shows/12".
FakeRequest toFakeRequest(const QHttpServerRequest &request, const QStringList &segments)
{
    FakeRequest fake;
    fake.method = methodName(request.method());
    fake.path = segments.join(u'/');
    // Values are fully decoded, so a "%20" in a query value reaches handlers as a space.
    fake.queryItems = QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded);
    fake.headers = request.headers();
    fake.body = request.body();
    return fake;
}

// The status line goes through the responder; headers and body are written one by one because
// the responder's ready-made writes take the headers only as a fixed initializer list.
void writeAnswer(QHttpServerResponder &responder, const FakeResponse &response)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    for (const HttpHeader &header : response.headers)
        responder.writeHeader(header.first, header.second);
    // The length is taken from the body as given, so for a gzipped answer it counts the compressed
    // bytes.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}

// A null pointer (socket deleted) and a socket that is no longer connected both mean the answer
// has nowhere to go.
bool socketUsable(const QPointer<QTcpSocket> &socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

FakeServer::FakeServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

FakeServer::~FakeServer()
{
    // While this object is still whole: closing the sockets fires hang-up watches into it.
    stop();
}

// Stops any earlier listener first, so a second start replaces the first. Each failure returns
// false with m_error set and m_port left at 0.
bool FakeServer::start(const QString &certDir, bool rogueCertificate, quint16 port)
{
    stop();
    m_error.clear();
    // For example, with rogueCertificate false it reads server.pem and server.key from certDir.
    const QString stem = rogueCertificate ? QStringLiteral("rogue-server") : QStringLiteral("server");
    QFile certificateFile(certDir + u'/' + stem + QStringLiteral(".pem"));
    QFile keyFile(certDir + u'/' + stem + QStringLiteral(".key"));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot read %1 or %2").arg(certificateFile.fileName(), keyFile.fileName());
        return false;
    }
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    // Read as an RSA key in PEM; a key of another kind gives a null QSslKey and fails the check
    // below.
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        m_error = QStringLiteral("No usable certificate or key in %1").arg(certDir);
        return false;
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // The TLS configuration is set before listen creates the listener below.
    sslSetup(tls);

    // listen returns the bound port, so with port 0 m_port receives the port the system chose, and
    // 0 means failure.
    m_port = listen(QHostAddress::LocalHost, port);
    if (m_port == 0) {
        m_error = QStringLiteral("Cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    return true;
}

void FakeServer::stop()
{
    // Settling without writing ends each waiting request's in-flight count and releases its timer
    // and watch before the listeners, and the sockets with them, are deleted. settle erases the
    // entry it is given, so the loop ends.
    while (!m_pending.empty())
        settle(m_pending.front().get(), false);
    // Deleting a listener deletes the connections it accepted (they are its children).
    const QList<QTcpServer *> listeners = servers();
    for (QTcpServer *listener : listeners) {
        listener->close();
        delete listener;
    }
    // Port 0 is what isListening reports as stopped.
    m_port = 0;
}

QUrl FakeServer::baseUrl() const
{
    // Before start, or after stop, this names port 0.
    return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(m_port));
}

void FakeServer::route(const QString &method, const QString &pathPattern, Handler handler, RouteRules rules)
{
    m_routes.add(method, pathPattern, std::move(handler), std::move(rules));
}

void FakeServer::script(const QString &pathPattern, const FakeScript &script)
{
    m_scripts.add(pathPattern, script);
}

// Each helper fills one FakeScript with only the fields it names; every other field keeps
// FakeScript's default.
void FakeServer::scriptStatus(const QString &pathPattern, int status, int notification, const QString &message)
{
    FakeScript s;
    s.status = status;
    s.notification = notification;
    s.message = message;
    script(pathPattern, s);
}

void FakeServer::scriptDelay(const QString &pathPattern, int delayMs)
{
    FakeScript s;
    s.delayMs = delayMs;
    script(pathPattern, s);
}

void FakeServer::scriptDrop(const QString &pathPattern, int times)
{
    FakeScript s;
    s.dropConnection = true;
    s.times = times;
    script(pathPattern, s);
}

void FakeServer::scriptBroken(const QString &pathPattern)
{
    FakeScript s;
    s.brokenBody = true;
    script(pathPattern, s);
}

void FakeServer::script401(const QString &pathPattern, const QString &message)
{
    FakeScript s;
    s.status = 401;
    s.notification = Notification::ErrorPopup;
    s.message = message;
    script(pathPattern, s);
}

void FakeServer::script500(const QString &pathPattern)
{
    FakeScript s;
    s.status = 500;
    s.notification = Notification::Error;
    s.message = QStringLiteral("Interne serverfout");
    script(pathPattern, s);
}

void FakeServer::scriptLostAnswer(const QString &pathPattern, LostAnswer kind, int lateMs)
{
    FakeScript s = lostAnswerScript(kind, lateMs);
    // A drop lasts, so each resend would show in the recording and in the state.
    if (kind == LostAnswer::DropAfterProcessing)
        s.times = -1;
    script(pathPattern, s);
}

void FakeServer::clearScripts()
{
    m_scripts.clear();
}

void FakeServer::releaseDelayedAnswers()
{
    // Like stop, but with write true: each waiting answer is written, or its connection aborted
    // for a drop, in the order the answers were queued.
    while (!m_pending.empty())
        settle(m_pending.front().get(), true);
}

QList<RecordedRequest> FakeServer::requestsFor(const QString &pathPattern) const
{
    // Each recorded path is split into segments again, so {name} placeholders match here just as
    // in route().
    const RoutePattern pattern(pathPattern);
    QList<RecordedRequest> matching;
    for (const RecordedRequest &r : m_recorded) {
        if (pattern.match(RoutePattern::segmentsOf(r.path)))
            matching.append(r);
    }
    return matching;
}

RecordedRequest FakeServer::lastRequest() const
{
    // An empty recording gives a default RecordedRequest.
    return m_recorded.isEmpty() ? RecordedRequest() : m_recorded.last();
}

bool FakeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Counted on arrival; settle decrements it, so a request stays in flight while its delayed
    // answer waits.
    ++m_inFlight;
    m_maxInFlight = qMax(m_maxInFlight, m_inFlight);

    const QStringList segments = RoutePattern::segmentsOfEncodedPath(request.url().path(QUrl::FullyEncoded));
    FakeRequest fake = toFakeRequest(request, segments);
    const RouteTable::Match route = m_routes.find(fake.method, segments);
    fake.pathParameters = route.pathParameters;
    if (route.rules)
        fake.rawHeaderNames = route.rules->rawHeaderNames();
    // The script is looked up with the same method and segments as the route.
    const std::optional<FakeScript> script = m_scripts.take(fake.method, segments);
    const bool scriptedDrop = script && script->dropConnection;

    // A scripted drop stands for a request lost on the way, so the route does not run, unless
    // the script processes it first; a route may also drop its own answer after doing its
    // work (an answer lost on the way back).
    FakeResponse response;
    // Cases in order: a replacing script that keeps route data and does not drop lays its answer
    // over the route's; any other replacing script answers alone and the route never runs;
    // otherwise the route runs, unless the script drops without processBeforeDrop, which leaves a
    // default response.
    if (script && script->replacesAnswer() && script->keepRouteData && !scriptedDrop)
        response = script->overRouteAnswer(dispatch(route, fake));
    else if (script && script->replacesAnswer())
        response = script->answer();
    else if (!scriptedDrop || script->processBeforeDrop)
        response = dispatch(route, fake);
    // Either side can drop: the script, standing for a lost request, or a handler that sets
    // dropConnection after doing its work.
    const bool drop = scriptedDrop || response.dropConnection;

    // A script's gzip setting, when present, overrides whatever the client's Accept-Encoding asks
    // for.
    const bool wantsGzip = script && script->gzip
        ? *script->gzip
        : gzip::accepted(fake.rawHeader("Accept-Encoding"));
    // A drop or an empty body is never compressed, so an answer with no body goes out plain even
    // to a client that accepts gzip.
    const bool compress = !drop && wantsGzip && !response.body.isEmpty();
    if (compress) {
        response.body = gzip::compress(response.body);
        response.withHeader("Content-Encoding", "gzip");
    }

    RecordedRequest record{fake};
    // A dropped request is recorded with status 0, because the client never receives a status
    // line.
    record.status = drop ? 0 : response.status;
    record.answerGzipped = compress;
    record.dropped = drop;
    m_recorded.append(record);
    // The answer is already decided here, so a slot that changes the state affects only later
    // requests.
    Q_EMIT requestReceived(fake);

    auto pending = std::make_unique<PendingAnswer>();
    pending->responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    pending->socket = socket;
    pending->response = std::move(response);
    pending->drop = drop;
    const int delayMs = script ? script->delayMs : 0;
    // A zero or negative delay answers at once, yet the answer still passes through m_pending, so
    // settle stays the one place that writes and ends the in-flight count.
    if (delayMs > 0) {
        deliverLater(std::move(pending), delayMs);
    } else {
        m_pending.push_back(std::move(pending));
        settle(m_pending.back().get(), true);
    }
    // Returning true tells the base class the request is handled.
    return true;
}

void FakeServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest answers every request itself; this is only the base class's last resort.
    const QString path = RoutePattern::segmentsOfEncodedPath(request.url().path(QUrl::FullyEncoded)).join(u'/');
    // Answers 404 with the same error envelope that dispatch gives an unknown path.
    QHttpServerResponder responder = makeResponder(request, socket);
    writeAnswer(responder, FakeResponse::envelope(Notification::Error, QStringLiteral("Onbekende resource: %1").arg(path),
                                                  {}, 404));
}

// Unmatched requests get a 404 or 405 envelope. A matched route first has its rules checked, then
// runs its handler, and an exception thrown by the handler becomes a 500 envelope.
FakeResponse FakeServer::dispatch(const RouteTable::Match &route, const FakeRequest &request) const
{
    if (!route.handler) {
        if (route.pathKnown)
            return FakeResponse::envelope(Notification::Error,
                                          QStringLiteral("Methode %1 niet toegestaan voor %2").arg(request.method, request.path),
                                          {}, 405);
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Onbekende resource: %1").arg(request.path), {}, 404);
    }
    if (route.rules) {
        if (std::optional<FakeResponse> refusal = checkRequest(*route.rules, request)) {
            // Authentication is consulted only for requests the rules refuse: a request missing a
            // required field and carrying no token hears the authentication's answer, while a
            // request the rules accept reaches the handler unchecked.
            if (!route.rules->anonymous && m_authentication) {
                if (std::optional<FakeResponse> unknownCaller = m_authentication(request))
                    return *unknownCaller;
            }
            return *refusal;
        }
    }
    // A copy: a handler may register routes, which may move the table's storage.
    const Handler handler = *route.handler;
    try {
        return handler(request);
    } catch (const std::exception &e) {
        return FakeResponse::envelope(Notification::Severe,
                                      QStringLiteral("Fout in de fake server: %1").arg(QString::fromUtf8(e.what())), {}, 500);
    }
}

void FakeServer::deliverLater(std::unique_ptr<PendingAnswer> pending, int delayMs)
{
    // raw stays valid while its unique_ptr sits in m_pending; settle looks it up there before
    // using it, so a lambda that fires after the entry is gone returns without touching it.
    PendingAnswer *raw = pending.get();
    // A client that gives up on a slow answer closes its connection; the answer is then lost
    // and the request no longer counts as in flight.
    raw->hangUpWatch = connect(raw->socket.data(), &QAbstractSocket::disconnected, this, [this, raw] {
        settle(raw, false);
    });
    // Parented to the server; settle stops it and schedules its deletion.
    raw->timer = new QTimer(this);
    raw->timer->setSingleShot(true);
    // Whichever comes first of timeout, hang-up and release settles the answer; the later ones
    // find it gone.
    connect(raw->timer, &QTimer::timeout, this, [this, raw] { settle(raw, true); });
    raw->timer->start(delayMs);
    m_pending.push_back(std::move(pending));
}

// Moves the answer out of m_pending into a local owner, so it is freed on return; a pointer not in
// m_pending returns early, which makes a second settle of the same answer do nothing.
void FakeServer::settle(PendingAnswer *pending, bool write)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [pending](const auto &p) { return p.get() == pending; });
    if (it == m_pending.end())
        return;
    std::unique_ptr<PendingAnswer> owned = std::move(*it);
    m_pending.erase(it);
    disconnect(owned->hangUpWatch);
    if (owned->timer) {
        owned->timer->stop();
        // deleteLater rather than delete, because settle may be running inside this timer's own
        // timeout.
        owned->timer->deleteLater();
    }
    // Decremented whether or not anything is written, so discarded and dropped answers leave the
    // in-flight count too.
    finishInFlight();
    // A client that already hung up gets nothing; for a drop, abort closes the socket without any
    // answer.
    if (write && socketUsable(owned->socket)) {
        if (owned->drop)
            owned->socket->abort();
        else
            writeAnswer(*owned->responder, owned->response);
    }
}
