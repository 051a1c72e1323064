// Order steps whose answer is lost after the server did the work (the connection drops, the
// answer comes after the till stopped waiting, a 500 follows the work), next to a plain
// refusal. Whatever happened, the till must end up holding what the server holds, must not
// have sent the request twice, and the natural next step must do no harm.

#include "DmMainOrderFixture.h"

#include <functional>
#include <tuple>

using namespace ordertest;
using testsupport::waitUntil;

namespace {

enum class Loss { DropAfterProcessing, LateAnswer, ServerErrorAfterProcessing, Refused };

const char *lossName(Loss loss)
{
    switch (loss) {
    case Loss::DropAfterProcessing: return "DropAfterProcessing";
    case Loss::LateAnswer: return "LateAnswer";
    case Loss::ServerErrorAfterProcessing: return "ServerErrorAfterProcessing";
    case Loss::Refused: return "Refused";
    }
    return "";
}

class OrderLostAnswer;

struct Step {
    const char *name;
    const char *resource;
    // Builds the order up to the step; the server is still well.
    std::function<void(OrderLostAnswer &)> arrange;
    // Runs the step and waits for its completion.
    std::function<void(OrderLostAnswer &)> act;
    // The natural next action, and what must hold after it.
    std::function<void(OrderLostAnswer &, bool processed)> next;
};

class OrderLostAnswer : public DmMainOrderFixture, public ::testing::WithParamInterface<std::tuple<int, Loss>> {
public:
    // The steps of the table below reach the fixture's parts through these.
    using DmMainOrderFixture::addPayment;
    using DmMainOrderFixture::addTickets;
    using DmMainOrderFixture::lineIds;
    using DmMainOrderFixture::main;
    using DmMainOrderFixture::server;

    void SetUp() override
    {
        DmMainOrderFixture::SetUp();
        // A late answer is one that comes after the till stopped waiting; a slowed build still
        // answers a healthy request before that.
        for (TVXRestFDMemTable *t : {main->ReqAddOrderItem, main->ReqDiscardOrder, main->ReqDiscardOrderItems,
                                     main->ReqCommitOrder, main->ReqBookbackOrderItems, main->ReqTicketStatusUpdate,
                                     main->ReqUpdateTicketType}) {
            t->RestRequest().ReadTimeout = testsupport::stretchedLimit(700);
            t->RestRequest().Deadline = testsupport::stretchedLimit(700);
        }
        show = &eveningShow();
        base = show->id * 100;
        for (const FakeOrder &order : server->state().orders.orders)
            lastOrderIdAtStart = qMax(lastOrderIdAtStart, order.id);
        for (const FakeOrderLine &line : server->state().programme.orderLines)
            lastOrderIdAtStart = qMax(lastOrderIdAtStart, line.orderId);
    }

    TServerResult commit()
    {
        std::optional<TServerResult> result;
        main->OrderCommit(false, false, false, false, [&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    void load(int orderId)
    {
        bool done = false;
        main->OrderLoad(orderId, [&](const TServerResult &) { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }

    TServerResult bookback()
    {
        std::optional<TServerResult> result;
        main->OrderBookback(18, 1, [&](const TServerResult &r, int) { result = r; }, false);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    void deleteItems(int orderItemId)
    {
        bool done = false;
        main->OrderDeleteItems(orderItemId, [&](bool, bool) { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }

    // Two adults (2 x 32.50) and a drink (3.50) in an open order.
    void openOrder()
    {
        addTickets(*show, base + 1, 2);
        addTickets(*show, base + 20, 1);
    }

    void paidOrder()
    {
        openOrder();
        const int orderId = main->CurrentOrderId();
        addPayment(1, tillTotal());
        ASSERT_FALSE(commit().HasError());
        main->TableOrderPaymentTypes->emptyDataSet();
        load(orderId);
    }

    Currency tillTotal()
    {
        main->OrderSelectAllItems(true);
        main->OrderCalcTotals();
        return main->CurrentSumSelectedOrderDetails;
    }

    // The order's standing lines on the server: id to price in cents.
    QMap<int, int> serverLines(int orderId) const
    {
        QMap<int, int> lines;
        for (const FakeOrderLine &line : server->state().programme.orderLines) {
            if (line.orderId == orderId)
                lines.insert(line.orderItemId, line.salePriceCents * line.count);
        }
        return lines;
    }

    QMap<int, int> tillLines() const
    {
        QMap<int, int> lines;
        const MemTable &t = *main->TableOrderDetails;
        for (int row = 0; t.isActive() && row < t.recordCount(); ++row)
            lines.insert(t.valueAt(row, "OrderItemId").toInt(),
                         int(t.valueAt(row, "SalePrice").value<Currency>().cents()));
        return lines;
    }

    int serverStatus(int orderId) const
    {
        const FakeOrder *order = server->state().orders.order(orderId);
        return order ? order->status : -1;
    }

    // Open orders with lines that this test opened.
    int openOrdersOnServer() const
    {
        int open = 0;
        for (const FakeOrder &order : server->state().orders.orders)
            open += order.id > lastOrderIdAtStart && order.status == 3 && !serverLines(order.id).isEmpty() ? 1 : 0;
        return open;
    }

    const FakeShow *show = nullptr;
    int base = 0;
    int orderIdBefore = 0;
    int lastOrderIdAtStart = 0;
};

const Step kSteps[] = {
    {"FirstAdd", "AddOrderItem", [](OrderLostAnswer &) {},
     [](OrderLostAnswer &t) { t.addTickets(*t.show, t.base + 1, 2); },
     [](OrderLostAnswer &t, bool) {
         // The next add goes into the order the server holds, never into a second one.
         t.addTickets(*t.show, t.base + 20, 1);
         EXPECT_EQ(t.openOrdersOnServer(), 1);
     }},
    {"LaterAdd", "AddOrderItem", [](OrderLostAnswer &t) { t.addTickets(*t.show, t.base + 1, 2); },
     [](OrderLostAnswer &t) { t.addTickets(*t.show, t.base + 20, 1); },
     [](OrderLostAnswer &t, bool) {
         t.addTickets(*t.show, t.base + 20, 1);
         EXPECT_EQ(t.openOrdersOnServer(), 1);
     }},
    {"DeleteLine", "DiscardOrderItems", [](OrderLostAnswer &t) { t.openOrder(); },
     [](OrderLostAnswer &t) { t.deleteItems(t.lineIds().first()); },
     [](OrderLostAnswer &t, bool) {
         // Paying what the till shows is paying what the server holds.
         t.addPayment(1, t.tillTotal());
         EXPECT_FALSE(t.commit().HasError());
         EXPECT_EQ(t.serverStatus(t.orderIdBefore), 0);
     }},
    {"DeleteOrder", "DiscardOrder", [](OrderLostAnswer &t) { t.openOrder(); },
     [](OrderLostAnswer &t) {
         t.main->OrderSelectAllItems(true);
         t.deleteItems(0);
     },
     [](OrderLostAnswer &t, bool processed) {
         // Gone on the server: gone on the till, so the cashier may log out; else still there.
         EXPECT_EQ(t.main->OrderIsBusy(), !processed);
     }},
    {"Commit", "CommitOrder",
     [](OrderLostAnswer &t) {
         t.openOrder();
         t.addPayment(1, t.tillTotal());
     },
     [](OrderLostAnswer &t) { t.commit(); },
     [](OrderLostAnswer &t, bool processed) {
         if (processed) {
             // Sold once: the payment went with the commit and is not there to take again.
             EXPECT_EQ(t.main->OrderStatus(), 0);
             EXPECT_TRUE(t.main->TableOrderPaymentTypes->isEmpty());
             EXPECT_EQ(t.main->LastCommitedOrderId, t.orderIdBefore);
         } else {
             EXPECT_FALSE(t.commit().HasError());
             EXPECT_EQ(t.server->requestsFor("CommitOrder").size(), 2);
         }
         EXPECT_EQ(t.serverStatus(t.orderIdBefore), 0);
     }},
    {"Bookback", "BookbackOrderItems",
     [](OrderLostAnswer &t) {
         t.paidOrder();
         t.main->OrderSelectAllItems(false);
         t.main->SetIsCheckedFlag(t.lineIds().first(), true);
     },
     [](OrderLostAnswer &t) { t.bookback(); },
     [](OrderLostAnswer &t, bool processed) {
         const int line = t.lineIds().first();
         const int row = t.main->TableOrderDetails->findRow({"OrderItemId"}, {line});
         EXPECT_EQ(t.main->TableOrderDetails->valueAt(row, "BookedBackIn").toInt() > 0, processed);
         // A retry of a line booked back is refused by the till itself.
         t.main->SetIsCheckedFlag(line, true);
         t.bookback();
         EXPECT_EQ(t.server->requestsFor("BookbackOrderItems").size(), processed ? 1 : 2);
     }},
    {"TicketTypeChange", "OrderItemUpdateTicketType", [](OrderLostAnswer &t) { t.openOrder(); },
     [](OrderLostAnswer &t) {
         bool done = false;
         const int line = t.lineIds().last();
         t.main->UpdateTicketTypeInOrder(t.main->CurrentOrderId(), line, t.base + 2, Currency::fromCents(2450),
                                         Currency::fromCents(100), 0, {}, {}, true, [&] { done = true; });
         EXPECT_TRUE(waitUntil([&] { return done; }));
     },
     [](OrderLostAnswer &t, bool) {
         t.addPayment(1, t.tillTotal());
         EXPECT_FALSE(t.commit().HasError());
     }},
    {"TicketStatus", "TicketUpdate", [](OrderLostAnswer &t) { t.paidOrder(); },
     [](OrderLostAnswer &t) {
         std::optional<bool> done;
         t.main->OrderSelectAllItems(true);
         t.main->UpdateTicketStatus(TTicketSetStatusType::SetIsTakenStatus, [&](bool d) { done = d; });
         EXPECT_TRUE(waitUntil([&] { return done.has_value(); }));
     },
     [](OrderLostAnswer &t, bool processed) {
         const MemTable &lines = *t.main->TableOrderDetails;
         for (int row = 0; row < lines.recordCount(); ++row)
             EXPECT_EQ(lines.valueAt(row, "TicketTaken").toBool(), processed);
     }},
};

TEST_P(OrderLostAnswer, TheTillLearnsWhatTheServerHoldsBeforeMoneyMovesAgain)
{
    const Step &step = kSteps[std::get<0>(GetParam())];
    const Loss loss = std::get<1>(GetParam());
    step.arrange(*this);
    orderIdBefore = main->CurrentOrderId();
    server->clearRecording();
    switch (loss) {
    case Loss::DropAfterProcessing:
        server->scriptLostAnswer(step.resource, LostAnswer::DropAfterProcessing);
        break;
    case Loss::LateAnswer:
        server->scriptLostAnswer(step.resource, LostAnswer::LateAnswer, 60000);
        break;
    case Loss::ServerErrorAfterProcessing:
        server->scriptLostAnswer(step.resource, LostAnswer::ServerErrorAfterProcessing);
        break;
    case Loss::Refused:
        server->scriptStatus(step.resource, 200, Notification::Error, QStringLiteral("Geweigerd door de server"));
        break;
    }

    // The reload waits until the test has seen what the till allows meanwhile.
    server->scriptDelay(QStringLiteral("GetOrderDetails"), 60000);
    server->scriptDelay(QStringLiteral("GetOrderHistory"), 60000);
    step.act(*this);
    EXPECT_EQ(server->requestsFor(step.resource).size(), 1) << "the request reached the server once";
    const bool processed = loss != Loss::Refused;
    if (processed) {
        EXPECT_TRUE(main->OrderOutcomeIsUnknown());
        // Nothing moves money while the outcome is unknown: no payment row, no commit.
        MemTable &payments = *main->TableOrderPaymentTypes;
        if (!payments.isActive())
            payments.open();
        const int rowsBefore = payments.recordCount();
        payments.append();
        payments.setValue("PaymentTypeId", 1);
        payments.setValue("Amount", QVariant::fromValue(Currency::fromCents(100)));
        EXPECT_FALSE(main->PostOrderPayment());
        EXPECT_EQ(payments.recordCount(), rowsBefore);
        std::optional<TServerResult> blocked;
        main->OrderCommit(false, false, false, false, [&](const TServerResult &r) { blocked = r; });
        ASSERT_TRUE(blocked.has_value());
        EXPECT_EQ(blocked->Message, TdmMain::OrderOutcomeBlocksText());
        QString told = TdmMain::OrderOutcomeUnknownText(step.resource);
        told.chop(1);  // notifications drop the full stop
        EXPECT_TRUE(notified(told, TNotificationType::ErrorPopup));
    }
    ASSERT_TRUE(waitUntil([&] {
        server->releaseDelayedAnswers();
        return !main->OrderOutcomeIsUnknown();
    }, 10000));
    server->clearScripts();

    // The till holds what the server holds.
    const int orderId = main->CurrentOrderId() > 0 ? main->CurrentOrderId() : orderIdBefore;
    const QMap<int, int> expectedLines = main->OrderIsBusy() ? serverLines(orderId) : QMap<int, int>();
    EXPECT_EQ(tillLines(), expectedLines);
    if (main->OrderIsBusy()) {
        EXPECT_EQ(main->OrderStatus(), serverStatus(orderId));
    }
    EXPECT_EQ(server->requestsFor(step.resource).size(), 1) << "nothing was resent";
    if (orderIdBefore == 0)
        orderIdBefore = main->CurrentOrderId();
    step.next(*this, processed);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Loss>> &info)
{
    return std::string(kSteps[std::get<0>(info.param)].name) + "_" + lossName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Steps, OrderLostAnswer,
                         ::testing::Combine(::testing::Range(0, int(std::size(kSteps))),
                                            ::testing::Values(Loss::DropAfterProcessing, Loss::LateAnswer,
                                                              Loss::ServerErrorAfterProcessing, Loss::Refused)),
                         caseName);

} // namespace
