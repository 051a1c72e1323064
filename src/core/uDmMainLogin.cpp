// The login side of TdmMain: server choice, member and user login, the reference tables and
// their payment colours, and the visitor's order history.

#include "core/uDmMain.h"

#include <QJsonObject>

#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "core/Utils.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/ServerDateTime.h"

#include <QJsonObject>

#include <array>

namespace {

// Passwords travel with five filler characters on each side.
constexpr int PasswordPadding = 5;

MemTable *settingsRecord()
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return nullptr;
    return dmHelper->TableSettings;
}

bool settingUseLan()
{
    MemTable *settings = settingsRecord();
    return settings && settings->asBoolean(QStringLiteral("UseLAN"));
}

} // namespace

// ---- Server choice -----------------------------------------------------------------------

void TdmMain::SetDnsResolver(std::unique_ptr<IDnsResolver> resolver)
{
    if (m_dnsResolver)
        m_dnsResolver->cancel();
    if (!resolver)
        resolver = std::make_unique<TQtDnsResolver>(appConfig().PublicDnsServer, appConfig().DnsTimeoutMs);
    m_dnsResolver = std::move(resolver);
}

void TdmMain::UpdateRestBaseConnection(std::function<void()> OnDone)
{
    const AppConfig &config = appConfig();
    TServerChoiceInput input;
    input.ServerHost = ServerHost;
    input.BetaMarker = UseBetaServer(ServerMarkerFolder);
    input.RcMarker = UseRcServer(ServerMarkerFolder);
    if (MemTable *settings = settingsRecord()) {
        input.UseLAN = settings->asBoolean(QStringLiteral("UseLAN"));
        input.LanServerSelected = settings->asString(QStringLiteral("LAN_SERVER_SELECTED"));
        input.LastSuccesRestBaseUrl = settings->asString(QStringLiteral("LastSuccesRestBaseUrl"));
    }
    input.BetaHost = config.BetaHost;
    input.RcHost = config.RcHost;
    input.BetaHostMarker = config.BetaHostMarker;
    input.RcHostMarker = config.RcHostMarker;

    m_dnsResolver->cancel();
    ChooseServer(input, *m_dnsResolver, [this, OnDone](const TServerChoice &choice) {
        ServerHost = choice.ServerHost;
        RESTClientMain->setBaseUrl(choice.BaseUrl);
        // Connecting to a resolved address still checks the certificate against the host name.
        RESTClientMain->setPeerVerifyName(choice.PeerVerifyName);
        MemTable *settings = settingsRecord();
        if (!choice.AddressToRemember.isEmpty() && settings && settings->edit()) {
            settings->setValue(QStringLiteral("LastSuccesRestBaseUrl"), choice.AddressToRemember);
            settings->post();
            dmHelper->SaveSettings();
        }
        Log(QStringLiteral("Server: %1 (%2)").arg(choice.BaseUrl, choice.Note));
        if (OnDone)
            OnDone();
    });
}

// ---- Member and user login ---------------------------------------------------------------

namespace {

// The token as the answer holds it: a text member of the member record, nothing else.
QString MemberTokenOf(const TRestResponse &response)
{
    const QJsonValue member = response.Json().object().value(QStringLiteral("clientMemberEnt"));
    if (!member.isObject())
        return {};
    const QJsonObject record = member.toObject();
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.key().compare(QLatin1String("Token"), Qt::CaseInsensitive) == 0)
            return it->isString() ? it->toString().trimmed() : QString();
    }
    return {};
}

// Empty when the server refused the login data itself; else what went wrong on the way.
QString MemberLoginFailureText(const TServerResult &result)
{
    const bool refusedByServer = !result.OutcomeUnknown && result.StatusCode > 0
                                 && (result.StatusCode == 401 || result.StatusCode == 200);
    if (refusedByServer)
        return {};
    return QStringLiteral("Inloggen bij de server is niet gelukt: ") + result.Message;
}

} // namespace

void TdmMain::LoginAndSetMember(const QString &MemberName, const QString &MemberPassWord,
                                std::function<void(bool success)> Finished)
{
    RESTClientMain->setHeader(QStringLiteral("pw"), ScramblePassword(MemberPassWord.trimmed(), PasswordPadding));
    RESTClientMain->setHeader(QStringLiteral("m"), MemberName.trimmed());
    RESTClientMain->setHeader(QStringLiteral("c"), QStringLiteral("nl-NL"));
    RESTClientMain->setHeader(QStringLiteral("Lan"), settingUseLan() ? QStringLiteral("True") : QStringLiteral("False"));

    // A token of an earlier member must not outlive a new attempt, whatever its outcome.
    RESTClientMain->removeHeader(QStringLiteral("Authorization"));
    MemberLoginFailure.clear();
    TableTilloras->disableControls();
    TableMember->RestRequestExecuteAsync([this, Finished](const TServerResult &result) {
        TableTilloras->enableControls();
        if (result.HasError()) {
            MemberLoginFailure = MemberLoginFailureText(result);
            if (Finished)
                Finished(false);
            return;
        }
        DSAdapterTillora->UpdateDataSet();
        dsaPaymentTypesWallets->UpdateDataSet();
        const QString token = MemberTokenOf(TableMember->RestResponse());
        if (DataSetIsEmpty(TableMember) || token.isEmpty()) {
            // Without a token no later request is allowed; this must not pass for a login.
            Log(QStringLiteral("Member login answered without member record or token"), LogLevel::Error);
            MemberLoginFailure = QStringLiteral("De server heeft geen geldige member gegevens teruggestuurd.");
            SendNotification(MemberLoginFailure, TNotificationType::Error);
            if (Finished)
                Finished(false);
            return;
        }
        RESTClientMain->setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        if (dmHelper)
            dmHelper->SaveSettings();
        AddSessionInfoToCrashReport();
        if (Finished)
            Finished(true);
    }, true);
}

void TdmMain::LoginAccountUser(const QString &AccountName, const QString &AccountPassWord,
                               std::function<void(bool success, const QString &message)> Finished)
{
    TRestParams &params = TableAccount->RestRequestParams();
    params.SetValue(QStringLiteral("Username"), AccountName.trimmed());
    params.SetValue(QStringLiteral("UserPW"), ScramblePassword(AccountPassWord.trimmed(), PasswordPadding));
    RESTClientMain->setHeader(QStringLiteral("TilloraId"), QString::number(TableTilloras->asInteger(QStringLiteral("id"))));

    TableAccount->RestRequestExecuteAsync([this, Finished](const TServerResult &result) {
        if (result.HasError()) {
            QString message = QStringLiteral("De gebruikers gegevens zijn niet correct.");
            // A refusal without the server's own words keeps the till's text.
            if (!result.Message.isEmpty() && result.Message != HttpStatusText(result.StatusCode))
                message = result.Message;
            if (Finished)
                Finished(false, message);
            return;
        }
        TableMember->first();
        TableAccount->first();
        // Before anything else runs on this answer: whatever a frame or module asks from here
        // on (the roles' listeners, the start of work) asks for this user on this till.
        SpeakForLoggedInUser();
        DSAdapterRoles->UpdateDataSet();
        AddSessionInfoToCrashReport();
        if (Finished)
            Finished(true, QString());
    }, true);
    // The call took its own copy; the password need not linger in the table's parameters.
    params.SetValue(QStringLiteral("UserPW"), QString());
}

void TdmMain::SpeakForLoggedInUser()
{
    RESTClientMain->setHeader(QStringLiteral("AccountId"), QString::number(TableAccount->asInteger(QStringLiteral("id"))));
    RESTClientMain->setHeader(QStringLiteral("TilloraId"), QString::number(TableTilloras->asInteger(QStringLiteral("id"))));
}

// ---- Reference tables --------------------------------------------------------------------

void TdmMain::PreLoad(TOnResult OnFinished)
{
    // Products still unread belong to the answer this request replaces.
    if (m_productsUnread)
        ReadProducts();
    const QList<MemTable *> tables = ReferenceTables();
    for (MemTable *table : tables)
        table->disableControls();

    TablePreload->RestRequestExecuteAsync([this, tables, OnFinished](const TServerResult &result) {
        // Filled whatever the result: an error answer leaves them open and empty. The products
        // wait for their first use (TableProducts).
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (m_referenceAdapters[i] == m_productsAdapter) {
                m_productsUnread = true;
                continue;
            }
            if (!m_referenceAdapters[i]->UpdateDataSet()) {
                tables[i]->close();
                tables[i]->open();
            }
        }
        if (TableGenres->isActive()) {
            TableGenres->appendRecord({-1, QStringLiteral(" Geen"), -9999});
            // Lists show the genres in their sort order, so " Geen" (no genre) comes first and
            // a list put on its first row filters on no genre.
            TableGenres->setIndexFieldNames(QStringLiteral("sortorder"));
            TableGenres->first();
        }
        for (MemTable *table : tables)
            table->enableControls();

        // Every payment type gets its colour, also those the till's filter hides right now.
        MemTable allPaymentTypes;
        allPaymentTypes.cloneCursor(*TablePaymentTypes);
        PaymentColors = BuildPaymentColors(allPaymentTypes);
        AddSessionInfoToCrashReport();
        if (OnFinished)
            OnFinished(result);
    }, true);
}

MemTable *TdmMain::TableProducts()
{
    if (m_productsUnread)
        ReadProducts();
    return m_tableProducts;
}

void TdmMain::ReadProducts()
{
    m_productsUnread = false;
    m_tableProducts->disableControls();
    if (!m_productsAdapter->UpdateDataSet()) {
        m_tableProducts->close();
        m_tableProducts->open();
    }
    m_tableProducts->enableControls();
}

quint32 TdmMain::PaymentPaletteColor(int counter)
{
    static constexpr std::array<quint32, 20> palette = {
        // The first entry is opaque: a payment type given it would otherwise paint its seats
        // invisible.
        0xFFF13A13, 0xFFD1EEEE, 0xFF388E8E, 0xFF65909A, 0xFF8F8FBC, 0xFFAAAAFF, 0xFFFAAFBE,
        0xFF1589FF, 0xFF307D7E, 0xFFD1EEEE, 0xFF7D312F, 0xFFF6768E, 0xFF00538A, 0xFFFF7A5C,
        0xFF53377A, 0xFFFF8E00, 0xFFB32851, 0xFFF4C800, 0xFF7F180D, 0xFF593315,
    };
    if (counter < 0 || counter >= int(palette.size()))
        return palette[0];
    return palette[std::size_t(counter)];
}

QHash<int, quint32> TdmMain::BuildPaymentColors(MemTable &paymentTypes)
{
    // -10 stands for seats whose order was paid with several payment types; the room map asks
    // for it like any payment type id.
    QHash<int, quint32> colors{
        {-10, 0xFF9C27B0}, {1, 0xFFF6768E}, {2, 0xFF00538A}, {3, 0xFFFF7A5C}, {4, 0xFF53377A}, {6, 0xFFFF8E00},
        {7, 0xFFB32851}, {8, 0xFFF4C800}, {9, 0xFF7F180D}, {10, 0xFF593315}, {11, 0xFFF13A13},
    };
    if (!paymentTypes.isActive())
        return colors;
    int counter = 0;
    ForEachRecord(paymentTypes, [&] {
        const int id = paymentTypes.asInteger(QStringLiteral("id"));
        const quint32 color = ColorTextToAlphaColor(paymentTypes.asString(QStringLiteral("color")));
        if (color != 0) {
            colors.insert(id, color);
        } else if (!colors.contains(id)) {
            colors.insert(id, PaymentPaletteColor(counter));
            ++counter;
        }
    });
    return colors;
}

// ---- Visitor order history ---------------------------------------------------------------

void TdmMain::VisitorHistoryLoad(const QDateTime &fromDateTime, const QDateTime &toDateTime,
                                 const QString &searchText, std::function<void()> OnFinished)
{
    TRestParams &params = ReqVisitorHistory->RestRequestParams();
    params.SetValue(QStringLiteral("fromDateTime"), formatServerDateTime(fromDateTime));
    params.SetValue(QStringLiteral("toDateTime"), formatServerDateTime(toDateTime));
    params.SetValue(QStringLiteral("visitorId"), QString::number(LoadedVisitorId()));
    params.SetValue(QStringLiteral("searchstring"), searchText);

    ReqVisitorHistory->RestRequestExecuteAsync([this, OnFinished](const TServerResult &result) {
        // A refused answer leaves the last answer's rows: another visitor's orders, which
        // must never pass for this one's.
        if (result.HasError() && ReqVisitorHistory->isActive())
            ReqVisitorHistory->emptyDataSet();
        // One row with Id 0 is the server's way of saying that nothing was found.
        if (ReqVisitorHistory->isActive() && ReqVisitorHistory->recordCount() == 1) {
            ReqVisitorHistory->first();
            if (ReqVisitorHistory->asInteger(QStringLiteral("Id")) == 0)
                ReqVisitorHistory->emptyDataSet();
        }
        if (OnFinished)
            OnFinished();
    }, true);
}
