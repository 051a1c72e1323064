/*
 * Handles the two-step login and the member-level reads that follow it. Loginmember checks the
 * member code and the unscrambled password, resets the session and hands out the bearer token.
 * LoginAccount needs that token, checks a user and stores the till and account in state.session.
 * From then on sessionRefusal makes each member-only request name that same till and account.
 * memberOnly, which wraps the bar handlers, runs the token check and then this session check
 * before its handler, and registerLoginResources wires the routes and sets the server-wide
 * authentication check.
 */
#include "LoginResources.h"

#include "CollectionResources.h"

#include "DemoLoginData.h"
#include "FakeServer.h"
#include "RequestReading.h"
#include "ServerDates.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Characters cut from each end of a scrambled password before the rest is unmasked.
constexpr int ScramblePadding = 5;

QJsonObject tillJson(const FakeTill &till)
{
    // sortOrder is the till id as text, tilloraType and tilloraTypeId carry the same value, and
    // the fields without a FakeTill counterpart are fixed.
    return QJsonObject{
        {"id", till.id},
        {"name", till.name},
        {"hasKassaDisplay", till.hasKassaDisplay},
        {"sortOrder", QString::number(till.id)},
        {"kassaPrinterIsAtax", false},
        {"kassaPrintEtickets", till.kassaPrintEtickets},
        {"hasKassaPrinter", till.hasKassaPrinter},
        {"hasPinTerminal", till.hasPinTerminal},
        {"internetTicketLayoutId", 1},
        {"PrintAddressTicketDefIsChecked", false},
        {"tilloraType", till.tilloraTypeId},
        {"tilloraTypeId", till.tilloraTypeId},
    };
}

FakeResponse loginMember(FakeState &state, const FakeRequest &request)
{
    const FakeMember &member = state.member;
    // The member code is trimmed and compared without case, while the unscrambled password must
    // match exactly.
    const QString code = request.header(QStringLiteral("m")).trimmed();
    const QString password = UnscramblePassword(request.header(QStringLiteral("pw")), state.passwordScrambleKey);
    if (code.compare(member.code, Qt::CaseInsensitive) != 0 || password != member.password)
        return notLoggedIn(QStringLiteral("De login gegevens zijn niet correct."));
    // A member login starts over: no user is logged in on it yet.
    state.session = {};

    // The answer starts from the member's stored options, so Name, Password and Token replace any
    // option of the same name.
    QJsonObject record = member.options;
    record.insert("Name", member.name);
    // The server never hands a password back.
    record.insert("Password", QString());
    record.insert("Token", member.bearerToken);
    // Every till in state is listed, for the user login that follows to name one.
    QJsonArray tills;
    for (const FakeTill &till : state.tills)
        tills.append(tillJson(till));
    return FakeResponse::envelope(Notification::Information, {}, {{"clientMemberEnt", record}, {"tilloras", tills}});
}

FakeResponse loginAccount(FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    // The till must be known before the user is checked; a TilloraId that is not a number is
    // refused the same way.
    bool idOk = false;
    const int tillId = request.header(QStringLiteral("TilloraId")).trimmed().toInt(&idOk);
    if (!idOk || !state.till(tillId))
        return notLoggedIn(QStringLiteral("Deze kassa is onbekend."));
    const FakeUser *user = state.user(request.header(QStringLiteral("Username")));
    const QString password = UnscramblePassword(request.header(QStringLiteral("UserPW")), state.passwordScrambleKey);
    if (!user || password != user->password)
        return notLoggedIn(QStringLiteral("Gebruikersnaam of wachtwoord is onjuist."));

    QJsonArray roles;
    for (const QString &role : user->roles)
        roles.append(QJsonObject{{"rol", role}});
    // From here on sessionRefusal compares the TilloraId and AccountId of later requests with
    // these two ids. Each role goes out as an object with one rol member.
    state.session.tillId = tillId;
    state.session.accountId = user->id;
    const QJsonObject account{
        {"id", user->id},
        {"name", user->fullName},
        {"isSuperUser", false},
        {"roles", roles},
    };
    return FakeResponse::envelope(Notification::Information, {}, {{"account", account}});
}

FakeResponse preLoad(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    // Before any user login sessionRefusal lets the request through, so PreLoad then works with
    // the member token alone.
    if (std::optional<FakeResponse> refusal = sessionRefusal(state, request))
        return *refusal;
    return FakeResponse::envelope(Notification::Information, {},
                                  {{"context", state.preloadContext},
                                   {"visitorFormContexts", state.visitorFormContexts}});
}

// The operator's member list: asked with the operator's own member code, which is all the
// request carries besides the usual client headers.
FakeResponse superUserMembers(const FakeRequest &request)
{
    // The m header is compared exactly, with no trimming or case folding, unlike the member login.
    if (request.header(QStringLiteral("m")) != demoSuperUserMemberCode())
        return notLoggedIn(QStringLiteral("Geen toegang tot de memberlijst."));
    return FakeResponse::envelope(Notification::Information, {}, {{"members", demoSuperUserMembers()}});
}

QJsonObject historyRow(const FakeHistoryLine &line)
{
    // Invalid dates go out as empty text, and an empty totalPrice as 0.
    return QJsonObject{
        {"orderId", line.orderId},
        {"status", line.status},
        {"orderDateTime", line.orderDateTime.isValid() ? serverDateText(line.orderDateTime) : QString()},
        {"title", line.title},
        {"showDate", line.showDate.isValid() ? serverDateText(line.showDate) : QString()},
        {"ticketTypeName", line.ticketTypeName},
        {"count", line.count},
        // JSON has one kind of number; two-decimal amounts travel exactly through it.
        {"totalPrice", line.totalPrice.isEmpty() ? 0.0 : line.totalPrice.toDouble()},
        {"paymentTypeName", line.paymentTypeName},
        {"visitorId", line.visitorId},
        {"id", line.id},
        {"showId", line.showId},
        {"accountNameSold", line.accountNameSold},
    };
}

FakeResponse orderHistory(const FakeState &state, const FakeRequest &request)
{
    if (!hasMemberToken(state, request))
        return notLoggedIn();
    if (std::optional<FakeResponse> refusal = sessionRefusal(state, request))
        return *refusal;
    // An unreadable period gets a 400 error envelope, not the 401 of a login failure.
    const QDateTime from = parseServerDate(request.header(QStringLiteral("fromDateTime")));
    const QDateTime to = parseServerDate(request.header(QStringLiteral("toDateTime")));
    if (!from.isValid() || !to.isValid())
        return FakeResponse::envelope(Notification::Error, QStringLiteral("Ongeldige periode."), {}, 400);
    // A visitorId header that is not a number leaves visitorOk false; no line then passes the
    // filter below, and the answer is the single empty row.
    bool visitorOk = false;
    const int visitorId = request.header(QStringLiteral("visitorId")).trimmed().toInt(&visitorOk);
    const QString search = request.header(QStringLiteral("searchstring")).trimmed();

    // Visitor 0 asks for the orders of the till rather than of one visitor; history lines
    // that a test stored for visitor 0 stand in for those.
    bool storedForTill = false;
    for (const FakeHistoryLine &line : state.orderHistory)
        storedForTill = storedForTill || line.visitorId == 0;
    // Visitor 0 with nothing stored for visitor 0 takes the till's lines from tillHistoryLines, a
    // visitor above 0 takes visitorHistoryLines, and every other case uses the stored history:
    // visitor 0 after a test stored lines for it gets those lines.
    const bool tillOrders = visitorOk && visitorId == 0 && !storedForTill;
    const bool ofVisitor = visitorOk && visitorId > 0;
    const QList<FakeHistoryLine> lines = tillOrders ? tillHistoryLines(state)
                                         : ofVisitor ? visitorHistoryLines(state, visitorId)
                                                     : state.orderHistory;
    QJsonArray rows;
    for (const FakeHistoryLine &line : lines) {
        // Lines from tillHistoryLines skip the visitor filter; all others must belong to the
        // visitor asked for.
        if (!tillOrders && (!visitorOk || line.visitorId != visitorId))
            continue;
        // Both ends of the period are included.
        if (line.orderDateTime < from || line.orderDateTime > to)
            continue;
        // The search matches title or ticket type name without case, or the order number as whole
        // text: "1234" finds order 1234 but not 12345.
        if (!search.isEmpty() && !line.title.contains(search, Qt::CaseInsensitive)
            && !line.ticketTypeName.contains(search, Qt::CaseInsensitive)
            && QString::number(line.orderId) != search)
            continue;
        rows.append(historyRow(line));
    }
    // Nothing found: the server answers one empty row with id 0 rather than an empty list.
    if (rows.isEmpty())
        rows.append(historyRow(FakeHistoryLine{}));
    return FakeResponse::envelope(Notification::Information, {}, {{"orderHistory", rows}});
}

} // namespace

bool hasMemberToken(const FakeState &state, const FakeRequest &request)
{
    // The token travels as it is: an encoded one ("Bearer%20...") is not the token.
    const QByteArray expected = "Bearer " + state.member.bearerToken.toUtf8();
    // An empty stored token never grants access, even when the header reads just "Bearer ".
    return !state.member.bearerToken.isEmpty() && request.rawHeader("Authorization") == expected;
}

std::optional<FakeResponse> sessionRefusal(const FakeState &state, const FakeRequest &request)
{
    // Until a user has logged in there is nothing to compare, so every request passes.
    if (!state.session.loggedIn())
        return std::nullopt;
    // Which status the server gives a request made in another till's or user's name is its
    // own choice; the fake answers 403 with an error envelope (not 401, which would mean the
    // login data itself was refused).
    constexpr int OtherSessionStatus = 403;
    const std::optional<int> tillId = integerHeader(request, QStringLiteral("TilloraId"));
    // The till is checked before the account; each header must give the integer the user login
    // stored.
    if (tillId != state.session.tillId)
        return FakeResponse::envelope(Notification::Error,
                                      QStringLiteral("TilloraId hoort bij een andere kassa dan die van de login."), {},
                                      OtherSessionStatus);
    const std::optional<int> accountId = integerHeader(request, QStringLiteral("AccountId"));
    if (accountId != state.session.accountId)
        return FakeResponse::envelope(Notification::Error,
                                      QStringLiteral("AccountId hoort bij een andere gebruiker dan die van de login."), {},
                                      OtherSessionStatus);
    return std::nullopt;
}

FakeResponse notLoggedIn(const QString &message)
{
    // Login failures go out as a 401 with an error popup carrying the message.
    return FakeResponse::envelope(Notification::ErrorPopup, message, {}, 401);
}

FakeHandler memberOnly(FakeServer &server, std::function<FakeResponse(FakeState &, const FakeRequest &)> handler)
{
    // The server is held by pointer and its state fetched on each call, so the handler sees the
    // current state; the server must outlive the returned handler.
    FakeServer *owner = &server;
    return [owner, handler = std::move(handler)](const FakeRequest &request) -> FakeResponse {
        if (!hasMemberToken(owner->state(), request))
            return notLoggedIn();
        if (std::optional<FakeResponse> refusal = sessionRefusal(owner->state(), request))
            return *refusal;
        return handler(owner->state(), request);
    };
}

QString UnscramblePassword(const QString &scrambled, int key)
{
    // Fewer than 10 characters give an empty string, and exactly 10 leave nothing between the
    // paddings, so the result is empty too.
    if (scrambled.size() < 2 * ScramblePadding)
        return {};
    QString text = scrambled.mid(ScramblePadding, scrambled.size() - 2 * ScramblePadding);
    // Only the key's low 16 bits are used, and each remaining UTF-16 unit is XORed with them; a
    // 14-character input gives a 4-character password.
    const char16_t mask = char16_t(key & 0xFFFF);
    for (QChar &c : text)
        c = QChar(char16_t(c.unicode() ^ mask));
    return text;
}

void registerLoginResources(FakeServer &server)
{
    using namespace routerules;
    // The lambdas hold a reference to the server's state, so the routes must not outlive the
    // server.
    FakeState &state = server.state();
    const auto get = QStringLiteral("GET");
    // The member login sets the client-wide login headers, and the user's login carries them
    // on; only the member code is emptied while the login dialog is open.
    RouteRules memberLogin{{text("m"), text("pw"), text("c"), flag("Lan")}};
    // The member login is where the token comes from, so it is marked anonymous and checks code
    // and password itself.
    memberLogin.anonymous = true;
    server.route(get, QStringLiteral("Loginmember"), [&state](const FakeRequest &r) { return loginMember(state, r); },
                 memberLogin);
    // LoginAccount is not anonymous, and its handler checks the member token again before it looks
    // at the user.
    server.route(get, QStringLiteral("LoginAccount"), [&state](const FakeRequest &r) { return loginAccount(state, r); },
                 {{text("Username"), text("UserPW"), integer("TilloraId"), optional(text("m")), text("pw"), text("c"),
                   flag("Lan")}});
    // PreLoad has no header rules of its own; its handler checks token and session.
    server.route(get, QStringLiteral("PreLoad"), [&state](const FakeRequest &r) { return preLoad(state, r); });
    // The handler parses the period headers with parseServerDate and answers 400 when either
    // cannot be read.
    server.route(get, QStringLiteral("GetOrderHistory"), [&state](const FakeRequest &r) { return orderHistory(state, r); },
                 {{text("searchstring"), integer("visitorId"), raw(date("fromDateTime")), raw(date("toDateTime"))}});
    // The operator's own member code travels as it is, in place of the client-wide one.
    RouteRules members{{raw(text("m"))}};
    // The operator's list is anonymous too: the member code in m is its only credential.
    members.anonymous = true;
    server.route(get, QStringLiteral("members"), [](const FakeRequest &r) { return superUserMembers(r); }, members);
    // The server-wide check gives nullopt when the member token matches and the 401 answer
    // otherwise.
    server.setAuthentication([&state](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (hasMemberToken(state, r))
            return std::nullopt;
        return notLoggedIn();
    });
}
