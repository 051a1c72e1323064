/*
 * Decides what the sale screen shows without touching any widget. OrderStateView turns the till
 * mode and the order's line counts into status lines, button visibility and layout flags.
 * PaymentAreaLayout, FitButtonLine and PaymentRowPlan size the payment area and share a row's
 * width among its buttons. The remaining functions build button captions, choose the two hot
 * payment buttons, and map small indexes to e-mail culture codes and category layouts. Every
 * function builds its result only from its arguments.
 */
#include "sales/SaleScreenRules.h"

#include "core/OrderRules.h"

#include <algorithm>

namespace {

// "X en Y", "X" or "Y" by which of the two counts are above zero; empty when neither.
QString bothOrOne(bool tickets, bool products, const char *both, const char *ticketsOnly, const char *productsOnly)
{
    if (tickets && products)
        return QString::fromUtf8(both);
    if (tickets)
        return QString::fromUtf8(ticketsOnly);
    if (products)
        return QString::fromUtf8(productsOnly);
    return {};
}

void addLine(QStringList &lines, const QString &line)
{
    // Lets the line builders return an empty string for "nothing to say" without leaving a blank
    // entry among the status lines.
    if (!line.isEmpty())
        lines.append(line);
}

QString toCollectLine(const TOrderLineCounts &c)
{
    return bothOrOne(c.TicketsNotTaken >= 1, c.ProductsNotTaken >= 1, "Af te halen kaarten en producten.",
                     "Af te halen kaarten.", "Af te halen producten.");
}

QString paymentLine(const TOrderStateInput &in)
{
    // Status 0 splits on OrderIsPayed, and status 1 gives one fixed line. Any other status returns
    // empty, so addLine adds nothing.
    if (in.OrderStatus == 0)
        return in.OrderIsPayed ? QStringLiteral("Zijn al betaald.") : QStringLiteral("Nog niet betaald.");
    if (in.OrderStatus == 1)
        return QStringLiteral(" Zijn gemachtigd.");
    return {};
}

QString bookedBackLine(const TOrderLineCounts &c)
{
    return bothOrOne(c.TicketsBookedBack > 0, c.ProductsBookedBack > 0,
                     "Er zijn ook teruggeboekte kaarten en producten.", "Er zijn ook teruggeboekte kaarten.",
                     "Er zijn ook teruggeboekte producten.");
}

QString collectedLine(const TOrderStateInput &in)
{
    // A positive CountTicketsAlreadyTaken is required first; only then do the taken ticket and
    // product counts choose the wording. Taken products with that count at 0 therefore add no
    // line.
    if (in.CountTicketsAlreadyTaken <= 0)
        return {};
    return bothOrOne(in.Counts.TicketsTaken >= 1, in.Counts.ProductsTaken >= 1,
                     "Er zijn ook afgehaalde kaarten en producten.", "Er zijn ook afgehaalde kaarten.",
                     "Er zijn ook afgehaalde producten.");
}

void addRebookLines(QStringList &lines, const TOrderStateInput &in)
{
    // Each condition appends its own line, so all three lines can appear together, products first.
    if (in.Counts.ProductsRebook > 0)
        lines.append(QStringLiteral("Producten zijn omgeboekt."));
    if (in.Counts.TicketsRebook > 0)
        lines.append(QStringLiteral("Kaarten zijn omgeboekt."));
    if (in.OrderHasRebookPaymenttype)
        lines.append(QStringLiteral("Dit is een omboek transactie."));
}

QString wasBookedBackLine(const TOrderLineCounts &c)
{
    return bothOrOne(c.TicketsWasBookedBack > 0, c.ProductsWasBookedBack > 0,
                     "Deze kaarten en producten zijn terugboekingen.", "Deze kaarten zijn terugboekingen.",
                     "Deze producten zijn terugboekingen.");
}

QString takenLine(const TOrderLineCounts &c)
{
    return bothOrOne(c.TicketsTaken >= 1, c.ProductsTaken >= 1, "Deze kaarten en producten zijn afgehaald.",
                     "Deze kaarten zijn afgehaald.", "Deze producten zijn afgehaald.");
}

void setButtons(TOrderStateView &v, bool commit, bool collect, bool del, bool bookBack)
{
    v.CommitVisible = commit;
    v.CollectVisible = collect;
    v.DeleteVisible = del;
    v.BookBackVisible = bookBack;
}

void setLayouts(TOrderStateView &v, bool saleLayout, bool paymentRow, bool selectAll)
{
    v.SaleLayoutVisible = saleLayout;
    v.PaymentRowVisible = paymentRow;
    v.SelectAllValue = selectAll;
}

// Collecting and reservations: print, mail and address offered, print pressed by default.
void setCollectToggles(TOrderStateView &v)
{
    v.PrintVisible = true;
    v.PrintPressByDefault = true;
    v.MailVisible = true;
    v.AddressVisible = true;
    v.TestVisible = false;
}

} // namespace

TOrderStateView OrderStateView(const TOrderStateInput &in)
{
    TOrderStateView v;
    // Formatted once and used as the order number by the collecting and booking-back modes. The
    // two sale modes leave OrderNrText empty.
    const QString orderId = QString::number(in.OrderId);
    switch (in.Mode) {
    case TTilloraMode::VerkopenNormaal:
    case TTilloraMode::VerkopenOpNaam:
        v.ChangesControls = true;
        v.DetailActionsEnabled = false;
        v.TicketTypesHaveDeleteButton = true;
        v.MailVisible = true;
        v.TestVisible = true;
        // A normal sale always prints by default and hides the address. A sale by name shows the
        // address and decides printing from the hot payment type.
        if (in.Mode == TTilloraMode::VerkopenNormaal) {
            v.PrintVisible = true;
            v.PrintPressByDefault = true;
            v.AddressVisible = false;
        } else {
            // Sale by name: a reservation prints nothing, type 8 starts with printing off.
            v.PrintVisible = in.HotPaymentTypeId != PaymentTypeReservation;
            v.PrintPressByDefault = in.HotPaymentTypeId != PaymentTypeReservation && in.HotPaymentTypeId != 8;
            v.AddressVisible = true;
        }
        // The sale modes show only the commit and delete buttons, with the sale layout, the
        // payment row and select-all all on.
        setButtons(v, true, false, true, false);
        setLayouts(v, true, true, true);
        break;
    case TTilloraMode::Afhalen:
    case TTilloraMode::IsTeruggeboektAndNietAfgehaald:
        v.ChangesControls = true;
        v.OrderNrText = orderId;
        addLine(v.StatusLines, toCollectLine(in.Counts));
        addLine(v.StatusLines, paymentLine(in));
        // Only the booked-back-but-not-collected mode adds the booked-back line. It goes after the
        // payment line and before the collected line, so the status lines keep a fixed order.
        if (in.Mode == TTilloraMode::IsTeruggeboektAndNietAfgehaald)
            addLine(v.StatusLines, bookedBackLine(in.Counts));
        addLine(v.StatusLines, collectedLine(in));
        addRebookLines(v.StatusLines, in);
        setCollectToggles(v);
        // Collecting offers collect and book-back but no commit. A reservation being collected
        // (the next case) gets commit instead of collect.
        setButtons(v, false, true, false, true);
        setLayouts(v, false, true, true);
        break;
    case TTilloraMode::AfhalenReservering:
        v.ChangesControls = true;
        v.OrderNrText = orderId;
        addLine(v.StatusLines, toCollectLine(in.Counts));
        // Appended directly rather than through paymentLine, so the order status and the paid flag
        // are not consulted for a reservation.
        v.StatusLines.append(QStringLiteral("Nog niet betaald."));
        setCollectToggles(v);
        setButtons(v, true, false, false, true);
        setLayouts(v, true, true, true);
        break;
    case TTilloraMode::TerugboekenBM:
    case TTilloraMode::TerugboekenReservering:
    case TTilloraMode::IsTeruggeboekt:
        v.ChangesControls = true;
        v.OrderNrText = orderId;
        // A fully booked-back order gets one fixed line. The other two modes say which kinds of
        // lines were booked back and whether this happened as part of a rebook.
        if (in.Mode == TTilloraMode::IsTeruggeboekt) {
            v.StatusLines.append(QStringLiteral("Deze transactie is teruggeboekt."));
        } else {
            addLine(v.StatusLines, wasBookedBackLine(in.Counts));
            if (in.OrderHasRebookPaymenttype)
                v.StatusLines.append(QStringLiteral("Teruggeboekt als onderdeel van een omboeking."));
        }
        // All four buttons and all layouts are hidden and SelectAllValue is false, so these modes
        // offer no action on the order.
        setButtons(v, false, false, false, false);
        setLayouts(v, false, false, false);
        break;
    case TTilloraMode::Afgehaald:
        v.ChangesControls = true;
        v.OrderNrText = orderId;
        addLine(v.StatusLines, takenLine(in.Counts));
        addLine(v.StatusLines, bookedBackLine(in.Counts));
        setButtons(v, false, false, false, true);
        setLayouts(v, false, false, false);
        break;
    // Any other mode returns the default-constructed view unchanged.
    default:
        break;
    }
    return v;
}

TPaymentAreaLayout PaymentAreaLayout(bool buttonsPanelVisible, bool optionButtonsVisible, bool paymentRowVisible,
                                     int paymentRowLines, int buttonsPanelLines)
{
    TPaymentAreaLayout layout;
    int h = 0;
    if (buttonsPanelVisible) {
        // Each line is 50 high. A line count below 1 still gives one line, so 0 lines give 50 and
        // 3 lines give 150.
        layout.ButtonsPanelHeight = 50 * std::max(1, buttonsPanelLines);
        h += layout.ButtonsPanelHeight;
    }
    if (optionButtonsVisible || paymentRowVisible) {
        // A second line only when both have buttons to show.
        const int lines = optionButtonsVisible && paymentRowVisible ? qBound(1, paymentRowLines, 2) : 1;
        layout.PaymentRowHeight = 50 * lines;
        h += layout.PaymentRowHeight;
    }
    // With a one-line panel, and option buttons and payment row both shown with paymentRowLines 2,
    // the total is 50 + 100 = 150 and the group is 160 high including its 10 of margin. When
    // nothing is shown the height is 0 and the group is hidden.
    layout.GroupVisible = h != 0;
    layout.GroupHeight = h != 0 ? h + 10 : 0;
    return layout;
}

namespace {

int gapsOf(int count, int spacing)
{
    return count > 1 ? (count - 1) * spacing : 0;
}

int sumOf(const QList<TRowButton> &buttons, int TRowButton::*width)
{
    int total = 0;
    for (const TRowButton &button : buttons)
        total += button.*width;
    return total;
}

// What a caption needs, but never more than its button wants.
QList<TRowButton> neededAtMost(const QList<TRowButton> &buttons)
{
    QList<TRowButton> result = buttons;
    for (TRowButton &button : result)
        button.Needed = qMin(button.Needed, button.Wanted);
    return result;
}

} // namespace

QList<int> FitButtonLine(int room, int spacing, const QList<TRowButton> &buttons)
{
    QList<int> widths;
    // This is the room minus the gaps between buttons; with zero or one button there is no gap.
    // free becomes negative when the gaps alone exceed the room.
    const int free = room - gapsOf(int(buttons.size()), spacing);
    // First stage: every button gets its wanted width when all fit. With room 300, spacing 10 and
    // wanted widths 100 and 120, free is 290 and the widths stay 100 and 120.
    if (sumOf(buttons, &TRowButton::Wanted) <= free) {
        for (const TRowButton &button : buttons)
            widths.append(button.Wanted);
        return widths;
    }
    const QList<TRowButton> capped = neededAtMost(buttons);
    // Second stage: every caption gets at least its need, capped at its wanted width, and the
    // remainder is spread afterwards.
    if (sumOf(capped, &TRowButton::Needed) <= free) {
        for (const TRowButton &button : capped)
            widths.append(button.Needed);
        // Hand out what is left a pixel at a time to the buttons still below their own width.
        int left = free - sumOf(capped, &TRowButton::Needed);
        bool grew = true;
        // Round robin, one pixel per button per pass; it ends when the room is spent or no button
        // can grow any more. Needs of 60 and 80, wanted 100 and 120, and free 150 start at 140
        // with 10 left, and end at 65 and 85.
        while (left > 0 && grew) {
            grew = false;
            for (int i = 0; i < widths.size() && left > 0; ++i) {
                if (widths[i] < capped[i].Wanted) {
                    ++widths[i];
                    --left;
                    grew = true;
                }
            }
        }
        return widths;
    }
    // Even shares; a button that wants less than its share gives the rest to the others.
    QList<int> shares(buttons.size(), -1);
    int open = int(buttons.size());
    int rest = qMax(0, free);
    bool settled = false;
    while (!settled && open > 0) {
        settled = true;
        const int share = rest / open;
        for (int i = 0; i < buttons.size(); ++i) {
            if (shares[i] < 0 && buttons[i].Wanted <= share) {
                shares[i] = buttons[i].Wanted;
                rest -= buttons[i].Wanted;
                --open;
                settled = false;
            }
        }
    }
    // With free 200 and wanted widths 30, 150 and 150, a share of 66 settles the first button at
    // 30. The rest, 170 over two buttons, gives 85 each, so the widths are 30, 85, 85. A negative
    // free counts as 0.
    const int share = open > 0 ? rest / open : 0;
    for (int &width : shares)
        if (width < 0)
            width = share;
    return shares;
}

TPaymentRowPlan PaymentRowPlan(int rowWidth, int spacing, const QList<TRowButton> &hot,
                               const QList<TRowButton> &toggles)
{
    TPaymentRowPlan plan;
    const QList<TRowButton> all = hot + toggles;
    const bool bothShown = !hot.isEmpty() && !toggles.isEmpty();
    // On one line the groups stand one spacing apart, as the buttons within a group.
    const int captions = sumOf(neededAtMost(all), &TRowButton::Needed) + gapsOf(int(all.size()), spacing);
    // One line is used when only one group has buttons, or when all captions (each need capped at
    // its wanted width) plus the gaps fit. Otherwise each group gets its own line across the full
    // width.
    if (!bothShown || captions <= rowWidth) {
        const QList<int> widths = FitButtonLine(rowWidth, spacing, all);
        // The toggles follow the hot buttons in one list, so the single line is fitted as one row
        // and the widths are split back by the hot count.
        plan.HotWidths = widths.mid(0, hot.size());
        plan.ToggleWidths = widths.mid(hot.size());
        return plan;
    }
    plan.Lines = 2;
    plan.HotWidths = FitButtonLine(rowWidth, spacing, hot);
    plan.ToggleWidths = FitButtonLine(rowWidth, spacing, toggles);
    return plan;
}

int CapacityGridHeight(int rowCount, int horizontalScrollBarHeight)
{
    constexpr int rowHeight = 36;
    constexpr int minimum = 77;
    // One extra row is added for the header, so 3 rows give 4 * 36 = 144. With 0 or 1 row, the 36
    // or 72 is raised to the minimum of 77.
    int h = rowCount * rowHeight + rowHeight;
    if (h <= minimum)
        h = minimum;
    // A visible horizontal scroll bar adds its height plus one, so a 17-high bar turns 144 into
    // 162.
    if (horizontalScrollBarHeight > 0)
        h += horizontalScrollBarHeight + 1;
    return h;
}

QString CommitAmountText(Currency amount)
{
    // The leading space separates the amount from the caption, so callers just concatenate.
    return QLatin1Char(' ') + amount.toDisplayText();
}

QString CommitButtonText(const TCommitTextInput &in)
{
    // Reservation wins over a rebook: its caption ignores RebookActive and RebookSum.
    if (in.HotPaymentTypeId == PaymentTypeReservation)
        return QStringLiteral("Reserveren") + CommitAmountText(in.SelectedSum);
    if (in.RebookActive) {
        const Currency total = in.SelectedSum + in.RebookSum;
        // The combined caption needs both a non-zero total and at least one selected line. A
        // rebook with nothing selected shows plain "Omboeken" without an amount.
        if (!total.isZero() && in.SelectedCount > 0)
            return QStringLiteral("Boek om + betaal") + CommitAmountText(total);
        return QStringLiteral("Omboeken");
    }
    return QStringLiteral("Betaal") + CommitAmountText(in.SelectedSum);
}

QString BookBackButtonText(Currency selectedSum)
{
    return QStringLiteral("Terugboeken") + CommitAmountText(selectedSum);
}

QString TakePartialOrderButtonText(Currency selectedSum)
{
    return QStringLiteral("Afhalen") + CommitAmountText(selectedSum);
}

THotPaymentChoice ChooseHotPaymentButtons(const QList<TPaymentTypeEntry> &paymentTypes, bool reservationAllowed,
                                          int hotPaymentTypeId)
{
    THotPaymentChoice choice;
    // The given hot type is replaced in two cases: when the list is empty and reservation is
    // allowed, or when the list has types and the hot type is NoHotPaymentTypeId.
    choice.HotPaymentTypeId = hotPaymentTypeId;
    const THotPaymentButton reservation{PaymentTypeReservation, QStringLiteral("Reserveren")};
    if (paymentTypes.isEmpty()) {
        if (reservationAllowed) {
            choice.Button1 = reservation;
            choice.HotPaymentTypeId = PaymentTypeReservation;
        }
    } else {
        // The first non-reservation type becomes hot. If every listed type is the reservation
        // type, the id stays NoHotPaymentTypeId.
        if (choice.HotPaymentTypeId == NoHotPaymentTypeId) {
            for (const TPaymentTypeEntry &type : paymentTypes) {
                if (type.Id != PaymentTypeReservation) {
                    choice.HotPaymentTypeId = type.Id;
                    break;
                }
            }
        }
        // At most two buttons are filled, and reservation entries in the list are skipped. When
        // reservation is allowed, it takes button 1 before the first real type, pushing that type
        // to button 2. Types A, B, C give Reserveren and A; without reservation they give A and B.
        // A list holding only reservation entries fills no button.
        int i = 0;
        for (const TPaymentTypeEntry &type : paymentTypes) {
            if (i >= 2)
                break;
            if (type.Id == PaymentTypeReservation)
                continue;
            if (i == 0 && reservationAllowed) {
                choice.Button1 = reservation;
                i = 1;
            }
            THotPaymentButton &button = i == 0 ? choice.Button1 : choice.Button2;
            button = {type.Id, type.Name};
            ++i;
        }
    }
    // Only a button with a positive tag can be pressed. When the hot type matches neither button,
    // PressedButton keeps its default.
    if (choice.Button1.Tag > 0 && choice.Button1.Tag == choice.HotPaymentTypeId)
        choice.PressedButton = 1;
    else if (choice.Button2.Tag > 0 && choice.Button2.Tag == choice.HotPaymentTypeId)
        choice.PressedButton = 2;
    return choice;
}

std::optional<int> PaymentTypeForPassInCart(bool cartHoldsPass, int button1Tag, int button2Tag)
{
    // Only the layout with reservation on button 1 and a positive tag on button 2 answers. A cart
    // holding a pass then takes button 2's type.
    if (!cartHoldsPass || button1Tag != PaymentTypeReservation || button2Tag <= 0)
        return std::nullopt;
    return button2Tag;
}

QString EmailCultureForIndex(int index)
{
    static const char *const cultures[] = {"nl-NL", "en-US", "de-DE", "fr-FR", "es-ES"};
    // Indexes 0 to 4 select the five culture codes in order. Any other index, including a negative
    // one, gives an empty text.
    return index >= 0 && index <= 4 ? QString::fromLatin1(cultures[index]) : QString();
}

QString EmailLanguageSuffix(int index)
{
    // Uses the same indexes as EmailCultureForIndex. Index 0 and any out-of-range index both add
    // no suffix.
    static const char *const suffixes[] = {"", " E", " D", " F", " S"};
    return index >= 0 && index <= 4 ? QString::fromLatin1(suffixes[index]) : QString();
}

int CategoryColumnWidth(int panelWidth, int categoriesNeed)
{
    // The column takes at least a third of the panel, and more, up to half, when the categories
    // need it; it is never below 1. Panel 600 with need 250 gives 250, and need 400 is capped at
    // 300.
    return std::max({1, panelWidth / 3, std::min(categoriesNeed, panelWidth / 2)});
}

TCategoryMode CategoryModeAtWidth(TCategoryMode chosen, const TTicketTypeRoom &room)
{
    // Only the left layout is checked against the width; any other chosen mode is returned as it
    // is.
    if (chosen != TCategoryMode::TCatModeLeft)
        return chosen;
    const int buttonWidth = room.PanelWidth - CategoryColumnWidth(room.PanelWidth, room.CategoriesNeed) - room.Beside;
    const int textRoom = buttonWidth - room.Chrome;
    // Falls back to the pop-up when the text room beside the category column is narrower than the
    // longer of name and price. Panel 600, column 250, beside 20 and chrome 30 leave 300 for the
    // text.
    return textRoom >= std::max(room.NameNeeds, room.PriceNeeds) ? TCategoryMode::TCatModeLeft
                                                                   : TCategoryMode::TCatModePopUp;
}
