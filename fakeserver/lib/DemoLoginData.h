#pragma once

#include "FakeState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The demo venue's data behind the login resources: the member's options, the reference
// tables of "PreLoad" and one visitor's order history. Realistic Dutch values, with every
// feature the till can show switched on, so the demo shows the whole counter.

// The visitor whose orders "GetOrderHistory" answers.
inline constexpr int DemoHistoryVisitorId = 501;

// The member record's fields besides code, name, password and token; among them the two LAN
// servers ("localServers") the member announces.
QJsonObject demoMemberOptions();
// The operator's fixed member code with which the till asks "members" (the till's default).
QString demoSuperUserMemberCode();
// The members the operator's staff can switch between; each Name is the member's login code.
QJsonArray demoSuperUserMembers();
// The twelve reference tables, each under its root name ("genres", "paymentTypes", ...).
QJsonObject demoPreloadContext();
// How the quick, normal and passes forms of the visitor edit show each field ("PreLoad").
QJsonObject demoVisitorFormContexts();
// Orders of the demo visitor, dated relative to the given moment so the demo always shows
// recent history: a few days back, and one a few months back.
QList<FakeHistoryLine> demoOrderHistory(const QDateTime &now);
