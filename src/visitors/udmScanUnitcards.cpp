/*
 * Runs one asynchronous card look-up per GetGiftCardInfo call against its own table. That table is
 * set up with the cards module's card-info design and calculated fields.
 */
#include "visitors/udmScanUnitcards.h"

#include "core/Helpers.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "visitors/CardRules.h"
#include "visitors/uDmGiftcardAndWallets.h"

#include <QPointer>

TdmScanUnitCards::TdmScanUnitCards(QObject *parent)
    : TdmBase(parent)
{
    TableCardInfo = new TVXRestFDMemTable(QStringLiteral("TableCardInfo"), this);
    TableCardInfo->setObjectName(QStringLiteral("TableCardInfo"));
    TableCardInfo->Configure(TdmCards::CardInfoDesign(), mainRestClient());
    TdmCards::SetCardInfoCalcFields(TableCardInfo);
    Loaded();
}

void TdmScanUnitCards::GetGiftCardInfo(const QString &Code, TOnResult OnGetGiftCardInfoFinished)
{
    // The trimmed code is both the one checked and the one sent.
    const QString code = Code.trimmed();
    const QString refusal = CardHeaderValueRefusal(code, QStringLiteral("De kaartcode"));
    if (!refusal.isEmpty()) {
        // Only the masked code is logged, and the completion gets the refusal as an error without
        // any request being made.
        Log(QStringLiteral("Wallet balance look-up refused: a control character in ") + MaskCardCode(code),
            LogLevel::Warning);
        if (OnGetGiftCardInfoFinished)
            OnGetGiftCardInfoFinished(TServerResult::MakeError(refusal));
        return;
    }
    // The parameters live on the table, so each call overwrites the values of the one before.
    TRestParams &params = TableCardInfo->RestRequestParams();
    params.SetValue(QStringLiteral("cardIdentifier"), code);
    params.SetValue(QStringLiteral("cardType"), GiftCardKindOrdinalText(TGiftCardKind::VeltrixWalletAsWallet));
    params.SetValue(QStringLiteral("paramStrings"), QString());
    if (RestClient *client = mainRestClient())
        TableCardInfo->RestRequest().Client = client;

    // The card-types table is disabled while the request runs and enabled again in the completion.
    MemTable *cardTypes = dmCards ? dmCards->TableAvailableCardTypes : nullptr;
    if (cardTypes)
        cardTypes->disableControls();
    QPointer<TdmScanUnitCards> self(this);
    TableCardInfo->RestRequestExecuteAsync(
        [self, cardTypes = QPointer<MemTable>(cardTypes), OnFinished = std::move(OnGetGiftCardInfoFinished)](
            const TServerResult &result) {
            if (!self)
                return;
            // Units come from the card types only after a successful look-up.
            if (!result.HasError() && dmCards)
                dmCards->ApplyCardTypeTo(self->TableCardInfo);
            if (cardTypes)
                cardTypes->enableControls();
            if (!OnFinished)
                return;
            if (result.HasError()) {
                OnFinished(result);
                return;
            }
            // On success the completion gets a copy made by CardLookupResultCopy, while errors
            // pass on the request's own result.
            OnFinished(CardLookupResultCopy(result));
        },
        true);
}
