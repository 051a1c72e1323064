/*
 * Turns a raw search box text into a route. The text is cleaned once, and then ClassifySearch
 * tries, in this order, the promo code, the visitor data right, the pass prefix, a card code or
 * leading zero, and an order number; the first match wins. The other functions parse digits,
 * recognise card codes and strip order-number decoration for it.
 */
#include "sales/SearchBoxRules.h"

#include "core/PromoCodeRules.h"
#include "core/VisitorRules.h"
#include "platform/HttpHeaderCheck.h"

#include <limits>

QString SearchBoxText(const QString &typed)
{
    return withoutControlCharacters(typed).trimmed();
}

std::optional<int> SearchBoxInteger(const QString &text)
{
    // Eleven or more digits cannot fit in 32 bits, and ten digits (at most 9999999999) still fit
    // in qint64, so the loop cannot overflow before the check below.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // For example, "2147483648" passes the length test but is one above qint32's maximum, so it
    // gives nullopt.
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return int(value);
}

bool IsCardOrPassCode(const QString &searchInput)
{
    if (searchInput.startsWith(QStringLiteral("cp$"), Qt::CaseInsensitive))
        return true;
    return searchInput.size() == 19
           && (searchInput.startsWith(QStringLiteral("60643")) || searchInput.startsWith(QStringLiteral("70000")));
}

void NormalizeOrderNumber(QString &searchInput)
{
    if (!searchInput.startsWith(QStringLiteral("VX"), Qt::CaseInsensitive))
        return;
    QString number = searchInput;
    // "VX123$TID" becomes "VX123", mid(2) gives "123", and the input becomes "123"; "VX007"
    // becomes "7".
    number.remove(QStringLiteral("$TID"));
    if (const std::optional<int> id = SearchBoxInteger(number.mid(2)))
        searchInput = QString::number(*id);
}

TSearchRoute ClassifySearch(const TSearchInput &input)
{
    TSearchRoute route;
    route.Text = SearchBoxText(input.Text);
    if (route.Text.isEmpty())
        return route;
    // Once PromoCodeLookedUp is set, the same text falls through to the routes below.
    if (input.HasPromoCode && !input.PromoCodeLookedUp) {
        route.Step = TSearchStep::PromoCode;
        return route;
    }
    if (input.UserCannotAccessVisitorData) {
        route.Step = TSearchStep::Stop;
        return route;
    }
    if (input.HasPassen && StartsWithPassPrefix(route.Text, input.PassPrefixes)) {
        route.Step = TSearchStep::PassBarcode;
        return route;
    }
    // This runs before the order-number test, so "0123", which SearchBoxInteger would read as 123,
    // goes to the search dialog instead.
    if (IsCardOrPassCode(route.Text) || route.Text.startsWith(u'0')) {
        route.Step = TSearchStep::SearchDialog;
        return route;
    }
    NormalizeOrderNumber(route.Text);
    const std::optional<int> orderId = SearchBoxInteger(route.Text);
    // A text that is not all digits after normalising, or that is too large for 32 bits, is
    // searched as text; for example, "VXabc" keeps its prefix and goes to the dialog.
    if (!orderId) {
        route.Step = TSearchStep::SearchDialog;
        return route;
    }
    route.Step = TSearchStep::LoadOrder;
    route.OrderId = *orderId;
    return route;
}

int FirstPromotedTicketTypeId(const QString &ticketTypeIds)
{
    const QList<int> ids = PromoCodeTicketTypeIds(ticketTypeIds);
    return ids.isEmpty() ? 0 : ids.first();
}
