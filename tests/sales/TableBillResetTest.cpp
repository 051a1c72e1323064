// The reset button (⟳) through the whole main window as the program builds it. An order attached
// to a table is that table's bill, with rounds served earlier: the button asks first, naming the
// tables and the amount, and "Nee" keeps every line on the server. Any other order (a sale at
// the counter, a new bar sale without a table) is cleared at once, as before.

#include "MainWindowFixture.h"

#include "sales/NotificationBanner.h"
#include "core/MessageBoxService.h"
#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailCell.h"
#include "hospitality/uFrameHorecaRetailMatrixCells.h"
#include "sales/uFrameTicketTypes.h"

#include <QTest>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace salestest {
namespace {

enum class TOrderKind { TableBill, CounterSale, BarSaleWithoutTable };

struct TResetCase {
    const char *name;
    TOrderKind order;
    std::optional<TMessageBoxAnswer> answer; // nothing: no question may be asked
    bool linesStay;
};

void PrintTo(const TResetCase &c, std::ostream *os) { *os << c.name; }

class TableBillResetTest : public MainWindowFixture, public ::testing::WithParamInterface<TResetCase> {
protected:
    TNoCamera noCamera;

    void waitIdle() { ASSERT_TRUE(waitUntil([&] { return !window->IsBusyMaskShown(); })); }

    // The order the case resets; its id.
    int openOrder(TOrderKind kind)
    {
        if (kind == TOrderKind::TableBill) {
            startWholeWindow(20, QStringLiteral("bar"));
            return openBarBillOf(QStringLiteral("Jansen"), [this](QAbstractButton *button) { clickWhenShown(button); });
        }
        if (kind == TOrderKind::BarSaleWithoutTable) {
            startWholeWindow(20, QStringLiteral("bar"));
            auto *products = window->findChild<TFrameHorecaRetail *>();
            EXPECT_NE(products, nullptr);
            if (!products || !waitUntil([&] { return !products->CategoryButtons().isEmpty(); }))
                return 0;
            clickWhenShown(products->CategoryButtons().first());
            EXPECT_NE(products->ActiveMatrix(), nullptr);
            constexpr int PilsId = 88001;
            TframeHorecaRetailCell *pils =
                products->ActiveMatrix() ? products->ActiveMatrix()->ListMatrixCells.value(PilsId) : nullptr;
            EXPECT_NE(pils, nullptr);
            if (!pils)
                return 0;
            clickWhenShown(pils->btnShopProductTemplate);
        } else {
            startWholeWindow();
            loadEveningShow();
            auto *types = frameOf<TFrameTicketTypes>(TMainFrameKind::TicketTypes);
            EXPECT_NE(types, nullptr);
            TFrameTicketType *ticket = nullptr;
            for (TFrameTicketType *type : types ? types->TicketTypeButtons() : QList<TFrameTicketType *>()) {
                if (!ticket && type->btnAddTicketTypes->isEnabled())
                    ticket = type;
            }
            EXPECT_NE(ticket, nullptr) << "a ticket of the evening show is on sale";
            if (!ticket)
                return 0;
            clickWhenShown(ticket->btnAddTicketTypes);
        }
        EXPECT_TRUE(waitUntil([&] { return module->OrderStatus() == 3 && !window->IsBusyMaskShown(); }));
        return module->CurrentOrderId();
    }

    int serverLinesOf(int orderId) const
    {
        int lines = 0;
        for (const FakeOrderLine &line : server->state().programme.orderLines)
            lines += line.orderId == orderId ? 1 : 0;
        return lines;
    }
};

TEST_P(TableBillResetTest, TheResetAsksBeforeItEmptiesATablesBillOnly)
{
    const TResetCase &c = GetParam();
    const int orderId = openOrder(c.order);
    ASSERT_GT(orderId, 0);
    const int serverLines = serverLinesOf(orderId);
    const int tillLines = module->TableOrderDetails->recordCount();
    ASSERT_GT(serverLines, 0);
    server->clearRecording();

    clickWhenShown(window->btnRefresh);
    if (!c.answer) {
        EXPECT_TRUE(boxes.Shown().isEmpty()) << "no question for an order without a table";
    } else {
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown().first().Kind, TMessageBoxKind::Question);
        // The Jansen party sits at two tables: 2 Pils, a Cola and a red wine.
        EXPECT_EQ(boxes.Shown().first().Text,
                  QStringLiteral("Alle regels van de rekening van Tafel 1 en Tafel 2 (€ 14,00) verwijderen?"));
        // Nothing happens while the question is open, and a second tap asks nothing more.
        EXPECT_TRUE(server->requests().isEmpty());
        clickWhenShown(window->btnRefresh);
        EXPECT_EQ(boxes.Shown().size(), 1);
        ASSERT_TRUE(boxes.AnswerPending(*c.answer));
    }
    waitIdle();
    ASSERT_TRUE(waitUntil([&] { return server->inFlight() == 0 && !window->IsBusyMaskShown(); }));

    if (c.linesStay) {
        EXPECT_EQ(serverLinesOf(orderId), serverLines);
        EXPECT_TRUE(server->requests().isEmpty()) << "Nee sends nothing";
        EXPECT_EQ(module->CurrentOrderId(), orderId);
        EXPECT_EQ(module->TableOrderDetails->recordCount(), tillLines);
        EXPECT_EQ(window->TabControlMainRight->currentWidget(), window->TabItemRightTickets);
        return;
    }
    // The bar's product reload may drop the busy mask before the discard's answer is in.
    ASSERT_TRUE(waitUntil([&] { return module->OrderStatus() != 3 && !window->IsBusyMaskShown(); }));
    EXPECT_EQ(serverLinesOf(orderId), 0);
    EXPECT_EQ(window->LayoutNotifyContainer->Text(), QStringLiteral("Transactie verwijderd."));
    if (c.order == TOrderKind::TableBill) {
        // The table stays booked: its bill is open, without lines.
        bool stillBooked = false;
        for (const FakeHorecaCheck &check : server->state().horeca.checks)
            stillBooked = stillBooked || check.orderId == orderId;
        EXPECT_TRUE(stillBooked);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TableBillResetTest,
    ::testing::Values(TResetCase{"TableBillNoKeepsEveryLine", TOrderKind::TableBill, TMessageBoxAnswer::No, true},
                      TResetCase{"TableBillYesEmptiesTheBill", TOrderKind::TableBill, TMessageBoxAnswer::Yes, false},
                      TResetCase{"CounterSaleAsksNothing", TOrderKind::CounterSale, std::nullopt, false},
                      TResetCase{"BarSaleWithoutATableAsksNothing", TOrderKind::BarSaleWithoutTable, std::nullopt,
                                 false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace salestest
