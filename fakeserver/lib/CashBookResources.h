#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class FakeServer;

// The cash books: "GetCashbooks", "GetCashbook", "GetAccounts", "OrderedPaymentTypes",
// "SaveCashbook" and "DeleteCashbook". A saved book is listed; a closed book stays closed.
void registerCashBookResources(FakeServer &server);

// The fields of a form post ("a=1&b=x%20y"), decoded as a browser encodes them.
QHash<QString, QString> formFields(const QByteArray &body);
