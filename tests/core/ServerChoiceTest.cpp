/*
 * Tests ChooseServer, which turns marker flags, LAN settings, a remembered address and a DNS
 * answer into a base URL, the name TLS must verify and the address to remember.
 * ScriptedDnsResolver hands back a fixed answer from the event loop and records each host asked;
 * the parameterised table checks every field of the choice, that only the production host is ever
 * looked up, and that the callback fires exactly once. Further tests cover
 * ChooseServerWithoutLookup, which settles marker hosts without DNS, and TQtDnsResolver against a
 * name server that cannot answer.
 */
#include "core/ServerChoice.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using testsupport::waitUntil;

namespace {

const QString Production = QStringLiteral("api.veltrix.nl");
const QString Beta = QStringLiteral("beta-api.veltrix.nl");
const QString Rc = QStringLiteral("rc-api.veltrix.nl");

// Answers from the event loop, as a real name server does, and remembers what it was asked.
class ScriptedDnsResolver : public IDnsResolver {
public:
    explicit ScriptedDnsResolver(std::optional<TDnsAnswer> answer) : m_answer(std::move(answer)) {}

    // With no answer configured the callback is kept but never called; the cases using nullopt
    // expect no lookup at all.
    void lookup(const QString &host, std::function<void(const TDnsAnswer &)> done) override
    {
        askedHosts << host;
        m_done = std::move(done);
        if (!m_answer)
            return;
        // A zero delay answers from the event loop, not inside lookup; exchange clears the
        // callback before calling it, so a cancel in between leaves nothing to call.
        QTimer::singleShot(0, [this] {
            if (auto done = std::exchange(m_done, nullptr))
                done(*m_answer);
        });
    }
    void cancel() override { m_done = nullptr; }

    QStringList askedHosts;

private:
    std::optional<TDnsAnswer> m_answer;
    std::function<void(const TDnsAnswer &)> m_done;
};

// Only Records is set; LookupStatus keeps its default.
TDnsAnswer answered(QList<TDnsRecord> records)
{
    TDnsAnswer answer;
    answer.Records = std::move(records);
    return answer;
}

// Sets the failure status and an error text, with no records.
TDnsAnswer failed(TDnsAnswer::Status status)
{
    TDnsAnswer answer;
    answer.LookupStatus = status;
    answer.ErrorText = QStringLiteral("no name server");
    return answer;
}

const TDnsRecord A1234{TDnsRecord::Kind::A, QStringLiteral("1.2.3.4")};
const TDnsRecord A5678{TDnsRecord::Kind::A, QStringLiteral("5.6.7.8")};
const TDnsRecord CNameToEdge{TDnsRecord::Kind::CName, QStringLiteral("edge.veltrix.nl")};

// One row of the choice table; startHost defaults to the production host, so only a few cases
// start elsewhere.
struct ChoiceCase {
    const char *description;
    bool betaMarker;
    bool rcMarker;
    bool useLan;
    const char *lanSelected;
    std::optional<TDnsAnswer> dns;   // nullopt: the resolver must not be asked
    const char *remembered;
    const char *expectedUrl;
    const char *expectedPeer;        // checked against the resolved address's host
    const char *expectedRemember;
    QString startHost = Production;
};

// gtest prints a failing parameter with this, so failures name the case by its description.
void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.description;
}

// The rows show that the first A record wins over a remembered address, that a CNAME alone gives
// no address, and that a blank first A record falls back to the remembered address rather than the
// next record. Remembered and LAN values are trimmed, and only a fresh DNS address is remembered.
// Markers and LAN skip the lookup, LAN defaults to port 443 and brackets IPv6, a blank selection
// falls through, and LAN off ignores it.
const ChoiceCase choiceCases[] = {
    // Production: the first A record wins and is remembered; TLS still checks the host name.
    {"A record", false, false, false, "", answered({A1234}), "", "https://1.2.3.4", "api.veltrix.nl", "1.2.3.4"},
    {"CNAME then A", false, false, false, "", answered({CNameToEdge, A5678}), "9.9.9.9", "https://5.6.7.8",
     "api.veltrix.nl", "5.6.7.8"},
    {"first of two A records", false, false, false, "", answered({A5678, A1234}), "", "https://5.6.7.8",
     "api.veltrix.nl", "5.6.7.8"},
    {"A record without address uses remembered", false, false, false, "",
     answered({{TDnsRecord::Kind::A, QStringLiteral("  ")}, A1234}), "1.2.3.4", "https://1.2.3.4", "api.veltrix.nl", ""},
    // No address from DNS: the remembered address, else the host name.
    {"no answer with remembered", false, false, false, "", answered({}), "1.2.3.4", "https://1.2.3.4", "api.veltrix.nl", ""},
    {"no answer without remembered", false, false, false, "", answered({}), "", "https://api.veltrix.nl", "", ""},
    {"only CNAME without remembered", false, false, false, "", answered({CNameToEdge}), "", "https://api.veltrix.nl", "", ""},
    {"DNS down with remembered", false, false, false, "", failed(TDnsAnswer::Status::Failed), " 1.2.3.4 ",
     "https://1.2.3.4", "api.veltrix.nl", ""},
    {"DNS down without remembered", false, false, false, "", failed(TDnsAnswer::Status::Failed), "",
     "https://api.veltrix.nl", "", ""},
    {"time-out with remembered", false, false, false, "", failed(TDnsAnswer::Status::TimedOut), "1.2.3.4",
     "https://1.2.3.4", "api.veltrix.nl", ""},
    {"time-out without remembered", false, false, false, "", failed(TDnsAnswer::Status::TimedOut), "",
     "https://api.veltrix.nl", "", ""},
    // Marker files: test hosts by name, never looked up.
    {"beta marker", true, false, false, "", std::nullopt, "1.2.3.4", "https://beta-api.veltrix.nl", "", ""},
    {"rc marker", false, true, false, "", std::nullopt, "", "https://rc-api.veltrix.nl", "", ""},
    {"both markers: rc wins", true, true, false, "", std::nullopt, "", "https://rc-api.veltrix.nl", "", ""},
    {"beta host kept from an earlier marker", false, false, false, "", std::nullopt, "", "https://beta-api.veltrix.nl",
     "", "", Beta},
    {"localhost", false, false, false, "", std::nullopt, "", "https://localhost:8443", "", "", "localhost:8443"},
    // LAN server: takes precedence over everything when one is selected.
    {"LAN without port", false, false, true, "10.0.0.5", std::nullopt, "1.2.3.4", "https://10.0.0.5:443", "", ""},
    {"LAN with port", false, false, true, "10.0.0.5:8443", std::nullopt, "", "https://10.0.0.5:8443", "", ""},
    {"LAN address trimmed", false, false, true, " 10.0.0.5 ", std::nullopt, "", "https://10.0.0.5:443", "", ""},
    {"LAN IPv6 without port", false, false, true, "fd00::5", std::nullopt, "", "https://[fd00::5]:443", "", ""},
    {"LAN IPv6 in brackets", false, false, true, "[fd00::5]", std::nullopt, "", "https://[fd00::5]:443", "", ""},
    {"LAN IPv6 with port", false, false, true, "[fd00::5]:8443", std::nullopt, "", "https://[fd00::5]:8443", "", ""},
    {"LAN host name with port", false, false, true, "kassa-server:8443", std::nullopt, "", "https://kassa-server:8443", "", ""},
    {"LAN over rc marker", false, true, true, "kassa-server", std::nullopt, "", "https://kassa-server:443", "", ""},
    {"LAN on with empty selection", false, false, true, "", answered({A1234}), "", "https://1.2.3.4", "api.veltrix.nl",
     "1.2.3.4"},
    {"LAN on with blank selection and beta marker", true, false, true, "   ", std::nullopt, "",
     "https://beta-api.veltrix.nl", "", ""},
    {"LAN off ignores the selection", false, false, false, "10.0.0.5", failed(TDnsAnswer::Status::Failed), "",
     "https://api.veltrix.nl", "", ""},
};

class ServerChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ServerChoiceTable, ChoosesBaseUrl)
{
    const ChoiceCase &c = GetParam();
    TServerChoiceInput input;
    input.ServerHost = c.startHost;
    input.BetaMarker = c.betaMarker;
    input.RcMarker = c.rcMarker;
    input.UseLAN = c.useLan;
    input.LanServerSelected = QString::fromUtf8(c.lanSelected);
    input.LastSuccesRestBaseUrl = QString::fromUtf8(c.remembered);
    input.BetaHost = Beta;
    input.RcHost = Rc;
    // The prefixes let a host already starting with them be recognised as a test host, as the
    // beta-host case shows.
    input.BetaHostMarker = QStringLiteral("beta-");
    input.RcHostMarker = QStringLiteral("rc-");

    ScriptedDnsResolver resolver(c.dns);
    std::optional<TServerChoice> choice;
    int calls = 0;
    ChooseServer(input, resolver, [&](const TServerChoice &made) {
        choice = made;
        ++calls;
    });
    // The choice may arrive only from the event loop, so the test waits instead of checking at
    // once.
    ASSERT_TRUE(waitUntil([&] { return choice.has_value(); }));

    EXPECT_EQ(choice->BaseUrl, QString::fromUtf8(c.expectedUrl));
    EXPECT_EQ(choice->PeerVerifyName, QString::fromUtf8(c.expectedPeer));
    EXPECT_EQ(choice->AddressToRemember, QString::fromUtf8(c.expectedRemember));
    EXPECT_EQ(choice->AskedDns, c.dns.has_value());
    // Only the production host is ever looked up; marker, test and LAN hosts are used by name.
    EXPECT_EQ(resolver.askedHosts, c.dns ? QStringList{Production} : QStringList{});
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerChoiceTable, ::testing::ValuesIn(choiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase> &info) {
                             // caseName builds each test's name from its index and description.
                             return testsupport::caseName(info.index, info.param.description);
                         });

TEST(ServerChoice, MarkerHostStaysForTheRestOfTheRun)
{
    TServerChoiceInput input;
    input.ServerHost = Production;
    input.BetaMarker = true;
    input.BetaHost = Beta;
    input.BetaHostMarker = QStringLiteral("beta-");
    TServerChoice first;
    // Returns true when a choice is made without DNS; the chosen beta host comes back in
    // ServerHost.
    ASSERT_TRUE(ChooseServerWithoutLookup(input, &first));
    EXPECT_EQ(first.ServerHost, Beta);

    // The marker is gone, but the host chosen by it is what the next choice starts from.
    input.BetaMarker = false;
    // Feeding the earlier result back in is what keeps the beta host once the marker is gone.
    input.ServerHost = first.ServerHost;
    TServerChoice second;
    ASSERT_TRUE(ChooseServerWithoutLookup(input, &second));
    EXPECT_EQ(second.BaseUrl, QStringLiteral("https://beta-api.veltrix.nl"));
}

TEST(ServerChoice, UnsetMarkersDoNotMakeProductionATestHost)
{
    TServerChoiceInput input;
    input.ServerHost = Production;
    TServerChoice choice;
    // False means DNS is still needed; ServerHost is left as given.
    EXPECT_FALSE(ChooseServerWithoutLookup(input, &choice));
    EXPECT_EQ(choice.ServerHost, Production);
}

// The real resolver, against a name server that cannot answer: it must come back, once, with
// a failure, so the choice falls back instead of hanging the login.
TEST(QtDnsResolver, ComesBackOnceWhenNoNameServerAnswers)
{
    TQtDnsResolver resolver(QStringLiteral("127.0.0.1"), 300);
    int calls = 0;
    std::optional<TDnsAnswer> answer;
    resolver.lookup(QStringLiteral("kassa.invalid"), [&](const TDnsAnswer &a) {
        answer = a;
        ++calls;
    });
    // Zero right after lookup shows the answer is not delivered inside the call.
    EXPECT_EQ(calls, 0) << "the answer must come from the event loop";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // Any status but Answered counts, as long as it comes back with no records.
    EXPECT_NE(answer->LookupStatus, TDnsAnswer::Status::Answered);
    EXPECT_TRUE(answer->Records.isEmpty());
    // Nothing further arrives after the first answer.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(QtDnsResolver, CancelledLookupNeverAnswers)
{
    TQtDnsResolver resolver(QStringLiteral("127.0.0.1"), 300);
    bool called = false;
    resolver.lookup(QStringLiteral("kassa.invalid"), [&](const TDnsAnswer &) { called = true; });
    // Cancelled before the event loop runs, so the first lookup's answer must never reach its
    // callback.
    resolver.cancel();
    // A second lookup after it completes normally; the first one's completion stays silent.
    bool secondDone = false;
    resolver.lookup(QStringLiteral("kassa.invalid"), [&](const TDnsAnswer &) { secondDone = true; });
    // Waiting for the second answer also gives the first lookup time to finish, so a silent first
    // callback is meaningful.
    ASSERT_TRUE(waitUntil([&] { return secondDone; }));
    EXPECT_FALSE(called);
}

} // namespace
