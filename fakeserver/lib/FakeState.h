#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The in-memory data of the venue the fake server plays. Plain data that handlers read and
// change; each resource added to the server extends it with what that resource needs.
struct FakeMember
{
    QString code;          // the "m" header of every request
    QString password;      // as the cashier types it; the till sends it scrambled
    QString name;
    QString bearerToken;   // handed out at member login, expected as "Bearer <token>" afterwards
};

struct FakeTill
{
    int id = 0;
    QString name;
};

struct FakeUser
{
    int id = 0;
    QString userName;
    QString password;
    QString fullName;
    QStringList roles;     // the till's right names: "Sale", "Reserveren", "Terugboeken", ...

    bool hasRole(const QString &role) const { return roles.contains(role, Qt::CaseInsensitive); }
};

struct FakeState
{
    FakeMember member;
    QList<FakeTill> tills;
    QList<FakeUser> users;

    const FakeTill *till(int id) const;
    // User names compare without regard to case, as the server's login does.
    const FakeUser *user(const QString &userName) const;
};
