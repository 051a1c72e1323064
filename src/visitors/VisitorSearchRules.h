#pragma once

// The rules of the visitor search that need no widget: the names the visitors list shows and
// where the focus goes after a search.

#include <QString>

// The first name as the list shows it: its first letter upper-cased.
QString VisitorFirstNameCalc(const QString &firstname);
// The last name as the list shows it, with the infix behind it in lower case
// ("berg" and "Van Den" read "Berg, van den"); without an infix the last name alone.
QString VisitorLastNameWithInfix(const QString &lastname, const QString &infix);

enum class TVisitorSearchFocus { Orders, Visitors, SearchBox };
// Orders found come first: the cashier most often collects; then visitors; else the box.
TVisitorSearchFocus VisitorSearchFocusAfter(bool ordersFound, bool visitorsFound);
