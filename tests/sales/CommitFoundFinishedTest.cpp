// The main window after a commit whose answer was lost although the server sold the order:
// the till says so plainly, holds the finished order the server holds, takes no money again,
// and offers to print the tickets again through collecting.

#include "MainWindowFixture.h"
#include "core/Helpers.h"
#include "sales/uFormMainSaleLayout.h"
#include "ui/uSimpleTextDialog.h"

#include <QTest>

using testsupport::waitUntil;

namespace salestest {
namespace {

class CommitFoundFinished : public MainWindowFixture {};

TEST_F(CommitFoundFinished, TheCashierIsToldTheOrderIsSoldAndCanPrintItsTicketsAgain)
{
    useAllTestFrames();
    createWindow();
    window->resize(1448, 776);
    login(19);  // a till without a PIN terminal: the pay button commits at once

    loadEveningShow();
    window->OrderAddItem(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown() && module->CurrentOrderId() > 0; }));
    const int orderId = module->CurrentOrderId();

    server->clearRecording();
    server->scriptLostAnswer(QStringLiteral("CommitOrder"), LostAnswer::DropAfterProcessing);
    QTest::mouseClick(window->SaleScreen()->btnCommitOrder, Qt::LeftButton);
    // The lost answer makes the till read the order back from the server.
    ASSERT_TRUE(waitUntil([&] {
        return !server->requestsFor("GetOrderDetails").isEmpty() && !module->OrderOutcomeIsUnknown();
    }));
    server->clearScripts();

    // Sold once, and the till shows the finished order.
    EXPECT_EQ(server->requestsFor("CommitOrder").size(), 1);
    EXPECT_EQ(server->state().orders.order(orderId)->status, 0);
    EXPECT_EQ(module->CurrentOrderId(), orderId);
    EXPECT_EQ(module->OrderStatus(), 0);
    EXPECT_TRUE(DataSetIsEmpty(module->TableOrderPaymentTypes));

    // Said plainly, with the way to the tickets.
    QStringList texts;
    for (TSimpleTextDialog *dialog : window->findChildren<TSimpleTextDialog *>())
        texts << dialog->Text();
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("De betaling is wel verwerkt")))
        << texts.join(u'\n').toStdString();
    EXPECT_FALSE(window->SaleScreen()->btnDoTakePartialOrder->isHidden());
    EXPECT_TRUE(window->SaleScreen()->btnDoTakePartialOrder->isEnabled());
}

} // namespace
} // namespace salestest
