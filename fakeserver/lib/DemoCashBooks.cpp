/*
 * Builds two cash books for till 18, one closed and one still open. Each book covers one day from
 * 03:00 to 03:00, counted back from the given moment's date.
 */
#include "DemoCashBooks.h"

QList<FakeCashBook> demoCashBooks(const QDateTime &now)
{
    const QTime dayStart(3, 0);
    FakeCashBook closed;
    closed.id = 201;
    closed.tilloraId = 18;
    closed.accountId = 1;
    closed.datumVan = QDateTime(now.date().addDays(-3), dayStart);
    closed.datumTot = QDateTime(now.date().addDays(-2), dayStart);
    closed.begin[0] = 1;                 // 200
    closed.end[0] = 1;
    closed.end[3] = 4;                   // 4 x 20
    // The closed book's figures agree: it begins at 200.00, and four more counted items take it to
    // 280.00. That leaves the 80.00 that the difference, turnover and single payment all show.
    closed.kasBegin = QStringLiteral("200.00");
    closed.kasEind = QStringLiteral("280.00");
    closed.kasBedrag = QStringLiteral("200.00");
    closed.kasVerschilSaldo = QStringLiteral("80.00");
    closed.kasOmzet = QStringLiteral("80.00");
    closed.theoretischeOmzet = QStringLiteral("80.00");
    closed.notities = QStringLiteral("Afgedragen aan de bedrijfsleider.");
    closed.closed = true;
    closed.payments = {{1, QStringLiteral("80.00"), QStringLiteral("80.00")}};

    // The open book has no closing count yet: its end count and kasEind equal its begin, and it
    // has no notes, payments or closed flag.
    FakeCashBook open;
    open.id = 202;
    open.tilloraId = 18;
    open.accountId = 2;
    open.datumVan = QDateTime(now.date().addDays(-1), dayStart);
    open.datumTot = QDateTime(now.date(), dayStart);
    open.begin[0] = 1;
    open.end[0] = 1;
    open.kasBegin = QStringLiteral("200.00");
    open.kasEind = QStringLiteral("200.00");
    open.kasBedrag = QStringLiteral("200.00");
    return {closed, open};
}
