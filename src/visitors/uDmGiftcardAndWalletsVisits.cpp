// The visit side of the cards module: registering, validating and cancelling visits and
// charges of partner cards for the order at the till.

#include "visitors/uDmGiftcardAndWallets.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "visitors/CardRules.h"

// Sends the visit and charge requests of partner cards for the order at the till. RegisterVisit,
// ValidateVisit, CancelVisit and CancelCharge each refuse an unsafe barcode through RefuseUnsafe
// before touching their table, then set that table's params and pass it here. RunVisitRequest adds
// the barcode as cardIdentifier, sends the request and logs a failure under the request's resource
// name. Afterwards RegisterVisit reads the visit id from its answer and ValidateVisit turns a
// non-success status code into an error; the cancel calls hand the result on unchanged.
void TdmCards::RunVisitRequest(TVXRestFDMemTable *table, const QString &barcode, TOnResult Result)
{
    table->RestRequestParams().SetValue(QStringLiteral("cardIdentifier"), barcode);
    BindClient(table);
    // The resource name is read before the request and captured, so the log line names the call
    // that failed.
    const QString resource = table->RestRequest().Resource;
    table->RestRequestExecuteAsync(
        [this, resource, barcode, Result = std::move(Result)](const TServerResult &result) {
            if (result.HasError())
                Log(resource + QStringLiteral(" for card ") + MaskCardCode(barcode) + QStringLiteral(" failed: ")
                        + result.Message,
                    LogLevel::Warning);
            if (Result)
                Result(result);
        },
        true);
}

void TdmCards::RegisterVisit(TGiftCardKind GiftcardKind, const QString &barcode, int showId,
                             TOnVisitRegistered Result)
{
    // finished is built first, so a refused barcode is also reported through it, with an empty
    // visit id.
    auto finished = [this, Result = std::move(Result)](const TServerResult &result) {
        // A refused registration must not hand on the visit id of an earlier one.
        const QString visitId = result.HasError() || DataSetIsEmpty(TableRegisterVisit)
                                    ? QString()
                                    : TableRegisterVisit->asString(QStringLiteral("VisitId"));
        if (Result)
            Result(result, visitId);
    };
    if (RefuseUnsafe(barcode, QStringLiteral("De kaartcode"), finished, QStringLiteral("RegisterCardVisit")))
        return;
    TRestParams &params = TableRegisterVisit->RestRequestParams();
    // Visit requests send the kind as its ordinal text.
    params.SetValue(QStringLiteral("cardType"), GiftCardKindOrdinalText(GiftcardKind));
    params.SetValue(QStringLiteral("showId"), showId);
    RunVisitRequest(TableRegisterVisit, barcode, finished);
}

void TdmCards::ValidateVisit(TGiftCardKind GiftcardKind, const QString &barcode, const QString &voucherId,
                             qint64 refpos, Currency chargeAmount, bool NeedsActivation, TOnResult Result)
{
    if (RefuseUnsafe(barcode, QStringLiteral("De kaartcode"), Result, QStringLiteral("ValidateGiftCard")))
        return;
    TRestParams &params = TableValidateVisit->RestRequestParams();
    params.SetValue(QStringLiteral("cardType"), GiftCardKindOrdinalText(GiftcardKind));
    // Without dmMain the order id is sent as 0.
    params.SetValue(QStringLiteral("orderId"), dmMain ? dmMain->CurrentOrderId() : 0);
    params.SetValue(QStringLiteral("voucherId"), voucherId);
    params.SetValue(QStringLiteral("refPos"), refpos);
    params.SetValue(QStringLiteral("chargeAmount"), CurrToInvariantStr(chargeAmount));
    // NeedsActivation travels inside paramStrings as one key=value text, with True or False as the
    // value.
    params.SetValue(QStringLiteral("paramStrings"),
                    QStringLiteral("NeedsActivation=") + (NeedsActivation ? QStringLiteral("True") : QStringLiteral("False")));
    RunVisitRequest(TableValidateVisit, barcode, [this, GiftcardKind, Result = std::move(Result)](
                                                     const TServerResult &result) {
        TServerResult outcome = result;
        // The status of a refused request is not this validation's: only a good answer is read.
        // Museum cards answer with their own codes, which are never refusals.
        if (!result.HasError() && GiftcardKind != TGiftCardKind::InterSolveGiftCardMusea
            && !DataSetIsEmpty(TableValidateVisit)) {
            const int code = TableValidateVisit->asInteger(QStringLiteral("Code"));
            // Both 0 and 200 count as success. A code of 404, for example, turns the result into
            // an error with the row's Description as its message.
            if (code != 0 && code != 200) {
                outcome.SetNotificationType(TNotificationType::Error);
                outcome.Message = TableValidateVisit->asString(QStringLiteral("Description"));
            }
        }
        if (Result)
            Result(outcome);
    });
}

void TdmCards::CancelVisit(TGiftCardKind GiftcardKind, const QString &barcode, int showId, const QString &visitId,
                           TOnResult Result)
{
    if (RefuseUnsafe(barcode, QStringLiteral("De kaartcode"), Result, QStringLiteral("CancelVisitCard")))
        return;
    TRestParams &params = TableCancelVisit->RestRequestParams();
    params.SetValue(QStringLiteral("cardType"), GiftCardKindOrdinalText(GiftcardKind));
    params.SetValue(QStringLiteral("showId"), showId);
    params.SetValue(QStringLiteral("visitId"), visitId);
    RunVisitRequest(TableCancelVisit, barcode, std::move(Result));
}

void TdmCards::CancelCharge(TGiftCardKind GiftcardKind, const QString &barcode, const QString &refPos,
                            TOnResult Result)
{
    if (RefuseUnsafe(barcode, QStringLiteral("De kaartcode"), Result, QStringLiteral("CancelGiftCardPurchase")))
        return;
    TRestParams &params = TableCancelCharge->RestRequestParams();
    params.SetValue(QStringLiteral("cardType"), GiftCardKindOrdinalText(GiftcardKind));
    // The charge's refPos is sent in the orderId parameter.
    params.SetValue(QStringLiteral("orderId"), refPos);
    RunVisitRequest(TableCancelCharge, barcode, std::move(Result));
}
