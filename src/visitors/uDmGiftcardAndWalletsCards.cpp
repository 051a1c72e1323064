// The card side of the cards module: card types, look-up with the card's owner, save,
// creation and the products of a wallet type.

#include "visitors/uDmGiftcardAndWallets.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "platform/Clock.h"
#include "platform/OrderedJson.h"
#include "visitors/CardRules.h"

#include <QJsonObject>

// Looks up gift and wallet cards on the server and keeps the answer in TableCardInfo, which the
// other methods here read. ApplyCardTypeTo fills unit and recharge fields on that row from
// TableAvailableCardTypes, and LoadVisitor fetches the card's owner into TableVisitor.
// CurrentCardInfo turns the row back into a TGiftCardInfo, which SaveCard passes to SendCard. Each
// request follows the same order: set params on the table, BindClient, then
// RestRequestExecuteAsync with a callback that hands the TServerResult on. Because the tables are
// shared members, a new look-up or save overwrites the data of the previous one.
bool TdmCards::RefuseUnsafe(const QString &value, const QString &what, const TOnResult &Result,
                            const QString &logLine)
{
    // CardHeaderValueRefusal gives an empty text for an acceptable value; any other text is the
    // refusal message passed to the caller.
    const QString refusal = CardHeaderValueRefusal(value, what);
    if (refusal.isEmpty())
        return false;
    // The value is masked before it is logged, so the log never holds the full card code.
    Log(logLine + QStringLiteral(" refused: a control character in ") + MaskCardCode(value), LogLevel::Warning);
    if (Result)
        Result(TServerResult::MakeError(refusal));
    // True tells the caller to stop: the callback, if any, already has the error, and no request
    // has been started.
    return true;
}

void TdmCards::GetGiftCardTypes(TGiftCardKind GiftcardKind, TOnResult Result)
{
    // The kind is sent as its ordinal text here, while GetGiftCardInfo and SendCard send
    // GiftCardKindName under the same parameter name.
    TableAvailableCardTypes->RestRequestParams().SetValue(QStringLiteral("cardType"),
                                                          GiftCardKindOrdinalText(GiftcardKind));
    BindClient(TableAvailableCardTypes);
    // The loaded types stay in TableAvailableCardTypes, where ApplyCardTypeTo and LookUpForPayment
    // find amountPerUnit by Id.
    TableAvailableCardTypes->RestRequestExecuteAsync(
        [Result = std::move(Result)](const TServerResult &result) {
            if (Result)
                Result(result);
        },
        true);
}

void TdmCards::GetGiftCardInfo(TGiftCardKind GiftcardKind, const QString &Code, bool LoadLocalVisitor,
                               TOnResult OnGetGiftCardInfoFinished)
{
    // Trimming comes first, so the code that is checked, sent and masked in the log is the same
    // text.
    const QString code = Code.trimmed();
    if (RefuseUnsafe(code, QStringLiteral("De kaartcode"), OnGetGiftCardInfoFinished, QStringLiteral("Card look-up")))
        return;

    TRestParams &params = TableCardInfo->RestRequestParams();
    params.SetValue(QStringLiteral("cardIdentifier"), code);
    params.SetValue(QStringLiteral("cardType"), GiftCardKindName(GiftcardKind));
    // paramStrings is reset to empty on every look-up, so whatever the table's params held before
    // is overwritten.
    params.SetValue(QStringLiteral("paramStrings"), QString());

    // These tables have their controls disabled while the look-up runs, and both outcomes of the
    // callback enable them again. The list is captured by value, so the callback restores exactly
    // the same tables.
    const QList<MemTable *> quiet = {TableAvailableCardTypes, TableProductsOnWalletType, TableSaveCard,
                                     TableInterSolveVouchers};
    for (MemTable *table : quiet)
        table->disableControls();
    // Closing the vouchers table here means a previous card's vouchers do not stay in it while
    // this card loads.
    TableInterSolveVouchers->close();

    BindClient(TableCardInfo);
    TableCardInfo->RestRequestExecuteAsync([this, quiet, code, LoadLocalVisitor,
                                            OnFinished = std::move(OnGetGiftCardInfoFinished)](
                                               const TServerResult &result) {
        if (result.HasError()) {
            // The card of the previous look-up stays; the callers clear or ignore it.
            for (MemTable *table : quiet)
                table->enableControls();
            Log(QStringLiteral("Card look-up of ") + MaskCardCode(code) + QStringLiteral(" failed: ") + result.Message,
                LogLevel::Warning);
            if (OnFinished)
                OnFinished(result);
            return;
        }
        QString error;
        // A failed voucher refresh is only logged; the look-up still goes on as a success.
        if (!m_vouchersFromCardInfo->UpdateDataSet(&error))
            Log(QStringLiteral("Card look-up: vouchers: ") + error, LogLevel::Error);
        // Card type values are applied before the caller is told, so a card of a known type
        // already carries TotalUnitsLeft, isRechargable and AmountPerUnit.
        ApplyCardType();
        for (MemTable *table : quiet)
            table->enableControls();

        // The copy is captured by value, because the owner load finishes later than this callback.
        const TServerResult copy = CardLookupResultCopy(result);
        if (!LoadLocalVisitor) {
            if (OnFinished)
                OnFinished(copy);
            return;
        }
        // With LoadLocalVisitor, the caller is told only after the owner request ends, whatever
        // its outcome, since LoadVisitor ignores that result.
        LoadVisitor([copy, OnFinished] {
            if (OnFinished)
                OnFinished(copy);
        });
    }, true);
}

void TdmCards::ApplyCardType()
{
    ApplyCardTypeTo(TableCardInfo);
}

// Writes TotalUnitsLeft, isRechargable and AmountPerUnit on the current row of the given table,
// taken from the type row whose Id equals the card's typeId. It takes the table as a parameter, so
// any table with these fields can be given the same treatment.
void TdmCards::ApplyCardTypeTo(MemTable *cardInfo) const
{
    // Without the member's wallets or the card types, the card stays as the server sent it.
    if (!MemberHasVeltrixWallet() || DataSetIsEmpty(TableAvailableCardTypes) || DataSetIsEmpty(cardInfo))
        return;
    const int row = TableAvailableCardTypes->findRow({QStringLiteral("Id")},
                                                     {cardInfo->asInteger(QStringLiteral("typeId"))});
    // A card whose typeId is not among the loaded types is left as it is.
    if (row < 0)
        return;
    const int amountPerUnit = TableAvailableCardTypes->valueAt(row, QStringLiteral("amountPerUnit")).toInt();
    const bool rechargeable = TableAvailableCardTypes->valueAt(row, QStringLiteral("additionalPaymentAllowed")).toBool();
    // All three fields are written in one edit and post on the current row.
    cardInfo->edit();
    cardInfo->setValue(QStringLiteral("TotalUnitsLeft"),
                       CardUnitsLeft(cardInfo->asCurrency(QStringLiteral("currentBalance")), amountPerUnit));
    cardInfo->setValue(QStringLiteral("isRechargable"), rechargeable);
    cardInfo->setValue(QStringLiteral("AmountPerUnit"), amountPerUnit);
    cardInfo->post();
}

void TdmCards::LoadVisitor(std::function<void()> OnFinished)
{
    // An empty card table or a card without an owner gives 0, which skips the request.
    const int visitorId = DataSetIsEmpty(TableCardInfo) ? 0 : TableCardInfo->asInteger(QStringLiteral("vxVisitorId"));
    // The owner of an earlier card must never show with this one, nor stay after a failed load.
    TableVisitor->close();
    if (visitorId <= 0) {
        if (OnFinished)
            OnFinished();
        return;
    }
    TableVisitor->RestRequestParams().SetValue(QStringLiteral("visitorId"), visitorId);
    BindClient(TableVisitor);
    // The result is not passed on: OnFinished runs the same way after a failed owner load.
    TableVisitor->RestRequestExecuteAsync(
        [OnFinished = std::move(OnFinished)](const TServerResult &) {
            if (OnFinished)
                OnFinished();
        },
        true);
}

// Copies the current row of TableCardInfo field by field into a TGiftCardInfo. code is not read
// from the row and keeps its default, which SaveCard fills in. Callers need a loaded card;
// SaveCard checks for one.
TGiftCardInfo TdmCards::CurrentCardInfo() const
{
    const MemTable &t = *TableCardInfo;
    TGiftCardInfo card;
    card.Id = t.asString(QStringLiteral("Id"));
    card.typeId = t.asInteger(QStringLiteral("typeId"));
    card.vxProductId = t.asInteger(QStringLiteral("vxProductId"));
    card.voucherId = t.asString(QStringLiteral("voucherId"));
    card.vxVisitorId = t.asInteger(QStringLiteral("vxVisitorId"));
    card.refPos = t.asLargeInt(QStringLiteral("refPos"));
    card.minActivationValue = t.asCurrency(QStringLiteral("minActivationValue"));
    card.maxActivationValue = t.asCurrency(QStringLiteral("maxActivationValue"));
    card.minReloadValue = t.asCurrency(QStringLiteral("minReloadValue"));
    card.maxReloadValue = t.asCurrency(QStringLiteral("maxReloadValue"));
    card.maxDevalueAmount = t.asCurrency(QStringLiteral("maxDevalueAmount"));
    card.cardStatusDescription = t.asString(QStringLiteral("cardStatusDescription"));
    card.message = t.asString(QStringLiteral("message"));
    card.isRechargable = t.asBoolean(QStringLiteral("isRechargable"));
    card.needsActivation = t.asBoolean(QStringLiteral("needsActivation"));
    card.Name = t.asString(QStringLiteral("name"));
    card.tagDecimal = t.asFloat(QStringLiteral("tagDecimal"));
    card.hasVouchers = t.asBoolean(QStringLiteral("hasVouchers"));
    card.currentBalance = t.asCurrency(QStringLiteral("currentBalance"));
    // A null birthDay or validUntil is passed on as an invalid QDateTime, so the receiver can tell
    // a missing date from a set one.
    card.birthDay = t.isNull(QStringLiteral("birthDay")) ? QDateTime() : t.asDateTime(QStringLiteral("birthDay"));
    card.validUntil = t.isNull(QStringLiteral("validUntil")) ? QDateTime() : t.asDateTime(QStringLiteral("validUntil"));
    return card;
}

void TdmCards::SaveCard(TGiftCardKind GiftcardKind, const QString &Code, TOnResult Result)
{
    // With no card loaded there is nothing to save, and no request is made.
    if (DataSetIsEmpty(TableCardInfo)) {
        // Critical, the first severity: it counts as an error.
        if (Result)
            Result(TServerResult::MakeError(QStringLiteral("No card."), TNotificationType::Critical));
        return;
    }
    // The saved card is the loaded row as it stands now, including any type values ApplyCardTypeTo
    // wrote, plus the trimmed Code.
    TGiftCardInfo card = CurrentCardInfo();
    card.code = Code.trimmed();
    SendCard(GiftcardKind, card, std::move(Result));
}

void TdmCards::CreateCard(TGiftCardKind GiftcardKind, const QString &Code, int TypeId,
                          const QDateTime &defaultValidUntil, TOnResult Result)
{
    // Unlike SaveCard, this needs no loaded card, and Code is handed on as given.
    SendCard(GiftcardKind, NewGiftCardInfo(Code, TypeId, defaultValidUntil, Clock::now()), std::move(Result));
}

void TdmCards::SendCard(TGiftCardKind GiftcardKind, const TGiftCardInfo &card, TOnResult Result)
{
    TRestParams &params = TableSaveCard->RestRequestParams();
    params.SetValue(QStringLiteral("cardType"), GiftCardKindName(GiftcardKind));
    // The card travels as one JSON text inside a request parameter.
    params.SetValue(QStringLiteral("giftCardInfo"), QString::fromUtf8(toJsonBody(GiftCardInfoToJson(card))));
    BindClient(TableSaveCard);
    TableSaveCard->RestRequestExecuteAsync(
        [this, code = card.code, Result = std::move(Result)](const TServerResult &result) {
            if (result.HasError()) {
                Log(QStringLiteral("Card save of ") + MaskCardCode(code) + QStringLiteral(" failed: ") + result.Message,
                    LogLevel::Warning);
            } else if (TableSaveCard->RestResponse().Json().object().value(QStringLiteral("giftCard")).isObject()) {
                // Only an answer that carries the card replaces it: an answer without one must
                // not leave the dialogs without the card they just saved.
                QString error;
                // If the refresh fails, the error is only logged, and the caller still gets the
                // server's result.
                if (!m_cardInfoFromSave->UpdateDataSet(&error))
                    Log(QStringLiteral("Card save: card: ") + error, LogLevel::Error);
            }
            if (Result)
                Result(result);
        },
        true);
}

void TdmCards::GetProductsOnWalletType(int walletTypeId, TOnResult Result)
{
    // The products stay in TableProductsOnWalletType for the caller to read; only the result is
    // passed back.
    TableProductsOnWalletType->RestRequestParams().SetValue(QStringLiteral("walletTypeId"), walletTypeId);
    BindClient(TableProductsOnWalletType);
    TableProductsOnWalletType->RestRequestExecuteAsync(
        [Result = std::move(Result)](const TServerResult &result) {
            if (Result)
                Result(result);
        },
        true);
}

void TdmCards::LookUpForPayment(TGiftCardKind GiftcardKind, const QString &Code, TCardLookupDone done)
{
    GetGiftCardInfo(GiftcardKind, Code, true, [this, done = std::move(done)](const TServerResult &result) {
        TCardLookupAnswer answer;
        // The owner is always loaded first. Any server message counts as a failure, even when
        // there is no error, and so does an empty card table; with no message the fixed fallback
        // text is used.
        if (result.HasError() || !result.Message.isEmpty() || DataSetIsEmpty(TableCardInfo)) {
            answer.Failed = true;
            answer.FailText = result.Message.isEmpty() ? QStringLiteral("Kaart niet gevonden.") : result.Message;
        } else {
            const MemTable &card = *TableCardInfo;
            answer.TypeId = card.asInteger(QStringLiteral("typeId"));
            answer.CurrentBalance = card.asCurrency(QStringLiteral("currentBalance"));
            answer.NeedsActivation = card.asBoolean(QStringLiteral("needsActivation"));
            answer.CardIsUsable = card.asBoolean(QStringLiteral("cardIsUsable"));
            answer.ValidUntil = card.asDateTime(QStringLiteral("validUntil"));
            answer.IsRechargable = card.asBoolean(QStringLiteral("isRechargable"));
            answer.Message = card.asString(QStringLiteral("message"));
            // Type fields are read only when the types are loaded and one matches. Otherwise
            // TypeKnown is false and TypeAmountPerUnit keeps its default.
            const int typeRow = DataSetIsEmpty(TableAvailableCardTypes)
                                    ? -1
                                    : TableAvailableCardTypes->findRow({QStringLiteral("Id")}, {answer.TypeId});
            answer.TypeKnown = typeRow >= 0;
            if (answer.TypeKnown)
                answer.TypeAmountPerUnit =
                    TableAvailableCardTypes->valueAt(typeRow, QStringLiteral("amountPerUnit")).toInt();
        }
        if (done)
            done(answer);
    });
}
