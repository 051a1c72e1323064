/*
 * Formats a wallet button's balance text and style, serialises one pass for the update request,
 * picks the pass status a save sends, and holds the fixed list of pass documents.
 */
#include "visitors/WalletsAndPassesRules.h"

#include "platform/OrderedJson.h"
#include "platform/ServerDateTime.h"

QString WalletBalanceText(const TUpdateWalletButtonMessage &balance)
{
    // A look-up error wins over any balance; after that, unit cards count units in singular or
    // plural, and other cards show money.
    if (!balance.ErrorMsg.isEmpty())
        return balance.ErrorMsg;
    if (balance.IsUnitCard) {
        if (balance.NumberUnitsLeft == 1)
            return QStringLiteral("Tegoed: %1 strip").arg(balance.NumberUnitsLeft);
        return QStringLiteral("Tegoed: %1 strippen").arg(balance.NumberUnitsLeft);
    }
    return QStringLiteral("Tegoed: ") + balance.Money.toDisplayText();
}

bool WalletBalanceIsError(const TUpdateWalletButtonMessage &balance)
{
    return !balance.IsValid || (balance.NumberUnitsLeft == 0 && balance.Money.isZero());
}

QByteArray UpdatePassBody(const TPassUpdate &pass)
{
    OrderedJson json;
    json["Id"] = pass.Id;
    // Only the barcode is trimmed; notes go as typed.
    json["Barcode"] = toStd(pass.Barcode.trimmed());
    json["PasStatus"] = pass.PasStatus;
    json["NoExpirationDate"] = pass.NoExpirationDate;
    json["Notes"] = toStd(pass.Notes);
    json["ValidFrom"] = toStd(formatServerDateTime(pass.ValidFrom));
    json["ValidTo"] = toStd(formatServerDateTime(pass.ValidTo));
    return toJsonBody(json);
}

bool PassStatusIsKnown(int status)
{
    return status == 0 || status == 10;
}

int PassStatusToSave(int loadedStatus, bool switchOnAtLoad, bool switchOn)
{
    // Example: a status loaded as 5 with the switch off and left off sends 5; switched on, it
    // sends 10; a status loaded as 10 and switched off sends 0.
    if (!PassStatusIsKnown(loadedStatus) && switchOn == switchOnAtLoad)
        return loadedStatus;
    return switchOn ? 10 : 0;
}

const QList<TPassTemplate> &PassTemplates()
{
    using R = QPdfDocumentRenderOptions::Rotation;
    // Built once on first call; the returned reference stays valid for the rest of the run.
    static const QList<TPassTemplate> templates = {
        {QStringLiteral("Machtigingsformulier"), 3, QStringLiteral("Machtiging"), R::None},
        {QStringLiteral("Pas"), 1, QStringLiteral("Pas"), R::Clockwise270},
        {QStringLiteral("Tijdelijk pas"), 2, QStringLiteral("Tijdelijke pas"), R::None},
    };
    return templates;
}
