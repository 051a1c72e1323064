// The book-back of money that moved before a commit, in the data module: a strip card's charge
// on a line to delete is cancelled at the card service first (only a cancel that went through
// lets the line go), and a lost commit is judged by what it changed on the order.

#include "DmMainVisitorSideFixture.h"
#include "core/CardsModuleHook.h"
#include "core/CommitOutcome.h"
#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/MovedMoney.h"
#include "core/MovedMoneyBookBack.h"
#include "core/uDmMain.h"
#include "platform/TMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Questions answered from a script, in order; notices answered at once.
class ScriptedAnswers final : public TMessageBoxService {
public:
    ScriptedAnswers(QList<TMessageBoxAnswer> &answers, QStringList &asked) : m_answers(answers), m_asked(asked) {}
    void Show(QWidget *, const TMessageBoxRequest &request, TMessageBoxDone done) override
    {
        m_asked << request.Text;
        const TMessageBoxAnswer answer = request.Kind == TMessageBoxKind::Question && !m_answers.isEmpty()
                                             ? m_answers.takeFirst()
                                             : TMessageBoxAnswer::Ok;
        if (done)
            done(answer);
    }

private:
    QList<TMessageBoxAnswer> &m_answers;
    QStringList &m_asked;
};

void define(MemTable &table, std::initializer_list<std::pair<const char *, FieldType>> fields)
{
    for (const auto &[name, type] : fields)
        table.addField(QString::fromLatin1(name), type);
}

struct CancelAsked {
    TGiftCardKind kind = TGiftCardKind::None;
    QString code;
    QString orderRef;
};

class StripLineBookBack : public DmMainVisitorSide {
protected:
    void SetUp() override
    {
        DmMainVisitorSide::SetUp();
        previous = setMessageBoxService(std::make_unique<ScriptedAnswers>(answers, asked));
        listening = TMsg::Subscribe<TNotificationItem>([this](const TNotificationItem &n) { notified << n.msg; });
        cancelResult.NotificationType = TNotificationType::Information;
        SetCardsCancelCharge([this](TGiftCardKind kind, const QString &code, const QString &orderRef,
                                    TCardCancelDone done) {
            cancels.append({kind, code, orderRef});
            done(cancelResult);
        });
        openLocalOrder(OrderId, {StripLine, OtherStripLine, PlainLine}, [this](int id) {
            main->TableOrderDetails->setValue("IsChecked", id == StripLine);
            if (id != PlainLine) {
                main->TableOrderDetails->setValue("ExternalRef1", StripCard);
                main->TableOrderDetails->setValue("InternalCardOk", true);
                main->TableOrderDetails->setValue("InternalCardIsComplete", true);
                main->TableOrderDetails->setValue("InternalCardAmountPerUnit", 250);
            }
        });
    }

    void TearDown() override
    {
        SetCardsCancelCharge({});
        TMsg::Unsubscribe<TNotificationItem>(listening);
        setMessageBoxService(std::move(previous));
        DmMainVisitorSide::TearDown();
    }

    void setOnLine(int id, const char *field, const QVariant &value)
    {
        MemTable row;
        row.cloneCursor(*main->TableOrderDetails);
        ASSERT_TRUE(row.locate("OrderItemId", id));
        ASSERT_TRUE(row.edit());
        row.setValue(QString::fromLatin1(field), value);
        ASSERT_TRUE(row.post());
    }

    bool lineFlag(int id, const char *field) const
    {
        const int row = main->TableOrderDetails->findRow({"OrderItemId"}, {id});
        return row >= 0 && main->TableOrderDetails->valueAt(row, field).toBool();
    }

    // Deletes the checked strip line; true when the road refused it at once. The answer may
    // come later (the deletion went to the server): it lands in the fixture, never on a stack.
    std::optional<bool> deleteStripLine()
    {
        refused.reset();
        main->OrderDeleteItems(StripLine, [this](bool, bool selectionRefused) { refused = selectionRefused; });
        return refused;
    }

    static constexpr int OrderId = 4711;
    static constexpr int StripLine = 1;
    static constexpr int OtherStripLine = 2;
    static constexpr int PlainLine = 3;
    inline static const QString StripCard = QStringLiteral("VXW-0501-7731");
    QList<TMessageBoxAnswer> answers;
    QStringList asked;
    QList<CancelAsked> cancels;
    TServerResult cancelResult;
    std::optional<bool> refused;
    std::unique_ptr<TMessageBoxService> previous;
    int listening = 0;
    QStringList notified;

    // A notification shows its text without the closing full stop.
    bool told(QString text) const
    {
        if (text.endsWith(u'.'))
            text.chop(1);
        return notified.contains(text);
    }
};

// Any cashier takes the road (the demo's cashier holds no right at all here): the charge is
// cancelled at the card service and the deletion goes on. The service cancels by order, so it
// gives back every charge of the order on that card, also on a line whose code was typed in
// small letters: the question names them all, and each such line is cleared.
TEST_F(StripLineBookBack, EveryChargeOfTheCardIsNamedCancelledAndCleared)
{
    ASSERT_TRUE(DataSetIsEmpty(main->TableRoles));
    setOnLine(OtherStripLine, "ExternalRef1", StripCard.toLower());
    answers = {TMessageBoxAnswer::Yes};
    deleteStripLine();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor("DiscardOrderItems").isEmpty(); }));
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].kind, TGiftCardKind::VeltrixWalletAsUnit);
    EXPECT_EQ(cancels[0].code, StripCard);
    EXPECT_EQ(cancels[0].orderRef, QString::number(OrderId));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().contains(StripCard)) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("alle 2 afwaarderingen"))) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(Currency::fromCents(500).toDisplayText())) << asked.first().toStdString();
    EXPECT_FALSE(lineFlag(OtherStripLine, "InternalCardIsComplete"));
    EXPECT_FALSE(main->OrderHoldsMovedMoney());
}

// A "Nee", a cancel the service refuses, a charge of the card the server holds, or an order step
// of unknown outcome: the line and its charge stay, and nothing about the line reaches the
// server (the unknown outcome only has the order read back).
TEST_F(StripLineBookBack, TheLineStaysUnlessTheCancelWentThrough)
{
    enum class Before { Nothing, OtherLineHandedToServer, OutcomeUnknown };
    const struct {
        const char *name;
        Before before;
        QList<TMessageBoxAnswer> answers;
        bool cancelRefused;
        int cancelsSent;
        int questions;
    } cases[] = {
        {"CashierSaysNo", Before::Nothing, {TMessageBoxAnswer::No}, false, 0, 1},
        {"ServiceRefuses", Before::Nothing, {TMessageBoxAnswer::Yes}, true, 1, 1},
        {"OtherLineOfTheCardHandedToServer", Before::OtherLineHandedToServer, {TMessageBoxAnswer::Yes}, false, 0, 0},
        {"CommitOutcomeUnknown", Before::OutcomeUnknown, {TMessageBoxAnswer::Yes}, false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnLine(OtherStripLine, "HandedToServer", c.before == Before::OtherLineHandedToServer);
        answers = c.answers;
        asked.clear();
        cancels.clear();
        cancelResult = TServerResult::MakeError(QStringLiteral("Kaart geblokkeerd."));
        if (!c.cancelRefused)
            cancelResult.NotificationType = TNotificationType::Information;
        notified.clear();
        if (c.before == Before::OutcomeUnknown) {
            // The reload is held until the checks ran: the outcome stays unknown meanwhile.
            server->scriptDelay(QStringLiteral("GetOrderDetails"), 60000);
            main->OrderNeedsReload(QStringLiteral("CommitOrder"), true);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor("GetOrderDetails").isEmpty(); }));
        }
        const qsizetype sent = server->requests().size();
        EXPECT_EQ(deleteStripLine(), true);
        EXPECT_EQ(cancels.size(), c.cancelsSent);
        int questions = 0;
        for (const QString &text : std::as_const(asked))
            questions += text.contains(QStringLiteral("terugboeken?")) ? 1 : 0;
        EXPECT_EQ(questions, c.questions) << asked.join('\n').toStdString();
        EXPECT_TRUE(lineFlag(StripLine, "InternalCardIsComplete"));
        EXPECT_EQ(main->TableOrderDetails->recordCount(), 3);
        for (const RecordedRequest &request : server->requests().mid(sent))
            EXPECT_EQ(request.path.section(u'/', -1), QStringLiteral("GetOrderDetails"));
        EXPECT_EQ(main->OrderMovedMoney(), TMovedMoney::StripCard);
        if (c.before == Before::OtherLineHandedToServer)
            EXPECT_TRUE(notified.join('\n').contains(QStringLiteral("Reken deze regel af"))) << notified.join('\n').toStdString();
        if (c.before == Before::OutcomeUnknown)
            EXPECT_TRUE(told(TdmMain::OrderOutcomeBlocksText())) << notified.join('\n').toStdString();
        server->clearScripts();
        server->releaseDelayedAnswers();
        testsupport::waitUntil([&] { return !main->OrderOutcomeIsUnknown(); });
    }
}

// A cancel whose answer was lost leaves the book-back of unknown outcome: the line stays, marked,
// and the cashier reads that the outcome is not known. The next try settles it: the service's
// "nothing left to cancel" means the first cancel went through, and the line goes.
TEST_F(StripLineBookBack, ALostCancelAnswerIsSettledByTheNextTry)
{
    answers = {TMessageBoxAnswer::Yes};
    cancelResult = TServerResult::MakeError(QStringLiteral("De verbinding is verbroken."));
    cancelResult.OutcomeUnknown = true;
    EXPECT_EQ(deleteStripLine(), true);
    EXPECT_TRUE(told(CardBookBackUnknownText())) << notified.join('\n').toStdString();
    EXPECT_TRUE(lineFlag(StripLine, "CardBookBackUnknown"));
    EXPECT_TRUE(lineFlag(OtherStripLine, "CardBookBackUnknown"));
    EXPECT_TRUE(main->OrderHoldsMovedMoney());
    EXPECT_TRUE(server->requestsFor("DiscardOrderItems").isEmpty());
    // Nor does a commit hand the server strips that may be back on the card.
    std::optional<TServerResult> committed;
    main->OrderCommit(false, false, false, false, [&](const TServerResult &result) { committed = result; });
    ASSERT_TRUE(committed.has_value());
    EXPECT_TRUE(committed->HasError());
    EXPECT_TRUE(told(BookBackUnknownBlocksCommitText()));
    EXPECT_TRUE(server->requestsFor("CommitOrder").isEmpty());

    answers = {TMessageBoxAnswer::Yes};
    asked.clear();
    cancelResult = TServerResult::MakeError(QStringLiteral("Betaling niet gevonden."));
    deleteStripLine();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().contains(QStringLiteral("niet bekend of het vorige terugboeken"))) << asked.first().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor("DiscardOrderItems").isEmpty(); }));
    EXPECT_EQ(cancels.size(), 2);
    EXPECT_FALSE(lineFlag(OtherStripLine, "InternalCardIsComplete"));
    EXPECT_FALSE(lineFlag(OtherStripLine, "CardBookBackUnknown"));
    EXPECT_TRUE(told(CardBookBackDoneText())) << notified.join('\n').toStdString();
}

// A charge of unknown outcome is settled first: "not charged" lets the line go without a cancel.
TEST_F(StripLineBookBack, AnUnknownChargeTheCashierSaysDidNotHappenNeedsNoCancel)
{
    setOnLine(StripLine, "InternalCardIsComplete", false);
    setOnLine(StripLine, "InternalCardChargeUnknown", true);
    answers = {TMessageBoxAnswer::No};
    deleteStripLine();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server->requestsFor("DiscardOrderItems").isEmpty(); }));
    EXPECT_TRUE(cancels.isEmpty());
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("Is de kaart afgewaardeerd?")));
    EXPECT_FALSE(lineFlag(StripLine, "InternalCardChargeUnknown"));
}

// A commit marks what it carried: rows the server took are let go, any row added after is not.
TEST(CommitOutcome, TheServerHoldsOnlyTheRowsTheCommitCarried)
{
    MemTable payments;
    define(payments, {{"Id", FieldType::Integer}, {"ExternalTypeId", FieldType::Integer},
                           {"ExtenalIsComplete", FieldType::Boolean}, {"ExternalChargeUnknown", FieldType::Boolean},
                           {"HandedToServer", FieldType::Boolean}});
    payments.open();
    for (int id : {1, 2}) {
        payments.append();
        payments.setValue("Id", id);
        payments.setValue("ExtenalIsComplete", true);
        ASSERT_TRUE(payments.post());
    }
    const TCommitSnapshot carried = TakeCommitSnapshot(nullptr, nullptr, &payments, 7, {});
    EXPECT_EQ(carried.PaymentRowIds, (QList<int>{1, 2}));
    payments.append();
    payments.setValue("Id", 3);
    payments.setValue("ExternalChargeUnknown", true);
    ASSERT_TRUE(payments.post());
    MarkHandedToServer(&payments, carried.PaymentRowIds, nullptr, {});
    EXPECT_FALSE(PaymentRowHoldsMovedMoney(payments, 0));
    EXPECT_FALSE(PaymentRowHoldsMovedMoney(payments, 1));
    EXPECT_TRUE(PaymentRowHoldsMovedMoney(payments, 2));
    EXPECT_EQ(MovedMoneyIn(&payments, nullptr), TMovedMoney::Terminal);
}

TEST(CommitOutcome, ALostCommitIsDoneOnlyWhenTheOrderChangedAsACommitChangesIt)
{
    MemTable lines;
    define(lines, {{"OrderItemId", FieldType::Integer}, {"TicketTaken", FieldType::Boolean}});
    lines.open();
    auto setLines = [&](bool firstTaken, bool secondTaken) {
        lines.emptyDataSet();
        for (auto [id, taken] : {std::pair{1, firstTaken}, std::pair{2, secondTaken}}) {
            lines.append();
            lines.setValue("OrderItemId", id);
            lines.setValue("TicketTaken", taken);
            lines.post();
        }
    };
    const struct {
        const char *name;
        int statusBefore;
        bool paidBefore;
        bool secondTakenBefore;
        int statusAfter;
        bool paidAfter;
        bool secondTakenAfter;
        bool done;
    } cases[] = {
        {"OpenOrderSold", 3, false, false, 0, true, false, true},
        {"OpenOrderStillOpen", 3, false, false, 3, false, false, false},
        {"OpenOrderReserved", 3, false, false, 2, false, false, true},
        {"ReservationPaidAtPickup", 2, false, false, 0, true, false, true},
        {"ReservationUntouched", 2, false, false, 2, false, false, false},
        {"PaidOrderCollected", 0, true, false, 0, true, true, true},
        {"PaidOrderNotCollected", 0, true, false, 0, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable order;
        define(order, {{"Id", FieldType::Integer}, {"Status", FieldType::Integer}, {"IsPayed", FieldType::Boolean}});
        order.open();
        order.append();
        order.setValue("Id", 7);
        order.setValue("Status", c.statusBefore);
        order.setValue("IsPayed", c.paidBefore);
        ASSERT_TRUE(order.post());
        setLines(false, c.secondTakenBefore);
        const TCommitSnapshot before = TakeCommitSnapshot(&order, &lines, nullptr, 7, {2});
        setLines(false, c.secondTakenAfter);
        EXPECT_EQ(CommitChangedOrder(before, c.statusAfter, c.paidAfter, &lines), c.done);
    }
}

} // namespace
