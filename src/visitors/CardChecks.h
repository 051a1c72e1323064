#pragma once

// Which card step an order still needs before it may be committed. The answers are local:
// typed predicates over the order's lines and payment rows, so a flag a card dialog set is
// read as a value and never through a filter text that could be spelled differently.

#include "core/uCommon.h"
#include "platform/Currency.h"
#include "visitors/CardRules.h"

#include <QList>
#include <QString>

class MemTable;

// One order line (or rebook row) as the card checks read it.
struct TCardCheckLine {
    bool IsChecked = false;
    bool IsProduct = false;
    bool CancelExternalType = false;
    int BookedBackIn = 0;
    int Count = 0;
    int TicketTypeId = 0;
    int WalletTypeId = 0;
    QString IntersolveIssuedVoucherId;
    QString ExternalRef2;
    bool InternalCardOk = false;        // the line's card is validated or registered
    bool InternalCardIsComplete = false; // its unit has been charged
    bool IsRebook = false;
    QString TicketTypeName;
};

// One payment row as the card checks read it.
struct TCardCheckPayment {
    bool ExternalIsOk = false;        // the card of the payment is validated
    bool ExternalIsComplete = false;  // it has been charged
    int ExternalTypeId = 0;           // 2 wallet gift card, 10 digital cinema voucher
    Currency Amount;
};

// What the member offers and what state the order is in.
struct TCardCheckContext {
    bool HasVeltrixWallet = false;
    bool HasCardCinemaDutch = false;
    bool HasCinevilleCard = false;
    bool HasInterSolve = false;
    TCardTicketTypeIds Ids;
    bool HasOrder = false;          // the order table holds the order
    int OrderStatus = -1;           // 0 paid, 1 authorised
    bool HotIsReservation = false;  // the hot payment type is the reservation type
};

// The line belongs to the card kind: checked, a ticket, not cancelled to an external card,
// not booked back, a positive count, and the kind's own condition.
bool LineMatchesCardKind(TGiftCardKind kind, const TCardCheckLine &line, const TCardTicketTypeIds &ids);

// A payment row that the automatic charging still has to charge: its card validated, not yet
// charged, of the external type, more than nothing.
bool PaymentNeedsCharge(const TCardCheckPayment &payment, int externalTypeId);
// An order line whose unit the automatic charging still has to charge: a unit-card line, its
// card validated, its unit not yet charged.
bool LineNeedsUnitCharge(const TCardCheckLine &line, const TCardTicketTypeIds &ids);

class TCardChecks {
public:
    TCardCheckContext Context;
    QList<TCardCheckLine> Lines;
    QList<TCardCheckLine> RebookRows;
    QList<TCardCheckPayment> Payments;

    // A validated, not yet charged, positive payment row of the external type.
    bool MemberHasExternalToCharge(int externalTypeId) const;
    bool MemberHasWalletAndNeedsToChargeWallet() const;
    bool MemberHasDutchCinemaCardAndNeedsToChargeCard() const;
    bool MemberHasWalletAndNeedsToChargeUnitCards() const;
    bool MemberHasWalletAndNeedsToValidateUnitCards() const;
    bool MemberHasCinevilleAndNeedsToCharge() const;
    bool MemberHasMuseaCardsToRedeem() const;
    bool MemberHasInterSolveCardsToRedeem() const;
    bool MemberHasBGLCardsToRedeem() const;
    bool MemberHasExternalToChargeOrToRegister() const;

    // The rebook rule: tickets paid with external cards may only be rebooked to as many
    // tickets of the same card kind. Marks the new lines of a kind whose counts match as
    // needing no card step (CancelExternalType and InternalCardOk). Lines that an earlier run
    // of this check marked are reset first; flags a card dialog set stay as they are.
    bool ValidateRebookTicketsOnExternals(bool rebookActive, QString &errorMessage);
    bool RebookExternalTypeCountValidated(TGiftCardKind kind, QString &errorMessage);

private:
    bool DoMemberHasUnitCardsToRedeem(TGiftCardKind kind, bool (*extra)(const TCardCheckLine &)) const;
    bool StatusAllowsUnitCards() const;
};

// The lines, rebook rows and payment rows of the tables (field names read without regard to
// case, so "ExternalIsOK" and "ExternalIsOk" are the same field). A closed table gives none.
QList<TCardCheckLine> ReadCardCheckLines(const MemTable *table);
QList<TCardCheckPayment> ReadCardCheckPayments(const MemTable *table);
// Writes CancelExternalType and InternalCardOk of every line back to the table, row by row
// in table order (the list came from ReadCardCheckLines of the same table).
void WriteCardCheckLineFlags(MemTable *table, const QList<TCardCheckLine> &lines);
