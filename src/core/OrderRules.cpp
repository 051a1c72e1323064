/*
 * Holds the order's table-free rules as plain functions of their arguments, with no shared state.
 * CountOrderLine adds one line at a time to a TOrderLineCounts and a TOrderLineTally, and
 * TilloraModeForOrder then reads only the finished tally. The two Name functions turn the mode and
 * printer enumerations into their enumerator names.
 */
#include "core/OrderRules.h"

#include "platform/ServerDateTime.h"

#include <QSet>

bool PaymentIsInFutureType(int paymentTypeId)
{
    return paymentTypeId == PaymentTypeReservation || paymentTypeId == PaymentTypeWaitingList;
}

// ---- maximum ------------------------------------------------------------------------------

int OrderMaxItemsFor(bool memberHasRoommap)
{
    return memberHasRoommap ? 300 : 500;
}

bool OrderAddExceedsMaximum(int maximum, int selectedLineCount, int itemCount)
{
    // The sum is taken in 64 bits, so two large counts cannot overflow. Reaching the maximum
    // exactly is allowed: with a maximum of 500, 490 lines and 10 selected are not over, while 11
    // selected are.
    return maximum < qint64(itemCount) + selectedLineCount;
}

// ---- day closure --------------------------------------------------------------------------

bool ShowStartIsSet(const QDateTime &showStart, const QDateTime &now)
{
    // An invalid start is never set. 1200 months is a hundred years, so a start put 2400 months
    // back by a reset fails, while any real show passes.
    return showStart.isValid() && showStart > now.addMonths(-1200);
}

QDateTime DayClosureLimit(const QDateTime &showStart)
{
    // A start in the hour the local clocks skip is held at the offset before the change
    // (serverWallClock); its closure is a local wall clock like any other.
    if (showStart.timeSpec() == Qt::OffsetFromUTC)
        return serverWallClock(showStart.date().addDays(1), QTime(5, 0));
    // Copying keeps the show's time zone; only the wall clock is set.
    QDateTime limit = showStart;
    // The date is moved first and the hour set after, so the show's own time of day is dropped. A
    // show at 21:30 and one at 00:30 both close at 05:00 on the day after their date, the second
    // some 28.5 hours after it starts.
    limit.setDate(showStart.date().addDays(1));
    limit.setTime(QTime(5, 0));
    return limit;
}

bool DayClosurePassed(const QDateTime &showStart, const QDateTime &now)
{
    // The test is strictly before, so at the very moment of the limit this is still false. The
    // sale closes only once now is past it.
    return DayClosureLimit(showStart) < now;
}

// ---- counter mode -------------------------------------------------------------------------

void CountOrderLine(const TOrderLineFacts &line, TOrderLineCounts *counts, TOrderLineTally *tally)
{
    // Each counter goes to the tickets or the products by IsProduct, and shop products are
    // counted once more on their own (not for rebook lines, which the screen shows apart).
    auto add = [&line](int &tickets, int &products, int *shopProducts) {
        // A shop counter grows whenever IsShopProduct is set and a shop counter is given, whatever
        // IsProduct says; rebook lines pass nullptr and never reach one.
        if (line.IsProduct)
            ++products;
        else
            ++tickets;
        if (shopProducts && line.IsShopProduct)
            ++*shopProducts;
    };

    // Lines grows for every line, but the other counters are not exclusive. A not-taken shop
    // product with Count -1 adds to ProductsAll, ProductsWasBookedBack and ProductsNotTaken, to
    // their three shop counters, and to Lines, NegativeCount and NotTaken in the tally.
    ++tally->Lines;
    add(counts->TicketsAll, counts->ProductsAll, &counts->ShopProductsAll);
    if (line.BookedBackIn > 0) {
        ++tally->BookedBack;
        add(counts->TicketsBookedBack, counts->ProductsBookedBack, &counts->ShopProductsBookedBack);
    }
    if (line.Count < 0) {
        ++tally->NegativeCount;
        add(counts->TicketsWasBookedBack, counts->ProductsWasBookedBack, &counts->ShopProductsWasBookedBack);
    }
    if (line.TicketTaken) {
        ++tally->Taken;
        add(counts->TicketsTaken, counts->ProductsTaken, &counts->ShopProductsTaken);
    } else {
        ++tally->NotTaken;
        add(counts->TicketsNotTaken, counts->ProductsNotTaken, &counts->ShopProductsNotTaken);
    }
    if (line.OrderItemRebookOrderId > 0)
        add(counts->TicketsRebook, counts->ProductsRebook, nullptr);
}

TTilloraMode TilloraModeForOrder(int orderStatus, const TOrderLineTally &tally, bool currentLineTaken,
                                 bool visitorLoaded)
{
    switch (orderStatus) {
    // For statuses 0 and 1 the checks run in this order, and the first that holds wins. Three
    // lines with one booked back and two not taken give IsTeruggeboektAndNietAfgehaald. With no
    // lines at all, every check fails and the result is Afgehaald.
    case 0:
    case 1: {
        const int n = tally.Lines;
        if (n > 0 && tally.NegativeCount == n)
            return TTilloraMode::TerugboekenBM;
        if (n > 0 && tally.BookedBack == n)
            return TTilloraMode::IsTeruggeboekt;
        if (tally.BookedBack > 0 && tally.NotTaken > 0)
            return TTilloraMode::IsTeruggeboektAndNietAfgehaald;
        if (tally.NotTaken > 0)
            return TTilloraMode::Afhalen;
        return TTilloraMode::Afgehaald;
    }
    case 2:
    case 4:
        return currentLineTaken ? TTilloraMode::TerugboekenReservering : TTilloraMode::AfhalenReservering;
    case 3:
        return visitorLoaded ? TTilloraMode::VerkopenOpNaam : TTilloraMode::VerkopenNormaal;
    default:
        return TTilloraMode::VerkopenNormaal;
    }
}

QString TilloraModeName(TTilloraMode mode)
{
    switch (mode) {
    case TTilloraMode::VerkopenNormaal: return QStringLiteral("VerkopenNormaal");
    case TTilloraMode::VerkopenOpNaam: return QStringLiteral("VerkopenOpNaam");
    case TTilloraMode::Afhalen: return QStringLiteral("Afhalen");
    case TTilloraMode::AfhalenReservering: return QStringLiteral("AfhalenReservering");
    case TTilloraMode::TerugboekenBM: return QStringLiteral("TerugboekenBM");
    case TTilloraMode::TerugboekenReservering: return QStringLiteral("TerugboekenReservering");
    case TTilloraMode::PasScannedAutoSelectOn: return QStringLiteral("PasScannedAutoSelectOn");
    case TTilloraMode::PasScannedAutoSelectOff: return QStringLiteral("PasScannedAutoSelectOff");
    case TTilloraMode::PasScannedButInvalid: return QStringLiteral("PasScannedButInvalid");
    case TTilloraMode::Init: return QStringLiteral("Init");
    case TTilloraMode::Afgehaald: return QStringLiteral("Afgehaald");
    case TTilloraMode::IsTeruggeboekt: return QStringLiteral("IsTeruggeboekt");
    case TTilloraMode::IsTeruggeboektAndNietAfgehaald: return QStringLiteral("IsTeruggeboektAndNietAfgehaald");
    }
    return QString();
}

// ---- commit printer choice ----------------------------------------------------------------

TCommitPrinterChoice CommitPrinterChoice(int tilloraType, int printerTicketTypeId, int printerHorecaTypeId,
                                         bool printTickets, bool sendMail)
{
    TCommitPrinterChoice choice;
    // NeedHardcopy starts as the caller's print flag, and only none() clears it. A chosen printer,
    // e-tickets for mail included, keeps the flag as it was asked.
    choice.NeedHardcopy = printTickets;
    auto none = [&choice] {
        choice.TicketManagerType = TTicketManagerType::NoPrinter;
        choice.NeedHardcopy = false;
    };

    if (tilloraType == 1) {
        switch (printerHorecaTypeId) {
        case 5: choice.TicketManagerType = TTicketManagerType::HorecaBon; break;
        case 6: choice.TicketManagerType = TTicketManagerType::AdyenHoreca; break;
        default: none(); break;
        }
        return choice;
    }

    // Mailed tickets are e-tickets, whatever printer the till has.
    switch (sendMail ? 1 : printerTicketTypeId) {
    // With sendMail off, printer 4 and printTickets on give Boca with a hardcopy. An unknown id
    // such as 9 gives NoPrinter and no hardcopy. A type 1 till never gets here and ignores
    // sendMail.
    case 1: choice.TicketManagerType = TTicketManagerType::ETicket; break;
    case 2: choice.TicketManagerType = TTicketManagerType::Bon; break;
    case 3:
    case 4: choice.TicketManagerType = TTicketManagerType::Boca; break;
    case 5: choice.TicketManagerType = TTicketManagerType::HorecaBon; break;
    case 6: choice.TicketManagerType = TTicketManagerType::AdyenHoreca; break;
    case 7: choice.TicketManagerType = TTicketManagerType::AdyenBon; break;
    default: none(); break;
    }
    return choice;
}

QString TicketManagerTypeName(TTicketManagerType type)
{
    switch (type) {
    case TTicketManagerType::Boca: return QStringLiteral("Boca");
    case TTicketManagerType::ETicket: return QStringLiteral("ETicket");
    case TTicketManagerType::Bon: return QStringLiteral("Bon");
    case TTicketManagerType::HorecaBon: return QStringLiteral("HorecaBon");
    case TTicketManagerType::NoPrinter: return QStringLiteral("NoPrinter");
    case TTicketManagerType::AdyenBon: return QStringLiteral("AdyenBon");
    case TTicketManagerType::AdyenHoreca: return QStringLiteral("AdyenHoreca");
    }
    return QString();
}

// ---- deleting lines -----------------------------------------------------------------------

int DiscountLineOf(int orderItemId, const QList<TDiscountLink> &lines)
{
    // Lines that discount nothing carry DiscountedDealId 0, so an id of 0 or below is turned away
    // here. Otherwise it would match the first ordinary line.
    if (orderItemId <= 0)
        return 0;
    for (const TDiscountLink &line : lines) {
        if (line.DiscountedDealId == orderItemId)
            return line.OrderItemId;
    }
    return 0;
}

QList<int> DiscountLinesLeftBehind(const QList<int> &idsToDelete, const QList<TDiscountLink> &lines)
{
    const QSet<int> deleting(idsToDelete.cbegin(), idsToDelete.cend());
    QList<int> leftBehind;
    for (int id : idsToDelete) {
        const int discount = DiscountLineOf(id, lines);
        if (discount != 0 && !deleting.contains(discount))
            leftBehind.append(discount);
    }
    return leftBehind;
}

QString RemoveProductDiscountFirstText()
{
    return QStringLiteral("Verwijder eerst de productkorting.");
}

// ---- book-back ----------------------------------------------------------------------------

bool BookbackForcesReload(int orderStatusBefore, bool hadHorecaTables, bool removeOrder)
{
    // With hospitality tables the status does not matter: only removing the whole order avoids the
    // reload. Without tables, only a status of 2 forces it.
    return (orderStatusBefore == 2 && !hadHorecaTables) || (hadHorecaTables && !removeOrder);
}

// ---- JSON lists ---------------------------------------------------------------------------

QString JsonConvertListToArray(const QString &text)
{
    const qsizetype open = text.indexOf(u'[');
    if (open < 0 || text.size() - 1 <= open)
        return QString();
    // The last character is dropped, whatever it is. For {"Items":[1,2]} the '[' stands at 9 and
    // the size is 15, so mid(9, 5) gives [1,2]. The text must therefore end with the closing brace
    // right after the array.
    return text.mid(open, text.size() - 1 - open);
}
