/*
 * Widget-free display and focus rules for the visitor search.
 */
#include "visitors/VisitorSearchRules.h"

#include "core/Helpers.h"

QString VisitorFirstNameCalc(const QString &firstname)
{
    return UpperFirstChar(firstname);
}

QString VisitorLastNameWithInfix(const QString &lastname, const QString &infix)
{
    if (infix.isEmpty())
        return UpperFirstChar(lastname);
    // With an infix, the last name is trimmed first; without one, it is passed on as given.
    return UpperFirstChar(lastname.trimmed()) + QStringLiteral(", ") + infix.toLower();
}

TVisitorSearchFocus VisitorSearchFocusAfter(bool ordersFound, bool visitorsFound)
{
    if (ordersFound)
        return TVisitorSearchFocus::Orders;
    if (visitorsFound)
        return TVisitorSearchFocus::Visitors;
    return TVisitorSearchFocus::SearchBox;
}
