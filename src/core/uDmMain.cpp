#include "core/uDmMain.h"

#include "core/AppConfig.h"
#include "core/CrashReporter.h"
#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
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
    // Every server table of the module talks through the one client, also those a side
    // created before the client existed.
    for (TVXRestFDMemTable *table : findChildren<TVXRestFDMemTable *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!table->RestRequest().Client)
            table->RestRequest().Client = RESTClientMain;
    }
    Loaded();

    UserIsLoggedOn = false;
    LastCommitedOrderId = 0;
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

void TdmMain::ResetTillora(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset)
{
    ResetCounterState();
    if (ResetAlsoPreInits)
        ResetLoginData();
    OrderRemoveAllOrderInfo(isRebookReset);
    ResetCapacityAndTicketInfo(ClearCapacityAndTicketInfo);
    CloseLoadedRequests();
    if (!isRebookReset)
        ResetVisitorAndRebook();
    AddSessionInfoToCrashReport();
}

void TdmMain::ResetCounterState()
{
    RESTClientMain->setContentType(QStringLiteral("application/json"));
    CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
    CurrentCategoryId = 0;
    ResetShowsState();
    // Order side: clear the hot rank, the hot ticket category and
    // fHasAlreadyAutomaticallyAddedReservationCosts; HotPaymentTypeId becomes none (INT_MIN).
}

void TdmMain::ResetLoginData()
{
    CurrentShowId = 0;
    CurrentShowTitle.clear();
    CurrentShowStart = Clock::now().addMonths(-2400);
    CurrentShowLocation.clear();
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
    TableProducts->close();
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
    // Order side: close the pass-products-in-cart query.
    LastCommitedOrderId = 0;
}

void TdmMain::OrderRemoveAllOrderInfo(bool isRebookReset)
{
    // Order side: close TableOrder, and TableOrderPaymentTypes unless isRebookReset.
    Q_UNUSED(isRebookReset);
    TableOrderDetails->close();
}

void TdmMain::ResetCapacityAndTicketInfo(bool ClearCapacityAndTicketInfo)
{
    if (ClearCapacityAndTicketInfo) {
        CloseShowsCapacityAndTicketInfo();
        return;
    }
    // Visitor side (promo codes): when promo codes are loaded, delete from TableTicketTypes
    // every ticket type named in a promo code's TicketIds (controls disabled meanwhile).
}

void TdmMain::CloseLoadedRequests()
{
    CloseShowsLoadedRequests();
    // Visitor and order sides: close the visitor request table, TablePromoCodes, the order
    // payment types request, the done payments and the hospitality tables-in-order tables.
    TablePaymentTypes->setFiltered(true);
    ReqVisitorHistory->close();
}

void TdmMain::ResetVisitorAndRebook()
{
    // Visitor side: end a running rebook, close TableVisitor, TableVisitorWallets and
    // TableVisitorPasses.
}

void TdmMain::CloseVisitor()
{
    // Visitor side: close TableVisitor, TableVisitorWallets, TableVisitorPasses and
    // TablePromoCodes.
    AutomaticallyDetermineTilloraMode();
    AddSessionInfoToCrashReport();
}

void TdmMain::AutomaticallyDetermineTilloraMode()
{
    // The order side derives the mode from TableOrder, TableOrderDetails and TableVisitor;
    // without an order the counter sells.
    CurrentTilloraMode = TTilloraMode::VerkopenNormaal;
}

int TdmMain::LoadedVisitorId() const
{
    // Visitor side: the Id of TableVisitor's current row.
    return 0;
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

    // Order side: the Id of TableOrder's current row (0 without one).
    const int currentOrderId = 0;
    line(QStringLiteral("Current order Id: ") + QString::number(currentOrderId));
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
