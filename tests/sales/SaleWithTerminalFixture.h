#pragma once

// The logged-in main window with the real payment dialogs, a cloud terminal played by the fake
// server and a network printer on a loopback listener: a sale of two tickets paid in the
// payment dialog, 20,00 in cash and the rest on PIN.

#include "MainWindowFixture.h"

#include "payments/PaymentsRegistrations.h"
#include "payments/PrintOutput.h"
#include "payments/uFormPaymentTypes.h"
#include "sales/uFormMainSaleLayout.h"
#include "support/LoopbackPrinter.h"
#include "support/TerminalFixture.h"
#include "ui/uFormNumberPad.h"

#include <QLabel>
#include <QTest>

namespace salestest {

class SaleWithTerminal : public MainWindowFixture {
protected:
    static constexpr int Cash = 1;
    static constexpr int Pin = 2;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        terminal = std::make_unique<TerminalOnFakeServer>(*server);
        setting(QStringLiteral("ExternalPinUID"), QStringLiteral("V400m-346123456"));
        setting(QStringLiteral("PrinterTicketTypeId"), PrinterKind::BocaNetwork);
        setting(QStringLiteral("PrinterHorecaTypeId"), PrinterKind::None);
        setting(QStringLiteral("PrinterIpAddress"), QStringLiteral("127.0.0.1"));
        setting(QStringLiteral("PrinterIpPort"), printer.port());
        RegisterPaymentsFramesAndDialogs(factory);
        useAllTestFrames();
    }

    // The till pays PIN rows on the cloud terminal when the member has its key, else on the
    // serial terminal of the settings.
    void start(bool cloudTerminal, int tillId = 18, const QString &user = QStringLiteral("kassa"))
    {
        memberOption("AdyenApiKey", cloudTerminal ? TerminalOnFakeServer::kApiKey : QString());
        createWindow();
        window->resize(1448, 776);
        login(tillId, user);
    }

    void TearDown() override
    {
        terminal.reset();
        MainWindowFixture::TearDown();
    }

    TicketTypesFrame *ticketTypes() const { return frameOf<TicketTypesFrame>(TMainFrameKind::TicketTypes); }

    // Two tickets of this evening's show in a new order; the order's total.
    Currency sellTwoTickets()
    {
        loadEveningShow();
        ticketTypes()->Amount = 2;
        window->OrderAddItem(nullptr, true);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
        module->OrderCalcTotals();
        return module->CurrentSumSelectedOrderDetails;
    }

    TTLButton *typeButton(TfrmPaymentTypes *dialog, int paymentTypeId) const
    {
        return dialog->PaymentTypeButton(paymentTypeId);
    }

    // "Meer": the cash amount (20,00 unless given), the rest on PIN, then "OK + Betalen".
    void splitPayAndCommit(const QString &cash = QStringLiteral("20,00"))
    {
        ASSERT_FALSE(window->SaleScreen()->btnPaymentMore->isHidden());
        window->btnPaymentMoreClick();
        QPointer<TfrmPaymentTypes> dialog = window->findChild<TfrmPaymentTypes *>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->IsLoadDataBusy(); }));
        ASSERT_TRUE(typeButton(dialog, Cash));
        ASSERT_TRUE(typeButton(dialog, Pin));
        QTest::mouseClick(typeButton(dialog, Cash), Qt::LeftButton);
        QTest::mouseClick(dialog->btnEditAmount, Qt::LeftButton);
        auto *pad = dialog->findChild<TfrmEditNumber *>();
        ASSERT_TRUE(pad);
        pad->EditNumber->setText(cash);
        pad->DoOk();
        QTest::mouseClick(typeButton(dialog, Pin), Qt::LeftButton);
        ASSERT_TRUE(dialog->btnCommitOrder->isEnabled()) << dialog->lblTotal->text().toStdString();
        QTest::mouseClick(dialog->btnCommitOrder, Qt::LeftButton);
    }

    QList<FakeOrderPayment> paymentsOf(int orderId) const
    {
        QList<FakeOrderPayment> payments;
        for (const FakeOrderPayment &payment : server->state().orderPayments) {
            if (payment.orderId == orderId)
                payments.append(payment);
        }
        return payments;
    }

    FakeTerminal &fakeTerminal() { return server->state().terminal; }

    LoopbackPrinter printer;
    std::unique_ptr<TerminalOnFakeServer> terminal;
};

} // namespace salestest
