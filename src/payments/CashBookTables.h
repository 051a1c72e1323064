#pragma once

// The server tables of the cash book list and the cash book dialog, as data, and the headers
// a save sends.

#include "core/VeltrixRest.h"
#include "payments/CashBookRules.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// "GetCashbooks": the cash books of a period (root "cashBooks").
TRestTableDesign CashBooksDesign();
// "GetCashbook": one cash book (root "cashBook"); the same answer also holds "bedrijfsleider",
// "tillora" and "cashBookOrderPaymentTypes".
TRestTableDesign CashBookDesign();
// The responsible account and the till of a cash book, and its counted payment rows.
QList<FieldDef> CashBookAccountFields();
QList<FieldDef> CashBookTillFields();
QList<FieldDef> CashBookPaymentTypeFields();
// "GetAccounts": the accounts the book may be kept for (root "accountEnts").
TRestTableDesign AccountsDesign();
// "OrderedPaymentTypes": the turnover per payment type the server recorded (root "orderPayments").
TRestTableDesign OrderedPaymentTypesDesign();
// "SaveCashbook" (POST); its parameters are set per save from CashBookSaveHeaders.
TRestTableDesign SaveCashbookDesign();

// "aantalBegin200" ... "aantalEind005": the count fields of the book.
QString CashCountField(bool begin, int denominationIndex);

// What a save sends, read from the dialog.
struct TCashBookSave {
    int Id = -1;
    int AccountId = 0;
    int TilloraId = 0;
    QDateTime DatumVan;
    QDateTime DatumTot;
    TCashBookTotals Totals;
    QString Notities;
    Currency KasBedrag;
    TCashCounts Begin{};
    TCashCounts End{};
    bool Closed = false;
};

struct TCashBookHeader {
    QString Name;
    QString Value;
    bool DoNotEncode = false;
};

// Every header of a save in the order the server lists them. Amounts go as "1234.50" and
// dates as the server's wall-clock text, both as they are; the notes travel percent-encoded
// (line breaks included), so no line break of the free text ever reaches a header line.
QList<TCashBookHeader> CashBookSaveHeaders(const TCashBookSave &save);
