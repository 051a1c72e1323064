#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDnsLookup;
class QTimer;

// ---- DNS answers -------------------------------------------------------------------------

struct TDnsRecord {
    enum class Kind { A, CName, DName, Other };
    Kind RecordKind = Kind::A;
    QString Value;   // the address of an A record, the target name otherwise
};

struct TDnsAnswer {
    enum class Status { Answered, Failed, TimedOut };
    Status LookupStatus = Status::Answered;
    QList<TDnsRecord> Records;   // in the order the name server gave them
    QString ErrorText;           // why a lookup failed, for the log
};

// Resolves a host name. The answer always arrives through `done`, exactly once, on the thread
// that asked, and never from inside lookup() itself, so callers can rely on a completion.
class IDnsResolver {
public:
    virtual ~IDnsResolver() = default;
    virtual void lookup(const QString &host, std::function<void(const TDnsAnswer &)> done) = 0;
    // Abandons a running lookup; its `done` is not called any more.
    virtual void cancel() = 0;
};

// The real resolver: asks the configured public name server for the A records of a host and
// gives up after the configured time, so a dead network never holds the login up for long.
class TQtDnsResolver : public QObject, public IDnsResolver {
    Q_OBJECT
public:
    // An empty or unreadable nameServer means the system's resolver.
    TQtDnsResolver(const QString &nameServer, int timeoutMs, QObject *parent = nullptr);
    ~TQtDnsResolver() override;

    void lookup(const QString &host, std::function<void(const TDnsAnswer &)> done) override;
    void cancel() override;

private:
    void finish(const TDnsAnswer &answer);

    QString m_nameServer;
    int m_timeoutMs;
    QPointer<QDnsLookup> m_lookup;
    QTimer *m_timer = nullptr;
    std::function<void(const TDnsAnswer &)> m_done;
};

// ---- The choice --------------------------------------------------------------------------

// What the choice of the server depends on.
struct TServerChoiceInput {
    QString ServerHost;              // the host chosen so far in this run (production at start)
    bool BetaMarker = false;         // "TO-BETA-SERVER.txt" beside the program
    bool RcMarker = false;           // "TO-RC-SERVER.txt" beside the program
    bool UseLAN = false;
    QString LanServerSelected;
    QString LastSuccesRestBaseUrl;   // the address remembered from the last good lookup
    // Host names and the parts of them that mark a test server.
    QString BetaHost;
    QString RcHost;
    QString BetaHostMarker;
    QString RcHostMarker;
};

struct TServerChoice {
    QString ServerHost;              // sticky for the rest of the run once a marker chose it
    QString BaseUrl;
    // Set when BaseUrl holds an address: the certificate is still checked against this host.
    QString PeerVerifyName;
    // Set after a good lookup: the address to remember in LastSuccesRestBaseUrl.
    QString AddressToRemember;
    bool AskedDns = false;
    QString Note;                    // how the choice was made, for the log
};

// The base URL of a LAN server as the settings give it: an address or host name gets ":443"
// unless it names its port; an IPv6 address goes in brackets ("fd00::5" gives
// "https://[fd00::5]:443", "[fd00::5]:8443" stays as it is).
QString LanServerBaseUrl(const QString &address);

// The choice that needs no name server: markers, LAN server, test hosts. Returns false when
// the production host must be resolved first (then `choice` holds the host so far).
bool ChooseServerWithoutLookup(const TServerChoiceInput &input, TServerChoice *choice);

// The production host after its lookup: the first A record with an address, else the
// remembered address, else the host name itself.
TServerChoice ChooseServerAfterLookup(const TServerChoiceInput &input, const TServerChoice &beforeLookup,
                                      const TDnsAnswer &answer);

// The whole choice: calls `done` exactly once, after a lookup when one is needed. `done` may run
// before this returns when no lookup is needed.
void ChooseServer(const TServerChoiceInput &input, IDnsResolver &resolver,
                  std::function<void(const TServerChoice &)> done);
