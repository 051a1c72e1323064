/*
 * Runs the checks that end a sale and, when all of them pass, sends the order to the server
 * through the data module and hands the answer to the host. Run walks the checks in a fixed order.
 * A check that needs the cashier either stops with a message or opens a dialog whose success
 * continuation calls Run again with the same flags. Every exit records its step through Stop.
 * DoCommit guards against a second commit with fCommitRunning and ends in CommitFinished, which
 * clears that flag, reports or prints according to the transaction status, and resets the host.
 * The chain reads and writes the global dmMain and dmCards modules.
 */
#include "sales/CommitChain.h"

#include "core/Helpers.h"
#include "core/OrderRules.h"
#include "core/PaymentRules.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "core/VeltrixRest.h"
#include "visitors/uDmGiftcardAndWallets.h"

namespace {

// These are payment type ids as the payment rows store them: cash is the type of the extra-cash
// row, and on-account is the type a quick visitor may not use.
constexpr int PaymentTypeCash = 1;
constexpr int PaymentTypeOnAccount = 4;

const QString NotPossible = QStringLiteral("Niet mogelijk");

// Returns true when any row has the given PaymentTypeId; a null or closed table gives false
// without being read.
bool tableHasPaymentType(const MemTable *rows, int paymentTypeId)
{
    if (!rows || !rows->isActive())
        return false;
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (rows->valueAt(row, QStringLiteral("PaymentTypeId")).toInt() == paymentTypeId)
            return true;
    }
    return false;
}

// Reads a boolean option of the member row; it is false when the data module or the member row is
// missing.
bool memberOption(const char *name)
{
    return dmMain && !DataSetIsEmpty(dmMain->TableMember)
        && dmMain->TableMember->asBoolean(QString::fromLatin1(name));
}

// True only for a loaded visitor whose row is marked IsLightUser; the quick-visitor checks in Run
// depend on this.
bool quickVisitorLoaded()
{
    return dmMain && dmMain->VisitorIsLoaded() && !DataSetIsEmpty(dmMain->TableVisitor)
        && dmMain->TableVisitor->asBoolean(QStringLiteral("IsLightUser"));
}

// Every card dialog opened by the chain gets this hash, and OpenOrStop reads Caption back from it
// as the stop text.
QVariantHash cardDialogArgs(TGiftCardKind kind, int externalType, const QString &caption)
{
    return {{QStringLiteral("GiftCardKind"), int(kind)},
            {QStringLiteral("ExternalType"), externalType},
            {QStringLiteral("Caption"), caption}};
}

// These texts are shown when the host has no dialog of the asked kind, and each one tells the
// cashier that the order stayed uncommitted.
const QString CardScanNotBuilt = QStringLiteral(
    "Het scannen van kaarten is in deze kassa nog niet beschikbaar. De bestelling is niet afgerond; kies een "
    "andere betaalwijze of verwijder de kaartsoort.");
const QString AutoChargeNotBuilt = QStringLiteral(
    "Het automatisch afwaarderen van kaarten is in deze kassa nog niet beschikbaar. De bestelling is niet "
    "afgerond en er is niets afgeschreven.");
const QString SerialPinNotBuilt = QStringLiteral(
    "De pinterminal op de com poort is in deze kassa nog niet beschikbaar. De bestelling is niet afgerond; kies "
    "een andere betaalwijze.");

} // namespace

QString PrintBlockageMessage(const QList<TBlockageLine> &lines, const QDateTime &now)
{
    QString message;
    for (const TBlockageLine &line : lines) {
        // A line is never blocked if it has no blockage, no valid start, or a show that has
        // already started.
        if (line.MinutesBlockagePrinting <= 0 || !line.ShowDateTimeStart.isValid() || line.ShowDateTimeStart <= now)
            continue;
        // Minutes are truncated: a show 90 minutes and 59 seconds ahead counts as 90, so a
        // blockage of 90 does not block it.
        const qint64 minutesAhead = now.secsTo(line.ShowDateTimeStart) / 60;
        if (minutesAhead <= line.MinutesBlockagePrinting)
            continue;
        // Each blocked line adds one translated sentence and two carriage returns, so the message
        // is empty exactly when no line is blocked.
        message += TranslateFormat(TLangRes::BlockagePrintingInMinutes,
                                   {line.TicketTypeName, line.GroupingTitle,
                                    QString::number(line.MinutesBlockagePrinting)})
                 + QStringLiteral("\r\r");
    }
    return message;
}

TCommitStop TCommitChain::Stop(TCommitStep step, const QString &text)
{
    // Every exit of Run, DoCommit and OpenOrStop passes through here, so LastStop holds where the
    // latest call ended.
    fLastStop = {step, text};
    return fLastStop;
}

TCommitStop TCommitChain::OpenOrStop(TCommitStep step, TMainDialogKind kind, const QVariantHash &args,
                                     const TCommitFlags &flags, const QString &notBuiltText)
{
    // The flags are captured by value, so the rerun after the dialog succeeds repeats the same
    // commit options from the first check.
    const bool opened = fHost.OpenDialog(kind, args, [this, flags] { Run(flags); });
    if (!opened) {
        // Never skipped: the step's money or card work is not done, so nothing is committed.
        fHost.ShowTitledMessage(notBuiltText, NotPossible);
        return Stop(step, notBuiltText);
    }
    // When the dialog opens, the run stops at this step with the dialog's caption as its text, and
    // the commit waits for the continuation to rerun the chain.
    return Stop(step, args.value(QStringLiteral("Caption")).toString());
}

QString TCommitChain::CheckPrintBlockage() const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrderDetails))
        return {};
    MemTable all;
    all.cloneCursor(*dmMain->TableOrderDetails);
    QList<TBlockageLine> lines;
    for (int row = 0; row < all.recordCount(); ++row) {
        // setRecNo counts records from 1, which is why row + 1 is passed.
        all.setRecNo(row + 1);
        lines.append({all.asString(QStringLiteral("TicketTypeName")),
                      all.asString(QStringLiteral("OrderDetailGroupingTitle")),
                      all.asInteger(QStringLiteral("MinutesBlockagePrinting")),
                      all.asDateTime(QStringLiteral("ShowDateTimeStart"))});
    }
    // The clock is read once, so every line is measured against the same moment.
    return PrintBlockageMessage(lines, Clock::now());
}

TCommitStop TCommitChain::Run(const TCommitFlags &flags)
{
    if (!dmMain)
        return Stop(TCommitStep::NoOrder);
    TdmMain &dm = *dmMain;
    // No terminal, card charge or commit while the order's state on the server is not known.
    if (dm.RefuseWhileOrderOutcomeUnknown())
        return Stop(TCommitStep::NoOrder, TdmMain::OrderOutcomeBlocksText());

    if (fHost.SelectProductForProcessingModus()) {
        const QString text = QStringLiteral("Kies een product voor korting, breuk, promotie of eigen gebruik. Wil je "
                                            "dit niet? Verwijder dan de actie uit de transactie.");
        fHost.ShowSimpleMessage(text);
        return Stop(TCommitStep::ProductProcessing, text);
    }
    if (DataSetIsEmpty(dm.TableOrder) || DataSetIsEmpty(dm.TableOrderDetails))
        return Stop(TCommitStep::NoOrder);
    if (DataSetIsEmpty(dm.TablePaymentTypes)) {
        const QString text = QStringLiteral("Er zijn geen betaalwijzen actief voor deze kassa. Koppel in de "
                                            "backoffice minimaal 1 betaalwijze aan deze kassa.");
        fHost.ShowSimpleMessage(text);
        return Stop(TCommitStep::NoPaymentTypes, text);
    }
    // The row count is taken after OrderDetailCancelFilter, so the limit applies to what that call
    // leaves. For example, a limit of 10 stops an order of 11 rows and lets exactly 10 pass.
    dm.OrderDetailCancelFilter();
    if (dm.TableOrderDetails->recordCount() > dm.OrderMaxItems()) {
        const QString text = QStringLiteral("Maximaal te bestellen is: ") + QString::number(dm.OrderMaxItems());
        fHost.Notify(text, TNotificationType::Error);
        return Stop(TCommitStep::MaxItems, text);
    }
    if (quickVisitorLoaded()) {
        // The row the hot payment button would add counts too: a quick visitor never buys on
        // account, also not on the first run, before that row exists.
        const bool noRows = DataSetIsEmpty(dm.TableOrderPaymentTypes);
        if (tableHasPaymentType(dm.TableOrderPaymentTypes, PaymentTypeOnAccount)
            || (noRows && fHost.HotButtonPaymentTypeId() == PaymentTypeOnAccount)) {
            const QString text = QStringLiteral("Het is voor een snelle bezoeker niet mogelijk om op rekening te kopen.");
            fHost.ShowTitledMessage(text, NotPossible);
            return Stop(TCommitStep::QuickVisitor, text);
        }
        if (dm.HasPassProductInCart()) {
            const QString text = QStringLiteral("Het is voor een snelle bezoeker niet mogelijk een pas te kopen.");
            fHost.ShowTitledMessage(text, NotPossible);
            return Stop(TCommitStep::QuickVisitor, text);
        }
    } else if (!dm.VisitorIsLoaded() && dm.HasPassProductInCart()) {
        const QString text = QStringLiteral("Een pas kan alleen op naam worden verkocht.");
        fHost.ShowTitledMessage(text, NotPossible);
        return Stop(TCommitStep::PassWithoutVisitor, text);
    }
    // Before any card, terminal or PIN money moves: an order the till will refuse to print
    // must not be charged first.
    if (flags.PrintTicket) {
        const QString blocked = CheckPrintBlockage();
        if (!blocked.isEmpty()) {
            fHost.ShowSimpleMessage(blocked);
            return Stop(TCommitStep::PrintBlockage, blocked);
        }
    }
    // The hot row is added only after every check that can stop without charging, and only when
    // the cashier entered no payment row.
    AddHotPaymentRow();

    const bool pinDue = dm.MemberHasPinAnPaymenttypesHasAPinPayment() && !dm.OrderIsPayed();
    const bool comPortBlank = fHost.Setting(QStringLiteral("PIN_COM_Port")).trimmed().isEmpty();
    // This stops only when external cards must be charged or registered; otherwise a blank port is
    // handled at the SerialTerminal step further on.
    if (pinDue && comPortBlank && dmCards && dmCards->MemberHasExternalToChargeOrToRegister()) {
        const QString text = QStringLiteral("Dit is een pinkassa maar de com poort is niet gekoppeld.")
                           + QStringLiteral("\r\n\r\n")
                           + QStringLiteral("Kies een andere betaalwijze of stel de correcte com poort in.");
        fHost.ShowTitledMessage(text, NotPossible);
        return Stop(TCommitStep::PinPortMissingForCards, text);
    }
    if (dmCards) {
        QString error;
        // The validation fills error, and that text is shown to the cashier as it is.
        if (!dmCards->ValidateRebookTicketsOnExternals(error)) {
            fHost.ShowTitledMessage(error, NotPossible);
            return Stop(TCommitStep::RebookCards, error);
        }
        // At most one redemption dialog opens per run, tried in the order InterSolve, museum, BGL;
        // after it succeeds, the rerun starts again from the first check.
        if (dmCards->MemberHasInterSolveCardsToRedeem())
            return OpenOrStop(TCommitStep::RedeemCards, TMainDialogKind::ScanUnitCards,
                              cardDialogArgs(TGiftCardKind::InterSolveCoupon, 50,
                                             QStringLiteral("InterSolve kaart(en) invullen.")),
                              flags, CardScanNotBuilt);
        if (dmCards->MemberHasMuseaCardsToRedeem())
            return OpenOrStop(TCommitStep::RedeemCards, TMainDialogKind::ScanUnitCards,
                              cardDialogArgs(TGiftCardKind::InterSolveGiftCardMusea, 50,
                                             QStringLiteral("Museum kaart(en) invullen.")),
                              flags, CardScanNotBuilt);
        if (dmCards->MemberHasBGLCardsToRedeem())
            return OpenOrStop(TCommitStep::RedeemCards, TMainDialogKind::ScanUnitCards,
                              cardDialogArgs(TGiftCardKind::InterSolveBGL, 50, QStringLiteral("BGL kaart(en) invullen.")),
                              flags, CardScanNotBuilt);
    }

    // Totals are recalculated after the payment rows may have changed above, and then the payment
    // sum is compared with the selected lines.
    dm.OrderCalcTotals();
    const Currency difAmount = dm.CurrentSumOrderPaymenTypes - dm.CurrentSumSelectedOrderDetails;
    // Paying less than the lines always stops the run. Paying more is allowed only with the
    // extra-cash right: for example, lines of 20,00 and payments of 25,00 give a difAmount of
    // 5,00.
    if (difAmount < Currency() || (difAmount > Currency() && !fHost.HasRight(TRolls::CanWithdrawExtraCash))) {
        const QString text = QStringLiteral("Totaal bedrag klopt niet met meerdere betaalwijze");
        fHost.Notify(text, TNotificationType::ErrorPopup);
        return Stop(TCommitStep::Totals, text);
    }
    // The surplus is confirmed once per order and remembered in PinConfirmed; once it is set,
    // later runs pass this step.
    if (difAmount > Currency() && !dm.TableOrder->asBoolean(QStringLiteral("PinConfirmed"))) {
        const QString text = QStringLiteral("Het totaal bedrag van de betaalwijzen is anders dan het totaal bedrag van "
                                            "de kaarten. Is bijpinnen / contant geld uitgeven de bedoeling?\r\n\r\n\r\n")
                           + QStringLiteral("Uitgifte bedrag: ") + difAmount.toDisplayText();
        fHost.ShowConfirm(text, QStringLiteral("Bijpinnen"), QStringLiteral("Bijpinnen / geld uitgeven"),
                          [this, flags, difAmount] {
                              if (!dmMain || DataSetIsEmpty(dmMain->TableOrder))
                                  return;
                              // The right is asked again: the dialog may have stood open while
                              // the user changed.
                              if (!fHost.HasRight(TRolls::CanWithdrawExtraCash))
                                  return;
                              // PinConfirmed is set, then a cash row of minus the surplus balances
                              // the payments. A surplus of 5,00 gives a row of -5,00, so the
                              // rerun's totals check finds a difference of 0.
                              dmMain->TableOrder->edit();
                              dmMain->TableOrder->setValue(QStringLiteral("PinConfirmed"), true);
                              dmMain->TableOrder->post();
                              MemTable &rows = *dmMain->TableOrderPaymentTypes;
                              if (!rows.isActive())
                                  rows.open();
                              rows.append();
                              rows.setValue(QStringLiteral("PaymentTypeId"), PaymentTypeCash);
                              rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(Currency() - difAmount));
                              dmMain->PostOrderPayment();
                              Run(flags);
                          });
        // The run stops while the question stands open; nothing is committed unless OK reruns the
        // chain.
        return Stop(TCommitStep::ExtraCash, text);
    }
    if (dmCards && dmCards->MemberHasCinevilleAndNeedsToCharge()) {
        // Cineville cards are only taken and registered with printing on; without PrintTicket the
        // run stops with an explanation.
        if (flags.PrintTicket)
            return OpenOrStop(TCommitStep::Cineville, TMainDialogKind::ScanUnitCards,
                              cardDialogArgs(TGiftCardKind::Cineville, 51, QStringLiteral("Cineville kaart(en) invullen.")),
                              flags, CardScanNotBuilt);
        QString text = QStringLiteral("Een Cineville kaart kan alleen worden afgehaald en aangemeld als een printer is "
                                      "geselecteerd en Print aan staat.");
        // The hint to choose a printer is added only when the print toggle cannot be used.
        if (!fHost.PrintToggleEnabled())
            text += QStringLiteral("\r\n\r\n") + QStringLiteral("Ga naar het Menu en kies een printer.");
        fHost.ShowSimpleMessage(text);
        return Stop(TCommitStep::Cineville, text);
    }
    const bool pinStillDue = dm.MemberHasPinAnPaymenttypesHasAPinPayment() && !dm.OrderIsPayed();
    // The cloud terminal is tried before the serial one, and it needs a device chosen in the
    // ExternalPinUID setting.
    if (pinStillDue && dm.HasExternalPinTerminal()) {
        if (fHost.Setting(QStringLiteral("ExternalPinUID")).trimmed().isEmpty()) {
            const QString text = QStringLiteral("Pin is actief maar de het pin apparaat is niet gekozen.");
            fHost.Notify(text, TNotificationType::InformationPopUp);
            return Stop(TCommitStep::CloudTerminal, text);
        }
        return OpenOrStop(TCommitStep::CloudTerminal, TMainDialogKind::PinExternal,
                          {{QStringLiteral("Caption"), QStringLiteral("Pin transactie")}}, flags,
                          QStringLiteral("De pinterminal is in deze kassa niet beschikbaar."));
    }
    // Without an external terminal, pin goes over the serial port, and a blank port setting stops
    // the run with a warning.
    if (pinStillDue) {
        if (comPortBlank) {
            const QString text = QStringLiteral("Pin is actief maar de pinpoort is niet gekozen.");
            fHost.Notify(text, TNotificationType::Warning);
            return Stop(TCommitStep::SerialTerminal, text);
        }
        Log::info(QStringLiteral("Pin flow detected."));
        return OpenOrStop(TCommitStep::SerialTerminal, TMainDialogKind::Pin,
                          {{QStringLiteral("Caption"), QStringLiteral("PIN transactie")}}, flags, SerialPinNotBuilt);
    }
    // Wallet and unit-card steps come last, after pin, and again at most one of their dialogs
    // opens per run.
    if (dmCards) {
        if (dmCards->MemberHasWalletAndNeedsToValidateUnitCards())
            return OpenOrStop(TCommitStep::ValidateUnitCards, TMainDialogKind::ScanUnitCards,
                              cardDialogArgs(TGiftCardKind::VeltrixWalletAsUnit, 1,
                                             QStringLiteral("Strippenkaart(en) invullen.")),
                              flags, CardScanNotBuilt);
        if (dmCards->MemberHasWalletAndNeedsToChargeUnitCards())
            return OpenOrStop(TCommitStep::AutoCharge, TMainDialogKind::GiftcardAutoCharge,
                              cardDialogArgs(TGiftCardKind::VeltrixWalletAsUnit, 1,
                                             QStringLiteral("Automatisch afwaarderen strippenkaarten.")),
                              flags, AutoChargeNotBuilt);
        if (dmCards->MemberHasDutchCinemaCardAndNeedsToChargeCard())
            return OpenOrStop(TCommitStep::AutoCharge, TMainDialogKind::GiftcardAutoCharge,
                              cardDialogArgs(TGiftCardKind::BioscoopBon, 10,
                                             QStringLiteral("Automatisch afwaarderen Digitale Bioscoopbon")),
                              flags, AutoChargeNotBuilt);
        if (dmCards->MemberHasWalletAndNeedsToChargeWallet())
            return OpenOrStop(TCommitStep::AutoCharge, TMainDialogKind::GiftcardAutoCharge,
                              cardDialogArgs(TGiftCardKind::VeltrixWalletAsWallet, 2,
                                             QStringLiteral("Automatisch afwaarderen cadeaubon")),
                              flags, AutoChargeNotBuilt);
    }
    // This is reached only when no check stopped the run and no dialog opened.
    return DoCommit(flags);
}

void TCommitChain::AddHotPaymentRow()
{
    if (!dmMain)
        return;
    TdmMain &dm = *dmMain;
    MemTable &rows = *dm.TableOrderPaymentTypes;
    // Nothing is added when any payment row exists, so a rerun after a dialog never adds a second
    // hot row.
    if (!DataSetIsEmpty(&rows))
        return;
    if (!rows.isActive())
        rows.open();
    // During a rebook, a row of the member's rebook payment type (0 when there is no member row)
    // holds minus the rebook sum.
    if (dm.IsRebookActive()) {
        const int rebookType = DataSetIsEmpty(dm.TableMember)
                                   ? 0 : dm.TableMember->asInteger(QStringLiteral("RebookPaymenttypeId"));
        rows.append();
        rows.setValue(QStringLiteral("PaymentTypeId"), rebookType);
        rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(Currency() - dm.CurrentSumRebookOrderDetails));
        dm.PostOrderPayment();
    }
    // The hot row pays the selected lines plus the rebook sum. For example, 30,00 and -20,00 give
    // a rebook row of 20,00 and a hot row of 10,00.
    const Currency total = dm.CurrentSumSelectedOrderDetails + dm.CurrentSumRebookOrderDetails;
    // Nothing to pay is no payment: an order that comes to 0,00 (a strip pays it, or a rebook
    // evens out) reaches the server without a row of 0,00.
    if (total.isZero() || (total < Currency() && rows.recordCount() == 1))
        return;
    // A negative total still gets a hot row of that amount when no rebook row was added, because
    // the row count is then 0.
    const int paymentTypeId = fHost.HotButtonPaymentTypeId();
    rows.append();
    rows.setValue(QStringLiteral("PaymentTypeId"), paymentTypeId);
    // HotPaymentIsPin decides from the type and from whether the till has a pin terminal; its
    // answer marks the row as pin or not.
    rows.setValue(QStringLiteral("PinByHotButton"), HotPaymentIsPin(paymentTypeId, dm.TilloraHasPinTerminal()));
    rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(total));
    dm.PostOrderPayment();
    dm.SetHotPaymentTypeId(paymentTypeId);
}

TCommitStop TCommitChain::DoCommit(const TCommitFlags &flags)
{
    if (!dmMain)
        return Stop(TCommitStep::NoOrder);
    // The blockage is checked here too, because DoCommit is also called directly, without Run's
    // checks.
    if (flags.PrintTicket) {
        const QString blocked = CheckPrintBlockage();
        if (!blocked.isEmpty()) {
            fHost.ShowSimpleMessage(blocked);
            return Stop(TCommitStep::PrintBlockage, blocked);
        }
    }
    // If cards still need charging or redeeming, the call goes back through the full chain instead
    // of committing.
    if (dmCards
        && (dmCards->MemberHasCinevilleAndNeedsToCharge() || dmCards->MemberHasMuseaCardsToRedeem()
            || dmCards->MemberHasBGLCardsToRedeem()))
        return Run(flags);
    // One commit at a time: a second press while the server answers would send the order twice.
    if (fCommitRunning)
        return Stop(TCommitStep::Commit, QStringLiteral("busy"));
    // The flag is set before the request and cleared only in CommitFinished, so each press until
    // then ends at the Commit step with the text busy.
    fCommitRunning = true;
    fHost.ShowBusy();
    // The outcome arrives through CommitFinished; the Commit stop returned here only means the
    // request was handed to the data module.
    dmMain->OrderCommit(flags.PrintTicket, flags.NeedAddressHardCopy, flags.SendMail, flags.IsTestTicket,
                        [this](const TServerResult &result) { CommitFinished(result); });
    return Stop(TCommitStep::Commit);
}

void TCommitChain::CommitFinished(const TServerResult &result)
{
    // The flag is cleared and the busy indicator hidden first, whatever the result, so an error
    // does not leave further commits refused.
    fCommitRunning = false;
    fHost.HideBusy();
    // On an error the method returns here, so LastCommitedOrderId is not updated and
    // ResetAfterCommit is not called.
    if (result.HasError() || !dmMain)
        return;
    TVXRestFDMemTable &answer = *dmMain->ReqCommitOrder;
    const bool hasAnswer = !DataSetIsEmpty(&answer);
    // An empty answer gives -1, which matches none of the statuses below, so only the bookkeeping
    // and reset run.
    const int status = hasAnswer ? answer.asInteger(QStringLiteral("TransactieStatus")) : -1;
    if (status == 0 || status == 1) {
        QString text = QStringLiteral("De kaarten zijn verwerkt.");
        if (result.HasMessage())
            text = QStringLiteral("Kaarten verwerkt. ") + result.Message;
        fHost.Notify(text, TNotificationType::Information);
        // Printing starts when the toggle is pressed, or when the answer carries a ClientDoc even
        // with the toggle off; otherwise the cashier is told nothing was printed.
        if (fHost.PrintTogglePressed() || !answer.asString(QStringLiteral("ClientDoc")).isEmpty())
            fHost.StartPrinting();
        else
            fHost.Notify(text + QStringLiteral(" Niet geprint."), TNotificationType::Information);
        fHost.ShowPassPrintingIfAny(answer.asInteger(QStringLiteral("PassId")));
    } else if (status == 2) {
        QString text = QStringLiteral("Reservering gemaakt. ");
        if (result.HasMessage())
            text += result.Message;
        fHost.Notify(text, TNotificationType::Information);
        // The popup shows only when the member option is set; for example, ReservationId 123
        // appears as R123.
        if (memberOption("HasReservationPopup"))
            fHost.ShowReservationNumber(QStringLiteral("Reserveringsnummer: R")
                                        + QString::number(answer.asInteger(QStringLiteral("ReservationId"))));
    }
    // The order id is read before ResetAfterCommit runs.
    dmMain->LastCommitedOrderId = dmMain->CurrentOrderId();
    fHost.ResetAfterCommit();
}
