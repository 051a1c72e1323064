#pragma once

#include "core/uDmBase.h"

#include <functional>

class MemTable;
class TVXRestFDMemTable;
class TVXRESTResponseDataSetAdapter;

// The login dialog's own data: the member list of the operator's staff (super users) and the
// LAN servers that a member login announces. Created and owned by the login dialog; `dmLogin`
// points at it while it lives.
class TdmLogin : public TdmBase {
    Q_OBJECT
public:
    explicit TdmLogin(QObject *parent = nullptr);
    ~TdmLogin() override;

    // "members": Id, Name, in Name order. The request carries the operator's fixed member
    // code as its own "m", in place of the client-wide one.
    TVXRestFDMemTable *tableMembers = nullptr;
    // "clientMemberEnt.localServers" of the member login's answer: name, ipAddress.
    MemTable *tblLocalServers = nullptr;
    TVXRESTResponseDataSetAdapter *dsaLocalServers = nullptr;

    // Asks for the member list. `Finished(true)` when a list with a real member came: the
    // till then runs in super-user mode for the rest of the run (IsSuperUser). Otherwise
    // `Finished(false)`, and IsSuperUser stays as it was.
    void LoadSuperUserMembers(std::function<void(bool isSuperUser)> Finished);

    // After a member login: the LAN servers the member announced replace those in the
    // settings (up to three, in order). Left alone while the till runs on a LAN server, since
    // that server's answer may not list itself. Written to file by the next SaveSettings.
    void SaveLocalAvailableServers();
};

// The login module of the open login dialog; null while none is open.
extern TdmLogin *dmLogin;
