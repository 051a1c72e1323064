#pragma once

#include "FakeCards.h"
#include "FakeCashBooks.h"
#include "FakeDocuments.h"
#include "FakeHoreca.h"
#include "FakeOrders.h"
#include "FakeProgramme.h"
#include "FakeSeats.h"
#include "FakeScanning.h"
#include "FakeVisitors.h"
#include "ProgrammeResources.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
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
    QJsonObject options;   // the rest of the member record "Loginmember" sends (HasRanks, ...)
};

struct FakeTill
{
    int id = 0;
    QString name;
    bool hasPinTerminal = false;
    bool hasKassaPrinter = true;
    bool hasKassaDisplay = false;
    bool kassaPrintEtickets = false;
    int tilloraTypeId = 0;  // 0 ticket counter, 1 hospitality only, 2 ticket counter with a shop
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

// One row of a visitor's order history ("GetOrderHistory").
// How the fake cloud terminal answers one payment.
struct FakeTerminalPayment
{
    QString result = QStringLiteral("Success");  // Response.Result
    QString additionalResponse;                  // as the terminal sends it (URL-encoded pairs)
    bool eventNotification = false;              // answer an event notification instead
    QString eventDetails;                        // its EventDetails (URL-encoded)
    bool loseAnswer = false;                     // do the payment, then close the connection unanswered
    bool statusInProgress = false;               // status requests for it answer "InProgress"
    bool statusNotFound = false;                 // status requests for it answer "NotFound"
    // Do the payment, then answer with this HTTP status instead of its response (0: off), as a
    // proxy or the service failing on the way back does.
    int answerHttpStatus = 0;
    QByteArray answerBody;                       // do the payment, then answer this text with 200
};

// A payment request the fake terminal received and decided, as a status request finds it.
struct FakeTerminalRecord
{
    QString serviceId;
    QString result;              // Response.Result of the payment
    QString additionalResponse;
    QJsonObject amounts;         // AmountsReq as the till sent it
    bool answerLost = false;     // its answer never reached the till
    bool statusInProgress = false;  // its status stays "InProgress", as a terminal still busy says
    bool statusNotFound = false;    // its status lookup answers "NotFound", though it was decided
};

// The payment provider's cloud terminal, as the till reaches it through "sync".
struct FakeTerminal
{
    QString apiKey;                               // the x-api-key it accepts; empty: the terminal is off
    QList<FakeTerminalPayment> nextPayments;      // answers of the next payments; then success
    QStringList chargedServiceIds;                // payments it answered with success
    QStringList abortedServiceIds;                // payments an abort named
    QStringList printedServiceIds;                // prints and QR prints, in arrival order
    QList<FakeTerminalRecord> payments;           // every payment it decided, in arrival order
    QStringList statusServiceIds;                 // payments a transaction status request named
    // Demo: the first payment of an order whose cents end in these two digits ("14": 12,14) is
    // charged, its answer lost and its status never settled, so the till must ask the cashier.
    // Empty: off.
    QString demoLostAnswerCents;
    QStringList demoLostAnswerOrders;             // orders that payment was lost for
};

struct FakeHistoryLine
{
    int id = 0;
    int orderId = 0;
    int status = 0;
    QDateTime orderDateTime;   // wall clock
    QString title;
    QDateTime showDate;
    QString ticketTypeName;
    int count = 0;
    QString totalPrice;        // decimal text, as the server writes amounts: "25.00"
    QString paymentTypeName;
    int visitorId = 0;
    int showId = 0;
    QString accountNameSold;
};

// Who is logged in: set by a user login ("LoginAccount"), cleared by a member login.
struct FakeSession
{
    int tillId = 0;
    int accountId = 0;

    bool loggedIn() const { return accountId != 0; }
};

struct FakeState
{
    FakeMember member;
    FakeSession session;
    QList<FakeTill> tills;
    QList<FakeUser> users;
    // The till's password scrambling key; the login headers arrive XOR-ed with it.
    int passwordScrambleKey = 7;
    // "PreLoad": the reference tables under "context", and "visitorFormContexts".
    QJsonObject preloadContext;
    // "tilloraSnel", "tilloraNormal", "tilloraPas": per field of the visitor form "0"
    // hidden, "3" required, anything else optional.
    QJsonObject visitorFormContexts;
    QList<FakeHistoryLine> orderHistory;
    // Shows, their status and ticket types, and the order lines their resources change.
    FakeProgramme programme;
    // Visitors with passes and wallet codes, promo codes, and the payments of orders
    // ("GetPaymentTypes"; a commit adds the payments of the order it finishes).
    QList<FakeVisitor> visitors;
    // Addresses of the postal-code look-up.
    QList<FakeAddress> addresses;
    QList<FakePromoCode> promoCodes;
    QList<FakeOrderPayment> orderPayments;
    // Orders: open transactions, finished orders, reservations and book-backs (their lines
    // are the programme's order lines).
    FakeOrders orders;
    // Card types, cards of every kind, and the visits and charges registered on them.
    FakeCards cards;
    // Packages and series of the programme list, and the series discounts granted.
    FakeSeriesState seriesState;
    // The room maps' seats, by show.
    FakeSeatPlans seatPlans;

    // The tills' cash books ("GetCashbooks", "SaveCashbook", ...).
    QList<FakeCashBook> cashBooks;
    int lastCashBookId = 300;

    // Files of the setup host's update folder ("setup/TL3/<name>"), by file name.
    QHash<QString, QByteArray> setupFiles;

    // The error reports mailed through "SendMail"; show documents by show id ("GetShowMemo").
    QList<FakeMail> sentMails;
    QHash<int, FakeDocument> showDocuments;

    // The bar: shop products, discounts, hospitality areas, tables and checks.
    FakeHoreca horeca;

    FakeTerminal terminal;
    // The tickets the barcode status service answers for, by barcode.
    QList<FakeScanTicket> scanTickets;

    const FakeTill *till(int id) const;
    // User names compare without regard to case, as the server's login does.
    const FakeUser *user(const QString &userName) const;
};
