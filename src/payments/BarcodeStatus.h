#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The barcode status service's answer for one scanned barcode. Members the answer lacks keep
// these defaults; the nested objects always exist.

struct TActClass {
    QDateTime DateEvent;
    QDateTime DoorsClosed;
    QDateTime DoorsOpen;
    bool IsFree = false;
    QString Location;
    QString Name;
    QString ShowId;
    QDateTime TimeEvent;
};

struct TCardClass {
    bool IsValidIndefinitely = false;
    QDateTime ValidFrom;
    QDateTime ValidTo;
};

struct TSeatingClass {
    QString Category;
    QString Row;
    QString Seat;
    QString SeatingPlanId;
    QString Section;
};

struct TTicketInfoClass {
    TActClass Act;
    bool Blacklist = false;
    QString BuyerName;
    TCardClass Card;
    QString CardTypeName;
    bool IsCrewcardBarcodeScanned = false;
    bool IsCrewcardScanAllowedForDeal = false;
    bool IsCrewcardUsedForDeal = false;
    bool IsPaidFor = false;
    bool IsScannerDeviceConfirmed = false;
    bool IsScannerLocationUsed = false;
    bool IsTicketScanAllowedForDeal = false;
    QString KassaDealId;
    bool ScanStatusCheckedIn = false;
    QDateTime ScanTime;
    TSeatingClass Seating;
    int TicketID = 0;
    int TransactieId = 0;
    QString TicketTypeName;
};

struct TBarcodeStatus {
    QString OutputForScanner;
    int ProcessingResult = 0;
    QString ScanShowSummary;
    TTicketInfoClass TicketInfo;
};

// Reads an answer body. Dates are the service's wall clock, read as written (a trailing "Z"
// does not move them). False (and *status untouched) when the body is not a JSON object.
bool ReadBarcodeStatus(const QByteArray &body, TBarcodeStatus *status);
