// The card checks of the commit over dmMain's order tables.

#include "visitors/uDmGiftcardAndWallets.h"

#include "core/Helpers.h"
#include "core/OrderRules.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "visitors/CardChecks.h"

// Gathers everything the card checks need from dmMain into one TCardChecks value: the member's
// card flags, the ticket type ids from MemberInteger, the order and its status, whether the hot
// payment type is reservation, and the rows of order details, rebook and payments. Each MemberHas
// query builds a fresh snapshot and asks it, so every call reads the tables again. Only
// ValidateRebookTicketsOnExternals writes back, copying the line flags of its snapshot into
// TableOrderDetails.
TCardChecks TdmCards::CurrentCardChecks() const
{
    TCardChecks checks;
    // Without dmMain the checks keep a default context and no rows.
    if (!dmMain)
        return checks;
    TCardCheckContext &c = checks.Context;
    // Without a member row the four Has flags keep their defaults, while the ticket type ids are
    // still read through MemberInteger.
    if (!DataSetIsEmpty(dmMain->TableMember)) {
        const MemTable &member = *dmMain->TableMember;
        c.HasVeltrixWallet = member.asBoolean(QStringLiteral("HasVeltrixWallet"));
        c.HasCardCinemaDutch = member.asBoolean(QStringLiteral("HasCardCinemaDutch"));
        c.HasCinevilleCard = member.asBoolean(QStringLiteral("HasCinevilleCard"));
        c.HasInterSolve = member.asBoolean(QStringLiteral("HasInterSolve"));
    }
    c.Ids.Cineville = MemberInteger(QStringLiteral("CinevilleCardTicketTypeId"));
    c.Ids.Musea = {MemberInteger(QStringLiteral("MuseaCard_A_TicketTypeId")),
                   MemberInteger(QStringLiteral("MuseaCard_B_TicketTypeId")),
                   MemberInteger(QStringLiteral("MuseaCard_C_TicketTypeId"))};
    c.Ids.BglA = MemberInteger(QStringLiteral("interSolve_BGL_A_TicketTypeId"));
    c.HasOrder = !DataSetIsEmpty(dmMain->TableOrder);
    // -1 stands for no order; a status is read only when the order table has a row.
    c.OrderStatus = c.HasOrder ? dmMain->TableOrder->asInteger(QStringLiteral("Status")) : -1;
    c.HotIsReservation = dmMain->HotPaymentTypeId() == PaymentTypeReservation;
    checks.Lines = ReadCardCheckLines(dmMain->TableOrderDetails);
    // Rebook rows come from vtRebook and are read with the same reader as the order lines.
    checks.RebookRows = ReadCardCheckLines(dmMain->vtRebook);
    checks.Payments = ReadCardCheckPayments(dmMain->TableOrderPaymentTypes);
    return checks;
}

bool TdmCards::MemberHasExternalToChargeOrToRegister() const
{
    return CurrentCardChecks().MemberHasExternalToChargeOrToRegister();
}

bool TdmCards::MemberHasInterSolveCardsToRedeem() const
{
    return CurrentCardChecks().MemberHasInterSolveCardsToRedeem();
}

bool TdmCards::MemberHasMuseaCardsToRedeem() const
{
    return CurrentCardChecks().MemberHasMuseaCardsToRedeem();
}

bool TdmCards::MemberHasBGLCardsToRedeem() const
{
    return CurrentCardChecks().MemberHasBGLCardsToRedeem();
}

bool TdmCards::MemberHasCinevilleAndNeedsToCharge() const
{
    return CurrentCardChecks().MemberHasCinevilleAndNeedsToCharge();
}

bool TdmCards::MemberHasWalletAndNeedsToValidateUnitCards() const
{
    return CurrentCardChecks().MemberHasWalletAndNeedsToValidateUnitCards();
}

bool TdmCards::MemberHasWalletAndNeedsToChargeUnitCards() const
{
    return CurrentCardChecks().MemberHasWalletAndNeedsToChargeUnitCards();
}

bool TdmCards::MemberHasDutchCinemaCardAndNeedsToChargeCard() const
{
    return CurrentCardChecks().MemberHasDutchCinemaCardAndNeedsToChargeCard();
}

bool TdmCards::MemberHasWalletAndNeedsToChargeWallet() const
{
    return CurrentCardChecks().MemberHasWalletAndNeedsToChargeWallet();
}

bool TdmCards::ValidateRebookTicketsOnExternals(QString &errorMessage)
{
    // The snapshot is held in a local so the flags the validation sets on its lines can be written
    // back.
    TCardChecks checks = CurrentCardChecks();
    // Without dmMain the tickets are validated as not rebooking, and nothing is written back.
    const bool ok = checks.ValidateRebookTicketsOnExternals(dmMain && dmMain->IsRebookActive(), errorMessage);
    if (dmMain)
        WriteCardCheckLineFlags(dmMain->TableOrderDetails, checks.Lines);
    return ok;
}
