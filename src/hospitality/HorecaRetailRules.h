#pragma once

// The pure rules of the hospitality till, kept apart from its data module and frames so each
// can be tested on its own: the grid search, the discount amounts, the texts the tables and
// matrices show, the matrix geometry and the JSON of a table booking.

#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class RecordView;

// --- Grid search

// The words of a search text: split at blanks, empty parts dropped.
QStringList ProductSearchWords(const QString &searchText);
// A row passes when every word occurs in its Name or in its Barcode, without regard to case.
// The words are plain text: "%", "_" and quotes match themselves.
bool ProductMatchesSearch(const QStringList &words, const QString &name, const QString &barcode);
// The grid copy's record filter: view type 0 (matrix and grid) or 2 (grid only).
bool ProductShownInGrid(const RecordView &record);
// View type 0 or 1 (matrix only).
bool ProductShownInMatrix(int viewType);

// --- Discounts

// A discount's fraction (0.15 is fifteen per cent) as the server sends it; nothing when it
// lies outside 0..1 (a discount above the whole amount, or a surcharge).
std::optional<Currency> DiscountFraction(Currency fraction);
// Minus `amount` times `fraction`, computed exactly and then rounded halves away from zero:
// to cents when `toCents`, else to four decimals (the currency's own precision).
Currency DiscountAmount(Currency amount, Currency fraction, bool toCents);
// "<product> / <discount>": the name of a product discount line.
QString ProductDiscountLineName(const QString &productName, const QString &discountName);

// --- Texts

// The matrix cell's capacity: empty with unlimited supply, else "Bs: <capacity>".
QString MatrixCapacityText(bool capacityIsUnlimited, int capacity);
// The product table's own capacity text: empty with unlimited supply, else "Bes: <capacity>".
QString ProductCapacityText(bool capacityIsUnlimited, int capacity);
// "<trimmed name> / <free> vrij".
QString AreaNameLabel(const QString &name, int tablesTotal, int tablesInUse);
// The guest of a check on the floor plan: "<organisation>, <infix last name>", the
// organisation alone, the name alone, or empty.
QString CheckGuestText(const QString &organisation, const QString &infix, const QString &lastName);
// The show choice "Omzet op: ": the title alone without a start, else "ddd d-m-yy H:mm title".
QString ShowStartTitle(const QDateTime &start, const QString &title);

// --- Matrix

constexpr int MatrixColumns = 5;
constexpr int MatrixRowHeight = 112;
constexpr int CategoryButtonRowHeight = 60;
// Rows beyond this are a server fault; the matrix never grows past it.
constexpr int MatrixMaxRows = 40;
// Rows of category buttons for the real categories (the pseudo category excluded), in
// `columns` columns.
int CategoryButtonRows(int realCategories, int columns = MatrixColumns);
// The columns of category buttons in a row `rowWidth` wide: as many as hold the widest word of
// a name (`wordWidth`, written in the smallest readable size) beside a button's own `chrome`,
// up to MatrixColumns and never fewer than one.
int CategoryButtonColumns(int rowWidth, int spacing, int chrome, int wordWidth);
// Whether a product's cell lies inside the matrix.
bool MatrixCellIsValid(int productColumn, int productRow);

// --- Table booking

// The body of "SaveHorecaTable": the members in the server's order, every character below
// 32 and above 127 written as a \u escape.
QByteArray SaveHorecaTableJson(const TSaveHorecaTable &info);

// --- Check cards and open bills

// The guest of a check card: "first infix last" without stray blanks, else "Niet op naam".
QString CheckCardGuestName(const QString &firstName, const QString &infix, const QString &lastName);
// The number of guests of a detail card: "-" when none was given.
QString GuestCountText(int seatCount);
// "vr 5-12-25 20:15" on a check card; "vr 05-dec 20:15" on a detail card.
QString CheckCardDateTime(const QDateTime &value);
QString DetailCardDateTime(const QDateTime &value);

// The open bills' sort choices, by the combo box's index (any other index: the standard).
QString OpenBillsSortIndexFields(int sortIndex);
// A check passes when it is the user's own (accountName empty: everyone's, else equal without
// regard to case) and the search text (plain text, no wildcards) occurs without regard to case
// in its e-mail address, organisation, last name, first name, area name or table name.
bool CheckMatchesOpenBillsFilter(const RecordView &record, const QString &accountName, const QString &searchText);
