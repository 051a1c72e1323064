/*
 * Resolves the production host with a timed DNS lookup and chooses the base URL the REST client
 * talks to. TQtDnsResolver runs one QDnsLookup at a time beside a single-shot timer. Whichever
 * fires first, the lookup's finished signal or the timer, calls finish, which takes the stored
 * callback, tears the lookup down and then calls it. ChooseServer first tries
 * ChooseServerWithoutLookup (markers, LAN server, test hosts). Only when that returns false does
 * it resolve the host and pass the answer to ChooseServerAfterLookup, which falls back to the
 * remembered address or the host name.
 */
#include "core/ServerChoice.h"

#include <QDnsLookup>
#include <QHostAddress>
#include <QTimer>

// ---- TQtDnsResolver ----------------------------------------------------------------------

TQtDnsResolver::TQtDnsResolver(const QString &nameServer, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_nameServer(nameServer.trimmed())
    // A missing or nonsensical setting must not give up before the name server had a chance.
    , m_timeoutMs(timeoutMs > 0 ? timeoutMs : 5000)
{
    // Parented to this object, so it dies with the resolver; single-shot, so one lookup gets at
    // most one time-out.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // finish cancels the running lookup, so a finished signal arriving after the time-out no
    // longer reaches the callback.
    connect(m_timer, &QTimer::timeout, this, [this] {
        TDnsAnswer answer;
        answer.LookupStatus = TDnsAnswer::Status::TimedOut;
        answer.ErrorText = QStringLiteral("no answer within %1 ms").arg(m_timeoutMs);
        finish(answer);
    });
}

TQtDnsResolver::~TQtDnsResolver()
{
    cancel();
}

void TQtDnsResolver::lookup(const QString &host, std::function<void(const TDnsAnswer &)> done)
{
    // Any earlier lookup is dropped together with its callback, so only the newest request is ever
    // answered.
    cancel();
    m_done = std::move(done);

    auto *lookup = new QDnsLookup(QDnsLookup::A, host, this);
    // An empty or non-address name server gives a null QHostAddress, and the lookup then uses the
    // system's resolver.
    const QHostAddress server(m_nameServer);
    if (!server.isNull())
        lookup->setNameserver(server);
    m_lookup = lookup;
    connect(lookup, &QDnsLookup::finished, this, [this, lookup] {
        // A lookup that was replaced or cancelled in the meantime must not report into the current
        // request.
        if (lookup != m_lookup)
            return;
        TDnsAnswer answer;
        if (lookup->error() != QDnsLookup::NoError) {
            answer.LookupStatus = TDnsAnswer::Status::Failed;
            answer.ErrorText = lookup->errorString();
        } else {
            // A CNAME answer comes with the A records of its target; only addresses matter.
            for (const QDnsDomainNameRecord &record : lookup->canonicalNameRecords())
                answer.Records.append({TDnsRecord::Kind::CName, record.value()});
            for (const QDnsHostAddressRecord &record : lookup->hostAddressRecords()) {
                if (record.value().protocol() == QAbstractSocket::IPv4Protocol)
                    answer.Records.append({TDnsRecord::Kind::A, record.value().toString()});
            }
        }
        finish(answer);
    });
    // The timer starts before the lookup so the time-out counts from the request itself.
    m_timer->start(m_timeoutMs);
    // QDnsLookup answers through the event loop, never from inside lookup().
    lookup->lookup();
}

void TQtDnsResolver::cancel()
{
    m_timer->stop();
    // The callback is cleared before the lookup is torn down, so neither a late answer nor the
    // timer can call it.
    m_done = nullptr;
    if (QDnsLookup *lookup = m_lookup) {
        m_lookup = nullptr;
        lookup->disconnect(this);
        // The system resolver cannot be interrupted; its late answer goes nowhere.
        lookup->abort();
        lookup->deleteLater();
    }
}

void TQtDnsResolver::finish(const TDnsAnswer &answer)
{
    // The callback is moved out before cancel() clears m_done; because it lives in a local, it may
    // start a new lookup without that being undone afterwards.
    auto done = std::move(m_done);
    cancel();
    if (done)
        done(answer);
}

// ---- The choice --------------------------------------------------------------------------

namespace {

QString https(const QString &address)
{
    return QStringLiteral("https://") + address;
}

// Both sides are lower-cased, so marker "Beta" matches a host containing "beta".
bool containsMarker(const QString &lowerHost, const QString &marker)
{
    // An unset marker must not make every host a test host.
    return !marker.trimmed().isEmpty() && lowerHost.contains(marker.trimmed().toLower());
}

} // namespace

QString LanServerBaseUrl(const QString &address)
{
    const QString lan = address.trimmed();
    // A bracketed IPv6 address keeps its port when "]:" follows, otherwise it gets ":443".
    if (lan.startsWith(u'['))
        return https(lan.contains(QStringLiteral("]:")) ? lan : lan + QStringLiteral(":443"));
    // A bare IPv6 address is all colons: it takes brackets before a port can follow it.
    QHostAddress ip;
    // More than one colon separates an IPv6 address from "host:8443", which has exactly one.
    if (lan.count(u':') > 1 && ip.setAddress(lan) && ip.protocol() == QAbstractSocket::IPv6Protocol)
        return https(u'[' + lan + QStringLiteral("]:443"));
    // One colon is taken as host and port and left as it is.
    return https(lan.contains(u':') ? lan : lan + QStringLiteral(":443"));
}

bool ChooseServerWithoutLookup(const TServerChoiceInput &input, TServerChoice *choice)
{
    TServerChoice result;
    result.ServerHost = input.ServerHost;
    if (input.BetaMarker)
        result.ServerHost = input.BetaHost;
    // Both markers present: the release candidate wins.
    if (input.RcMarker)
        result.ServerHost = input.RcHost;
    result.BaseUrl = https(result.ServerHost);

    const QString lan = input.LanServerSelected.trimmed();
    // The LAN server wins over every host, but ServerHost still carries the marker's choice.
    if (input.UseLAN && !lan.isEmpty()) {
        result.BaseUrl = LanServerBaseUrl(lan);
        result.Note = QStringLiteral("LAN server %1").arg(lan);
        *choice = result;
        return true;
    }

    const QString lowerHost = result.ServerHost.toLower();
    // Local and test hosts are used by name, with no lookup.
    if (lowerHost.contains(QStringLiteral("localhost")) || containsMarker(lowerHost, input.BetaHostMarker)
        || containsMarker(lowerHost, input.RcHostMarker)) {
        result.Note = QStringLiteral("host %1 without lookup").arg(result.ServerHost);
        *choice = result;
        return true;
    }
    *choice = result;
    // The caller must now resolve result.ServerHost; BaseUrl already holds that host name as an
    // interim value.
    return false;
}

TServerChoice ChooseServerAfterLookup(const TServerChoiceInput &input, const TServerChoice &beforeLookup,
                                      const TDnsAnswer &answer)
{
    TServerChoice result = beforeLookup;
    // Set on every path through this function, whether the lookup succeeded or not.
    result.AskedDns = true;
    if (answer.LookupStatus == TDnsAnswer::Status::Answered) {
        for (const TDnsRecord &record : answer.Records) {
            if (record.RecordKind != TDnsRecord::Kind::A)
                continue;
            const QString address = record.Value.trimmed();
            // An empty A record ends the scan instead of trying later records, and the fallback
            // then reports "no address in the answer".
            if (address.isEmpty())
                break;
            result.BaseUrl = https(address);
            // BaseUrl now holds a bare address, so the certificate must still be checked against
            // the host name.
            result.PeerVerifyName = result.ServerHost;
            result.AddressToRemember = address;
            result.Note = QStringLiteral("%1 resolved to %2").arg(result.ServerHost, address);
            return result;
        }
    }
    // An answer without a usable address gets a fixed reason; a failure or time-out gets the
    // resolver's own text.
    const QString why = answer.LookupStatus == TDnsAnswer::Status::Answered
                            ? QStringLiteral("no address in the answer")
                            : answer.ErrorText;
    const QString remembered = input.LastSuccesRestBaseUrl.trimmed();
    if (!remembered.isEmpty()) {
        result.BaseUrl = https(remembered);
        result.PeerVerifyName = result.ServerHost;
        result.Note = QStringLiteral("lookup of %1 failed (%2); remembered address %3")
                          .arg(result.ServerHost, why, remembered);
    } else {
        // No PeerVerifyName is needed here, because the URL already names the host.
        result.BaseUrl = https(result.ServerHost);
        result.Note = QStringLiteral("lookup of %1 failed (%2); host name used").arg(result.ServerHost, why);
    }
    return result;
}

void ChooseServer(const TServerChoiceInput &input, IDnsResolver &resolver,
                  std::function<void(const TServerChoice &)> done)
{
    TServerChoice beforeLookup;
    // With no lookup needed, done runs before this function returns.
    if (ChooseServerWithoutLookup(input, &beforeLookup)) {
        done(beforeLookup);
        return;
    }
    // input, beforeLookup and done are captured by value because the answer arrives later through
    // the event loop, after this function has returned.
    resolver.lookup(beforeLookup.ServerHost, [input, beforeLookup, done](const TDnsAnswer &answer) {
        done(ChooseServerAfterLookup(input, beforeLookup, answer));
    });
}
