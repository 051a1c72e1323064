#pragma once

// What the top search box does with a text the cashier typed or a scanner sent: a promo code,
// a pass barcode, a card or pass code, an order number or a text to search visitors and open
// orders with. Free of widgets and tables, so every route is one row of a table test.

#include <QString>
#include <QStringList>

#include <optional>

// The text of the search box as it is looked up: control characters (a scanner's CR, LF or
// tab among them) dropped, then trimmed. It travels in request headers, which must stay on
// one line.
QString SearchBoxText(const QString &typed);

// A decimal whole number within 32 bits: digits only (no sign, no blanks, no hexadecimal).
std::optional<int> SearchBoxInteger(const QString &text);

// A card or pass code the search dialog knows: "cp$..." (any letter case), or a text of
// exactly 19 characters that starts with "60643" or "70000".
bool IsCardOrPassCode(const QString &searchInput);

// An order number as the till prints it ("VX" in any case, the number, "$TID" markers) becomes
// the bare number; a text whose part after "VX" is no number is left as it stands.
void NormalizeOrderNumber(QString &searchInput);

// Where a search goes.
enum class TSearchStep {
    Nothing,        // a blank text: no search
    PromoCode,      // ask the server whether the text is a promo code (then the standard flow)
    Stop,           // the user may not see visitor data: the search only ends
    PassBarcode,    // load the visitor of a pass barcode
    SearchDialog,   // open the visitor and open-order search with Text
    LoadOrder       // load order OrderId; without lines the search dialog opens with Text
};

struct TSearchInput {
    QString Text;                              // as typed; cleaned by the classification
    bool HasPromoCode = false;                 // the member's option
    bool PromoCodeLookedUp = false;            // the promo look-up found nothing: standard flow
    bool UserCannotAccessVisitorData = false;  // the user's right of that name
    bool HasPassen = false;                    // the member's option
    QStringList PassPrefixes;                  // the barcode prefixes of the member's passes
};

struct TSearchRoute {
    TSearchStep Step = TSearchStep::Nothing;
    QString Text;   // the cleaned text, normalised when it named an order
    int OrderId = 0;
};

// The route of a search, in the order the till tries them.
TSearchRoute ClassifySearch(const TSearchInput &input);

// The first ticket type a promo code's ticket type list names ("[12,13]" -> 12); 0 without.
int FirstPromotedTicketTypeId(const QString &ticketTypeIds);
