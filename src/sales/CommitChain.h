#pragma once

// The end of a sale: the chain of checks before an order is committed, the commit itself and
// the hand-over of its print data. Without widgets: what the chain shows and opens goes
// through a host (the main window), so the whole chain runs in tests as it runs at the till.
//
// The chain is re-entrant: every dialog it opens gets a continuation that runs the chain
// again from its first check with the same flags, so the commit happens only when every
// check passes in one run. The chain keeps no state between runs except what the dialogs and
// the data module change (payment rows, PinConfirmed, the lines' card flags).

#include "core/ServerResult.h"
#include "core/uCommon.h"
#include "platform/Currency.h"
#include "ui/FrameFactory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantHash>

#include <functional>

class TdmCards;
class TOrderDetail;

// The commit's options; a toggle that is hidden counts as off.
struct TCommitFlags {
    bool NeedAddressHardCopy = false;
    bool IsTestTicket = false;
    bool PrintTicket = false;
    bool SendMail = false;
};

// The steps of the chain, in order; the number is where a run ended.
enum class TCommitStep {
    None = 0,
    ProductProcessing = 1,
    NoOrder = 2,
    NoPaymentTypes = 3,
    MaxItems = 4,
    QuickVisitor = 5,
    PassWithoutVisitor = 6,
    PrintBlockage = 7,       // checked before any card, terminal or PIN money moves
    PinPortMissingForCards = 8,
    RebookCards = 9,
    RedeemCards = 10,
    Totals = 11,
    ExtraCash = 12,
    Cineville = 13,
    CloudTerminal = 14,
    SerialTerminal = 15,
    ValidateUnitCards = 16,
    AutoCharge = 17,
    Commit = 18
};

struct TCommitStop {
    TCommitStep Step = TCommitStep::None;
    QString Text;   // what the cashier was told (empty: nothing)
};

// What the chain needs of the window it runs on.
class ICommitChainHost {
public:
    virtual ~ICommitChainHost() = default;
    // The order panel waits for a product to discount or mark.
    virtual bool SelectProductForProcessingModus() const = 0;
    // The tag of the pressed hot payment button (button 2 when pressed, else button 1).
    virtual int HotButtonPaymentTypeId() const = 0;
    // The print toggle can be used (a printer is configured).
    virtual bool PrintToggleEnabled() const = 0;
    virtual QString Setting(const QString &name) const = 0;
    virtual bool HasRight(TRolls right) const = 0;
    virtual void ShowSimpleMessage(const QString &text) = 0;
    // Question mark, not bold, no alert frame, only OK.
    virtual void ShowTitledMessage(const QString &text, const QString &title) = 0;
    // OK runs onOk; cancel does nothing.
    virtual void ShowConfirm(const QString &text, const QString &title, const QString &okText,
                             std::function<void()> onOk) = 0;
    virtual void Notify(const QString &text, TNotificationType type) = 0;
    // Opens the dialog; onOk is its success continuation. False when no dialog of the kind
    // is built into this program.
    virtual bool OpenDialog(TMainDialogKind kind, const QVariantHash &args, std::function<void()> onOk) = 0;
    virtual void ShowBusy() = 0;
    virtual void HideBusy() = 0;
    // After a commit: print what the answer holds (the print toggle is pressed, or there is
    // an invoice), pass printing, and the screens reset for the next order.
    virtual bool PrintTogglePressed() const = 0;
    virtual void StartPrinting() = 0;
    virtual void ShowPassPrintingIfAny(int passId) = 0;
    virtual void ShowReservationNumber(const QString &text) = 0;
    virtual void ResetAfterCommit() = 0;
};

// The lines whose show is too far ahead to print their tickets now, as the cashier's text;
// empty when none is. A line is blocked when it has a blockage (minutes > 0), its show has
// not started, and the whole minutes until its start exceed the blockage.
struct TBlockageLine {
    QString TicketTypeName;
    QString GroupingTitle;
    int MinutesBlockagePrinting = 0;
    QDateTime ShowDateTimeStart;
};
QString PrintBlockageMessage(const QList<TBlockageLine> &lines, const QDateTime &now);

class TCommitChain {
public:
    explicit TCommitChain(ICommitChainHost &host) : fHost(host) {}

    // One run of the checks; ends with the commit when nothing stops it.
    TCommitStop Run(const TCommitFlags &flags);
    // The commit without the checks (collecting an order), after the print blockage.
    TCommitStop DoCommit(const TCommitFlags &flags);
    // The payment row of the hot payment type when the cashier entered none.
    void AddHotPaymentRow();

    // Where the last run ended.
    const TCommitStop &LastStop() const { return fLastStop; }

private:
    TCommitStop Stop(TCommitStep step, const QString &text = {});
    TCommitStop OpenOrStop(TCommitStep step, TMainDialogKind kind, const QVariantHash &args,
                           const TCommitFlags &flags, const QString &notBuiltText);
    QString CheckPrintBlockage() const;
    void CommitFinished(const TServerResult &result);

    ICommitChainHost &fHost;
    TCommitStop fLastStop;
    bool fCommitRunning = false;
};
