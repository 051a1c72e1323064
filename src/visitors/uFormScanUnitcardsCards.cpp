// The card side of the scan dialog: the look-up of a scanned card, the unit card's check, the
// registration of a Cineville visit, the validation (and charge) of an InterSolve card, and
// handing a card back.

#include "visitors/uFormScanUnitcards.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/DutchDates.h"
#include "platform/Log.h"
#include "platform/MemTable.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFormScanUnitcardsGrid.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace {

// Every failed look-up, visit and charge puts this in front of the server's message and shows the
// same text on the label and on the line.
const QString InvalidRegistration = QStringLiteral("Ongeldige aanmelding: ");
// The pattern for every date the card panel shows (birth date, valid until): weekday, day, month,
// hour and minute.
const QString CardDateFormat = QStringLiteral("ddd d MMM HH:mm");

QString yesNo(bool value)
{
    return Translate(value ? TLangRes::Yes : TLangRes::No);
}

// The table that the card look-up fills. It is null when there is no dmCards. Callers that
// dereference it run only after CardInfoArrived has found it non-empty.
MemTable *scannedCardInfo()
{
    return dmCards ? dmCards->TableCardInfo : nullptr;
}

} // namespace

// The look-up is asynchronous. The callback finds its line again by order item id and not by row,
// and the QPointer turns the answer into a no-op if the dialog has been destroyed in the meantime.
// SetBusy(true) is set before the request, and the callback clears it before any other check so
// the dialog never stays busy.
void TfrmScanUnitCards::ValidateCard(bool autoAdvance)
{
    HideCardPanel();
    lblSignal->hide();
    // A code still sitting in an open editor is not yet in ExternalRef1. Without this commit, the
    // look-up would read the line's previous code.
    GridLines->CommitPendingEdit();
    // Returns without a message when there is no data module, no line, or the current line has no
    // code.
    if (!dmCards || TableOrderDetailsClone->isEmpty() || fLines->CurrentCode().isEmpty())
        return;
    const QString scanned = TableOrderDetailsClone->asString(QStringLiteral("ExternalRef1"));
    // ScannedCardCode derives the code to send from the kind, the scanned text and the line's
    // IntersolveVoucherLeadingDigits. The line is rewritten only when the result differs, so an
    // unchanged code causes no edit.
    const QString code = ScannedCardCode(
        GiftCardKind, scanned, TableOrderDetailsClone->asString(QStringLiteral("IntersolveVoucherLeadingDigits")));
    if (code != scanned)
        fLines->SetCode(code);
    ShowSignal(QString());
    SetBusy(true);
    const int orderItemId = CurrentOrderItemId();
    QPointer<TfrmScanUnitCards> self(this);
    dmCards->GetGiftCardInfo(GiftCardKind, code, true,
                             [self, orderItemId, code, autoAdvance](const TServerResult &result) {
                                 if (!self)
                                     return;
                                 self->SetBusy(false);
                                 // The line may have gone while the server answered.
                                 if (!self->LocateLine(orderItemId))
                                     return;
                                 self->CardInfoArrived(result, orderItemId, code, autoAdvance);
                             });
}

// An error or an empty card table fails the line with the server's text and puts the cursor back
// in the code cell. Otherwise the panel opens with the previous card's names and picture replaced,
// and the kind decides the next step. Every kind other than the unit card and Cineville takes the
// InterSolve path.
void TfrmScanUnitCards::CardInfoArrived(const TServerResult &result, int orderItemId, const QString &code,
                                        bool autoAdvance)
{
    if (result.HasError() || DataSetIsEmpty(scannedCardInfo())) {
        const QString text = InvalidRegistration + result.Message;
        LineFailed(text, text);
        FocusCode();
        return;
    }
    LayoutCard->show();
    for (QLabel *label : {lblUnitName, lblUnitBirthDate, lblCinevilleName, lblCinevilleBirthDate})
        label->clear();
    ShowCardPicture();

    switch (GiftCardKind) {
    case TGiftCardKind::VeltrixWalletAsUnit:
        ShowUnitCard(orderItemId, code, autoAdvance);
        break;
    case TGiftCardKind::Cineville:
        lblCinevilleName->setText(scannedCardInfo()->asString(QStringLiteral("name")));
        lblCinevilleBirthDate->setText(
            dutchDateTimeText(scannedCardInfo()->asDateTime(QStringLiteral("birthDay")), CardDateFormat));
        // A second look-up of a Cineville line that is already validated hands its visit back
        // instead of registering a new one. Scanning the same card again therefore toggles the
        // line.
        if (fLines->CurrentValidated())
            UnRegisterVisit(code);
        else
            RegisterVisit(code, autoAdvance);
        break;
    default:
        ShowInterSolveCard(code, autoAdvance);
        break;
    }
}

// Only addresses that start with "http" in any letter case are fetched; anything else leaves the
// picture label as it was. The generation captured at request time makes an answer that arrives
// after fPictureGeneration has changed fall on the floor.
void TfrmScanUnitCards::ShowCardPicture()
{
    const QString address = scannedCardInfo()->asString(QStringLiteral("photoThumb")).trimmed();
    if (!address.toLower().startsWith(QStringLiteral("http")))
        return;
    const int generation = fPictureGeneration;
    QPointer<TfrmScanUnitCards> self(this);
    LoadFromUrl(address, [self, generation](bool ok, const QByteArray &bytes) {
        // A later look-up hid the panel: this picture is an earlier card's.
        if (!self || generation != self->fPictureGeneration)
            return;
        QPixmap picture;
        if (ok && picture.loadFromData(bytes)) {
            // The picture is scaled to the label's current size with its aspect ratio kept. A
            // failed download, or bytes that do not decode, hide the label instead.
            self->imgCard->setPixmap(picture.scaled(self->imgCard->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            self->imgCard->show();
        } else {
            self->imgCard->hide();
        }
    });
}

// No server call is made here. The unit card is only read and judged, since the automatic charging
// charges it later. TUnitCardScan gathers the card's type and balance, the line's wallet type, how
// many lines carry this code and the type's amount per unit. UnitCardUnits and CheckUnitCard then
// give the units shown and the verdict.
void TfrmScanUnitCards::ShowUnitCard(int orderItemId, const QString &code, bool autoAdvance)
{
    Q_UNUSED(orderItemId);
    MemTable &card = *scannedCardInfo();
    // The visitor's name and birth date are shown only when the look-up also filled TableVisitor;
    // otherwise these labels stay cleared.
    if (!DataSetIsEmpty(dmCards->TableVisitor)) {
        lblUnitName->setText(dmCards->TableVisitor->asString(QStringLiteral("FullName")));
        lblUnitBirthDate->setText(
            dutchDateTimeText(dmCards->TableVisitor->asDateTime(QStringLiteral("DateOfBirth")), CardDateFormat));
    }
    lblUnitDescription->setText(card.asString(QStringLiteral("name")));
    lblUnitActivated->setText(yesNo(card.asBoolean(QStringLiteral("IsActivated"))));
    lblUnitRechargeable->setText(yesNo(card.asBoolean(QStringLiteral("isRechargable"))));
    lblUnitValidUntil->setText(dutchDateTimeText(card.asDateTime(QStringLiteral("validUntil")), CardDateFormat));

    TUnitCardScan scan;
    scan.CardTypeId = card.asInteger(QStringLiteral("typeId"));
    scan.Balance = card.asCurrency(QStringLiteral("currentBalance"));
    scan.LineWalletTypeId = TableOrderDetailsClone->asInteger(QStringLiteral("WalletTypeId"));
    // Lets the rules count this one card against every ticket it is scanned for, not just the
    // current one.
    scan.LinesWithThisCode = fLines->CountWithCode(code);
    const MemTable *types = dmCards->TableAvailableCardTypes;
    // typeRow is -1 when no types are loaded or the card's type is not among them. TypeFound is
    // then false and AmountPerUnit is left unset by this code.
    const int typeRow = DataSetIsEmpty(types) ? -1 : types->findRow({QStringLiteral("Id")}, {scan.CardTypeId});
    scan.TypeFound = typeRow >= 0;
    if (scan.TypeFound)
        scan.AmountPerUnit = types->valueAt(typeRow, QStringLiteral("amountPerUnit")).toInt();
    const int units = UnitCardUnits(scan);
    lblUnitsLeft->setText(QString::number(units));

    const TUnitCardVerdict verdict = CheckUnitCard(scan);
    if (verdict == TUnitCardVerdict::UnitsInsufficient) {
        // The line keeps what it had; the cashier scans another card for it.
        UpdateOk();
        ShowTextMessage(UnitCardRefusalLabel(verdict));
        FocusCode();
        return;
    }
    // Any other refusal marks the line as failed, with a label text and a line text that can
    // differ.
    if (verdict != TUnitCardVerdict::Ok) {
        LineFailed(UnitCardRefusalLabel(verdict), UnitCardRefusalLineMessage(verdict));
        FocusCode();
        return;
    }
    const bool activated = card.asBoolean(QStringLiteral("IsActivated"));
    // Validated locally with an empty reference. The line's card is marked OK only when the card
    // is activated and still shows at least one unit.
    LineValidated(QString(), activated && units > 0);
    Advance(autoAdvance);
}

// The usable and activated labels come straight from the card; "activated" is shown as the
// negation of needsActivation. VouchersAvailable decides whether the voucher cell may be edited. A
// coupon line goes on only when its issued voucher is on the card. Otherwise the cashier is told
// and the line is left as it was.
void TfrmScanUnitCards::ShowInterSolveCard(const QString &code, bool autoAdvance)
{
    MemTable &card = *scannedCardInfo();
    lblInterSolveUsable->setText(yesNo(card.asBoolean(QStringLiteral("cardIsUsable"))));
    lblInterSolveActivated->setText(yesNo(!card.asBoolean(QStringLiteral("needsActivation"))));
    lblInterSolveName->clear();
    GridModel->VouchersAvailable = !DataSetIsEmpty(dmCards->TableInterSolveVouchers);
    if (GiftCardKind != TGiftCardKind::InterSolveCoupon) {
        RegisterVisit(code, autoAdvance);
        return;
    }
    if (!LocateLineVoucher()) {
        ShowTextMessage(QStringLiteral("Geen voucher gevonden op de kaart voor deze kaartsoort."));
        return;
    }
    const QString title = dmCards->TableInterSolveVouchers->asString(QStringLiteral("title"));
    lblInterSolveName->setText(title);
    // The title is stored both on the label and in the line, so the grid's voucher column shows
    // it.
    fLines->SetVoucherTitle(title);
    RegisterVisit(code, autoAdvance);
}

// Moves TableInterSolveVouchers' cursor onto the line's issued voucher, even though the method is
// const. Callers read the voucher's fields from that cursor right after. False when the table is
// empty, when the line has no id after trimming, or when no voucher matches.
bool TfrmScanUnitCards::LocateLineVoucher() const
{
    MemTable *vouchers = dmCards ? dmCards->TableInterSolveVouchers : nullptr;
    const QString wanted = TableOrderDetailsClone->asString(QStringLiteral("IntersolveIssuedVoucherId")).trimmed();
    return !DataSetIsEmpty(vouchers) && !wanted.isEmpty() && vouchers->locate(QStringLiteral("voucherId"), wanted);
}

// Lists the card's vouchers as id and title pairs in table order. The list is empty when the card
// has none.
QList<TScanVoucherChoice> TfrmScanUnitCards::CardVouchers() const
{
    QList<TScanVoucherChoice> choices;
    MemTable *vouchers = dmCards ? dmCards->TableInterSolveVouchers : nullptr;
    if (DataSetIsEmpty(vouchers))
        return choices;
    for (int row = 0; row < vouchers->recordCount(); ++row)
        choices.append({vouchers->valueAt(row, QStringLiteral("voucherId")).toString(),
                        vouchers->valueAt(row, QStringLiteral("title")).toString()});
    return choices;
}

// A validated line is never registered a second time. A unit card line falls through both branches
// and does nothing here.
void TfrmScanUnitCards::RegisterVisit(const QString &code, bool autoAdvance)
{
    if (fLines->CurrentValidated())
        return;
    if (GiftCardKind == TGiftCardKind::Cineville)
        RegisterCineville(code, autoAdvance);
    else if (IsInterSolve())
        ValidateInterSolve(code, autoAdvance);
}

// Registers a visit for the line's show. On success the visit id the server returns becomes the
// line's reference. If the line is gone when the answer comes, a successful visit is only logged.
void TfrmScanUnitCards::RegisterCineville(const QString &code, bool autoAdvance)
{
    const int orderItemId = CurrentOrderItemId();
    SetBusy(true);
    QPointer<TfrmScanUnitCards> self(this);
    dmCards->RegisterVisit(GiftCardKind, code, TableOrderDetailsClone->asInteger(QStringLiteral("ShowId")),
                           [self, orderItemId, autoAdvance](const TServerResult &result, const QString &visitId) {
                               if (!self)
                                   return;
                               self->SetBusy(false);
                               if (!self->LocateLine(orderItemId)) {
                                   // The visit stands on the server with nothing on the till to
                                   // hand it back with: the log says which.
                                   if (!result.HasError())
                                       Log::error(QStringLiteral("Cineville visit %1 registered for a line that is gone")
                                                      .arg(visitId));
                                   return;
                               }
                               if (result.HasError()) {
                                   const QString text = InvalidRegistration + result.Message;
                                   self->LineFailed(text, text);
                                   return;
                               }
                               self->RefreshActionCaption();
                               self->LineValidated(visitId, true);
                               self->Advance(autoAdvance);
                           });
}

// Searches all of the order's lines, not the dialog's filtered clone, for a line whose ticket type
// is the member's museum card product. Returns false without a member, with an inactive order
// table, or when the product id is zero or less.
bool TfrmScanUnitCards::OrderHoldsMuseumCardProduct() const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableMember) || !dmMain->TableOrderDetails->isActive())
        return false;
    const int productId = dmMain->TableMember->asInteger(QStringLiteral("MuseaCard_ProductId"));
    if (productId <= 0)
        return false;
    // The search runs on its own cloned cursor, so the current record of dmMain's
    // TableOrderDetails is not moved by findRow.
    MemTable all;
    all.cloneCursor(*dmMain->TableOrderDetails);
    return all.findRow({QStringLiteral("TicketTypeId")}, {productId}) >= 0;
}

// Only an unactivated museum card that is not already awaiting activation is held back. For
// example, on the first scan of unactivated card X with a museum card product in the order, X is
// remembered, a message is shown and false stops the charge. The message's callback calls
// RegisterVisit again for the same line. This time X equals
// fInterSolveGiftCardMuseaCardToBeActivated, so the check returns true and the charge goes out
// with the activation flag set.
bool TfrmScanUnitCards::MuseumCardMayBeCharged(const QString &code, bool autoAdvance)
{
    if (GiftCardKind != TGiftCardKind::InterSolveGiftCardMusea || scannedCardInfo()->asBoolean(QStringLiteral("IsActivated"))
        || code == fInterSolveGiftCardMuseaCardToBeActivated)
        return true;
    // Without a museum card product in the order, nothing is remembered. The next scan of the same
    // card is refused again.
    if (!OrderHoldsMuseumCardProduct()) {
        ShowSimpleMessage(QStringLiteral("Er is geen Museum kaart als product toegevoegd. Zorg ervoor dat het aantal "
                                         "producten gelijk is aan het aantal te activeren kaarten."));
        return false;
    }
    fInterSolveGiftCardMuseaCardToBeActivated = code;
    const int orderItemId = CurrentOrderItemId();
    QPointer<TfrmScanUnitCards> self(this);
    ShowTextMessage(QStringLiteral("Deze kaart is niet geactiveerd.\r\n\r\nWordt geactiveerd."), QString(), false,
                    false, true, [self, orderItemId, code, autoAdvance] {
                        if (self && self->LocateLine(orderItemId))
                            self->RegisterVisit(code, autoAdvance);
                    });
    return false;
}

// The amount comes from InterSolveChargeAmount, using the line's sale and booking prices, the card
// balance and a voucher. That voucher is filled only for a coupon whose issued voucher is on the
// card; otherwise it stays default. The museum check runs after the amount is worked out but
// before anything is sent. The request asks for activation whenever the card is not yet activated.
void TfrmScanUnitCards::ValidateInterSolve(const QString &code, bool autoAdvance)
{
    // Without vouchers on the card there is nothing to validate against.
    if (DataSetIsEmpty(dmCards->TableInterSolveVouchers))
        return;
    MemTable &card = *scannedCardInfo();
    TCouponVoucher voucher;
    if (GiftCardKind == TGiftCardKind::InterSolveCoupon && LocateLineVoucher()) {
        voucher.ValueIsPercentage = dmCards->TableInterSolveVouchers->asBoolean(QStringLiteral("valueIsPercentage"));
        voucher.VoucherValue = dmCards->TableInterSolveVouchers->asInteger(QStringLiteral("voucherValue"));
    }
    const Currency amount = InterSolveChargeAmount(
        GiftCardKind, TableOrderDetailsClone->asCurrency(QStringLiteral("SalePrice")),
        TableOrderDetailsClone->asCurrency(QStringLiteral("BookingPrice")), voucher,
        card.asCurrency(QStringLiteral("currentBalance")));
    if (!MuseumCardMayBeCharged(code, autoAdvance))
        return;

    // Taken from the clock, this value identifies the charge. It becomes the line's reference and
    // appears in the log if the line is gone when the answer arrives.
    const qint64 reference = DateTimeToTimeSpan(Clock::now());
    const int orderItemId = CurrentOrderItemId();
    // Copied so that the callback judges the answer by the kind the request was made for.
    const TGiftCardKind kind = GiftCardKind;
    SetBusy(true);
    QPointer<TfrmScanUnitCards> self(this);
    dmCards->ValidateVisit(
        kind, code, TableOrderDetailsClone->asString(QStringLiteral("IntersolveIssuedVoucherId")), reference, amount,
        !card.asBoolean(QStringLiteral("IsActivated")),
        [self, orderItemId, reference, kind, code, autoAdvance](const TServerResult &result) {
            if (!self)
                return;
            self->SetBusy(false);
            if (!self->LocateLine(orderItemId)) {
                if (!result.HasError())
                    Log::error(QStringLiteral("Card charge %1 made for a line that is gone").arg(reference));
                return;
            }
            if (result.HasError()) {
                const QString text = InvalidRegistration + result.Message;
                self->LineFailed(text, text);
                return;
            }
            // On a museum card, a warning answer still validates the line, but with
            // MuseumRetryReference in place of the timestamp.
            const bool retry = kind == TGiftCardKind::InterSolveGiftCardMusea
                               && result.NotificationType == TNotificationType::Warning;
            self->RefreshActionCaption();
            self->LineValidated(retry ? MuseumRetryReference() : QString::number(reference), true);
            // Clears the pending activation only for the card that was actually charged, so
            // another card waiting for activation keeps its place.
            if (kind == TGiftCardKind::InterSolveGiftCardMusea && code == self->fInterSolveGiftCardMuseaCardToBeActivated)
                self->fInterSolveGiftCardMuseaCardToBeActivated.clear();
            self->Advance(autoAdvance);
        });
}

// Only a validated line can be handed back. Cineville cancels the visit for the show and the
// line's ExternalRef2, and the InterSolve kinds cancel the charge with ExternalRef2. All paths
// finish in the same callback. An error leaves the line validated and shows "Fout:" with the
// message. Success clears the line's card data, stops the automatic OK and disables OK.
void TfrmScanUnitCards::UnRegisterVisit(const QString &code)
{
    if (!fLines->CurrentValidated())
        return;
    const int orderItemId = CurrentOrderItemId();
    QPointer<TfrmScanUnitCards> self(this);
    auto finished = [self, orderItemId](const TServerResult &result) {
        if (!self)
            return;
        self->SetBusy(false);
        if (!self->LocateLine(orderItemId))
            return;
        if (result.HasError()) {
            self->ShowSignal(QStringLiteral("Fout: ") + result.Message);
            self->FocusCode();
            return;
        }
        self->RefreshActionCaption();
        self->fLines->ResetCardData();
        self->StopAutoOk();
        self->SetOkEnabled(false);
    };
    if (GiftCardKind == TGiftCardKind::Cineville) {
        SetBusy(true);
        dmCards->CancelVisit(GiftCardKind, code, TableOrderDetailsClone->asInteger(QStringLiteral("ShowId")),
                             TableOrderDetailsClone->asString(QStringLiteral("ExternalRef2")), finished);
    } else if (IsInterSolve()) {
        SetBusy(true);
        dmCards->CancelCharge(GiftCardKind, code, TableOrderDetailsClone->asString(QStringLiteral("ExternalRef2")),
                              finished);
    } else {
        // A unit card is charged only by the automatic charging: handing it back here is
        // local.
        TServerResult handedBack;
        handedBack.SetNotificationType(TNotificationType::Information);
        finished(handedBack);
    }
}
