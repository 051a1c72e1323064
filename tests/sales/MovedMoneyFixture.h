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
        server->scriptStatus(QStringLiteral("CommitOrder"), 200, Notification::Error, QStringLiteral("Geweigerd."));
        splitPayAndCommit();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::processDeferredDeletes();
            return server->requestsFor("CommitOrder").size() == 1 && !window->IsBusyMaskShown()
                && !window->findChild<TFormPinExternal *>();
        }));
        ASSERT_EQ(fakeTerminal().chargedServiceIds.size(), 1);
        server->clearScripts();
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

    std::unique_ptr<PinTerminalSimulator> serialTerminal;
    // Who sells: the counter's cashier unless a test logs in someone with more rights.
    QString user = QStringLiteral("kassa");
};

} // namespace salestest
