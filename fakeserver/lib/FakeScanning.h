#pragma once

#include <QDateTime>
#include <QString>

// A ticket as the barcode status service knows it: what it answers when the barcode is
// scanned at the entrance. Tickets of the demo orders start unscanned (result 1, "correct")
// and answer 2 ("al gescand") after their first scan; the others answer their fixed result.
struct FakeScanTicket
{
    QString barcode;
    int processingResult = 1;
    bool scanOnce = false;          // a good ticket becomes "already scanned" when scanned
    QDateTime scanTime;             // wall clock of the first scan
    int orderId = 0;                // TransactieId
    int ticketId = 0;
    int showId = 0;
    QString showTitle;
    QDateTime doorsOpen;
    QDateTime doorsClosed;
    QString location;
    QString buyerName;
    QString ticketTypeName;
    QString cardTypeName;
    QString section;
    QString category;
    QString row;
    QString seat;
    QDateTime cardValidFrom;
    QDateTime cardValidTo;
};
