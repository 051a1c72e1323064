/*
 * Pure text and permission rules behind the visitor summary, built from trimmed inputs.
 */
#include "visitors/VisitorSummaryRules.h"

#include "core/Helpers.h"

#include <QStringList>

QString VisitorDockedText(const QString &nameComplete, const QString &organisation, const QString &email)
{
    return JoinNonEmpty({nameComplete.trimmed(), organisation.trimmed(), email.trimmed()});
}

QString VisitorPlaceText(const QString &zipcode, const QString &city)
{
    if (zipcode.trimmed().isEmpty())
        return city.trimmed();
    // The outer trim drops the blank when the city is empty: "1011" and "" give "1011", not "1011
    // ".
    return (zipcode.trimmed() + QLatin1Char(' ') + city.trimmed()).trimmed();
}

bool VisitorSummaryCanRemoveVisitor(bool orderTableEmpty, int orderStatus)
{
    return orderTableEmpty || (orderStatus != 0 && orderStatus != 1);
}
