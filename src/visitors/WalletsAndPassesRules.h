#pragma once

// The rules of the wallets-and-passes frame, the pass editor and pass printing that need no
// widget: a wallet button's balance text and look, the "UpdatePass" body, the status a save
// sends, and the three pass documents.

#include "core/uCommon.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPdfDocumentRenderOptions>
#include <QString>

// "Tegoed: 1 strip", "Tegoed: 3 strippen", "Tegoed: € 12,50", or the look-up's error.
QString WalletBalanceText(const TUpdateWalletButtonMessage &balance);
// The button's labels take the error style: an unusable card, or nothing left on it.
bool WalletBalanceIsError(const TUpdateWalletButtonMessage &balance);

// One pass as "UpdatePass" sends it.
struct TPassUpdate {
    int Id = 0;
    QString Barcode;
    int PasStatus = 0;
    bool NoExpirationDate = false;
    QString Notes;
    QDateTime ValidFrom;
    QDateTime ValidTo;
};

// The pass as one JSON object in the server's member order, every character outside ASCII and
// every control character as a \u escape; dates as the server's wall-clock text.
QByteArray UpdatePassBody(const TPassUpdate &pass);

// The editor knows two statuses: 0 (blocked) and 10 (valid). A status it does not know is
// sent back unchanged unless the cashier moved the switch; only a deliberate change becomes
// 0 or 10.
int PassStatusToSave(int loadedStatus, bool switchOnAtLoad, bool switchOn);
bool PassStatusIsKnown(int status);

// The documents of a pass that pass printing offers.
struct TPassTemplate {
    QString ButtonText;
    int Number = 0;
    QString ViewerTitle;
    QPdfDocumentRenderOptions::Rotation Rotation = QPdfDocumentRenderOptions::Rotation::None;
};
const QList<TPassTemplate> &PassTemplates();
