#pragma once

#include "FakeCashBooks.h"

#include <QDateTime>
#include <QList>

// Two cash books of the foyer till: one closed earlier in the week, one open from yesterday.
QList<FakeCashBook> demoCashBooks(const QDateTime &now);
