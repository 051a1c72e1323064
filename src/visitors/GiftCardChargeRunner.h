#pragma once

// The automatic charging of the cards an order uses, just before its commit: a cinema voucher
// or a wallet used as a gift card per payment row, or one unit of a wallet used as a unit card
// per order line. Without widgets; the dialog shows what it reports.
//
// A run takes a snapshot of the rows that still need their charge (by row id), then charges
// them one at a time, each after the answer of the one before. A clear answer decides: the
// row's flag is set, or the run stops on the server's refusal. A charge without a clear answer
// (time-out, dropped connection, another status, an unreadable answer) may have gone through:
// the row is marked, the run stops, and a later run never sends it again before the cashier
// said whether the card was charged.

#include "core/uCommon.h"
#include "platform/Currency.h"
#include "visitors/GiftCardChargeRules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class MemTable;

struct TChargeRow {
    qint64 Id = 0;             // payment row Id or OrderItemId
    QString Code;              // the card's code (ExternalRef1)
    Currency Amount;           // what one charge takes
    int UnitCents = 0;         // unit lines: the unit's amount in cents
    bool OutcomeUnknown = false;
};

class TGiftCardChargeRunner : public QObject {
    Q_OBJECT
public:
    // BioscoopBon and VeltrixWalletAsWallet charge payment rows of `externalType`;
    // VeltrixWalletAsUnit charges unit lines.
    TGiftCardChargeRunner(TGiftCardKind kind, int externalType, QObject *parent = nullptr);

    std::function<void(const QString &block)> OnCharged;        // one status block per card
    std::function<void(const QString &message)> OnError;        // the run has stopped
    // A row whose earlier charge has no known outcome: the run waits for ResolveUnknown.
    std::function<void(const QString &question)> OnAskUnknown;
    std::function<void(bool success)> OnDone;                   // once per run
    int TimeoutMs = 30000;

    bool IsUnitRun() const { return fKind == TGiftCardKind::VeltrixWalletAsUnit; }
    // The rows of dmMain's tables this run charges, in table order.
    QList<TChargeRow> MatchingRows() const;

    void Start();
    // The cashier's answer to OnAskUnknown: the card was charged (the row is complete, nothing
    // is sent) or it was not (it is charged now).
    void ResolveUnknown(bool wasCharged);
    // Ends a run that waits for the cashier (the dialog closed): nothing more is sent.
    void Abandon();
    bool IsRunning() const { return fRunning; }
    bool IsWaitingForCashier() const { return fWaiting; }

private:
    MemTable *SourceTable() const;
    QString IdField() const;
    // The live row of the id, still needing its charge; false when it no longer does.
    bool StillNeedsCharge(qint64 id) const;
    void SetRowFlags(qint64 id, const QList<QPair<QString, QVariant>> &values);
    void Next();
    void Send(const TChargeRow &row);
    void Answered(const TChargeRow &row, const TChargeAnswer &answer);
    void Finish(bool success);

    TGiftCardKind fKind;
    int fExternalType = 0;
    QList<TChargeRow> fRows;
    int fIndex = 0;
    bool fRunning = false;
    bool fWaiting = false;
};
