#include "core/VeltrixRest.h"

#include "core/RestRedaction.h"
#include "platform/RequestQueue.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

bool g_terminating = false;

void publishLog(const QString &line, bool isError)
{
    TMsg::Send<TRestLog>(TRestLog{line, isError});
}

QList<QPair<QByteArray, QByteArray>> replyHeaders(QNetworkReply *reply)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto &pair : reply->rawHeaderPairs())
        out.append({pair.first, pair.second});
    return out;
}

} // namespace

// ---- TRestParams -------------------------------------------------------------------------

TRestParam &TRestParams::Add(const QString &name, TRestParamKind kind, const QString &value)
{
    if (TRestParam *existing = Find(name)) {
        existing->Kind = kind;
        existing->Value = value;
        return *existing;
    }
    m_items.append(TRestParam{name, value, kind});
    return m_items.last();
}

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
    return const_cast<TRestParams *>(this)->Find(name);
}

void TRestParams::SetValue(const QString &name, const QString &value)
{
    if (TRestParam *item = Find(name))
        item->Value = value;
    else
        Add(name, TRestParamKind::HttpHeader, value);
}

QString TRestParams::Value(const QString &name) const
{
    const TRestParam *item = Find(name);
    return item ? item->Value : QString();
}

void TRestParams::Remove(const QString &name)
{
    m_items.removeIf([&](const TRestParam &p) { return p.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

// ---- TRestResponse -----------------------------------------------------------------------

const QJsonDocument &TRestResponse::Json() const
{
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

void TRestResponse::Reset()
{
    StatusCode = 200;
    StatusText.clear();
    ContentType.clear();
    Headers.clear();
    SetContent({});
}

void TRestResponse::SetContent(const QByteArray &content)
{
    Content = content;
    m_parsed = false;
    m_valid = false;
    m_json = QJsonDocument();
}

// ---- TVXRestRequest ----------------------------------------------------------------------

QString TVXRestRequest::GetBodyEncoding() const
{
    if (CodePage == 65001 || CodePage <= 0)
        return QStringLiteral("UTF-8");
    return QStringLiteral("CP%1").arg(CodePage);
}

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
    for (const TRestParam &param : Params.Items()) {
        if (param.Kind == TRestParamKind::Query)
            query.addQueryItem(param.Name, QString::fromUtf8(QUrl::toPercentEncoding(param.Value)));
    }
    if (!query.isEmpty())
        result.setQuery(query);
    return result;
}

TRestRequestSnapshot TVXRestRequest::Snapshot() const
{
    TRestRequestSnapshot snapshot;
    snapshot.Method = Method.toUpper();
    snapshot.Url = BuildUrl();
    for (const TRestParam &param : Params.Items()) {
        if (param.Kind == TRestParamKind::HttpHeader) {
            snapshot.Headers.append({param.Name, param.Value});
            if (param.DoNotEncode)
                snapshot.UnencodedHeaders.append(param.Name);
        }
        else if (param.Kind == TRestParamKind::Body)
            snapshot.Body = param.Value.toUtf8();
    }
    snapshot.ContentType = ContentType;
    snapshot.TimeoutMs = ReadTimeout;
    return snapshot;
}

// ---- TVXRESTResponseDataSetAdapter -------------------------------------------------------

TVXRESTResponseDataSetAdapter::TVXRESTResponseDataSetAdapter(QObject *parent)
    : QObject(parent)
{
}

void TVXRESTResponseDataSetAdapter::SetVXRestFDMemTable(TVXRestFDMemTable *table)
{
    if (m_connection)
        disconnect(m_connection);
    m_table = table;
    if (table)
        m_connection = connect(table, &TVXRestFDMemTable::ResponseArrived, this,
                               &TVXRESTResponseDataSetAdapter::OnResponseArrived);
}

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
    return Dataset->fillFromJson(response->Content, RootElement, error);
}

// ---- TVXRestFDMemTable -------------------------------------------------------------------

struct TVXRestFDMemTable::Context {
    TFinished OnFinished;
    bool AutoEnableDisableControls = false;
    QString RequestLine;
    TRestRequestSnapshot Request;
    quint64 Ticket = 0;
    bool Started = false;
    bool Cancelled = false;
    bool Done = false;
    bool HasResult = false;
    TServerResult Result;
    // Each call keeps its own answer; the table's RestResponse shows the last completed one.
    TRestResponse Response;
    QPointer<QNetworkReply> Reply;
    std::function<void()> Release;
};

TVXRestFDMemTable::TVXRestFDMemTable(const QString &name, QObject *parent)
    : MemTable(name, parent)
{
    m_adapter.Dataset = this;
    m_adapter.m_owner = this;
    m_adapter.AutoUpdate = false;
}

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

void TVXRestFDMemTable::Configure(const TRestTableDesign &design, RestClient *client)
{
    if (client)
        m_request.Client = client;
    m_request.Resource = design.Resource;
    m_request.ResourceSuffix = design.ResourceSuffix;
    m_request.Method = design.Method;
    m_request.Params.Clear();
    for (const TRestParam &param : design.Params)
        m_request.Params.Add(param.Name, param.Kind, param.Value).DoNotEncode = param.DoNotEncode;
    m_adapter.RootElement = design.RootElement;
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
    } else if (!client->buildRequest(context->Request.Url, context->Request.Headers, context->Request.TimeoutMs,
                                     &request, &badHeader, context->Request.UnencodedHeaders)) {
        refusal = QStringLiteral("De aanvraag is niet verzonden: de waarde van kopregel '%1' bevat ongeldige tekens.")
                      .arg(badHeader);
    }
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

    QNetworkReply *reply = client->send(context->Request.Method, request, context->Request.Body);
    context->Reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, context, reply] { OnExchangeFinished(context, reply); });
}

void TVXRestFDMemTable::OnExchangeFinished(const std::shared_ptr<Context> &context, QNetworkReply *reply)
{
    reply->deleteLater();
    context->Reply = nullptr;
    if (context->Done)
        return;

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int httpStatus = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QByteArray body = reply->readAll();

    TRestResponse &response = context->Response;
    if (!context->Cancelled) {
        response.StatusCode = httpStatus;
        response.StatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        response.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        response.Headers = replyHeaders(reply);
        response.SetContent(body);

        if (httpStatus == 0) {
            ErrorStep(context, DescribeTransportError(reply->error(), reply->errorString()), QString());
        } else if (httpStatus >= 500 && httpStatus < 600) {
            // The client treats a server failure as an exception, whatever the body says.
            const QString text = QStringLiteral("Fout op de server (HTTP %1 %2).")
                                     .arg(httpStatus)
                                     .arg(response.StatusText);
            ErrorStep(context, text, QString::fromUtf8(body));
        }
    }
    m_response = response;

    auto release = std::move(context->Release);
    context->Release = nullptr;
    if (release)
        release();
    if (IsTerminating())
        return;
    CompletionStep(context);
}

void TVXRestFDMemTable::ErrorStep(const std::shared_ptr<Context> &context, const QString &exceptionText,
                                  const QString &responseText)
{
    // The answer is judged as if its body never arrived: an exception outranks the envelope.
    TResponseFacts facts;
    facts.HttpStatus = context->Response.StatusCode;
    TServerResult result = BuildServerResult(facts);
    if (!result.HasError())
        result.SetNotificationType(TNotificationType::Error);
    if (result.Message.isEmpty())
        result.Message = exceptionText;
    context->Result = result;
    context->HasResult = true;
    publishLog(QStringLiteral("ERROR request: ") + context->RequestLine + QStringLiteral(", Exception: ")
                   + exceptionText + QStringLiteral("\r\n") + QStringLiteral("RESPONSE: ")
                   + RedactSecrets(responseText),
               true);
}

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
        context->Result = BuildServerResult(facts);
        context->HasResult = true;
    }
    TServerResult result = context->Result;

    // Adapters that update themselves refill now, before the caller's completion; an answer
    // that carries an error leaves them as they were.
    if (!result.HasError())
        Q_EMIT ResponseArrived();

    if (!result.HasError() && !m_response.Content.trimmed().isEmpty()) {
        // An answer that cannot be read must not pass for fresh data: the table keeps its rows
        // and the caller gets an error instead of a success.
        QString error;
        bool filled = false;
        try {
            filled = m_adapter.UpdateDataSet(&error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("onbekende fout");
        }
        if (!filled) {
            publishLog(QStringLiteral("ERROR request: ") + context->RequestLine + QStringLiteral(", fill: ") + error
                           + QStringLiteral("\r\n") + QStringLiteral("RESPONSE: ")
                           + RedactSecrets(m_response.ContentText().left(2000)),
                       true);
            result.SetNotificationType(TNotificationType::Error);
            result.Message = QStringLiteral("Het antwoord van de server kon niet worden gelezen.");
        }
    }

    publishLog(QStringLiteral("Request done: ") + context->RequestLine, false);
    if (context->AutoEnableDisableControls)
        enableControls();
    if (context->OnFinished)
        context->OnFinished(result);
    TMsg::Send<TServerResult>(result, this);
}

void TVXRestFDMemTable::Forget(const std::shared_ptr<Context> &context)
{
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), context), m_pending.end());
}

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
                           int timeoutMs, const QString &contentType, const QStringList &unencodedHeaders)
{
    QPointer<const QObject> guardPtr(guard);
    const bool guarded = guard != nullptr;
    auto finish = [guardPtr, guarded, done](const TPlainResponse &response) {
        if ((guarded && !guardPtr) || !done || TVXRestFDMemTable::IsTerminating())
            return;
        done(response);
    };

    QNetworkRequest request;
    QString badHeader;
    if (!client.buildRequest(url, headers, timeoutMs, &request, &badHeader, unencodedHeaders)) {
        TPlainResponse refused;
        refused.ErrorText = QStringLiteral("De aanvraag is niet verzonden: de waarde van kopregel '%1' bevat ongeldige tekens.")
                                .arg(badHeader);
        QMetaObject::invokeMethod(&client, [finish, refused] { finish(refused); }, Qt::QueuedConnection);
        return;
    }
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = client.send(method.toUpper(), request, body);
    QObject::connect(reply, &QNetworkReply::finished, &client, [reply, finish] {
        reply->deleteLater();
        TPlainResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.StatusCode = status.isValid() ? status.toInt() : 0;
        response.Body = reply->readAll();
        response.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        response.Headers = replyHeaders(reply);
        if (response.StatusCode == 0)
            response.ErrorText = DescribeTransportError(reply->error(), reply->errorString());
        finish(response);
    });
}

QString DescribeTransportError(int networkError, const QString &detail)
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
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("De beveiligde verbinding met de server is geweigerd: het certificaat van de server wordt niet vertrouwd.");
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("De server heeft de verbinding onverwacht verbroken.");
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
bool AnswerHasRoot(const TRestResponse &response, const QString &root)
{
    if (!response.JsonIsValid())
        return false;
    QJsonValue value = response.Json().isObject() ? QJsonValue(response.Json().object()) : QJsonValue();
    if (root.isEmpty())
        return value.isObject();
    for (const QString &part : root.split(u'.')) {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        if (!object.contains(part))
            return false;
        value = object.value(part);
    }
    return value.isArray() || value.isObject();
}
