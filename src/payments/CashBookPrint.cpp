/*
 * Lays the cash book out for paper in three stages. CashBookPrintLines turns the printout into a
 * flat list of lines whose cells are bounded by fractions of the usable width. PaginatePrintLines
 * splits that list into pages. PaintPrintLines derives the number of lines per page from the
 * device size and the font metrics, then draws page by page. printDialogRunner holds a replaceable
 * function that shows the print dialog and calls back on acceptance.
 */
#include "payments/CashBookPrint.h"

#include "ui/WidgetHelpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <iterator>

namespace {

// Characters of a note's printed line; longer lines break between words.
constexpr int NoteLineLength = 90;

// The count columns: denomination, then count and amount at begin, then at end.
constexpr double CountEdges[] = {0.0, 0.14, 0.26, 0.46, 0.58, 0.78};
// The payment columns: name, recorded turnover, counted, difference.
constexpr double PaymentEdges[] = {0.0, 0.43, 0.62, 0.81, 1.0};
// Right edge of the caption in every field line built by fieldLine.
constexpr double CaptionRight = 0.46;

void runPlatformPrintDialog(QWidget *parent, QPrinter *printer, std::function<void()> accepted)
{
    // The dialog deletes itself when closed, and open() returns without a nested event loop.
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FitPlatformDialogWhenShown(dialog);
    // The connection has the dialog as its context, so it ends when the dialog is deleted.
    QObject::connect(dialog, &QDialog::accepted, dialog, [accepted = std::move(accepted)] {
        if (accepted)
            accepted();
    });
    dialog->open();
}

TPrintLine line(TPrintLine::Kind kind, QList<TPrintCell> cells = {})
{
    TPrintLine result;
    result.LineKind = kind;
    result.Cells = std::move(cells);
    return result;
}

TPrintLine fieldLine(const TCashBookPrintout::TField &field, double valueLeft, double valueRight, bool alignRight)
{
    return line(TPrintLine::Kind::Text,
                {{field.Caption, 0.0, CaptionRight, false}, {field.Value, valueLeft, valueRight, alignRight}});
}

QList<TPrintCell> countCells(const QStringList &texts)
{
    QList<TPrintCell> cells;
    // At most five cells; the first is left-aligned and the rest right-aligned.
    for (int i = 0; i < texts.size() && i + 1 < int(std::size(CountEdges)); ++i)
        cells.append({texts[i], CountEdges[i], CountEdges[i + 1] - 0.01, i > 0});
    return cells;
}

QStringList noteLines(const QString &notes)
{
    QStringList lines;
    // A paragraph that is empty or holds only blanks adds no line, so blank lines in the notes
    // disappear.
    for (const QString &paragraph : notes.split(QLatin1Char('\n'))) {
        QString current;
        // simplified() collapses tabs and runs of spaces before the text is split into words.
        for (const QString &word : paragraph.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString rest = word;
            // A word longer than a line is cut into line-long pieces.
            while (rest.size() > NoteLineLength) {
                if (!current.isEmpty())
                    lines.append(current);
                lines.append(rest.left(NoteLineLength));
                rest = rest.mid(NoteLineLength);
                current.clear();
            }
            // Example: a pending line of 85 characters plus a space and a 5-character word makes
            // 91 characters, which exceeds 90, so the pending line is emitted first.
            if (!current.isEmpty() && current.size() + 1 + rest.size() > NoteLineLength) {
                lines.append(current);
                current.clear();
            }
            current = current.isEmpty() ? rest : current + QLatin1Char(' ') + rest;
        }
        if (!current.isEmpty())
            lines.append(current);
    }
    return lines;
}

QFont fontFor(TPrintLine::Kind kind)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Title is 14 pt bold, Heading is 10 pt bold, and Text and Blank are 10 pt regular.
    font.setPointSizeF(kind == TPrintLine::Kind::Title ? 14 : 10);
    font.setBold(kind == TPrintLine::Kind::Title || kind == TPrintLine::Kind::Heading);
    return font;
}

} // namespace

QList<TPrintLine> CashBookPrintLines(const TCashBookPrintout &book)
{
    using Kind = TPrintLine::Kind;
    QList<TPrintLine> lines;
    lines.append(line(Kind::Title, {{book.Title}}));
    for (const TCashBookPrintout::TField &field : book.Heading)
        lines.append(line(Kind::Text, {{field.Caption, 0.0, 0.2, false}, {field.Value, 0.2, 1.0, false}}));

    lines.append(line(Kind::Blank));
    // Each caption spans its count and amount columns and is right-aligned over the amounts.
    lines.append(line(Kind::Heading, {{QStringLiteral("Begin"), CountEdges[1], CountEdges[3] - 0.01, true},
                                      {QStringLiteral("Eind"), CountEdges[3], CountEdges[5] - 0.01, true}}));
    for (const TCashBookPrintout::TCountRow &row : book.Counts)
        lines.append(line(Kind::Text, countCells({row.Denomination, row.BeginCount, row.BeginSubtotal, row.EndCount,
                                                  row.EndSubtotal})));
    lines.append(line(Kind::Heading, countCells({QStringLiteral("Totaal"), QString(), book.BeginTotal, QString(),
                                                 book.EndTotal})));
    for (const TCashBookPrintout::TField &field : book.DrawerTotals)
        lines.append(fieldLine(field, CountEdges[4], CountEdges[5] - 0.01, true));

    lines.append(line(Kind::Blank));
    QList<TPrintCell> header;
    // Only the first four captions are used; with fewer, the remaining columns get no header.
    for (int i = 0; i < book.PaymentHeaders.size() && i < 4; ++i)
        header.append({book.PaymentHeaders[i], PaymentEdges[i], PaymentEdges[i + 1] - 0.01, i > 0});
    lines.append(line(Kind::Heading, header));
    for (const TCashBookPrintout::TPaymentRow &row : book.Payments) {
        const QStringList texts{row.Name, row.Theoretical, row.Counted, row.Difference};
        QList<TPrintCell> cells;
        for (int i = 0; i < 4; ++i)
            cells.append({texts[i], PaymentEdges[i], PaymentEdges[i + 1] - 0.01, i > 0});
        lines.append(line(Kind::Text, cells));
    }
    for (const TCashBookPrintout::TField &field : book.PaymentTotals)
        lines.append(fieldLine(field, PaymentEdges[3], PaymentEdges[4] - 0.01, true));

    const QStringList notes = noteLines(book.Notes);
    if (!notes.isEmpty()) {
        lines.append(line(Kind::Blank));
        lines.append(line(Kind::Heading, {{QStringLiteral("Notities")}}));
        for (const QString &text : notes)
            lines.append(line(Kind::Text, {{text}}));
    }
    return lines;
}

QList<QList<TPrintLine>> PaginatePrintLines(const QList<TPrintLine> &lines, int linesPerPage)
{
    // A zero or negative value counts as one line per page.
    const int perPage = std::max(1, linesPerPage);
    QList<QList<TPrintLine>> pages;
    QList<TPrintLine> page;
    for (int i = 0; i < lines.size(); ++i) {
        const TPrintLine &current = lines[i];
        // A blank line never opens a page.
        if (page.isEmpty() && current.LineKind == TPrintLine::Kind::Blank && !pages.isEmpty())
            continue;
        const bool headsNext = current.LineKind == TPrintLine::Kind::Heading && i + 1 < lines.size()
                               && lines[i + 1].LineKind == TPrintLine::Kind::Text;
        // Example with 10 lines a page: a heading followed by text that would take slot 10 closes
        // the page and moves to the next one. With one line per page, moving the heading would not
        // keep it with its text.
        const bool full = page.size() >= perPage || (headsNext && perPage > 1 && page.size() == perPage - 1);
        if (full) {
            pages.append(page);
            page.clear();
        }
        page.append(current);
    }
    if (!page.isEmpty())
        pages.append(page);
    return pages;
}

int PaintPrintLines(QPagedPaintDevice &device, const QList<TPrintLine> &lines)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // The margin is a twentieth of the width, on all four sides.
    const int margin = device.width() / 20;
    const QRect room(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin);
    const QFontMetrics title(fontFor(TPrintLine::Kind::Title), &device);
    const QFontMetrics text(fontFor(TPrintLine::Kind::Text), &device);
    // Every line, the title included, gets the same height: the larger of the title's height and
    // 1.4 times the text line spacing.
    const int lineHeight = std::max(title.height(), text.lineSpacing() * 14 / 10);
    const QList<QList<TPrintLine>> pages = PaginatePrintLines(lines, room.height() / std::max(1, lineHeight));
    for (int p = 0; p < pages.size(); ++p) {
        // If the device refuses a new page, drawing stops there.
        if (p > 0 && !device.newPage())
            break;
        int y = room.top();
        for (const TPrintLine &printLine : pages[p]) {
            painter.setFont(fontFor(printLine.LineKind));
            const QFontMetrics metrics(painter.font(), &device);
            for (const TPrintCell &cell : printLine.Cells) {
                // Cell edges are fractions of the room's width, measured from its left side.
                const int left = room.left() + int(cell.Left * room.width());
                const int right = room.left() + int(cell.Right * room.width());
                const QRect box(left, y, std::max(1, right - left), lineHeight);
                const Qt::Alignment align = (cell.AlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                // Text that does not fit its cell is cut off with an ellipsis rather than wrapped.
                painter.drawText(box, int(align), metrics.elidedText(cell.Text, Qt::ElideRight, box.width()));
            }
            if (printLine.LineKind == TPrintLine::Kind::Heading)
                painter.drawLine(room.left(), y + lineHeight - 1, room.right(), y + lineHeight - 1);
            y += lineHeight;
        }
    }
    painter.end();
    return int(pages.size());
}

TPrintDialogRunner &printDialogRunner()
{
    // The platform dialog is the default; callers replace it through the returned reference.
    static TPrintDialogRunner runner = runPlatformPrintDialog;
    return runner;
}
