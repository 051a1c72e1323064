/*
 * Sends REST requests to the server, either for a memory table that is filled from the answer or
 * as plain one-off requests. A table snapshots its request, waits in the shared RequestQueue, and
 * once given a slot builds and sends the reply through its RestClient. WatchExchange aborts a
 * reply that misses its connect time, its deadline or its size cap. OnExchangeFinished turns the
 * reply into a TRestResponse, and any failure into a result through ErrorStep. CompletionStep then
 * fills the table through its own TVXRESTResponseDataSetAdapter, logs, calls the caller and
 * broadcasts the TServerResult. Every started exchange hands its queue slot back through Release,
 * and the global terminating flag stops completions and plain callbacks from running.
 */
#include "core/VeltrixRest.h"

#include "core/AppConfig.h"
#include "core/RestLogLines.h"
#include "core/RestRedaction.h"
#include "platform/Log.h"
#include "platform/RequestQueue.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkReply>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>
#include <optional>

namespace {

// Set through SetTerminating; together with QCoreApplication::closingDown it makes IsTerminating
// true, which suppresses table completions and plain-request callbacks.
bool g_terminating = false;

// Every log line of this layer goes out as a TRestLog message; connectionFailure is true only for
// error lines of a failed connection (ErrorStep passes failure != None).
void publishLog(const QString &line, bool isError, bool connectionFailure = false)
{
    TMsg::Send<TRestLog>(TRestLog{line, isError, connectionFailure});
}

// The layer's own words in its error lines that tell of a fault of the server
// (RestLogLineIsServerFault): a failure status, an answer that cannot be read into its table.
const QString ErrorRequestLine = QStringLiteral("ERROR request: ");
// Prefix of the line UpdateDataSet logs when a further table cannot be filled;
// RestLogLineIsServerFault counts every line that starts with it.
const QString FurtherFillLine = QStringLiteral("ERROR fill of ");
// Begins the exception text of a 5xx answer; ServerFailureMark is that text as ErrorStep writes
// it, right after ", Exception: ".
const QString ServerFailureWords = QStringLiteral("Fout op de server (HTTP ");
const QString ServerFailureMark = QStringLiteral(", Exception: ") + ServerFailureWords;
// Used by CompletionStep instead of ", fill: " only when the reader refused the answer, not when
// the fill threw.
const QString UnreadableAnswerMark = QStringLiteral(", unreadable answer: ");
// Separates the layer's words from the server's body in a log line; RestLogLineIsServerFault looks
// only in front of it.
const QString ResponseMark = QStringLiteral("\r\nRESPONSE: ");

// The field a strict fill refused: the reader's error then reads "veld '<field>': ...".
QString RefusedFieldOf(const MemTable &table, const QString &reason)
{
    // The first field whose prefix matches wins; e.g. with fields Id and Name, the reason "veld
    // 'Name': expected a string" gives "Name".
    for (const FieldDef &field : table.fieldDefs()) {
        if (reason.startsWith(QStringLiteral("veld '") + field.name + QStringLiteral("':")))
            return field.name;
    }
    // No match gives an empty name, so AnswerUnreadableText falls back to the sentence without a
    // field.
    return {};
}

// The cashier's text for an answer that could not be read into its table: the reader's own
// detail (English, with offsets) is for the log.
QString AnswerUnreadableText(const QString &resource, const QString &refusedField)
{
    // Only the resource is named when no field could be tied to the refusal.
    if (!refusedField.isEmpty())
        return QStringLiteral("Het antwoord van de server op %1 kon niet worden gelezen: het veld '%2' bevat een "
                              "waarde van de verkeerde soort.")
            .arg(resource, refusedField);
    return QStringLiteral("Het antwoord van de server op %1 kon niet worden gelezen.").arg(resource);
}

// Copies the raw header pairs in the order the reply holds them, for TRestResponse and
// TPlainResponse alike.
QList<QPair<QByteArray, QByteArray>> replyHeaders(QNetworkReply *reply)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto &pair : reply->rawHeaderPairs())
        out.append({pair.first, pair.second});
    return out;
}

// Milliseconds as seconds with a decimal comma: 5000 gives "5", 2500 gives "2,5".
QString SecondsText(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1).replace(u'.', u',');
}

// Whole megabytes print without decimals (10485760 gives "10"); any other cap prints with one
// decimal (1572864 gives "1.5").
QString AnswerTooLargeText(qint64 maxBytes)
{
    return QStringLiteral("Het antwoord van de server is groter dan %1 MB en is geweigerd.")
        .arg(QString::number(double(maxBytes) / (1024.0 * 1024.0), 'f', maxBytes % (1024 * 1024) == 0 ? 0 : 1));
}

// Where a dotted root's value lies in an answer, found through the answer's outline (and the
// outlines of the objects on the way), never through a parsed document.
struct TAnswerRoot {
    // Kind of the value the root names; FindAnswerRoot only returns Object or Array.
    jsonoutline::Kind kind = jsonoutline::Kind::Null;
    // Byte span of the value in Content: begin is its opening bracket and end lies just past the
    // closing one, as AnswerRootHasRows relies on.
    qsizetype begin = 0;
    qsizetype end = 0;
    bool repeated = false;      // some name on the way occurs twice in its object
};

// Walks a dotted root through the outlines: for "data.items" it finds "data" in the top outline,
// requires it to be an object, reads that object's outline and finds "items" there. An invalid
// outline, a top that is not an object, an empty root, a missing name, a non-object on the way or
// a scalar at the end each give nullopt.
std::optional<TAnswerRoot> FindAnswerRoot(const TRestResponse &response, const QString &root)
{
    const jsonoutline::Outline &top = response.Outline();
    if (!top.valid || !top.isObject || root.isEmpty())
        return std::nullopt;
    const QStringList parts = root.split(u'.');
    const jsonoutline::Outline *level = &top;
    TAnswerRoot found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const jsonoutline::Member *member = level->find(parts[i]);
        if (!member)
            return std::nullopt;
        found.kind = member->kind;
        found.begin = member->begin;
        found.end = member->end;
        // An empty name in the path, as in "data..items", is marked repeated too, so UpdateDataSet
        // does not use the span fill for it.
        found.repeated = found.repeated || member->repeated || parts[i].isEmpty();
        if (i + 1 < parts.size()) {
            if (member->kind != jsonoutline::Kind::Object)
                return std::nullopt;
            // OutlineAt caches per span, so a later lookup of the same path reads no object twice.
            level = &response.OutlineAt(member->begin, member->end);
        }
    }
    if (found.kind != jsonoutline::Kind::Object && found.kind != jsonoutline::Kind::Array)
        return std::nullopt;
    return found;
}

} // namespace

// Puts three limits on a reply: an overall deadline, a connect timer that stops once the request
// is sent or headers arrive, and an answer size cap checked against the announced length and
// against the bytes received. stop records the reason before it aborts, because the abort ends the
// reply and the finished handlers read that reason; once the reply is no longer running, a later
// timer or signal is ignored, so the first limit to fire is the one reported.
void WatchExchange(QNetworkReply *reply, const TRestRequestSnapshot &request,
                   std::function<void(TRestExchangeStop)> stopped, std::function<void()> certificateRefused)
{
    // The timers live with the reply: once it is gone nothing of the watch remains.
    auto stop = [reply, stopped](TRestExchangeStop why) {
        if (!reply->isRunning())
            return;
        stopped(why);
        reply->abort();
    };
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop] { stop(TRestExchangeStop::Deadline); });
    // A zero or negative setting starts the timer at 1 ms rather than leaving it unset.
    deadline->start(std::max(1, request.DeadlineMs));
    auto *connecting = new QTimer(reply);
    connecting->setSingleShot(true);
    QObject::connect(connecting, &QTimer::timeout, reply, [stop] { stop(TRestExchangeStop::Connect); });
    connecting->start(std::max(1, request.ConnectTimeoutMs));
    // Whichever comes first, the request being sent or the answer's headers, ends the connect
    // wait.
    QObject::connect(reply, &QNetworkReply::requestSent, connecting, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, connecting, &QTimer::stop);
    // A cap of zero or below means no size limit; each check tests cap > 0.
    const qint64 cap = request.MaxAnswerBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, cap] {
        bool ok = false;
        // A Content-Length above the cap aborts before any body is read; a missing or unreadable
        // header leaves ok false and passes.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (cap > 0 && ok && announced > cap)
            stop(TRestExchangeStop::TooLarge);
    });
    // Aborts during the transfer once the bytes received pass the cap; the callers check the whole
    // body again at the end.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [stop, cap](qint64 received, qint64) {
        if (cap > 0 && received > cap)
            stop(TRestExchangeStop::TooLarge);
    });
    // Any non-empty list of SSL errors only records that the certificate was refused;
    // DescribeTransportError then words the handshake failure accordingly.
    if (certificateRefused) {
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [certificateRefused](const QList<QSslError> &errors) {
            if (!errors.isEmpty())
                certificateRefused();
        });
    }
}

// ---- TRestParams -------------------------------------------------------------------------

TRestParam &TRestParams::Add(const QString &name, TRestParamKind kind, const QString &value)
{
    // Names match regardless of case, so adding an existing name overwrites its kind and value
    // (keeping DoNotEncode) instead of adding a second entry. The returned reference points into
    // m_items.
    if (TRestParam *existing = Find(name)) {
        existing->Kind = kind;
        existing->Value = value;
        return *existing;
    }
    m_items.append(TRestParam{name, value, kind});
    return m_items.last();
}

// Linear, case-insensitive search that returns the first match, or null when there is none.
TRestParam *TRestParams::Find(const QString &name)
{
    for (auto &item : m_items) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

const TRestParam *TRestParams::Find(const QString &name) const
{
    // The const overload reuses the non-const search and hands the pointer back as const.
    return const_cast<TRestParams *>(this)->Find(name);
}

// An unknown name is added as an HTTP header parameter.
void TRestParams::SetValue(const QString &name, const QString &value)
{
    if (TRestParam *item = Find(name))
        item->Value = value;
    else
        Add(name, TRestParamKind::HttpHeader, value);
}

// A missing name gives a null QString.
QString TRestParams::Value(const QString &name) const
{
    const TRestParam *item = Find(name);
    return item ? item->Value : QString();
}

void TRestParams::Remove(const QString &name)
{
    // Removes every entry whose name matches regardless of case.
    m_items.removeIf([&](const TRestParam &p) { return p.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

// ---- TRestResponse -----------------------------------------------------------------------

const QJsonDocument &TRestResponse::Json() const
{
    // Parses once per content; SetContent resets the cache. Text that cannot be parsed leaves
    // m_valid false and an empty document.
    if (!m_parsed) {
        QJsonParseError error;
        m_json = QJsonDocument::fromJson(Content, &error);
        m_valid = error.error == QJsonParseError::NoError;
        m_parsed = true;
    }
    return m_json;
}

bool TRestResponse::JsonIsValid() const
{
    Json();
    return m_valid;
}

// The outline is read once per content; nested outlines are cached separately by OutlineAt.
const jsonoutline::Outline &TRestResponse::Outline() const
{
    if (!m_outlined) {
        m_outline = jsonoutline::readOutline(Content);
        m_outlined = true;
    }
    return m_outline;
}

const jsonoutline::Outline &TRestResponse::OutlineAt(qsizetype begin, qsizetype end) const
{
    // Keyed by the (begin, end) span, so each nested object is read only the first time it is
    // asked for.
    const auto key = std::make_pair(begin, end);
    auto found = m_nestedOutlines.find(key);
    if (found == m_nestedOutlines.end())
        found = m_nestedOutlines.emplace(key, jsonoutline::readOutline(Content, begin, end)).first;
    return found->second;
}

// Back to status 200 with no headers and no content; SetContent also clears the parse and outline
// caches.
void TRestResponse::Reset()
{
    StatusCode = 200;
    StatusText.clear();
    ContentType.clear();
    Headers.clear();
    SetContent({});
}

// Every derived cache is reset here; assigning Content directly would leave the old parse and
// outlines in place.
void TRestResponse::SetContent(const QByteArray &content)
{
    Content = content;
    m_parsed = false;
    m_valid = false;
    m_json = QJsonDocument();
    m_outlined = false;
    m_outline = jsonoutline::Outline();
    m_nestedOutlines.clear();
}

// ---- TVXRestRequest ----------------------------------------------------------------------

QString TVXRestRequest::GetBodyEncoding() const
{
    // Code page 65001 or no code page gives "UTF-8"; any other, e.g. 1252, gives "CP1252".
    if (CodePage == 65001 || CodePage <= 0)
        return QStringLiteral("UTF-8");
    return QStringLiteral("CP%1").arg(CodePage);
}

// Resource "orders" with suffix "12" gives "Request: orders/12"; a blank suffix is left out.
QString TVXRestRequest::RequestLine() const
{
    QString line = QStringLiteral("Request: ") + Resource;
    if (!ResourceSuffix.trimmed().isEmpty())
        line += u'/' + ResourceSuffix;
    return line;
}

QUrl TVXRestRequest::BuildUrl() const
{
    auto fillSegments = [this](QString path) {
        for (const TRestParam &param : Params.Items()) {
            if (param.Kind == TRestParamKind::UrlSegment) {
                path.replace(u'{' + param.Name + u'}',
                             QString::fromUtf8(QUrl::toPercentEncoding(param.Value)), Qt::CaseInsensitive);
            }
        }
        return path;
    };
    // Without a client the base is empty, so the URL is just the resource path.
    const QString base = Client ? Client->baseUrl() : QString();
    QString url = base;
    while (url.endsWith(u'/'))
        url.chop(1);
    QString resource = fillSegments(Resource);
    while (resource.startsWith(u'/'))
        resource.remove(0, 1);
    if (!resource.isEmpty())
        url += u'/' + resource;
    const QString suffix = fillSegments(ResourceSuffix.trimmed());
    if (!suffix.isEmpty())
        url += u'/' + suffix;
    QUrl result(url);
    QUrlQuery query;
    // Only Query parameters go into the query string, in parameter order.
    for (const TRestParam &param : Params.Items()) {
        if (param.Kind == TRestParamKind::Query)
            query.addQueryItem(param.Name, QString::fromUtf8(QUrl::toPercentEncoding(param.Value)));
    }
    if (!query.isEmpty())
        result.setQuery(query);
    return result;
}

// Captures everything the exchange needs at call time, so a queued request is not changed by later
// edits to m_request. The method is upper-cased; the deadline is the request's own when above
// zero, otherwise the configured deadline for the resource.
TRestRequestSnapshot TVXRestRequest::Snapshot() const
{
    TRestRequestSnapshot snapshot;
    snapshot.Method = Method.toUpper();
    snapshot.Url = BuildUrl();
    if (Client)
        snapshot.ClientHeaders = Client->headers();
    for (const TRestParam &param : Params.Items()) {
        if (param.Kind == TRestParamKind::HttpHeader) {
            snapshot.Headers.append({param.Name, param.Value});
            if (param.DoNotEncode)
                snapshot.UnencodedHeaders.append(param.Name);
        }
        else if (param.Kind == TRestParamKind::Body)
            snapshot.Body = param.Value.toUtf8();
    }
    if (!RawBody.isEmpty())
        snapshot.Body = RawBody;
    snapshot.ContentType = ContentType;
    snapshot.Accept = Accept;
    snapshot.TimeoutMs = ReadTimeout;
    snapshot.ConnectTimeoutMs = ConnectTimeout;
    snapshot.DeadlineMs = Deadline > 0 ? Deadline : appConfig().RestDeadlineFor(Resource, ReadTimeout);
    snapshot.MaxAnswerBytes = appConfig().RestMaxAnswerBytes;
    snapshot.Resource = Resource;
    snapshot.SendOnce = SendOnce;
    return snapshot;
}

// ---- TVXRESTResponseDataSetAdapter -------------------------------------------------------

TVXRESTResponseDataSetAdapter::TVXRESTResponseDataSetAdapter(QObject *parent)
    : QObject(parent)
{
}

// Drops any earlier connection first, so only one table feeds this adapter; a null table leaves it
// unconnected.
void TVXRESTResponseDataSetAdapter::SetVXRestFDMemTable(TVXRestFDMemTable *table)
{
    if (m_connection)
        disconnect(m_connection);
    m_table = table;
    if (table)
        m_connection = connect(table, &TVXRestFDMemTable::ResponseArrived, this,
                               &TVXRESTResponseDataSetAdapter::OnResponseArrived);
}

// An adapter inside its owning table reads the owner's answer; otherwise the connected table's
// answer, or null.
const TRestResponse *TVXRESTResponseDataSetAdapter::Response() const
{
    if (m_owner)
        return &m_owner->RestResponse();
    return m_table ? &m_table->RestResponse() : nullptr;
}

void TVXRESTResponseDataSetAdapter::OnResponseArrived()
{
    // The table announces only answers without an error; those refill automatically.
    if (!AutoUpdate || !m_table)
        return;
    UpdateDataSet();
}

// Chooses how to fill Dataset from the answer. A named root with a valid outline whose top is not
// an object is refused outright. A root found without repeated or empty names is filled from its
// byte span; no root with a valid outline fills from the whole answer; every other case (outline
// invalid, root missing or repeated) goes to fillFromJson on the whole content, which decides by
// itself.
bool TVXRESTResponseDataSetAdapter::UpdateDataSet(QString *error)
{
    const TRestResponse *response = Response();
    if (!Dataset || !response) {
        if (error)
            *error = QStringLiteral("Geen dataset of antwoord gekoppeld.");
        return false;
    }
    // The table's own reader fills straight from the bytes: faster than a parsed document,
    // and fields it creates keep the server's member order.
    QString reason;
    bool filled = false;
    const jsonoutline::Outline &top = response->Outline();
    // With an invalid outline this check is skipped and the fallback reader judges the text.
    if (!RootElement.isEmpty() && top.valid && !top.isObject) {
        // A named root lies in an object: a list or a bare value is no answer to this request,
        // and must not pass for one without the root (which would empty the table).
        reason = QStringLiteral("the answer is not an object, so it holds no %1").arg(RootElement);
    } else {
        const std::optional<TAnswerRoot> root = FindAnswerRoot(*response, RootElement);
        if (root && !root->repeated)
            filled = Dataset->fillFromJsonAt(response->Content, RootElement, root->begin, root->end, &reason, RootShape, true);
        else if (RootElement.isEmpty() && top.valid)
            // The whole answer is the root, validated by its outline already.
            filled = Dataset->fillFromJsonAt(response->Content, RootElement, top.begin, top.end, &reason, RootShape, true);
        else
            filled = Dataset->fillFromJson(response->Content, RootElement, &reason, RootShape, true);
    }
    if (filled)
        return true;
    // A further table that cannot be filled keeps its rows; the log says why.
    if (m_table || !m_owner)
        publishLog(FurtherFillLine + QStringLiteral("%1 from %2: %3").arg(Dataset->objectName(), RootElement, reason), true);
    if (error)
        *error = reason;
    return false;
}

// ---- TVXRestFDMemTable -------------------------------------------------------------------

struct TVXRestFDMemTable::Context {
    // The caller's handler, run once by CompletionStep.
    TFinished OnFinished;
    bool AutoEnableDisableControls = false;
    QString RequestLine;
    TRestRequestSnapshot Request;
    // The queue ticket; used to remove the call from the queue while it has not started.
    quint64 Ticket = 0;
    // Set once the queue gives the call its slot; from then on Release must be handed back.
    bool Started = false;
    bool Cancelled = false;
    // Set when the completion ran or the owner is gone; every later step checks it and does
    // nothing.
    bool Done = false;
    // True when ErrorStep already built Result, so CompletionStep does not judge the answer again.
    bool HasResult = false;
    TServerResult Result;
    // Each call keeps its own answer; the table's RestResponse shows the last completed one.
    TRestResponse Response;
    QPointer<QNetworkReply> Reply;
    // Hands the queue slot back; callers move it out and clear it first so it runs at most once.
    std::function<void()> Release;
    // Why the layer itself stopped the exchange, if it did.
    enum class Stop { None, Deadline, Connect, TooLarge } StoppedBy = Stop::None;
    bool CertificateRefused = false;
    // Whether the server may have seen the request; ErrorStep and CompletionStep turn it into
    // OutcomeUnknown.
    bool SentToServer = false;
};

// The table's own adapter fills this table from its own answer; it stays off AutoUpdate because
// CompletionStep calls UpdateDataSet itself.
TVXRestFDMemTable::TVXRestFDMemTable(const QString &name, QObject *parent)
    : MemTable(name, parent)
{
    m_adapter.Dataset = this;
    m_adapter.m_owner = this;
    m_adapter.AutoUpdate = false;
}

// The list is copied and cleared first so nothing started from here finds these calls. Marking
// them Done stops queued jobs and handlers; a waiting call leaves the queue, while a started one
// has its reply disconnected, aborted and scheduled for deletion and its slot released so the next
// request can run.
TVXRestFDMemTable::~TVXRestFDMemTable()
{
    // The owner is going away: nothing of it may run any more, but the queue must move on.
    auto pending = m_pending;
    m_pending.clear();
    for (const auto &context : pending) {
        context->Done = true;
        if (!context->Started) {
            RequestQueue::shared().removeWaiting(context->Ticket);
        } else {
            if (context->Reply) {
                context->Reply->disconnect();
                context->Reply->abort();
                context->Reply->deleteLater();
            }
            if (context->Release)
                context->Release();
        }
    }
}

// A null client keeps the current one; parameters are always replaced, fields only when the design
// lists some.
void TVXRestFDMemTable::Configure(const TRestTableDesign &design, RestClient *client)
{
    if (client)
        m_request.Client = client;
    m_request.Resource = design.Resource;
    m_request.ResourceSuffix = design.ResourceSuffix;
    m_request.Method = design.Method;
    m_request.SendOnce = design.SendOnce;
    m_request.Params.Clear();
    for (const TRestParam &param : design.Params)
        m_request.Params.Add(param.Name, param.Kind, param.Value).DoNotEncode = param.DoNotEncode;
    m_adapter.RootElement = design.RootElement;
    m_adapter.RootShape = design.RootShape;
    if (!design.Fields.isEmpty()) {
        clearFields();
        for (const FieldDef &field : design.Fields) {
            if (field.calculated)
                addCalculatedField(field.name, field.type, field.size);
            else
                addField(field.name, field.type, field.size);
        }
    }
}

void TVXRestFDMemTable::SetTerminating(bool terminating)
{
    g_terminating = terminating;
}

bool TVXRestFDMemTable::IsTerminating()
{
    return g_terminating || QCoreApplication::closingDown();
}

// The request is snapshotted and logged now, and the table waits for a queue slot. When the slot
// comes, a table that is gone or a call already done hands it straight back.
void TVXRestFDMemTable::RestRequestExecuteAsync(TFinished OnFinished, bool AutoEnableDisableControls)
{
    auto context = std::make_shared<Context>();
    context->OnFinished = std::move(OnFinished);
    context->AutoEnableDisableControls = AutoEnableDisableControls;
    context->RequestLine = m_request.RequestLine();
    context->Request = m_request.Snapshot();

    if (AutoEnableDisableControls)
        disableControls();
    publishLog(context->RequestLine, false);
    m_adapter.AutoUpdate = false;
    m_pending.push_back(context);

    QPointer<TVXRestFDMemTable> self(this);
    context->Ticket = RequestQueue::shared().enqueue([self, context](std::function<void()> release) {
        if (!self || context->Done) {
            release();
            return;
        }
        self->StartExchange(context, std::move(release));
    });
}

// Started and Release are set before anything can fail, so the destructor and the refusal below
// both know a slot must be returned.
void TVXRestFDMemTable::StartExchange(const std::shared_ptr<Context> &context, std::function<void()> release)
{
    context->Started = true;
    context->Release = std::move(release);

    RestClient *client = m_request.Client;
    QNetworkRequest request;
    QString badHeader;
    QString refusal;
    if (!client) {
        refusal = QStringLiteral("Er is geen verbinding met de server ingesteld.");
    } else if (!client->buildRequest(context->Request.Url, context->Request.ClientHeaders, context->Request.Headers,
                                     context->Request.TimeoutMs, &request, &badHeader,
                                     context->Request.UnencodedHeaders)) {
        refusal = QStringLiteral("De aanvraag is niet verzonden: de waarde van kopregel '%1' bevat ongeldige tekens.")
                      .arg(badHeader);
    }
    // A refusal gets status 0, its error result and log line, and an immediate slot release. The
    // completion is queued, so the caller's handler runs after this returns, as for a real
    // exchange; SentToServer stays false, so the outcome is known.
    if (!refusal.isEmpty()) {
        // Refused before anything went on the wire; it is reported like a failed exchange.
        context->Response.StatusCode = 0;
        ErrorStep(context, refusal, QString());
        auto releaseNow = std::move(context->Release);
        context->Release = nullptr;
        releaseNow();
        QPointer<TVXRestFDMemTable> self(this);
        QMetaObject::invokeMethod(this, [self, context] {
            if (self && !IsTerminating())
                self->CompletionStep(context);
        }, Qt::QueuedConnection);
        return;
    }
    if (!context->Request.ContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, context->Request.ContentType);
    if (!context->Request.Accept.isEmpty())
        request.setRawHeader("Accept", context->Request.Accept.toLatin1());

    // Content type and Accept are set above only when the snapshot has them.
    QNetworkReply *reply =
        client->send(context->Request.Method, request, context->Request.Body, context->Request.SendOnce);
    context->Reply = reply;
    connect(reply, &QNetworkReply::requestSent, this, [context] { context->SentToServer = true; });
    // Translates the watch's reason into the context's own Stop value for OnExchangeFinished.
    WatchExchange(reply, context->Request, [context](TRestExchangeStop stop) {
        context->StoppedBy = stop == TRestExchangeStop::Deadline  ? Context::Stop::Deadline
                           : stop == TRestExchangeStop::Connect   ? Context::Stop::Connect
                           : stop == TRestExchangeStop::TooLarge  ? Context::Stop::TooLarge
                                                                  : Context::Stop::None;
    }, [context] { context->CertificateRefused = true; });
    // The connection is tied to this table, and the destructor also disconnects the reply, so this
    // handler never runs for a table that is gone.
    connect(reply, &QNetworkReply::finished, this, [this, context, reply] { OnExchangeFinished(context, reply); });
}

// The Reply pointer is cleared so Cancel and the destructor do not abort a finished reply; a call
// already Done only needs its reply deleted.
void TVXRestFDMemTable::OnExchangeFinished(const std::shared_ptr<Context> &context, QNetworkReply *reply)
{
    reply->deleteLater();
    context->Reply = nullptr;
    if (context->Done)
        return;

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means no HTTP answer came; 0 stands for that below.
    const int httpStatus = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QByteArray body = reply->readAll();

    // Qt reports the sending of a request without a body only with its answer. A status, a
    // refused resend, or the deadline of a request that changes state once it was connected
    // say it may have gone out: the server may have done the work.
    const bool mustGoOnce = context->Request.SendOnce || RestClient::isStateChanging(context->Request.Method);
    // E.g. a POST stopped by the deadline counts as sent, while a GET stopped the same way does
    // not, unless it was marked SendOnce.
    if (httpStatus != 0 || reply->error() == QNetworkReply::ContentReSendError
        || (mustGoOnce && context->StoppedBy == Context::Stop::Deadline))
        context->SentToServer = true;

    TRestResponse &response = context->Response;
    // A cancelled call keeps its response untouched and gets no error step; CompletionStep gives
    // it a cancelled result.
    if (!context->Cancelled) {
        response.StatusCode = httpStatus;
        response.StatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        response.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        response.Headers = replyHeaders(reply);
        response.SetContent(body);

        // The last piece may arrive with the end of the transfer, after the watch stopped.
        if (context->StoppedBy == Context::Stop::None && context->Request.MaxAnswerBytes > 0
            && body.size() > context->Request.MaxAnswerBytes)
            context->StoppedBy = Context::Stop::TooLarge;
        // A limit stop outranks any status or body: the content is dropped. A size refusal is no
        // connection failure, a missed connect is a server failure, and a missed deadline a
        // generic one; with ConnectTimeoutMs 5000 the text names "5 seconden".
        if (context->StoppedBy != Context::Stop::None) {
            const QString text =
                context->StoppedBy == Context::Stop::TooLarge
                    ? AnswerTooLargeText(context->Request.MaxAnswerBytes)
                : context->StoppedBy == Context::Stop::Connect
                    ? QStringLiteral("De server is niet binnen %1 seconden bereikt.").arg(SecondsText(context->Request.ConnectTimeoutMs))
                    : QStringLiteral("De server heeft niet binnen %1 seconden volledig geantwoord.").arg(SecondsText(context->Request.DeadlineMs));
            const TConnectionFailure failure = context->StoppedBy == Context::Stop::TooLarge ? TConnectionFailure::None
                                             : context->StoppedBy == Context::Stop::Connect  ? TConnectionFailure::Server
                                                                                             : TConnectionFailure::Generic;
            response.SetContent({});
            ErrorStep(context, text, QString(), failure);
        } else if (httpStatus == 0 || IsTransportError(reply->error())) {
            // Whatever status came first, an answer that broke off is no answer.
            const QString text = DescribeTransportError(reply->error(), QString(), httpStatus != 0,
                                                        context->CertificateRefused);
            response.SetContent({});
            ErrorStep(context, text, QString(), ConnectionFailureOf(reply->error()), reply->errorString());
        } else if (httpStatus >= 500 && httpStatus < 600) {
            // The client treats a server failure as an exception, whatever the body says.
            const QString text = ServerFailureWords + QStringLiteral("%1 %2).").arg(httpStatus).arg(response.StatusText);
            ErrorStep(context, text, QString::fromUtf8(body));
        }
    }
    // The table shows this answer even when the completion below is skipped on termination.
    m_response = response;

    // The slot is returned before the completion, so the next queued request need not wait for the
    // caller's handler; it is returned on termination too.
    auto release = std::move(context->Release);
    context->Release = nullptr;
    if (release)
        release();
    if (IsTerminating())
        return;
    CompletionStep(context);
}

// Judges the status alone, as if no body came, and forces an error type when that judgement has
// none. The message comes from ConnectionFailureText only when the result has none. The log line
// reads "ERROR request: <request line>, Exception: <text> (<detail>)" followed by ResponseMark and
// up to 4000 redacted characters of the body.
void TVXRestFDMemTable::ErrorStep(const std::shared_ptr<Context> &context, const QString &exceptionText,
                                  const QString &responseText, TConnectionFailure failure, const QString &detail)
{
    // The answer is judged as if its body never arrived: an exception outranks the envelope.
    TResponseFacts facts;
    facts.HttpStatus = context->Response.StatusCode;
    TServerResult result = BuildServerResult(facts);
    if (!result.HasError())
        result.SetNotificationType(TNotificationType::Error);
    if (result.Message.isEmpty())
        result.Message = ConnectionFailureText(failure, exceptionText);
    // Refused before sending: the server never saw it.
    // Failed before the request was on the wire (refused header, no connection, untrusted
    // certificate): the server never saw it, so the outcome is known.
    result.OutcomeUnknown = context->SentToServer;
    context->Result = result;
    context->HasResult = true;
    publishLog(ErrorRequestLine + context->RequestLine + QStringLiteral(", Exception: ")
                   + exceptionText + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')')
                   + ResponseMark + RedactForLog(responseText.left(4000)),
               true, failure != TConnectionFailure::None);
}

// Done makes this run once per call, whether reached from the finished handler or from a queued
// completion. The call leaves m_pending, the table takes its answer, and a result is built from
// the whole answer unless ErrorStep already made one.
void TVXRestFDMemTable::CompletionStep(const std::shared_ptr<Context> &context)
{
    if (context->Done)
        return;
    context->Done = true;
    Forget(context);

    m_response = context->Response;
    if (!context->HasResult) {
        TResponseFacts facts;
        facts.Cancelled = context->Cancelled;
        facts.HttpStatus = m_response.StatusCode;
        facts.Body = m_response.Content;
        facts.Outline = &m_response.Outline();
        context->Result = BuildServerResult(facts);
        // A cancelled call's outcome is unknown only if the request may have reached the server.
        context->Result.OutcomeUnknown = context->Cancelled && context->SentToServer;
        context->HasResult = true;
    }
    TServerResult result = context->Result;

    // Only a non-error, non-cancelled result fills the table; a failed fill turns it into an
    // error, so stale rows never pass for fresh data.
    if (!result.HasError() && !context->Cancelled) {
        // An answer that is empty, cannot be read or has another shape than the table must
        // not pass for fresh data: the table keeps its rows and the caller gets an error.
        QString error;
        bool filled = false;
        // An answer the reader refuses is the server's fault; an exception of the fill is the
        // program's own.
        bool unreadable = true;
        // A body of only white space counts as empty and is not given to the reader.
        if (m_response.Content.trimmed().isEmpty()) {
            error = QStringLiteral("leeg antwoord");
        } else {
            try {
                filled = m_adapter.UpdateDataSet(&error);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
                // A fill that threw is logged with ", fill: ", which RestLogLineIsServerFault does
                // not count as the server's fault.
                unreadable = false;
            } catch (...) {
                error = QStringLiteral("onbekende fout");
                unreadable = false;
            }
        }
        if (!filled) {
            publishLog(ErrorRequestLine + context->RequestLine
                           + (unreadable ? UnreadableAnswerMark : QStringLiteral(", fill: ")) + error + ResponseMark
                           + RedactForLog(m_response.ContentText().left(2000)),
                       true);
            // The server did answer, so whatever it did is not confirmed; the result says the
            // outcome is unknown.
            result.SetNotificationType(TNotificationType::Error);
            result.OutcomeUnknown = true;
            // An empty answer names the resource; otherwise AnswerUnreadableText names the field
            // found by matching the reader's error against this table's fields.
            result.Message = m_response.Content.trimmed().isEmpty()
                                 ? QStringLiteral("De server gaf een leeg antwoord op %1.").arg(m_request.Resource)
                                 : AnswerUnreadableText(m_request.Resource, RefusedFieldOf(*this, error));
        } else {
            // Adapters that update themselves refill now, before the caller's completion; an
            // answer that carries an error or does not fit leaves them as they were.
            Q_EMIT ResponseArrived();
        }
    }

    // The order is: done line, controls back on, the caller's handler, then the result broadcast
    // with this table as sender.
    publishLog(QStringLiteral("Request done: ") + context->RequestLine, false);
    if (context->AutoEnableDisableControls)
        enableControls();
    if (context->OnFinished)
        context->OnFinished(result);
    TMsg::Send<TServerResult>(result, this);
}

// Removes the context by pointer identity.
void TVXRestFDMemTable::Forget(const std::shared_ptr<Context> &context)
{
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), context), m_pending.end());
}

// Works over a copy because aborting a reply may finish it at once, and its handler removes the
// call from m_pending. A call that has not started leaves the queue and gets a queued cancelled
// completion; a started one is aborted and completes through OnExchangeFinished; a started one
// without a reply is already on its way to completion.
void TVXRestFDMemTable::Cancel()
{
    const auto pending = m_pending;
    for (const auto &context : pending) {
        if (context->Done || context->Cancelled)
            continue;
        context->Cancelled = true;
        if (!context->Started) {
            RequestQueue::shared().removeWaiting(context->Ticket);
            QPointer<TVXRestFDMemTable> self(this);
            QMetaObject::invokeMethod(this, [self, context] {
                if (self && !IsTerminating())
                    self->CompletionStep(context);
            }, Qt::QueuedConnection);
        } else if (context->Reply) {
            context->Reply->abort();
        }
    }
}

// ---- plain requests ----------------------------------------------------------------------

void RestPlainRequestAsync(RestClient &client, const QByteArray &method, const QUrl &url,
                           const QList<QPair<QString, QString>> &headers, const QByteArray &body,
                           std::function<void(const TPlainResponse &)> done, const QObject *guard,
                           int timeoutMs, const QString &contentType, const QStringList &unencodedHeaders,
                           bool sendOnce)
{
    // A one-off request outside the queue and the tables. guarded tells "no guard given" from
    // "guard destroyed", since the QPointer is null in both cases.
    QPointer<const QObject> guardPtr(guard);
    const bool guarded = guard != nullptr;
    auto finish = [guardPtr, guarded, done](const TPlainResponse &response) {
        if ((guarded && !guardPtr) || !done || TVXRestFDMemTable::IsTerminating())
            return;
        done(response);
    };

    QNetworkRequest request;
    QString badHeader;
    // A refused header is reported on a later event loop turn, so done never runs before this
    // function returns.
    if (!client.buildRequest(url, headers, timeoutMs, &request, &badHeader, unencodedHeaders)) {
        TPlainResponse refused;
        refused.ErrorText = QStringLiteral("De aanvraag is niet verzonden: de waarde van kopregel '%1' bevat ongeldige tekens.")
                                .arg(badHeader);
        QMetaObject::invokeMethod(&client, [finish, refused] { finish(refused); }, Qt::QueuedConnection);
        return;
    }
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = client.send(method.toUpper(), request, body, sendOnce);
    // The connect wait equals the read timeout, and the deadline is looked up by the last path
    // segment: "/api/orders/12" uses "12".
    TRestRequestSnapshot limits;
    limits.Url = url;
    limits.TimeoutMs = timeoutMs;
    limits.ConnectTimeoutMs = timeoutMs;
    limits.DeadlineMs = appConfig().RestDeadlineFor(url.path().section(u'/', -1), timeoutMs);
    limits.MaxAnswerBytes = appConfig().RestMaxAnswerBytes;
    // Shared by the watch's callbacks and the finished handler, and kept alive by both.
    struct Watch {
        std::optional<TRestExchangeStop> stop;
        bool certificateRefused = false;
    };
    auto watch = std::make_shared<Watch>();
    WatchExchange(reply, limits, [watch](TRestExchangeStop why) { watch->stop = why; },
                  [watch] { watch->certificateRefused = true; });
    // The handler is tied to the client, so it does not run after the client is gone.
    QObject::connect(reply, &QNetworkReply::finished, &client, [reply, finish, watch, limits] {
        reply->deleteLater();
        TPlainResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.StatusCode = status.isValid() ? status.toInt() : 0;
        response.Body = reply->readAll();
        response.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        response.Headers = replyHeaders(reply);
        // Same end-of-transfer size check as for tables.
        if (!watch->stop && limits.MaxAnswerBytes > 0 && response.Body.size() > limits.MaxAnswerBytes)
            watch->stop = TRestExchangeStop::TooLarge;
        if (watch->stop) {
            if (*watch->stop == TRestExchangeStop::TooLarge) {
                response.ErrorText = AnswerTooLargeText(limits.MaxAnswerBytes);
            } else {
                // A missed connect is a server failure and a missed deadline a generic one; both
                // use the same "niet op tijd" reason.
                response.ConnectionFailure = *watch->stop == TRestExchangeStop::Connect ? TConnectionFailure::Server
                                                                                        : TConnectionFailure::Generic;
                response.ErrorText = ConnectionFailureText(response.ConnectionFailure,
                                                           QStringLiteral("De server heeft niet op tijd geantwoord."));
            }
        } else if (response.StatusCode == 0 || IsTransportError(reply->error())) {
            response.ConnectionFailure = ConnectionFailureOf(reply->error());
            const QString reason = DescribeTransportError(reply->error(), QString(), response.StatusCode != 0,
                                                          watch->certificateRefused);
            response.ErrorText = ConnectionFailureText(response.ConnectionFailure, reason);
            // The network layer's own words are for the maintainer, not for the cashier.
            Log::write(LogLevel::Warning, QStringLiteral("Request %1 failed: %2 (%3)")
                                              .arg(reply->url().path(), reason, reply->errorString()));
        }
        // Any error leaves status 0 and no body, so a caller that finds ErrorText set has nothing
        // else to read.
        if (!response.ErrorText.isEmpty()) {
            // A broken answer is no answer, whatever its status said.
            response.StatusCode = 0;
            response.Body.clear();
        }
        finish(response);
    });
}

// Codes not named here, including ones Qt may add later, fall to the default and count as
// transport errors.
bool IsTransportError(int networkError)
{
    // Qt reports an error status that came with a whole answer as a network error of its own
    // (400 and 418 as ProtocolInvalidOperationError, 404 as ContentNotFoundError, 500 as
    // InternalServerError): such an error says no more than the status itself, and the answer
    // is the server's. Any other error means no whole answer came, whatever status came first.
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::NoError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::UnknownContentError:
        return false;
    default:
        return true;
    }
}

// "ERROR request: Request: orders, Exception: Fout op de server (HTTP 500 ...)." counts; a line
// for a refused connection does not. Text such as ", unreadable answer: " in the server's body
// after ResponseMark is never looked at.
bool RestLogLineIsServerFault(const QString &line)
{
    // Only the layer's own words count, never the server's body that follows them.
    const qsizetype response = line.indexOf(ResponseMark);
    const QStringView head = QStringView(line).left(response < 0 ? line.size() : response);
    if (head.startsWith(FurtherFillLine))
        return true;
    return head.startsWith(ErrorRequestLine) && (head.contains(ServerFailureMark) || head.contains(UnreadableAnswerMark));
}

// OperationCanceledError, which an abort produces, gets the same text as a timeout. A closed
// connection is worded by whether a status had arrived, and a failed handshake by whether the
// certificate was refused. A non-empty detail is added in parentheses.
QString DescribeTransportError(int networkError, const QString &detail, bool answerStarted, bool certificateRefused)
{
    QString text;
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("De server weigert de verbinding.");
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("De server is niet gevonden.");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        text = QStringLiteral("De server heeft niet op tijd geantwoord.");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        text = QStringLiteral("De server gaf een antwoord dat geen geldig HTTP is.");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = certificateRefused
                   ? QStringLiteral("De beveiligde verbinding met de server is geweigerd: het certificaat van de server wordt niet vertrouwd.")
                   : QStringLiteral("Er kon geen beveiligde verbinding met de server worden opgezet: de server spreekt geen TLS 1.2 of nieuwer (of is geen HTTPS-server).");
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
        text = answerStarted ? QStringLiteral("De verbinding is verbroken voordat het antwoord binnen was.")
                             : QStringLiteral("De server heeft de verbinding onverwacht verbroken.");
        break;
    case QNetworkReply::ContentReSendError:
        text = QStringLiteral("De verbinding is verbroken voordat het antwoord binnen was; de aanvraag is niet opnieuw verzonden.");
        break;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        text = QStringLiteral("De server verwijst door naar een ander adres; die doorverwijzing is geweigerd.");
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        text = QStringLiteral("Er is geen netwerkverbinding.");
        break;
    default:
        text = QStringLiteral("Communicatiefout met de server.");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + u')';
    return text;
}

// Whether the answer holds the dotted root at all; a missing root is something else than an
// empty list.
namespace {

// A root as a parsed document finds it: for text the outline refuses but QJsonDocument reads
// (a raw control character in a string), so such an answer is judged exactly as before.
std::optional<QJsonValue> RootFromDocument(const TRestResponse &response, const QString &root)
{
    // Used only when the outline is invalid; the top must parse as an object, and each dotted name
    // must lead through an object to an array or object.
    if (!response.JsonIsValid() || !response.Json().isObject())
        return std::nullopt;
    QJsonValue value = response.Json().object();
    if (root.isEmpty())
        return value;
    for (const QString &part : root.split(u'.')) {
        if (!value.isObject() || !value.toObject().contains(part))
            return std::nullopt;
        value = value.toObject().value(part);
    }
    if (!value.isArray() && !value.isObject())
        return std::nullopt;
    return value;
}

} // namespace

// An empty root asks only whether the whole answer is an object.
bool AnswerHasRoot(const TRestResponse &response, const QString &root)
{
    if (!response.Outline().valid)
        return RootFromDocument(response, root).has_value();
    if (root.isEmpty()) {
        const jsonoutline::Outline &top = response.Outline();
        return top.valid && top.isObject;
    }
    return FindAnswerRoot(response, root).has_value();
}

// An object root always counts as having rows; a list counts when anything but white space lies
// between its brackets.
bool AnswerRootHasRows(const TRestResponse &response, const QString &root)
{
    if (!response.Outline().valid) {
        const std::optional<QJsonValue> value = RootFromDocument(response, root);
        return value && (value->isObject() || !value->toArray().isEmpty());
    }
    // With no root the whole answer is judged, and an object there counts as rows.
    if (root.isEmpty())
        return AnswerHasRoot(response, root);
    const std::optional<TAnswerRoot> found = FindAnswerRoot(response, root);
    if (!found)
        return false;
    if (found->kind == jsonoutline::Kind::Object)
        return true;
    // A validated list: anything but white space after its bracket is a first element.
    const QByteArrayView text = QByteArrayView(response.Content).sliced(found->begin + 1, found->end - found->begin - 2);
    return !text.trimmed().isEmpty();
}
