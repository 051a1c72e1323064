#pragma once

#include "core/ConnectionFailure.h"
#include "core/ServerResult.h"
#include "platform/JsonOutline.h"
#include "platform/MemTable.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class RestClient;
class QNetworkReply;
class TVXRestFDMemTable;

// One line of the request log.
struct TRestLog {
    QString LogLine;
    bool IsError = false;
    // The error was a failed connection (core/ConnectionFailure.h): logged, never reported.
    bool IsConnectionFailure = false;
};

enum class TRestParamKind { HttpHeader, UrlSegment, Query, Body };

struct TRestParam {
    QString Name;
    QString Value;
    TRestParamKind Kind = TRestParamKind::HttpHeader;
    // Header values travel URL-encoded; the server reads a few (dates, id lists, card codes)
    // as they are.
    bool DoNotEncode = false;
};

// The request's parameters, set by name before a call. Most are HTTP headers.
class TRestParams {
public:
    TRestParam &Add(const QString &name, TRestParamKind kind = TRestParamKind::HttpHeader, const QString &value = {});
    TRestParam *Find(const QString &name);
    const TRestParam *Find(const QString &name) const;
    // Sets the value of a declared parameter; an undeclared name becomes a header parameter.
    void SetValue(const QString &name, const QString &value);
    void SetValue(const QString &name, qint64 value) { SetValue(name, QString::number(value)); }
    QString Value(const QString &name) const;
    void Remove(const QString &name);
    void Clear() { m_items.clear(); }
    const QList<TRestParam> &Items() const { return m_items; }

private:
    QList<TRestParam> m_items;
};

// The answer of the last exchange of a table.
struct TRestResponse {
    int StatusCode = 200;
    QString StatusText;
    QByteArray Content;
    QString ContentType;
    QList<QPair<QByteArray, QByteArray>> Headers;

    QString ContentText() const { return QString::fromUtf8(Content); }
    // Parsed once, shared by every adapter filled from this answer.
    const QJsonDocument &Json() const;
    bool JsonIsValid() const;
    // The answer's top level (envelope members, where each root lies), read once: cheaper
    // than Json() by far on a large answer, whose data the tables read from the text.
    const jsonoutline::Outline &Outline() const;
    // The outline of the object at [begin, end) of the answer, read once: the tables of one
    // answer that lie in the same object ("context.products", "context.genres") share it,
    // rather than each reading the whole object, long lists and all.
    const jsonoutline::Outline &OutlineAt(qsizetype begin, qsizetype end) const;
    void Reset();
    void SetContent(const QByteArray &content);

private:
    mutable bool m_parsed = false;
    mutable bool m_valid = false;
    mutable QJsonDocument m_json;
    mutable bool m_outlined = false;
    mutable jsonoutline::Outline m_outline;
    mutable std::map<std::pair<qsizetype, qsizetype>, jsonoutline::Outline> m_nestedOutlines;
};

// Everything one call sends, frozen when the call is made so a later change of the table's
// parameters cannot alter a request that is still waiting its turn.
struct TRestRequestSnapshot {
    QByteArray Method;
    QUrl Url;
    // The client-wide headers (the login's) as they stood when the call was made.
    QList<QPair<QString, QString>> ClientHeaders;
    QList<QPair<QString, QString>> Headers;
    QStringList UnencodedHeaders;
    QByteArray Body;
    QString ContentType;
    QString Accept;                 // empty: the client's
    int TimeoutMs = 30000;          // longest silence while the answer comes in
    int ConnectTimeoutMs = 30000;   // until the request is on the wire
    int DeadlineMs = 30000;         // the whole exchange, however the answer trickles in
    qint64 MaxAnswerBytes = 64LL * 1024 * 1024;
    QString Resource;
    bool SendOnce = false;
};

class TVXRestRequest {
public:
    RestClient *Client = nullptr;
    QString Resource;
    QString ResourceSuffix;
    QByteArray Method = "GET";
    TRestParams Params;
    int ConnectTimeout = 30000;
    int ReadTimeout = 30000;
    // Overall limit of one exchange; 0 takes the setting of the resource, else ReadTimeout.
    int Deadline = 0;
    // Content type for this table's calls; empty means the client's.
    QString ContentType;
    // Accept for this table's calls; empty means the client's. Per table, so a call with
    // another kind of answer never changes what the shared client sends on the next one.
    QString Accept;
    // A body of bytes (a multipart form with a picture); when set it takes the place of a
    // body parameter, whose text would not carry binary data.
    QByteArray RawBody;
    int CodePage = 65001;
    // The server changes state when it reads this resource: like any request that changes
    // state, it goes on the wire at most once, also when its method is GET.
    bool SendOnce = false;

    // The encoding of the body by code page: 65001 is UTF-8; 0 or less the system's code page.
    QString GetBodyEncoding() const;
    // "Request: " + resource (+ "/" + suffix when the trimmed suffix is not empty).
    QString RequestLine() const;
    QUrl BuildUrl() const;
    TRestRequestSnapshot Snapshot() const;
};

// Fills a memory table from a root element of a table's answer; pointed at another table, it
// lets one answer fill several tables.
class TVXRESTResponseDataSetAdapter : public QObject {
    Q_OBJECT
public:
    explicit TVXRESTResponseDataSetAdapter(QObject *parent = nullptr);

    QString RootElement;
    // What the root element must hold; another kind fails the fill.
    JsonRootShape RootShape = JsonRootShape::Any;
    MemTable *Dataset = nullptr;
    // On: the dataset is refilled as soon as a good answer arrives, before the caller's
    // completion runs. Off: the caller fills it with UpdateDataSet.
    bool AutoUpdate = true;

    void SetVXRestFDMemTable(TVXRestFDMemTable *table);
    TVXRestFDMemTable *VXRestFDMemTable() const { return m_table; }
    const TRestResponse *Response() const;

    bool UpdateDataSet(QString *error = nullptr);

private:
    void OnResponseArrived();
    QPointer<TVXRestFDMemTable> m_table;
    QMetaObject::Connection m_connection;
    TVXRestFDMemTable *m_owner = nullptr;
    friend class TVXRestFDMemTable;
};

// What a data module declares for one server table: resource, method, parameters, root
// element, fields. Kept as data so each module lists its tables in one readable place.
struct TRestTableDesign {
    QString Resource;
    QString ResourceSuffix;
    QByteArray Method = "GET";
    QList<TRestParam> Params;
    QString RootElement;
    JsonRootShape RootShape = JsonRootShape::Any;
    QList<FieldDef> Fields;
    bool SendOnce = false;  // a read that changes state on the server (TVXRestRequest::SendOnce)
};

// A memory table that owns its server request. RestRequestExecuteAsync queues the request
// (one exchange at a time across the application), and on the main thread builds the result,
// refills the table from its root element when the result holds no error, runs the caller's
// completion and broadcasts the result.
class TVXRestFDMemTable : public MemTable {
    Q_OBJECT
public:
    using TFinished = std::function<void(const TServerResult &)>;

    explicit TVXRestFDMemTable(const QString &name = {}, QObject *parent = nullptr);
    ~TVXRestFDMemTable() override;

    TVXRestRequest &RestRequest() { return m_request; }
    const TVXRestRequest &RestRequest() const { return m_request; }
    TRestResponse &RestResponse() { return m_response; }
    const TRestResponse &RestResponse() const { return m_response; }
    TVXRESTResponseDataSetAdapter &RestResponseDataSetAdapter() { return m_adapter; }
    TRestParams &RestRequestParams() { return m_request.Params; }

    void Configure(const TRestTableDesign &design, RestClient *client = nullptr);

    void RestRequestExecuteAsync(TFinished OnFinished, bool AutoEnableDisableControls = false);

    // Waiting calls are taken out of the queue, a running exchange is aborted; each cancelled
    // call still completes with status -1 and Critical.
    void Cancel();
    bool IsBusy() const { return !m_pending.empty(); }

    // While set (the application is shutting down), no completion runs.
    static void SetTerminating(bool terminating);
    static bool IsTerminating();

Q_SIGNALS:
    void ResponseArrived();

private:
    struct Context;
    void StartExchange(const std::shared_ptr<Context> &context, std::function<void()> release);
    void OnExchangeFinished(const std::shared_ptr<Context> &context, QNetworkReply *reply);
    // `failure`: the exchange failed on the connection; the cashier reads its connection text
    // before `exceptionText`, and `detail` (the network layer's own words) goes to the log only.
    void ErrorStep(const std::shared_ptr<Context> &context, const QString &exceptionText, const QString &responseText,
                   TConnectionFailure failure = TConnectionFailure::None, const QString &detail = {});
    void CompletionStep(const std::shared_ptr<Context> &context);
    void Forget(const std::shared_ptr<Context> &context);

    TVXRestRequest m_request;
    TRestResponse m_response;
    TVXRESTResponseDataSetAdapter m_adapter;
    std::vector<std::shared_ptr<Context>> m_pending;
};

// The answer of a plain request: no result object, no request log, no queue.
struct TPlainResponse {
    int StatusCode = 0;          // 0 when no HTTP answer came
    QByteArray Body;
    QString ContentType;
    QString ErrorText;           // transport problem or refused header, in Dutch
    // The request failed on the connection (ErrorText starts with its connection text).
    TConnectionFailure ConnectionFailure = TConnectionFailure::None;
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool Ok() const { return StatusCode == 200; }
};

// Requests that bypass the queue (scanning, some deletes, documents, the error-report mail).
// `done` runs on the main thread; nothing runs when `guard` was destroyed meanwhile.
// `sendOnce`: a GET that changes state (a card charge) is never resent by the HTTP layer.
void RestPlainRequestAsync(RestClient &client, const QByteArray &method, const QUrl &url,
                           const QList<QPair<QString, QString>> &headers, const QByteArray &body,
                           std::function<void(const TPlainResponse &)> done,
                           const QObject *guard = nullptr, int timeoutMs = 30000,
                           const QString &contentType = {}, const QStringList &unencodedHeaders = {},
                           bool sendOnce = false);

// Whether the answer holds the dotted root at all ("orderDetails"); a missing root is something
// else than an empty list, and a table whose root is missing keeps its rows.
bool AnswerHasRoot(const TRestResponse &response, const QString &root);
// Whether that root holds anything: an object, or a list that is not empty.
bool AnswerRootHasRows(const TRestResponse &response, const QString &root);
enum class TRestExchangeStop { Deadline, Connect, TooLarge };

// Guards one exchange: the connect time-out until the request is on the wire, the overall
// deadline, and the answer's size cap (checked on the announced length and while it comes
// in, so an oversized answer is never held whole). `stopped` learns why the layer aborted;
// `certificateRefused` (when given) runs when the handshake failed on the certificate.
void WatchExchange(QNetworkReply *reply, const TRestRequestSnapshot &request,
                   std::function<void(TRestExchangeStop)> stopped, std::function<void()> certificateRefused);

// Dutch text for a failed exchange, with the technical reason for the maintainer.
// `answerStarted`: the status line had arrived, so the answer broke off halfway;
// `certificateRefused`: the TLS handshake failed on the server's certificate rather than
// on the protocol (an old TLS version, or a server that does not speak TLS at all).
QString DescribeTransportError(int networkError, const QString &detail, bool answerStarted = false,
                               bool certificateRefused = true);
// A transport failure (connection, TLS, time-out, broken transfer) as opposed to an HTTP
// status the server chose: a transport failure voids the answer whatever its status.
bool IsTransportError(int networkError);
