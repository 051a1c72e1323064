#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Promo codes (action codes) applied to an order, as the server is sent them, free of tables.

// One applied code, as the order keeps it.
struct TAppliedPromoCode {
    int Id = 0;
    int PromotionalCodeId = 0;
    QString Name;
    QString Code;
    bool IsUnique = false;
    // The ticket types the code unlocks, as the server gave them: usually a JSON array text
    // ("[101, 102]"), sometimes a plain list or nothing.
    QString TicketIds;
    int KenmerkId = 0;
};

// The JSON array text the order's requests carry (header "PromoCodes"); empty without codes.
// Written by a JSON writer, so any name or code stays valid JSON; "TicketTypeIds" is a real
// array when the ticket ids parse as one, else the text as it stands. Characters outside
// ASCII travel as \u escapes, so the text is a safe header value.
QString ActionCodesJson(const QList<TAppliedPromoCode> &codes);

// The characteristic ids of the codes joined by ","; empty without codes.
QString ActionCodeKenmerkIds(const QList<TAppliedPromoCode> &codes);

// The codes of a comma text as the cashier or an order line holds them: commas and blanks
// separate, double quotes group ("" inside quotes is one quote). Empty codes are left out.
QStringList SplitActionCodes(const QString &commaText);

// The ticket type ids of a code's ticket ids text: brackets dropped, split at "," and ";",
// every part that is no whole number skipped.
QList<int> PromoCodeTicketTypeIds(const QString &ticketIds);
