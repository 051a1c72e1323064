#pragma once

// What the visitor summary shows, without widgets: the docked bar's text, the place line and
// whether the visitor may be unlinked from the order.

#include <QString>

// Name, organisation and e-mail, each trimmed, the non-empty ones joined by ", ".
QString VisitorDockedText(const QString &nameComplete, const QString &organisation, const QString &email);
// Postal code, a blank and the city; the city alone without a postal code (trimmed).
QString VisitorPlaceText(const QString &zipcode, const QString &city);
// A paid (0) or authorised (1) order keeps its visitor; no order, or any other status, not.
bool VisitorSummaryCanRemoveVisitor(bool orderTableEmpty, int orderStatus);
