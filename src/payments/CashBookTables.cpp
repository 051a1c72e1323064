/*
 * Describes the cash book's server tables as data. Each design names a resource, its request
 * parameters, the answer's root element and the fields read from it; the list and single-book
 * designs share one field list. CashCountField derives the 24 count-field names from the
 * denomination table. Those names are used for reading and, capitalised, for saving.
 * CashBookSaveHeaders turns a TCashBookSave into the ordered name/value pairs of a SaveCashbook
 * post, while the payment rows travel separately.
 */
#include "payments/CashBookTables.h"

#include "core/TableDesignHelpers.h"
#include "platform/ServerDateTime.h"

#include <QUrl>

using namespace tabledesign;
using F = FieldType;

namespace {

// Shared by both book designs: the list design puts "id" before it, and the single-book design
// uses it unchanged.
QList<FieldDef> cashBookFields()
{
    QList<FieldDef> fields = {
        field("datumVan", F::DateTime),
        field("datumTot", F::DateTime),
        field("kasBegin", F::Currency),
        field("kasEind", F::Currency),
        field("kasBedrag", F::Currency),
        field("kasVerschilBegin", F::Currency),
        field("kasVerschilEind", F::Currency),
        field("kasVerschilSaldo", F::Currency),
        field("kasOmzet", F::Currency),
        field("theoretischeOmzet", F::Currency),
        field("notities", F::Memo),
        field("closedForEdit", F::Boolean),
        field("tilloraName", F::String, 250),
    };
    // Begin counts come first, then end counts, twelve each in denomination order, giving 24
    // Integer fields after the 13 named ones.
    for (const bool begin : {true, false}) {
        for (int i = 0; i < CashDenominationCount; ++i)
            fields.append(FieldDef{CashCountField(begin, i), F::Integer, 0, false});
    }
    return fields;
}

} // namespace

// denominationIndex is not checked and must lie in 0..11. Example: (false, 8) gives
// "aantalEind050".
QString CashCountField(bool begin, int denominationIndex)
{
    return (begin ? QStringLiteral("aantalBegin") : QStringLiteral("aantalEind"))
        + QString::fromLatin1(CashDenominations()[std::size_t(denominationIndex)].Suffix);
}

TRestTableDesign CashBooksDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetCashbooks");
    // The period bounds go through unencodedHeader, while the single book's "id" below uses
    // header.
    d.Params = {unencodedHeader("fromDateTime"), unencodedHeader("toDateTime")};
    d.RootElement = QStringLiteral("cashBooks");
    // Only the list reads an "id" per book. The single book is requested by id and reads the
    // shared fields without it.
    d.Fields = {field("id", F::Integer)};
    d.Fields.append(cashBookFields());
    return d;
}

TRestTableDesign CashBookDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetCashbook");
    d.Params = {header("id")};
    d.RootElement = QStringLiteral("cashBook");
    d.Fields = cashBookFields();
    return d;
}

QList<FieldDef> CashBookAccountFields()
{
    return {field("id", F::Integer), field("name", F::String, 250)};
}

QList<FieldDef> CashBookTillFields()
{
    return {field("id", F::Integer), field("name", F::String, 250)};
}

QList<FieldDef> CashBookPaymentTypeFields()
{
    return {field("paymentTypeId", F::Integer), field("amount", F::Currency), field("theoreticalAmount", F::Currency)};
}

TRestTableDesign AccountsDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("GetAccounts");
    d.RootElement = QStringLiteral("accountEnts");
    d.Fields = {field("id", F::Integer), field("name", F::String, 250)};
    return d;
}

TRestTableDesign OrderedPaymentTypesDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("OrderedPaymentTypes");
    // The till goes as "tilloraIdPayments", next to the same period headers that the list uses.
    d.Params = {unencodedHeader("fromDateTime"), unencodedHeader("toDateTime"), header("tilloraIdPayments")};
    d.RootElement = QStringLiteral("orderPayments");
    d.Fields = {field("paymentTypeId", F::Integer), field("amount", F::Currency)};
    return d;
}

TRestTableDesign SaveCashbookDesign()
{
    TRestTableDesign d;
    d.Resource = QStringLiteral("SaveCashbook");
    // No parameters or fields are set here; each save supplies its headers from
    // CashBookSaveHeaders.
    d.Method = "POST";
    return d;
}

QList<TCashBookHeader> CashBookSaveHeaders(const TCashBookSave &save)
{
    // Invariant text keeps the decimal point independent of the machine's locale.
    auto amount = [](Currency value) { return value.toInvariantText(); };
    // The third member sets DoNotEncode. Ids and counts leave it false, while dates, amounts and
    // the already-encoded notes set it.
    QList<TCashBookHeader> headers = {
        {QStringLiteral("id"), QString::number(save.Id)},
        {QStringLiteral("accountId"), QString::number(save.AccountId)},
        {QStringLiteral("tilloraId"), QString::number(save.TilloraId)},
        {QStringLiteral("datumVan"), formatServerDateTime(save.DatumVan), true},
        {QStringLiteral("datumTot"), formatServerDateTime(save.DatumTot), true},
        {QStringLiteral("kasBegin"), amount(save.Totals.KasBegin), true},
        {QStringLiteral("kasEind"), amount(save.Totals.KasEind), true},
        {QStringLiteral("kasVerschilBegin"), amount(save.Totals.KasVerschilBegin), true},
        {QStringLiteral("kasVerschilEind"), amount(save.Totals.KasVerschilEind), true},
        {QStringLiteral("kasVerschilSaldo"), amount(save.Totals.KasVerschilSaldo), true},
        {QStringLiteral("kasOmzet"), amount(save.Totals.KasOmzet), true},
        {QStringLiteral("theoretischeOmzet"), amount(save.Totals.TheoretischeOmzet), true},
        // Free text with line breaks: encoded here, whole, so the breaks travel as %0D%0A and
        // the server reads the notes back as typed. The request layer would refuse them raw.
        {QStringLiteral("notities"), QString::fromLatin1(QUrl::toPercentEncoding(save.Notities)), true},
        {QStringLiteral("kasBedrag"), amount(save.KasBedrag), true},
    };
    // Uses the same 24 names as the read fields, with the first letter capitalised, e.g.
    // "aantalBegin200" becomes "AantalBegin200".
    for (const bool begin : {true, false}) {
        const TCashCounts &counts = begin ? save.Begin : save.End;
        for (int i = 0; i < CashDenominationCount; ++i) {
            QString name = CashCountField(begin, i);
            name[0] = name.at(0).toUpper();
            headers.append({name, QString::number(counts[std::size_t(i)])});
        }
    }
    // Sent as the text "True" or "False".
    headers.append({QStringLiteral("closed"), save.Closed ? QStringLiteral("True") : QStringLiteral("False")});
    // Declared by the server's interface; the rows travel in the form field "payments".
    headers.append({QStringLiteral("cashBookOrderPaymentTypes"), QString(), true});
    return headers;
}
