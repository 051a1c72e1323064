#pragma once

// The rules of the sale screen that need no widgets: what the counter mode makes of the status
// lines, the option toggles, the payment and commit buttons and the heights of the payment
// area; the commit buttons' texts; and which payment types the two hot buttons carry. The main
// window applies them to its controls; kept apart so each is checked as a table of cases.

#include "core/uCommon.h"
#include "sales/TicketPanelRules.h"
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// ---- counter mode -> sale screen

struct TOrderStateInput {
    TTilloraMode Mode = TTilloraMode::VerkopenNormaal;
    TOrderLineCounts Counts;
    int OrderId = 0;
    int OrderStatus = 0;
    bool OrderIsPayed = false;
    bool OrderHasRebookPaymenttype = false;
    int CountTicketsAlreadyTaken = 0;
    int HotPaymentTypeId = 0;
};

// How a mode asks the toggles, buttons and layouts to be. Toggles are asked, not final: the
// print toggle still needs a printer, the test toggle its right, the address toggle a visitor
// with name and e-mail (see TSaleToggleFacts).
struct TOrderStateView {
    // False for the modes that leave the toggles, buttons and layouts as they are; the status
    // texts are set all the same.
    bool ChangesControls = false;
    QStringList StatusLines;
    QString OrderNrText;
    bool DetailActionsEnabled = true;
    bool TicketTypesHaveDeleteButton = false;

    bool PrintVisible = false;
    bool PrintPressByDefault = false;
    bool MailVisible = false;
    bool AddressVisible = false;
    bool TestVisible = false;  // shown only with the right TestkaartjeUitprinten

    bool CommitVisible = false;
    bool CollectVisible = false;
    bool DeleteVisible = false;
    bool BookBackVisible = false;

    bool SaleLayoutVisible = false;
    bool PaymentRowVisible = false;
    // The value given to OrderSelectAllItems when the caller asks to select.
    bool SelectAllValue = false;
};

TOrderStateView OrderStateView(const TOrderStateInput &input);

// ---- heights of the payment area

struct TPaymentAreaLayout {
    int ButtonsPanelHeight = 0;   // PanelButtonsPayment: 50 a line while visible
    int PaymentRowHeight = 0;     // LayoutPaymentButtons: 50 a line while it or the options show
    bool GroupVisible = false;    // pnlGroupPaymentButtons
    int GroupHeight = 0;          // the two above plus 10
};

// `paymentRowLines`: 2 when the toggles stand on a line of their own under the hot buttons;
// `buttonsPanelLines`: the lines the commit buttons take (50 each).
TPaymentAreaLayout PaymentAreaLayout(bool buttonsPanelVisible, bool optionButtonsVisible, bool paymentRowVisible,
                                     int paymentRowLines = 1, int buttonsPanelLines = 1);

// ---- the payment row: hot buttons and toggles

// A button of the row: the width its size class gives it and the width its caption needs.
struct TRowButton {
    int Wanted = 0;
    int Needed = 0;
};

// The widths of one line of buttons `spacing` apart in `room`: each its wanted width while all
// fit; else each at least what its caption needs (never more than it wants) with what is left
// shared out evenly; else, when even the captions do not fit, an even share each (a button
// that wants less keeps its own width) and the captions are cut.
QList<int> FitButtonLine(int room, int spacing, const QList<TRowButton> &buttons);

struct TPaymentRowPlan {
    int Lines = 1;               // 2: the toggles on a line under the hot buttons
    QList<int> HotWidths;
    QList<int> ToggleWidths;
};

// The hot buttons and the toggles share one line while every caption fits in it; otherwise the
// toggles go onto a second line, and each line fits its own buttons.
TPaymentRowPlan PaymentRowPlan(int rowWidth, int spacing, const QList<TRowButton> &hot,
                               const QList<TRowButton> &toggles);

// ---- capacity grid

// The height of the capacity grid for its rows (36 each plus the header row, never below
// 77), plus the horizontal scroll bar when one shows (0 when none).
int CapacityGridHeight(int rowCount, int horizontalScrollBarHeight);

// ---- commit buttons

struct TCommitTextInput {
    int HotPaymentTypeId = 0;
    bool RebookActive = false;
    Currency SelectedSum;
    Currency RebookSum;
    int SelectedCount = 0;
};

// " € 12,50": the amount as the buttons show it after their word.
QString CommitAmountText(Currency amount);
QString CommitButtonText(const TCommitTextInput &input);
QString BookBackButtonText(Currency selectedSum);
QString TakePartialOrderButtonText(Currency selectedSum);

// ---- hot payment buttons

struct TPaymentTypeEntry {
    int Id = 0;
    QString Name;
};

struct THotPaymentButton {
    int Tag = 0;  // 0: hidden
    QString Text;
};

struct THotPaymentChoice {
    THotPaymentButton Button1;
    THotPaymentButton Button2;
    // The hot payment type after the choice (unchanged unless the rule sets it).
    int HotPaymentTypeId = 0;
    // Which button is pressed: 1, 2, or 0 for none.
    int PressedButton = 0;
};

// `paymentTypes` are the till's payment types in their order (empty when the table is closed
// or empty). `reservationAllowed`: a visitor is loaded, the member has reservations, the user
// the right Reserveren and no rebook is active. An unset hot type becomes the first type that
// is not the reservation: a normal sale never starts as a reservation.
THotPaymentChoice ChooseHotPaymentButtons(const QList<TPaymentTypeEntry> &paymentTypes, bool reservationAllowed,
                                          int hotPaymentTypeId);

// The cart holds a pass while the first button is the reservation: a pass cannot be reserved,
// so the second button's type (its tag) is to be chosen; nullopt when nothing changes.
std::optional<int> PaymentTypeForPassInCart(bool cartHoldsPass, int button1Tag, int button2Tag);

// ---- e-mail language

// "nl-NL", "en-US", "de-DE", "fr-FR", "es-ES" for 0 to 4; empty outside.
QString EmailCultureForIndex(int index);
// What follows the e-mail toggle's word: "", " E", " D", " F", " S".
QString EmailLanguageSuffix(int index);

// ---- ticket types panel: where the categories stand

// The width of the categories' column at the left of the ticket types panel: a third of it,
// or as much as its widest category asks (`categoriesNeed`), up to half of it.
int CategoryColumnWidth(int panelWidth, int categoriesNeed = 0);

// What a ticket-type button beside the categories' column needs to read whole.
struct TTicketTypeRoom {
    int PanelWidth = 0;  // the whole ticket types panel
    int Beside = 0;      // what the panel keeps beside a button: the list's frame, scroll bar, spacing
    int Chrome = 0;      // inside a button, what is no text: the delete button, margins, spacing
    int NameNeeds = 0;   // the widest name whole (a long one up to the short text's width), with the count badge beside it
    int PriceNeeds = 0;  // the widest price, whole
    int CategoriesNeed = 0; // the categories' column with its widest category whole
};

// The categories stand in the column while the buttons beside it still read whole; in a panel
// too narrow for that they wait behind "Categorie", as in the popup mode, and come back into
// the column once the panel is wide enough again. Only the column gives way: the cashier's
// choice of the popup or of no categories stands at every width.
TCategoryMode CategoryModeAtWidth(TCategoryMode chosen, const TTicketTypeRoom &room);
