#pragma once

#include <QByteArray>
#include <QStringList>

// A one-page PDF with the given lines in Helvetica, one under the other: what the fake hands out
// as invoices and e-tickets, so the till's viewer has a real document to show.
QByteArray simplePdf(const QStringList &lines);
