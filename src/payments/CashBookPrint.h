#pragma once

// The printed cash book: the book's texts laid out for paper in lines of columns, as many
// pages as the lines need, drawn with a painter on any paged device (a printer, a PDF file).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Everything the cashier sees in the book, every amount already written as shown.
struct TCashBookPrintout {
    struct TField {
        QString Caption;
        QString Value;
    };
    struct TCountRow {
        QString Denomination;
        QString BeginCount;
        QString BeginSubtotal;
        QString EndCount;
        QString EndSubtotal;
    };
    struct TPaymentRow {
        QString Name;
        QString Theoretical;
        QString Counted;
        QString Difference;
    };

    QString Title;                   // "Kasboek"
    QList<TField> Heading;           // till, employee, period, "Afgedragen", the print stamp
    QList<TCountRow> Counts;         // one row per denomination
    QString BeginTotal;              // the drawer at begin and at end ("Totaal")
    QString EndTotal;
    QList<TField> DrawerTotals;      // "Kas omzet", the float, the difference at begin
    QStringList PaymentHeaders;      // the four captions of the payment columns
    QList<TPaymentRow> Payments;
    QList<TField> PaymentTotals;     // "Omzet:", and where shown the turnover and the difference
    QString Notes;
};

// One cell of a printed line: its text between two edges given as parts of the page width.
struct TPrintCell {
    QString Text;
    double Left = 0;
    double Right = 1;
    bool AlignRight = false;
};

struct TPrintLine {
    enum class Kind { Text, Title, Heading, Blank };
    Kind LineKind = Kind::Text;
    QList<TPrintCell> Cells;
};

// The book as printed lines, top to bottom; a note's long lines are broken between words.
QList<TPrintLine> CashBookPrintLines(const TCashBookPrintout &book);

// The lines spread over pages of `linesPerPage` lines (at least one a page); a heading never
// stands last on a page, away from what it heads.
QList<QList<TPrintLine>> PaginatePrintLines(const QList<TPrintLine> &lines, int linesPerPage);

// Draws the lines on the device, page after page; the number of pages printed, 0 when the
// device cannot be painted on.
int PaintPrintLines(QPagedPaintDevice &device, const QList<TPrintLine> &lines);

// Shows the platform's print dialog for `printer` over `parent` without a nested event loop;
// `accepted` runs once the cashier confirmed it. Tests install one that accepts at once.
using TPrintDialogRunner = std::function<void(QWidget *parent, QPrinter *printer, std::function<void()> accepted)>;
TPrintDialogRunner &printDialogRunner();
