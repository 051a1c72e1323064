#pragma once

// The whole window with money that moved on the till's open order: a cloud terminal's unknown
// outcome, a serial terminal that fell silent, a PIN payment taken whose commit the server
// refused, a gift card charged whose commit the server refused.

#include "SaleWithTerminalFixture.h"

#include "DemoProgramme.h"
#include "DemoVisitors.h"
#include "FakeOrders.h"
#include "payments/PinTerminalSimulator.h"
#include "payments/uFormPinExternal.h"
#include "payments/uFrmPin.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uFormGiftCardAutoCharge.h"

#include "platform/Log.h"
#include "ui/uSimpleTextDialog.h"
#include <QFile>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace salestest {

enum class MovedBy { CloudUnknown, SerialUnknown, TakenPinCommitRefused, CardChargedCommitRefused };

inline const char *movedByName(MovedBy by)
{
    switch (by) {
    case MovedBy::CloudUnknown: return "CloudUnknown";
    case MovedBy::SerialUnknown: return "SerialUnknown";
    case MovedBy::TakenPinCommitRefused: return "TakenPinCommitRefused";
    case MovedBy::CardChargedCommitRefused: return "CardChargedCommitRefused";
    }
    return "";
}

// The guard's texts name the road back: the payment dialog's "Terugboeken".
inline const QString PinText = QStringLiteral("Er is al betaald met de pinterminal. Rond de bestelling af of boek de "
                                              "betaling terug: kies \"Meer\" en dan \"Terugboeken\" bij de betaling.");
inline const QString CardText = QStringLiteral("Er is al betaald met een cadeaukaart of wallet. Rond de bestelling af of "
                                               "boek de betaling terug: kies \"Meer\" en dan \"Terugboeken\" bij de "
                                               "betaling.");
inline const QString GiftCard = QStringLiteral("VXW-AUTO-0001");

// What the till holds of one payment row.
struct PaymentRowState {
    int paymentTypeId = 0;
    Currency amount;
    bool complete = false;
    bool unknown = false;
    bool operator==(const PaymentRowState &) const = default;
};

// What changes or replaces an order on the server, or moves money.
inline const QStringList OrderSteps = {QStringLiteral("DiscardOrder"),       QStringLiteral("DiscardOrderItems"),
                                QStringLiteral("GetOrderDetails"),    QStringLiteral("CommitOrder"),
                                QStringLiteral("BookbackOrderItems"), QStringLiteral("ChargeGiftCard"),
                                QStringLiteral("sync")};

// The resource a recorded request asked for.
inline QString resourceOf(const RecordedRequest &request)
{
    return request.path.section(u'/', -1);
}

class MovedMoneyGuard : public SaleWithTerminal {
protected:
    void TearDown() override
    {
        OnAutoChargeDone = nullptr;
        SaleWithTerminal::TearDown();
    }

    // Sells two tickets and lets money move the given way; the order stays open on the till.
    void letMoneyMove(MovedBy by)
    {
        switch (by) {
        case MovedBy::CloudUnknown: return cloudChargesAndItsOutcomeIsLost();
        case MovedBy::SerialUnknown: return serialTakesTheRequestAndFallsSilent();
        case MovedBy::TakenPinCommitRefused: return pinPaidAndTheCommitRefused();
        case MovedBy::CardChargedCommitRefused: return cardChargedAndTheCommitRefused();
        }
    }

    // The demo's scenario: the terminal charges 1,14 and its answer is lost.
    void cloudChargesAndItsOutcomeIsLost()
    {
        start(true, 18, user);
        const Currency total = sellTwoTickets();
        fakeTerminal().demoLostAnswerCents = QStringLiteral("14");
        splitPayAndCommit((total - Currency::fromCents(114)).toDutchNumberText());
        QPointer<TFormPinExternal> pin;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            pin = window->findChild<TFormPinExternal *>();
            return pin && pin->btnRetryPayment->isVisible();
        }));
        ASSERT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
        // The cashier gives up on the question for now ("Annuleren").
        QTest::mouseClick(pin->btnNo, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { testsupport::processDeferredDeletes(); return !pin; }));
    }

    void serialTakesTheRequestAndFallsSilent()
    {
        serialTerminal = std::make_unique<PinTerminalSimulator>();
        setting(QStringLiteral("PIN_COM_Port"), serialTerminal->path());
        setting(QStringLiteral("PinAckTimeoutMs"), 300);
        setting(QStringLiteral("PinAnswerTimeoutMs"), 600);
        setting(QStringLiteral("PinInterByteTimeoutMs"), 200);
        start(false, 18, user);
        sellTwoTickets();
        serialTerminal->setScript({{QByteArray(1, PinCtap::ACK)}, {}, {}});
        splitPayAndCommit();
        QPointer<TFrmPin> pin;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            pin = window->findChild<TFrmPin *>();
            return pin && !pin->Running() && pin->btnYes->isVisible();
        }));
        ASSERT_EQ(serialTerminal->requests().size(), 1);
        QTest::mouseClick(pin->btnYes, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { testsupport::processDeferredDeletes(); return !pin; }));
    }

    void pinPaidAndTheCommitRefused()
    {
        start(true, 18, user);
        sellTwoTickets();
        splitPayAndTheCommitRefused();
        ASSERT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
        server->clearScripts();
    }

    // "Meer", 20,00 cash and the rest by PIN, "OK + Betalen": the PIN dialog runs, and the server
    // refuses the commit.
    void splitPayAndTheCommitRefused()
    {
        server->scriptStatus(QStringLiteral("CommitOrder"), 200, Notification::Error, QStringLiteral("Geweigerd."));
        splitPayAndCommit();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::processDeferredDeletes();
            return server->requestsFor("CommitOrder").size() == 1 && !window->IsBusyMaskShown()
                && !window->findChild<TFormPinExternal *>();
        }));
    }

    void cardChargedAndTheCommitRefused()
    {
        cards = std::make_unique<TdmCards>();
        RegisterVisitorsFramesAndDialogs(factory);
        useAllTestFrames();
        addGiftCard(server->state(), GiftCard);
        start(false, 19, user);  // a till without a PIN terminal
        ASSERT_TRUE(payWithGiftCard(*module, GiftCard, sellTwoTickets()));
        server->scriptStatus(QStringLiteral("CommitOrder"), 200, Notification::Error, QStringLiteral("Geweigerd."));
        window->CommitCurrentOrder();
        ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestsFor("CommitOrder").size() == 1 && !window->IsBusyMaskShown(); }));
        ASSERT_EQ(server->state().cards.chargeCount(GiftCard), 1);
        server->clearScripts();
        if (QPointer<TfrmGiftcardAutoCharge> dialog = window->findChild<TfrmGiftcardAutoCharge *>()) {
            dialog->close();
            ASSERT_TRUE(testsupport::waitUntil([&] { testsupport::processDeferredDeletes(); return !dialog; }));
        }
    }

    QList<PaymentRowState> paymentRows() const
    {
        QList<PaymentRowState> rows;
        const MemTable &table = *module->TableOrderPaymentTypes;
        for (int row = 0; table.isActive() && row < table.recordCount(); ++row) {
            rows.append({table.valueAt(row, QStringLiteral("PaymentTypeId")).toInt(),
                         table.valueAt(row, QStringLiteral("Amount")).value<Currency>(),
                         table.valueAt(row, QStringLiteral("ExtenalIsComplete")).toBool(),
                         table.valueAt(row, QStringLiteral("ExternalChargeUnknown")).toBool()});
        }
        return rows;
    }

    // Closes whatever message dialog a step left over the window.
    void closeMessages()
    {
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
    }

    // Closes those and answers every message box left open.
    void settleMessages()
    {
        closeMessages();
        while (boxes.AnswerPending(TMessageBoxAnswer::Ok)) {
        }
    }

    std::unique_ptr<PinTerminalSimulator> serialTerminal;
    // Who sells: the counter's cashier unless a test logs in someone with more rights.
    QString user = QStringLiteral("kassa");
};

// The guard's fixture with the log written to a folder of its own, and the payment dialog's
// road: "Meer", then the first cell of a row whose money moved.
class MovedMoneyBookBack : public MovedMoneyGuard {
protected:
    void SetUp() override
    {
        MovedMoneyGuard::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        Log::init(logFolder.path(), QStringLiteral("bookback-test"));
    }

    void TearDown() override
    {
        Log::shutdown();
        MovedMoneyGuard::TearDown();
    }

    QString logText() const
    {
        Log::flush();
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // "Meer" opens the payment dialog over the window.
    TfrmPaymentTypes *openPaymentDialog()
    {
        window->btnPaymentMoreClick();
        TfrmPaymentTypes *dialog = window->findChild<TfrmPaymentTypes *>();
        EXPECT_TRUE(dialog);
        if (dialog) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->IsLoadDataBusy(); }));
        }
        return dialog;
    }

    // The first row whose money moved, as the dialog's grid shows it; -1 when none.
    int movedRow() const
    {
        const MemTable &rows = *module->TableOrderPaymentTypes;
        for (int row = 0; rows.isActive() && row < rows.recordCount(); ++row) {
            if (PaymentRowHoldsMovedMoney(rows, row))
                return row;
        }
        return -1;
    }

    // A click on the row's first cell, through the grid's own viewport.
    static void clickFirstCell(TfrmPaymentTypes *dialog, int row)
    {
        QTableView *grid = dialog->DataGridOrderPayments;
        const int column = grid->horizontalHeader()->logicalIndex(0);
        const QModelIndex index = grid->model()->index(row, column);
        ASSERT_EQ(index.data().toString(), QStringLiteral("Terugboeken"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    QStringList popupTexts() const
    {
        QStringList texts;
        for (TSimpleTextDialog *dialog : window->findChildren<TSimpleTextDialog *>())
            texts << dialog->Text();
        return texts;
    }

    QTemporaryDir logFolder;
};

} // namespace salestest
