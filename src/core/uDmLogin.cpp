/*
 * Builds the login dialog's two data sets and fills them from the server. The constructor points
 * the member list at the main REST client and feeds the LAN server table from dmMain's member
 * table, so SaveLocalAvailableServers only has something to read once a member login has answered
 * there. LoadSuperUserMembers runs the member request and can only switch IsSuperUser on.
 * SaveLocalAvailableServers writes the announced servers into dmHelper's settings record and posts
 * it, but leaves writing the file to the caller.
 */
#include "core/uDmLogin.h"

#include "core/AppConfig.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"

#include <array>

TdmLogin *dmLogin = nullptr;

namespace {

// The settings of the three LAN servers a member can announce, in order.
struct TLanServerFields {
    const char *Address;
    const char *Name;
};
// The array's order maps the server rows to settings pairs: the first row goes to the _1 fields,
// the second to _2, the third to _3, and any further rows are ignored.
constexpr std::array<TLanServerFields, 3> LanServerFields{{
    {"LAN_SERVER_ADDRESS_1", "LAN_SERVER_NAME_1"},
    {"LAN_SERVER_ADDRESS_2", "LAN_SERVER_NAME_2"},
    {"LAN_SERVER_ADDRESS_3", "LAN_SERVER_NAME_3"},
}};

TRestTableDesign membersDesign()
{
    TRestTableDesign design;
    design.Resource = QStringLiteral("members");
    design.RootElement = QStringLiteral("members");
    design.Params = {{QStringLiteral("m"), appConfig().SuperUserMemberCode, TRestParamKind::HttpHeader, true}};
    design.Fields = {
        {QStringLiteral("Id"), FieldType::Integer},
        {QStringLiteral("Name"), FieldType::String, 250},
    };
    return design;
}

// Null when there is no settings module, no settings table or no record, so the callers skip their
// work rather than editing an empty table.
MemTable *loginSettings()
{
    if (!dmHelper || !dmHelper->TableSettings || dmHelper->TableSettings->isEmpty())
        return nullptr;
    return dmHelper->TableSettings;
}

} // namespace

TdmLogin::TdmLogin(QObject *parent)
    : TdmBase(parent)
{
    setObjectName(QStringLiteral("dmLogin"));
    dmLogin = this;

    tableMembers = new TVXRestFDMemTable(QStringLiteral("tableMembers"), this);
    tableMembers->setObjectName(QStringLiteral("tableMembers"));
    tableMembers->Configure(membersDesign(), mainRestClient());
    tableMembers->setIndexFieldNames(QStringLiteral("Name"));

    tblLocalServers = new MemTable(QStringLiteral("tblLocalServers"), this);
    tblLocalServers->setObjectName(QStringLiteral("tblLocalServers"));
    tblLocalServers->addField(QStringLiteral("name"), FieldType::String, 250);
    tblLocalServers->addField(QStringLiteral("ipAddress"), FieldType::String, 250);
    dsaLocalServers = new TVXRESTResponseDataSetAdapter(this);
    dsaLocalServers->RootElement = QStringLiteral("clientMemberEnt.localServers");
    dsaLocalServers->Dataset = tblLocalServers;
    // Filled when the dialog asks, from the member login's answer that is there by then.
    dsaLocalServers->AutoUpdate = false;
    // Without dmMain the adapter is left with no source table.
    if (dmMain)
        dsaLocalServers->SetVXRestFDMemTable(dmMain->TableMember);

    Loaded();
}

TdmLogin::~TdmLogin()
{
    // Compared first, so a newer login module that has since taken the pointer keeps it.
    if (dmLogin == this)
        dmLogin = nullptr;
}

void TdmLogin::LoadSuperUserMembers(std::function<void(bool isSuperUser)> Finished)
{
    // The client may have been replaced since this module was made (tests point it elsewhere).
    if (RestClient *client = mainRestClient())
        tableMembers->RestRequest().Client = client;
    tableMembers->RestRequestExecuteAsync([this, Finished](const TServerResult &result) {
        // Only the current row's Id is checked: a list whose current row has Id 0 counts as no
        // super user. A false result never clears an IsSuperUser set earlier.
        const bool isSuperUser = !result.HasError() && !tableMembers->isEmpty()
                                 && tableMembers->asInteger(QStringLiteral("Id")) != 0;
        if (isSuperUser)
            IsSuperUser = true;
        Log(QStringLiteral("Member list for super users: %1 members%2")
                .arg(tableMembers->isActive() ? tableMembers->recordCount() : 0)
                .arg(isSuperUser ? QStringLiteral(", super-user mode") : QString()));
        if (Finished)
            Finished(isSuperUser);
    });
}

void TdmLogin::SaveLocalAvailableServers()
{
    MemTable *settings = loginSettings();
    // While the till runs on a LAN server, nothing is cleared or written.
    if (!settings || settings->asBoolean(QStringLiteral("UseLAN")))
        return;

    // All six fields are emptied first, so a member announcing one server does not keep the
    // previous member's second and third. If edit fails, this clearing is skipped.
    if (settings->edit()) {
        for (const TLanServerFields &fields : LanServerFields) {
            settings->setValue(QString::fromLatin1(fields.Address), QString());
            settings->setValue(QString::fromLatin1(fields.Name), QString());
        }
        settings->post();
    }

    if (!dsaLocalServers->UpdateDataSet()) {
        // An answer without the list empties it rather than leaving the previous member's.
        tblLocalServers->close();
        tblLocalServers->open();
    }
    tblLocalServers->first();
    // A first row without an address writes nothing, and the settings keep the emptied fields.
    if (tblLocalServers->isEmpty() || tblLocalServers->asString(QStringLiteral("ipAddress")).trimmed().isEmpty())
        return;

    // The bookmark puts the cursor back afterwards. With two rows, the _1 and _2 pairs are filled
    // and _3 stays empty from the clearing. Each pair is posted on its own.
    DoWithBookmark(*tblLocalServers, [&] {
        tblLocalServers->first();
        for (const TLanServerFields &fields : LanServerFields) {
            if (tblLocalServers->eof())
                break;
            if (settings->edit()) {
                settings->setValue(QString::fromLatin1(fields.Address), tblLocalServers->asString(QStringLiteral("ipAddress")));
                settings->setValue(QString::fromLatin1(fields.Name), tblLocalServers->asString(QStringLiteral("name")));
                settings->post();
            }
            tblLocalServers->next();
        }
    });
}
