#include "core/uDmMain.h"

#include "core/AppConfig.h"
#include "core/CrashReporter.h"
#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"

TdmMain *dmMain = nullptr;
QString ServerHost;

TdmMain::TdmMain(QObject *parent)
    : TdmBase(parent)
{
    setObjectName(QStringLiteral("dmMain"));
    dmMain = this;
    ServerHost = appConfig().ProductionHost;

    RESTClientMain = new RestClient(this);
    ConfigureRestClient();
    setMainRestClient(RESTClientMain);
    SetDnsResolver(nullptr);

    CreateLoginTables();
    CreateShowsTables();
    CreateVisitorTables();
    CreateOrderTables();
    // Every server table of the module talks through the one client, also those a side
    // created before the client existed.
    for (TVXRestFDMemTable *table : findChildren<TVXRestFDMemTable *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!table->RestRequest().Client)
            table->RestRequest().Client = RESTClientMain;
    }
    Loaded();

    UserIsLoggedOn = false;
    LastCommitedOrderId = 0;
    // The attempts of an order the till was paying when it stopped are read back, so the order
    // continued after a restart does not send a service id the terminal has seen.
    if (dmHelper)
        TerminalAttempts = TTerminalAttempts(dmHelper->SettingsFolder());
    ResetTillora(false, false, false);

    // Every finished request may have changed what a crash report should say.
    m_resultSubscription = TMsg::Subscribe<TServerResult>([this](const TServerResult &) {
        AddSessionInfoToCrashReport();
    });
}

TdmMain::~TdmMain()
{
    TMsg::Unsubscribe<TServerResult>(m_resultSubscription);
    m_dnsResolver.reset();
    // The tables go first: a request still running on the client is abandoned before the
    // client itself goes.
    qDeleteAll(findChildren<MemTable *>(QString(), Qt::FindDirectChildrenOnly));
    if (mainRestClient() == RESTClientMain)
        setMainRestClient(nullptr);
    if (dmMain == this)
        dmMain = nullptr;
}

void TdmMain::ConfigureRestClient()
{
    RESTClientMain->setObjectName(QStringLiteral("RESTClientMain"));
    RESTClientMain->setBaseUrl(QStringLiteral("https://localhost:443"));
    RESTClientMain->setContentType(QStringLiteral("application/json"));
    // Placeholders until the till and the user are known.
    RESTClientMain->setHeader(QStringLiteral("TilloraId"), QStringLiteral("18"));
    RESTClientMain->setHeader(QStringLiteral("AccountId"), QStringLiteral("1"));

    // A LAN or test server is trusted through this file; verification itself stays on.
    const QString certificateFile = appConfig().ResolvePath(appConfig().TrustedCertificateFile);
    if (!certificateFile.isEmpty() && !RESTClientMain->setTrustedCertificateFile(certificateFile))
        Log(QStringLiteral("Trusted certificate file %1 holds no certificate").arg(certificateFile), LogLevel::Warning);
}

// ---- Reset -------------------------------------------------------------------------------

bool TdmMain::ResetTillora(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset)
{
    // Money that moved keeps the order, its payment rows and the login it belongs to.
    if (RefuseDropOfMovedMoney())
        return false;
    ResetCounterState();
    if (ResetAlsoPreInits)
        ResetLoginData();
    OrderRemoveAllOrderInfo(isRebookReset);
    ResetCapacityAndTicketInfo(ClearCapacityAndTicketInfo);
    CloseLoadedRequests();
    if (!isRebookReset)
        ResetVisitorAndRebook();
    AddSessionInfoToCrashReport();
    return true;
}

void TdmMain::ResetCounterState()
{
    RESTClientMain->setContentType(QStringLiteral("application/json"));
    CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    CurrentCategoryId = 0;
    ResetShowsState();
    ResetOrderState();
}

void TdmMain::ResetLoginData()
{
    CurrentShowId = 0;
    CurrentShowTitle.clear();
    CurrentShowStart = Clock::now().addMonths(-2400);
    CurrentShowLocation.clear();
    // What the last user picked or chose must not show in the next user's session text or in
    // a crash report.
    CurrentProductTitle.clear();
    EmailCultureTemplate.clear();
    // The six taken and not-taken counters keep their values until the next derivation.
    OrderLineCounts.TicketsAll = 0;
    OrderLineCounts.ProductsAll = 0;
    OrderLineCounts.ShopProductsAll = 0;
    OrderLineCounts.TicketsWasBookedBack = 0;
    OrderLineCounts.ProductsWasBookedBack = 0;
    OrderLineCounts.ShopProductsWasBookedBack = 0;
    OrderLineCounts.TicketsBookedBack = 0;
    OrderLineCounts.ProductsBookedBack = 0;
    OrderLineCounts.ShopProductsBookedBack = 0;
    OrderLineCounts.TicketsRebook = 0;
    OrderLineCounts.ProductsRebook = 0;
    UserIsLoggedOn = false;

    TableMember->close();
    TableTilloras->close();
    TableAccount->close();
    TablePreload->close();
    TableRoles->close();
    m_tableProducts->close();
    m_productsUnread = false;
    TableBarcodePreChars->close();
    TableBarcodePreChars->setFiltered(false);
    TableGenres->close();
    TableLocation->close();
    TablePaymentTypes->close();
    TableVisitorChar->close();
    TableTimeSlots->close();
    TablePassProducts->close();
    // Nothing of the previous member may outlive a logout, so the reference tables that are
    // refilled only at the next login go too.
    TablePaytypesWallet->close();
    TableSeries->close();
    tableGenders->close();
    tableCapGroups->close();
    TableExtPinTerminals->close();
    PaymentColors.clear();
    qryGetPassProductsInCart->close();
    QryCapgroupNamesInLoadedShow->close();
    // Every request table keeps the last answer it had (an order's id, a promo code): none of
    // them may still hold one of the previous login's.
    for (TVXRestFDMemTable *request : findChildren<TVXRestFDMemTable *>())
        request->close();
    LastCommitedOrderId = 0;
}

bool TdmMain::OrderRemoveAllOrderInfo(bool isRebookReset)
{
    if (RefuseDropOfMovedMoney())
        return false;
    TableOrder->close();
    TableOrderDetails->close();
    // A rebook carries the payments already entered into the new order.
    if (!isRebookReset)
        TableOrderPaymentTypes->close();
    return true;
}

void TdmMain::ResetCapacityAndTicketInfo(bool ClearCapacityAndTicketInfo)
{
    if (ClearCapacityAndTicketInfo) {
        CloseShowsCapacityAndTicketInfo();
        return;
    }
    RemovePromoCodeTicketTypes();
}

void TdmMain::CloseLoadedRequests()
{
    CloseShowsLoadedRequests();
    CloseVisitorRequests();
    CloseOrderLoadedRequests();
    TablePaymentTypes->setFiltered(true);
    ReqVisitorHistory->close();
}

void TdmMain::ResetVisitorAndRebook()
{
    CloseRebookIfAny();
    CloseVisitorTables();
}

void TdmMain::CloseVisitor()
{
    CloseVisitorTables();
    TablePromoCodes->close();
    AutomaticallyDetermineTilloraMode();
    AddSessionInfoToCrashReport();
}

// ---- Rights ------------------------------------------------------------------------------

bool TdmMain::IsInRole(TRolls Roll)
{
    if (DataSetIsEmpty(TableRoles))
        return false;
    return TableRoles->locate(QStringLiteral("Rol"), RollName(Roll), LocateOption::CaseInsensitive);
}

// ---- Report text -------------------------------------------------------------------------

QString TdmMain::GetSessionInfoText() const
{
    QString text;
    auto line = [&text](const QString &content) { text += QStringLiteral("\r\n") + content + u';'; };

    bool loginLines = false;
    if (!DataSetIsEmpty(TableMember)) {
        line(QStringLiteral("Member name: ") + TableMember->asString(QStringLiteral("Name")));
        loginLines = true;
    }
    if (!DataSetIsEmpty(TableAccount)) {
        line(QStringLiteral("Account name: ") + TableAccount->asString(QStringLiteral("name")));
        loginLines = true;
    }
    if (!DataSetIsEmpty(TableTilloras)) {
        line(QStringLiteral("Tillora name: ") + TableTilloras->asString(QStringLiteral("name")));
        loginLines = true;
    }
    if (loginLines)
        text += QStringLiteral("\r\n");

    line(QStringLiteral("Current order Id: ") + QString::number(CurrentOrderId()));
    line(QStringLiteral("Current show title: ") + CurrentShowTitle);
    line(QStringLiteral("Current show id: ") + QString::number(CurrentShowId));
    line(QStringLiteral("Current show location: ") + CurrentShowLocation);
    line(QStringLiteral("Current show start: ") + CurrentShowStart.toString(QStringLiteral("d-M-yyyy H:mm:ss")));
    line(QStringLiteral("Current product title: ") + CurrentProductTitle);
    line(QStringLiteral("Horeca mode: -1"));
    line(QStringLiteral("Email culture template: ") + EmailCultureTemplate);
    return text;
}

void TdmMain::AddSessionInfoToCrashReport() const
{
    CrashReporter::setSessionInfo(GetSessionInfoText());
}
