// How the order and the counter mode show on the sale screen: the order and commit buttons
// with their texts and badges, the status texts, the option toggles (print, e-mail with its
// language, test, address) and the hot payment buttons. The rules themselves are in
// SaleScreenRules.h; these apply them to the controls.

#include "sales/uFormMain.h"

#include "ui/WidgetHelpers.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "sales/SaleScreenRules.h"
#include "sales/uFormMainSaleLayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>

namespace {

// Zero stands for both a setting left at zero and no settings at all: a missing helper or an empty
// settings table gives 0, so callers read 0 as "not configured".
int intSettingOf(const QString &field)
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return 0;
    return dmHelper->TableSettings->asInteger(field);
}

// A field of the loaded visitor; empty while none is loaded.
QString visitorField(const QString &field)
{
    // A visitor table without the column also gives an empty string, so a caller's blank check
    // covers no visitor, no column and a blank value alike.
    if (!dmMain || !dmMain->VisitorIsLoaded() || !dmMain->TableVisitor->hasField(field))
        return {};
    return dmMain->TableVisitor->asString(field);
}

} // namespace

// ---- Order buttons and totals ----------------------------------------------------------------

void TfrmMain::EnableOrderButtons()
{
    // Without a screen to show on there is nothing to enable; the selection count is not
    // consulted.
    TSaleScreenControls *screen = SaleScreenToShowOn();
    if (!screen)
        return;
    TSaleScreenControls &s = *screen;
    // All four buttons act on the checked order lines, so zero selected (or no data module)
    // disables them all together.
    const bool anyChecked = dmMain && dmMain->CurrentCountSelectedOrderDetails > 0;
    s.btnDoTakePartialOrder->setEnabled(anyChecked);
    s.btnCommitOrder->setEnabled(anyChecked);
    s.btnDeleteOrderItems->setEnabled(anyChecked);
    // Booking back also needs the Terugboeken role: a cashier without it never gets the button
    // enabled, however many lines are checked.
    s.btnBookBackOrderItems->setEnabled(anyChecked && IsInRole(TRolls::Terugboeken));
}

void TfrmMain::UpdateOrderNoteButton()
{
    TSaleScreenControls *screen = SaleScreenToShowOn();
    if (!screen)
        return;
    TSaleScreenControls &s = *screen;
    // The memo can only be edited while an order is in progress.
    const bool busy = dmMain && dmMain->OrderIsBusy();
    s.BtnOrderNote->setEnabled(busy);
    // A note of only spaces counts as no note, so the button is not tinted for it.
    const bool hasNote = dmMain && !DataSetIsEmpty(dmMain->TableOrder)
        && !dmMain->TableOrder->asString(QStringLiteral("Note")).trimmed().isEmpty();
    // The tint is the same opaque colour as the style sheet's text colour; an invalid QVariant
    // clears the property so an order without a note loses the tint.
    s.BtnOrderNote->setProperty("tintColor", hasNote ? QVariant(0xFF6EEB83u) : QVariant());
    s.BtnOrderNote->setStyleSheet(hasNote ? QStringLiteral("QToolButton { color: #6EEB83; }") : QString());
}

void TfrmMain::UpdateCommitButtonTexts()
{
    TSaleScreenControls *screen = SaleScreenToShowOn();
    // Needs both the data module and a screen: the texts come from the module's running sums and
    // counts.
    if (!dmMain || !screen)
        return;
    TSaleScreenControls &s = *screen;
    // CommitButtonText builds the caption from these inputs alone, so the hot payment type must
    // already be set before this runs, as BindHotPaymentButtons does.
    TCommitTextInput input;
    input.HotPaymentTypeId = dmMain->HotPaymentTypeId();
    input.RebookActive = dmMain->IsRebookActive();
    input.SelectedSum = dmMain->CurrentSumSelectedOrderDetails;
    input.RebookSum = dmMain->CurrentSumRebookOrderDetails;
    input.SelectedCount = dmMain->CurrentCountSelectedOrderDetails;
    s.btnCommitOrder->setText(CommitButtonText(input));
    const bool anyChecked = input.SelectedCount > 0;
    const QString count = QString::number(input.SelectedCount);
    // The three badges share one number. For example, 3 checked lines show "3" on commit,
    // book-back and collect; at 0 each is hidden and keeps its old text.
    for (QLabel *badge : {s.lblCount, s.lblBookbackCount, s.lblPartialOrder}) {
        if (anyChecked)
            badge->setText(count);
        badge->setVisible(anyChecked);
    }
    s.btnBookBackOrderItems->setText(BookBackButtonText(input.SelectedSum));
    s.btnDoTakePartialOrder->setText(TakePartialOrderButtonText(input.SelectedSum));
    // An amount makes the caption longer: the button grows to keep it whole.
    FitButtonToText(s.btnBookBackOrderItems);
    FitButtonToText(s.btnDoTakePartialOrder);
}

void TfrmMain::SetOrderStatusTexts(const QString &statusText, const QString &orderNrText)
{
    // With no order-items frame the texts are dropped, not kept for later.
    if (!FrameOrderItems)
        return;
    FrameOrderItems->StatusText = statusText;
    FrameOrderItems->OrderNrText = orderNrText;
}

// ---- The counter mode on the screen ----------------------------------------------------------

void TfrmMain::ShowOrderState(bool SelectAll)
{
    // Before logon there is no order state to show, and the controls are left as they are.
    if (!dmMain || !dmMain->UserIsLoggedOn)
        return;
    // SaleScreen() is dereferenced directly, so the sale screen must exist whenever a user is
    // logged on.
    TSaleScreenControls &s = *SaleScreen();
    TOrderStateInput input;
    input.Mode = dmMain->CurrentTilloraMode;
    input.Counts = OrderLineCounts;
    input.OrderId = dmMain->CurrentOrderId();
    input.OrderStatus = dmMain->OrderStatus();
    input.OrderIsPayed = dmMain->OrderIsPayed();
    input.OrderHasRebookPaymenttype = dmMain->OrderHasRebookPaymenttype();
    input.CountTicketsAlreadyTaken = dmMain->CurrentCountTicketsAlreadyTaken;
    input.HotPaymentTypeId = dmMain->HotPaymentTypeId();
    // OrderStateView derives every visibility and text below from this input, so the screen itself
    // holds no rules here.
    const TOrderStateView view = OrderStateView(input);

    s.btnOrderDetailActions->setEnabled(view.DetailActionsEnabled);
    if (FrameTicketTypes)
        FrameTicketTypes->SetHasDeleteButton(view.TicketTypesHaveDeleteButton);
    // Only when the view says the mode changes the controls are toggles, buttons and selection
    // touched; the status texts and heights below follow in every case.
    if (view.ChangesControls) {
        // Print goes before mail: SetMailToggle leaves mail unchecked while print is checked, and
        // SetPrintToggle only presses print while mail is unchecked.
        SetPrintToggle(view.PrintVisible, view.PrintPressByDefault);
        SetMailToggle(view.MailVisible);
        SetTestToggle(TRolls::TestkaartjeUitprinten, view.TestVisible);
        SetAddressToggle(view.AddressVisible);
        // A button whose flow is not registered stays hidden rather than doing nothing.
        s.btnCommitOrder->setVisible(view.CommitVisible);
        s.btnDoTakePartialOrder->setVisible(view.CollectVisible);
        s.btnDeleteOrderItems->setVisible(view.DeleteVisible);
        s.btnBookBackOrderItems->setVisible(view.BookBackVisible
                                            && fFactory.HasDialog(TMainDialogKind::BookBackOrderItems));
        SetSaleLayoutVisible(view.SaleLayoutVisible);
        s.LayoutPaymentButtons->setVisible(view.PaymentRowVisible);
        // SelectAllValue decides whether every cart line ends up checked or unchecked.
        if (SelectAll)
            dmMain->OrderSelectAllItems(view.SelectAllValue, 0);
    }
    // The status lines are joined into one line for the frame.
    SetOrderStatusTexts(StringsToSingleLine(view.StatusLines), view.OrderNrText);

    // Heights come after the visibilities above, because ApplyPaymentAreaHeights reads the
    // toggles' and buttons' own hidden flags.
    ApplyPaymentAreaHeights();
    // Enables by role alone, whatever the selection; EnableOrderButtons, if it runs after this,
    // also requires checked lines.
    s.btnBookBackOrderItems->setEnabled(IsInRole(TRolls::Terugboeken));
}

void TfrmMain::ApplyPaymentAreaHeights()
{
    TSaleScreenControls &s = *SaleScreen();
    // Hidden means hidden by its own flag here: the page may not be on screen.
    const bool anyToggle = !s.cbPrint->isHidden() || !s.cbSendMail->isHidden() || !s.cbTest->isHidden()
        || !s.cbPrintAddress->isHidden();
    // The option row is kept only while at least one of the four toggles is shown.
    s.LayoutOptionButtons->setVisible(anyToggle);
    // Runs after the option row's visibility is set, since whether the toggles share the line with
    // the hot buttons depends on it; PaymentRowLines() below reads the result.
    s.ArrangePaymentRow();
    const bool anyButton = !s.btnBookBackOrderItems->isHidden() || !s.btnCommitOrder->isHidden()
        || !s.btnDoTakePartialOrder->isHidden();
    s.PanelButtonsPayment->setVisible(anyButton);
    // A height of 0 from PaymentAreaLayout means "leave the current fixed height", so only
    // positive heights are applied below.
    const TPaymentAreaLayout layout =
        PaymentAreaLayout(anyButton, anyToggle, !s.LayoutPaymentButtons->isHidden(), s.PaymentRowLines(),
                          s.CommitButtonLines());
    if (layout.ButtonsPanelHeight > 0)
        s.PanelButtonsPayment->setFixedHeight(layout.ButtonsPanelHeight);
    // The fixed height goes on the payment buttons' parent, the row that holds them.
    QWidget *paymentRow = s.LayoutPaymentButtons->parentWidget();
    if (layout.PaymentRowHeight > 0)
        paymentRow->setFixedHeight(layout.PaymentRowHeight);
    // A row given no height is hidden rather than left at its old size.
    paymentRow->setVisible(layout.PaymentRowHeight > 0);
    if (layout.GroupVisible)
        pnlGroupPaymentButtons->setFixedHeight(layout.GroupHeight);
    pnlGroupPaymentButtons->setVisible(layout.GroupVisible);
}

// ---- Toggles ------------------------------------------------------------------------------

void TfrmMain::SetSaleLayoutVisible(bool visible)
{
    // Horeca retail mode overrides the argument: its own right-hand layout shows and the sale
    // layouts are always hidden.
    if (IsHorecaRetailMode) {
        LayoutHorecaRight->show();
        visible = false;
    } else {
        LayoutHorecaRight->hide();
    }
    LayoutSummaryAndCapacity->setVisible(visible);
    LayoutTicketTypeAndPayments->setVisible(visible);
    if (FrameTicketTypes)
        FrameTicketTypes->SetToolbarVisible(visible);
}

void TfrmMain::SetPrintToggle(bool visible, bool pressByDefault)
{
    TSaleScreenControls &s = *SaleScreen();
    s.cbPrint->setVisible(visible);
    // Either the ticket printer or the horeca printer being set counts as a printer; with no
    // settings both read 0 and print is disabled and unchecked.
    const bool hasPrinter = intSettingOf(QStringLiteral("PrinterTicketTypeId")) != 0
        || intSettingOf(QStringLiteral("PrinterHorecaTypeId")) != 0;
    if (hasPrinter) {
        // Pressed only when the mode asks for it and neither the member option
        // UnCheckPrintCheckbox is on nor e-mail is already chosen.
        s.cbPrint->setChecked(pressByDefault
                              && !(MemberOption(QStringLiteral("UnCheckPrintCheckbox")) || s.cbSendMail->isChecked()));
        s.cbPrint->setEnabled(true);
    } else {
        s.cbPrint->setChecked(false);
        s.cbPrint->setEnabled(false);
    }
    // A cashier's own uncheck (recorded in cbPrintClick) wins over the default above.
    if (fUserUncheckPrintButton)
        s.cbPrint->setChecked(false);
}

void TfrmMain::SetMailToggle(bool visible)
{
    TSaleScreenControls &s = *SaleScreen();
    // E-mail stays checked only if the cashier chose it and print is not pressed.
    s.cbSendMail->setChecked(fUserPushedEmailButton && !s.cbPrint->isChecked());
    s.cbSendMail->setVisible(visible);
    // Enabled only for a loaded visitor with a non-blank e-mail, and never in horeca retail mode;
    // it can still be visible while disabled.
    s.cbSendMail->setEnabled(!visitorField(QStringLiteral("Email")).trimmed().isEmpty() && !IsHorecaRetailMode);
    // The language button belongs to the e-mail toggle and goes with it.
    s.btnLangETicket->setVisible(visible && s.LanguageChoiceOffered());
}

void TfrmMain::SetAddressToggle(bool visible)
{
    TSaleScreenControls &s = *SaleScreen();
    // The member option, the visitor's last name and the visitor's e-mail must all be there; with
    // no visitor loaded the fields are empty and the toggle hides.
    const bool printable = MemberOption(QStringLiteral("HasAddressPrint"))
        && !visitorField(QStringLiteral("Lastname")).trimmed().isEmpty()
        && !visitorField(QStringLiteral("Email")).trimmed().isEmpty();
    // The layout places it after the test toggle.
    s.cbPrintAddress->setVisible(printable && visible);
}

void TfrmMain::SetTestToggle(TRolls right, bool visible)
{
    TSaleScreenControls &s = *SaleScreen();
    // Hidden first so the role check alone decides whether it shows again.
    s.cbTest->hide();
    if (visible && IsInRole(right))
        s.cbTest->show();
    // Without an order (id 0) the test mark is cleared, so it does not carry into a new order.
    if (!dmMain || dmMain->CurrentOrderId() == 0)
        s.cbTest->setChecked(false);
}

void TfrmMain::cbPrintClick()
{
    TSaleScreenControls &s = *SaleScreen();
    // Print and e-mail exclude each other.
    if (s.cbPrint->isChecked())
        s.cbSendMail->setChecked(false);
    // Remembers an explicit uncheck for SetPrintToggle and drops any earlier e-mail preference.
    fUserUncheckPrintButton = !s.cbPrint->isChecked();
    fUserPushedEmailButton = false;
}

void TfrmMain::cbSendMailClick()
{
    TSaleScreenControls &s = *SaleScreen();
    // The mirror of cbPrintClick: choosing e-mail unchecks print.
    if (s.cbSendMail->isChecked())
        s.cbPrint->setChecked(false);
    // Stored so SetMailToggle keeps e-mail checked later.
    fUserPushedEmailButton = s.cbSendMail->isChecked();
    fUserUncheckPrintButton = false;
}

void TfrmMain::btnLangETicketClick()
{
    TSaleScreenControls &s = *SaleScreen();
    // Sized first so its height is current; the popup then opens above the language button with
    // its left edge on the button's.
    s.PopupEMailLangSelection->adjustSize();
    s.PopupEMailLangSelection->move(s.btnLangETicket->mapToGlobal(QPoint(0, -s.PopupEMailLangSelection->height())));
    s.PopupEMailLangSelection->show();
}

void TfrmMain::btnEmailLanguageClick(int index)
{
    TSaleScreenControls &s = *SaleScreen();
    // An index with no button in the group only sets the language.
    if (QAbstractButton *button = s.emailLangSel->button(index))
        button->setChecked(true);
    SetEmailLanguage(index);
    // Choosing a language is choosing the e-mail, even while the toggle itself is disabled.
    s.cbSendMail->setChecked(true);
    s.cbPrint->setChecked(false);
    s.PopupEMailLangSelection->hide();
}

void TfrmMain::SetEmailLanguage(int index)
{
    // Only the five ids 0 to 4 of the language group are accepted; anything else changes nothing.
    if (index < 0 || index > 4)
        return;
    EmailCultureTemplate = EmailCultureForIndex(index);
    fEmailLanguageIndex = index;
    if (TSaleScreenControls *screen = SaleScreenToShowOn())
        screen->cbSendMail->setText(Translate(TLangRes::EMail) + EmailLanguageSuffix(index));
}

void TfrmMain::ApplyPrintSettings()
{
    TSaleScreenControls &s = *SaleScreen();
    // Print starts on; only a missing ticket printer setting turns print and address off. The
    // horeca printer is not consulted here.
    s.cbPrint->setEnabled(true);
    s.cbPrint->setChecked(true);
    s.cbPrintAddress->setEnabled(true);
    if (intSettingOf(QStringLiteral("PrinterTicketTypeId")) == 0) {
        s.cbPrint->setChecked(false);
        s.cbPrint->setEnabled(false);
        s.cbPrintAddress->setEnabled(false);
        s.cbPrintAddress->setChecked(false);
    }
}

// ---- Hot payment buttons --------------------------------------------------------------------

void TfrmMain::BindHotPaymentButtons()
{
    TSaleScreenControls *screen = SaleScreenToShowOn();
    if (!screen)
        return;
    TSaleScreenControls &s = *screen;
    // Both hot buttons start hidden with tag 0, so an early return below never leaves an earlier
    // binding showing.
    s.btnPayment1->hide();
    s.btnPayment2->hide();
    s.btnPayment1->setProperty("Tag", 0);
    s.btnPayment2->setProperty("Tag", 0);
    // More shows only when the payment types dialog is available.
    s.btnPaymentMore->setVisible(fFactory.HasDialog(TMainDialogKind::PaymentTypes));
    if (!dmMain)
        return;
    // Reserving needs a loaded visitor, the member option, the Reserveren role and no rebook in
    // progress.
    const bool reservationAllowed = dmMain->VisitorIsLoaded() && MemberOption(QStringLiteral("HasReservations"))
        && IsInRole(TRolls::Reserveren) && !dmMain->IsRebookActive();
    QList<TPaymentTypeEntry> types;
    MemTable *table = dmMain->TablePaymentTypes;
    if (!DataSetIsEmpty(table)) {
        // Bound views are held still while the list is read, and released after.
        table->disableControls();
        // The list follows the visitor; look again before reading it.
        if (table->filtered()) {
            // Turning the filter off and on again applies it once more to the current visitor.
            table->setFiltered(false);
            table->setFiltered(true);
        }
        table->first();
        // Rows are read by index, so the cursor position does not matter for the list.
        for (int row = 0; row < table->recordCount(); ++row)
            types.append({table->valueAt(row, QStringLiteral("id")).toInt(), table->valueAt(row, QStringLiteral("name")).toString()});
        table->enableControls();
    }
    // With no types and no reservation the buttons stay hidden and the commit texts are not
    // refreshed.
    if (types.isEmpty() && !reservationAllowed)
        return;
    // ChooseHotPaymentButtons gives both buttons' tag and text, the hot type to keep and which
    // button is pressed.
    const THotPaymentChoice choice = ChooseHotPaymentButtons(types, reservationAllowed, dmMain->HotPaymentTypeId());
    auto bind = [this](TTLButton *button, const THotPaymentButton &hot) {
        button->setProperty("Tag", hot.Tag);
        button->setText(hot.Text);
        // A type that opens the payment dialog is shown only when that dialog exists; a tag of 0
        // hides the button.
        const bool usable = !PaymentTypeOpensDialog(hot.Tag) || fFactory.HasDialog(TMainDialogKind::PaymentTypes);
        button->setVisible(hot.Tag > 0 && usable);
    };
    bind(s.btnPayment1, choice.Button1);
    bind(s.btnPayment2, choice.Button2);
    // The hot type is written back only when the choice changed it.
    if (choice.HotPaymentTypeId != dmMain->HotPaymentTypeId())
        dmMain->SetHotPaymentTypeId(choice.HotPaymentTypeId);
    // Any other PressedButton value presses neither button.
    if (choice.PressedButton == 1)
        s.btnPayment1->setChecked(true);
    else if (choice.PressedButton == 2)
        s.btnPayment2->setChecked(true);
    // The commit caption depends on the hot type, which may just have changed.
    UpdateCommitButtonTexts();
}

void TfrmMain::PreferSecondPaymentButtonForPass()
{
    if (!dmMain)
        return;
    TSaleScreenControls &s = *SaleScreen();
    // An empty result (no pass in the cart, or no suitable tag) leaves the payment choice
    // untouched.
    const std::optional<int> type = PaymentTypeForPassInCart(
        dmMain->HasPassProductInCart(), s.btnPayment1->property("Tag").toInt(), s.btnPayment2->property("Tag").toInt());
    if (!type)
        return;
    s.btnPayment2->setChecked(true);
    dmMain->SetHotPaymentTypeId(*type);
}

void TfrmMain::btnPaymentClick(TTLButton *button)
{
    if (!dmMain)
        return;
    // The clicked type becomes the hot type before any dialog opens, so the dialog sees it.
    const int tag = button->property("Tag").toInt();
    dmMain->SetHotPaymentTypeId(tag);
    if (PaymentTypeOpensDialog(tag))
        OpenPaymentTypesDialog(tag, button->text());
}

bool TfrmMain::PaymentTypeOpensDialog(int paymentTypeId) const
{
    // Zero or negative ids never open the dialog.
    if (!dmMain || paymentTypeId <= 0)
        return false;
    if (dmMain->PaymenTypeIsOfWalletType(paymentTypeId))
        return true;
    // Besides wallet types, the member's CardCinemaPaymentTypeId also opens it; with no member row
    // it does not.
    return !DataSetIsEmpty(dmMain->TableMember)
        && dmMain->TableMember->asInteger(QStringLiteral("CardCinemaPaymentTypeId")) == paymentTypeId;
}

void TfrmMain::OpenPaymentTypesDialog(int paymentTypeId, const QString &text)
{
    TDialogRequest request;
    request.Args = {{QStringLiteral("PaymentTypeId"), paymentTypeId}, {QStringLiteral("Text"), text}};
    OpenDialog(TMainDialogKind::PaymentTypes, request);
}

void TfrmMain::btnBookBackOrderItemsClick()
{
    // Booking back lines of an order whose payment no commit handed to the server (a
    // reservation paid at pickup) would drop what that money paid for.
    if (dmMain && dmMain->RefuseDropOfMovedMoney())
        return;
    OpenDialog(TMainDialogKind::BookBackOrderItems);
}

void TfrmMain::btnPaymentMoreClick()
{
    if (!dmMain)
        return;
    // A message explains why nothing opens: first when the till has no payment types, then when
    // the cart is empty.
    if (DataSetIsEmpty(dmMain->TablePaymentTypes)) {
        ShowSimpleMessage(QStringLiteral("Er zijn geen betaalwijzen actief voor deze kassa. Koppel in de backoffice "
                                         "minimaal 1 betaalwijze aan deze kassa."));
        return;
    }
    if (DataSetIsEmpty(dmMain->TableOrderDetails)) {
        ShowSimpleMessage(QStringLiteral("Sla eerst uw kaart/product aan en kies dan uw betaalwijze."));
        return;
    }
    // The More button's own Tag and caption go to the dialog.
    OpenPaymentTypesDialog(SaleScreen()->btnPaymentMore->property("Tag").toInt(), SaleScreen()->btnPaymentMore->text());
}

