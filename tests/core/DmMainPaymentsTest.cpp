#include "DmMainVisitorSideFixture.h"
#include "core/MessageBoxService.h"
#include "core/PaymentRules.h"
#include "core/uCommon.h"
#include "platform/TMsg.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using testsupport::euros;

class DmMainPayments : public DmMainVisitorSide {
protected:
    void SetUp() override
    {
        DmMainVisitorSide::SetUp();
        main->OnOrderPaymentAdded = [this] { ++added; };
        main->OnOrderPaymentAddedError = [this](const QString &text) { errors << text; };
        main->TableOrderPaymentTypes->open();
    }

    // Enters a payment row as the payment dialog does.
    bool enter(int paymentTypeId, const char *amount, const QString &card = {}, const char *balance = "0",
               bool complete = false)
    {
        MemTable &rows = *main->TableOrderPaymentTypes;
        rows.append();
        rows.setValue("PaymentTypeId", paymentTypeId);
        rows.setValue("Amount", QVariant::fromValue(euros(amount)));
        rows.setValue("ExternalRef1", card);
        rows.setValue("CardCurrentBalance", QVariant::fromValue(euros(balance)));
        rows.setValue("ExtenalIsComplete", complete);
        return main->PostOrderPayment();
    }

    QList<Currency> amounts() const
    {
        QList<Currency> list;
        for (int row = 0; row < main->TableOrderPaymentTypes->recordCount(); ++row)
            list << main->TableOrderPaymentTypes->valueAt(row, "Amount").value<Currency>();
        return list;
    }

    int added = 0;
    QStringList errors;
};

// The demo member pays with wallets by types 12 ("Tegoed") and 3 ("Cadeaubon").
TEST_F(DmMainPayments, TheFirstRowIsCappedToTheCardBalanceToo)
{
    ASSERT_TRUE(enter(12, "30.00", "VXW-0501-7731", "12.50"));

    EXPECT_EQ(amounts(), (QList<Currency>{euros("12.50")}));
    EXPECT_EQ(errors, (QStringList{CardBalanceCapText()}));
    EXPECT_EQ(added, 1);

    // The rest is paid some other way, uncapped.
    ASSERT_TRUE(enter(1, "17.50"));
    EXPECT_EQ(amounts(), (QList<Currency>{euros("12.50"), euros("17.50")}));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(0, "Id").toInt(), 1);
    EXPECT_EQ(main->TableOrderPaymentTypes->valueAt(1, "Id").toInt(), 2);
}

TEST_F(DmMainPayments, ACardWithNothingOnItPaysNothingAndIsNeverPaidOut)
{
    const struct {
        const char *balance;
        bool posted;
        const char *amount;   // the row's amount when posted
        QString told;
    } cases[] = {
        {"-5.00", false, nullptr, CardWithoutBalanceText()},
        {"0.00", false, nullptr, CardWithoutBalanceText()},
        {"0.01", true, "0.01", CardBalanceCapText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance);
        main->TableOrderPaymentTypes->emptyDataSet();
        errors.clear();
        added = 0;

        EXPECT_EQ(enter(12, "30.00", "VXW-0501-7731", c.balance), c.posted);

        EXPECT_EQ(errors, QStringList{c.told});
        EXPECT_EQ(main->TableOrderPaymentTypes->state(), DataSetState::Browse) << "nothing is left half entered";
        if (c.posted) {
            EXPECT_EQ(amounts(), (QList<Currency>{euros(c.amount)}));
            EXPECT_EQ(added, 1);
        } else {
            EXPECT_TRUE(amounts().isEmpty());
            EXPECT_EQ(added, 0);
        }
        for (const Currency amount : amounts())
            EXPECT_GE(amount, Currency());
    }
}

TEST_F(DmMainPayments, ADirectPostOfThePaymentTableIsCappedAndAnnouncedAsWell)
{
    // A screen that edits the rows and posts the table itself gets the same rules.
    MemTable &rows = *main->TableOrderPaymentTypes;
    rows.append();
    rows.setValue("PaymentTypeId", 12);
    rows.setValue("Amount", QVariant::fromValue(euros("30.00")));
    rows.setValue("ExternalRef1", "VXW-0501-7731");
    rows.setValue("CardCurrentBalance", QVariant::fromValue(euros("12.50")));
    ASSERT_TRUE(rows.post());
    EXPECT_EQ(amounts(), (QList<Currency>{euros("12.50")}));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(rows.valueAt(0, "Id").toInt(), 1);

    ASSERT_TRUE(rows.edit());
    rows.setValue("Amount", QVariant::fromValue(euros("20.00")));
    ASSERT_TRUE(rows.post());
    EXPECT_EQ(amounts(), (QList<Currency>{euros("12.50")})) << "an edit is capped too";
    EXPECT_EQ(added, 2);
}

TEST_F(DmMainPayments, WalletTypesCountOnlyForMembersWithWallets)
{
    EXPECT_TRUE(main->PaymenTypeIsOfWalletType(12));
    EXPECT_TRUE(main->PaymenTypeIsOfWalletType(3));
    EXPECT_FALSE(main->PaymenTypeIsOfWalletType(1));

    setMemberOption("HasVeltrixWallet", false);
    EXPECT_FALSE(main->PaymenTypeIsOfWalletType(12));
    ASSERT_TRUE(enter(12, "30.00", "VXW-0501-7731", "12.50"));
    EXPECT_EQ(amounts(), (QList<Currency>{euros("30.00")}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DmMainPayments, TheCardCinemaTypeIsCappedAsWell)
{
    setMemberOption("CardCinemaPaymentTypeId", 14);
    ASSERT_TRUE(enter(14, "25.00", "CC-1234", "9.95"));
    EXPECT_EQ(amounts(), (QList<Currency>{euros("9.95")}));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(DmMainPayments, RowsKnowTheirNameAndWhetherThePinTerminalMustRun)
{
    ASSERT_TRUE(enter(2, "25.00"));
    EXPECT_EQ(main->TableOrderPaymentTypes->asString("PaymentName"), "PIN");
    EXPECT_TRUE(main->TableOrderPaymentTypes->asBoolean("IsPin"));
    EXPECT_TRUE(main->TableOrderPaymentTypes->asBoolean("IsForPinTerminal"));
    EXPECT_TRUE(main->MemberHasPinAnPaymenttypesHasAPinPayment());

    // Paid on the terminal: nothing left for it.
    main->TableOrderPaymentTypes->edit();
    main->TableOrderPaymentTypes->setValue("ExtenalIsComplete", true);
    ASSERT_TRUE(main->PostOrderPayment());
    EXPECT_FALSE(main->TableOrderPaymentTypes->asBoolean("IsForPinTerminal"));
    EXPECT_FALSE(main->MemberHasPinAnPaymenttypesHasAPinPayment());

    ASSERT_TRUE(enter(2, "5.00"));
    EXPECT_TRUE(main->MemberHasPinAnPaymenttypesHasAPinPayment());
    // A till without a terminal never runs the PIN step.
    fillTill(false);
    EXPECT_FALSE(main->MemberHasPinAnPaymenttypesHasAPinPayment());
}

TEST_F(DmMainPayments, ANameHiddenFromTheListIsStillFound)
{
    // Creditcard (14) is not a payment type of this till; a row of it still shows its name.
    ASSERT_TRUE(enter(14, "10.00"));
    EXPECT_EQ(main->TableOrderPaymentTypes->asString("PaymentName"), "Creditcard");
}

TEST_F(DmMainPayments, ChoosingAReservationKeepsPaymentsAlreadyTaken)
{
    ASSERT_TRUE(enter(2, "40.00", {}, "0", true));
    ASSERT_TRUE(enter(1, "10.00"));
    ASSERT_TRUE(enter(12, "5.00", "VXW-0501-7731", "20.00"));
    std::optional<TNotificationItem> notification;
    TMsg::Subscribe<TNotificationItem>([&](const TNotificationItem &item) { notification = item; });

    main->DiscardOpenOrderPayments();

    EXPECT_EQ(amounts(), (QList<Currency>{euros("40.00")}));
    EXPECT_TRUE(main->TableOrderPaymentTypes->asBoolean("ExtenalIsComplete"));
    ASSERT_TRUE(notification.has_value());
    EXPECT_EQ(notification->NotificationType, TNotificationType::Warning);

    // With nothing taken the rows simply go.
    main->TableOrderPaymentTypes->emptyDataSet();
    ASSERT_TRUE(enter(1, "10.00"));
    notification.reset();
    main->DiscardOpenOrderPayments();
    EXPECT_TRUE(main->TableOrderPaymentTypes->isEmpty());
    EXPECT_FALSE(notification.has_value());
}

TEST_F(DmMainPayments, PaymentsOfAnOrderComeFromTheServer)
{
    const TServerResult result =
        await([&](TdmMain::TOnResult done) { main->GetPaymenttypesForOrder(7001, std::move(done)); });
    EXPECT_FALSE(result.HasError());
    EXPECT_EQ(server->requestsFor("GetPaymentTypes").last().header("orderId"), "7001");
    MemTable &rows = *main->TableGetOrderPaymentTypes;
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.asInteger("PaymentTypeId"), 2);
    EXPECT_EQ(rows.asCurrency("Amount"), euros("66.50"));
    EXPECT_EQ(rows.asString("ExternalRef2"), "V400m-346123456/0001873");

    const TServerResult none =
        await([&](TdmMain::TOnResult done) { main->GetPaymenttypesForOrder(9001, std::move(done)); });
    EXPECT_FALSE(none.HasError());
    EXPECT_EQ(main->TableGetOrderPaymentTypes->recordCount(), 0);
}

TEST_F(DmMainPayments, PassProductsInTheCartAreCountedBySql)
{
    // Pass products of the demo member: 310 and 311.
    auto line = [](int id, int ticketTypeId, const QJsonValue &isProduct) {
        return QJsonObject{{"OrderItemId", id}, {"TicketTypeId", ticketTypeId}, {"IsProduct", isProduct}};
    };
    fill(*main->TableOrderDetails, QJsonArray{line(1, 101, false), line(2, 301, true)});
    EXPECT_FALSE(main->HasPassProductInCart());
    // A ticket that happens to bear a product's id is no product.
    fill(*main->TableOrderDetails, QJsonArray{line(1, 310, QJsonValue::Null)});
    EXPECT_FALSE(main->HasPassProductInCart());
    fill(*main->TableOrderDetails, QJsonArray{line(1, 101, false), line(2, 311, true)});
    EXPECT_TRUE(main->HasPassProductInCart());
    EXPECT_EQ(main->qryGetPassProductsInCart->asInteger("CountPassProducts"), 1);
}

TEST_F(DmMainPayments, CapacityGroupNamesOfTheLoadedShowAreDistinct)
{
    auto capacity = [](int groupId, const char *name, int rankId) {
        return QJsonObject{{"capacityGroupId", groupId}, {"capacityGroupname", name}, {"rankId", rankId}};
    };
    fill(*main->TableCapacitiesAvailable,
         QJsonArray{capacity(1, "Parterre", 1), capacity(2, "Balkon", 1), capacity(1, "Parterre", 2)});
    main->GetCurrentCapacityGroupNames();
    MemTable &names = *main->QryCapgroupNamesInLoadedShow;
    EXPECT_EQ(names.recordCount(), 2);
    EXPECT_EQ(names.lookup({"Id"}, {2}, "Name").toString(), "Balkon");
}

TEST_F(DmMainPayments, TerminalsOfTheTillAndTheMember)
{
    EXPECT_TRUE(main->TilloraHasPinTerminal());
    // The demo member has a cloud terminal but no key for it.
    EXPECT_FALSE(main->HasExternalPinTerminal());
    setMemberOption("AdyenApiKey", "  test-key ");
    EXPECT_TRUE(main->HasExternalPinTerminal());
    main->TableExtPinTerminals->close();
    EXPECT_FALSE(main->HasExternalPinTerminal());
}

TEST_F(DmMainPayments, CapacitiesMayBeEditedWithTheOptionAndTheRight)
{
    fillRoles({"Sale"});
    EXPECT_FALSE(main->AccountCanEditCapacities());
    fillRoles({"Sale", "ContigentenInKassaAanpassen"});
    EXPECT_TRUE(main->AccountCanEditCapacities());
    setMemberOption("HasContingenten", false);
    EXPECT_FALSE(main->AccountCanEditCapacities());
}

TEST_F(DmMainPayments, CardBalancesShowWithTwoDecimals)
{
    EXPECT_EQ(TdmMain::CardCurrentBalanceText(euros("1234.5")), "1.234,50");
    EXPECT_EQ(TdmMain::CardCurrentBalanceText(euros("0.125")), "0,13");
}

TEST_F(DmMainPayments, AResetForARebookKeepsThePaymentRows)
{
    ASSERT_TRUE(enter(1, "10.00"));
    main->ResetTillora(false, false, true);
    EXPECT_EQ(amounts(), (QList<Currency>{euros("10.00")}));
    main->ResetTillora(false, false, false);
    EXPECT_FALSE(main->TableOrderPaymentTypes->isActive());
}

} // namespace

namespace {

// The notices the data module shows through the message box, answered at once.
class RecordedNotices final : public TMessageBoxService {
public:
    explicit RecordedNotices(QStringList &texts) : m_texts(texts) {}
    void Show(QWidget *, const TMessageBoxRequest &request, TMessageBoxDone done) override
    {
        m_texts << request.Text;
        if (done)
            done(TMessageBoxAnswer::Ok);
    }

private:
    QStringList &m_texts;
};

class DmMainMovedMoney : public DmMainPayments {
protected:
    void SetUp() override
    {
        DmMainPayments::SetUp();
        previous = setMessageBoxService(std::make_unique<RecordedNotices>(notices));
        openOrder();
    }

    // An open order of two lines.
    void openOrder()
    {
        openLocalOrder(OrderId, {StripLine, PlainLine},
                       [this](int) { main->TableOrderDetails->setValue("IsChecked", true); });
    }

    void TearDown() override
    {
        setMessageBoxService(std::move(previous));
        DmMainPayments::TearDown();
    }

    // Sets flags on the newest payment row, or on the strip card's line.
    static void mark(MemTable &table, QList<QPair<const char *, QVariant>> values)
    {
        ASSERT_TRUE(table.edit());
        for (const auto &[name, value] : values)
            table.setValue(name, value);
        ASSERT_TRUE(table.post());
    }
    void markLine(const char *flag)
    {
        ASSERT_TRUE(main->TableOrderDetails->locate("OrderItemId", StripLine));
        mark(*main->TableOrderDetails, {{flag, true}});
    }

    static constexpr int OrderId = 4711;
    static constexpr int StripLine = 1;
    static constexpr int PlainLine = 2;
    QStringList notices;
    std::unique_ptr<TMessageBoxService> previous;
};

// Each names where its road back is.
const QString PinTakenText = QStringLiteral("Er is al betaald met de pinterminal. Rond de bestelling af of boek de "
                                            "betaling terug: kies \"Meer\" en dan \"Terugboeken\" bij de betaling.");
const QString CardTakenText = QStringLiteral("Er is al betaald met een cadeaukaart of wallet. Rond de bestelling af of "
                                             "boek de betaling terug: kies \"Meer\" en dan \"Terugboeken\" bij de "
                                             "betaling.");
const QString StripTakenText = QStringLiteral("Er is al afgewaardeerd op een strippenkaart. Rond de bestelling af of boek "
                                              "de afwaardering terug: verwijder de regel met \"Verwijder de selectie\" "
                                              "(\u2716) bij de bestelling.");

// Every step of the data module that would drop the order or its payment rows asks the one
// rule; each refuses with the text of the money that moved and sends nothing.
TEST_F(DmMainMovedMoney, EveryDropOfTheOrderIsRefusedWhileItHoldsMoneyThatMoved)
{
    MemTable &rows = *main->TableOrderPaymentTypes;
    const struct {
        const char *name;
        std::function<void()> money;
        TMovedMoney kind;
    } cases[] = {
        {"PinTaken", [&] { ASSERT_TRUE(enter(2, "40.00", {}, "0", true)); }, TMovedMoney::Terminal},
        {"PinOutcomeUnknown",
         [&] {
             ASSERT_TRUE(enter(2, "40.00"));
             mark(rows, {{"ExternalChargeUnknown", true}});
         },
         TMovedMoney::Terminal},
        {"WalletCharged",
         [&] {
             ASSERT_TRUE(enter(12, "5.00", "VXW-0501-7731", "20.00", true));
             mark(rows, {{"ExternalTypeId", 2}});
         },
         TMovedMoney::Card},
        {"WalletOutcomeUnknown",
         [&] {
             ASSERT_TRUE(enter(12, "5.00", "VXW-0501-7731", "20.00"));
             mark(rows, {{"ExternalTypeId", 2}, {"ExternalChargeUnknown", true}});
         },
         TMovedMoney::Card},
        // The terminal's text leads: it is the money most likely to be asked about.
        {"WalletChargedAndPinUnknown",
         [&] {
             ASSERT_TRUE(enter(12, "5.00", "VXW-0501-7731", "20.00", true));
             mark(rows, {{"ExternalTypeId", 2}});
             ASSERT_TRUE(enter(2, "35.00"));
             mark(rows, {{"ExternalChargeUnknown", true}});
         },
         TMovedMoney::Terminal},
        {"StripCardCharged", [&] { markLine("InternalCardIsComplete"); }, TMovedMoney::StripCard},
        {"StripCardOutcomeUnknown", [&] { markLine("InternalCardChargeUnknown"); }, TMovedMoney::StripCard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rows.close();
        rows.open();
        main->OrderSelectAllItems(true);
        for (int row = 0; row < main->TableOrderDetails->recordCount(); ++row) {
            main->TableOrderDetails->setRecNo(row + 1);
            mark(*main->TableOrderDetails, {{"InternalCardIsComplete", false}, {"InternalCardChargeUnknown", false}});
        }
        c.money();
        notices.clear();
        const qsizetype sent = server->requests().size();
        ASSERT_EQ(main->OrderMovedMoney(), c.kind);

        EXPECT_FALSE(main->ResetTillora(false, true, false));
        EXPECT_FALSE(main->ResetTillora(true, true, false));
        EXPECT_FALSE(main->ResetTillora(false, true, true));
        EXPECT_FALSE(main->OrderRemoveAllOrderInfo(false));
        std::optional<TdmMain::TPendingDiscard> pending;
        main->DeleteAllPendingLockedItems([&](TdmMain::TPendingDiscard outcome) { pending = outcome; });
        EXPECT_EQ(pending, TdmMain::TPendingDiscard::Refused);
        // Deleting a strip card's line is its road back, asked of the cashier (the strip card
        // tests follow it); every other order's delete is refused here.
        const bool strip = c.kind == TMovedMoney::StripCard;
        if (!strip) {
            std::optional<bool> refused;
            main->OrderDeleteItems(0, [&](bool deleted, bool selectionRefused) { refused = selectionRefused && !deleted; });
            EXPECT_EQ(refused, true);
        }
        std::optional<TServerResult> load;
        main->OrderLoad(9001, [&](const TServerResult &result) { load = result; });
        ASSERT_TRUE(load.has_value());
        EXPECT_TRUE(load->HasError());

        const QString text = c.kind == TMovedMoney::Terminal ? PinTakenText
                             : c.kind == TMovedMoney::Card   ? CardTakenText
                                                             : StripTakenText;
        EXPECT_EQ(notices, QStringList(strip ? 6 : 7, text));
        EXPECT_EQ(server->requests().size(), sent);
        EXPECT_EQ(main->CurrentOrderId(), OrderId);
        EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
        EXPECT_TRUE(main->TableOrderPaymentTypes->isActive());
    }
}

// A strip card's line is that charge's record, and what it paid for: it is not deleted on its
// own, and its ticket type, price and count stay: whichever road asks, nothing is sent.
TEST_F(DmMainMovedMoney, AChargedStripLineIsNeitherDeletedNorChanged)
{
    auto lineChange = [&](int orderItemId, auto &&change) {
        TOrderItem item;
        item.OrgOrderDetailId = orderItemId;
        item.TicketTypeId = 100401;
        item.Count = 1;
        item.SalePrice = euros("12.50");
        item.DoUpdateExisting = true;
        change(item);
        std::optional<bool> failed;
        main->OrderAddItem(item.Count, QString(),
                           [&](const TServerResult *result, int, bool) { failed = result && result->HasError(); }, item);
        EXPECT_EQ(failed, true) << "the caller hears of the refusal";
    };
    const struct {
        const char *name;
        std::function<void(int orderItemId)> change;
    } roads[] = {
        {"Delete", [&](int id) { main->OrderDeleteItems(id, {}); }},
        {"TicketType",
         [&](int id) {
             bool finished = false;
             main->UpdateTicketTypeInOrder(OrderId, id, 100402, euros("24.50"), euros("24.50"), 0, QString(), QString(),
                                           true, [&] { finished = true; });
             EXPECT_TRUE(finished) << "the caller hears of the refusal";
         }},
        {"Price", [&](int id) { lineChange(id, [](TOrderItem &item) { item.SalePrice = euros("1.00"); }); }},
        {"Count", [&](int id) { lineChange(id, [](TOrderItem &item) { item.Count = 2; }); }},
        {"Marking",
         [&](int id) {
             lineChange(id, [](TOrderItem &item) {
                 item.SalePrice = Currency();
                 item.RevenueType = 1;
             });
         }},
    };
    for (const char *flag : {"InternalCardIsComplete", "InternalCardChargeUnknown"}) {
        for (const auto &road : roads) {
            SCOPED_TRACE(std::string(flag) + " " + road.name);
            main->TableOrderDetails->close();
            main->TableOrder->close();
            openOrder();
            markLine(flag);
            notices.clear();
            const qsizetype sent = server->requests().size();
            road.change(StripLine);
            if (QLatin1String(road.name) == QLatin1String("Delete")) {
                // Deleting is the road back: the cashier is asked first, and no answer yes is
                // no book-back.
                ASSERT_EQ(notices.size(), 1);
                EXPECT_TRUE(notices[0].endsWith(QStringLiteral("Wilt u deze betaling terugboeken?"))
                            || notices[0].endsWith(QStringLiteral("Is de kaart afgewaardeerd?")))
                    << notices[0].toStdString();
            } else {
                EXPECT_EQ(notices, QStringList{StripTakenText});
            }
            EXPECT_EQ(server->requests().size(), sent);
            EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
            EXPECT_TRUE(main->TableOrderDetails->locate("OrderItemId", StripLine));
        }
    }
}

// Nothing taken, or taken and handed to the server by a commit: the order may go.
TEST_F(DmMainMovedMoney, AnOrderWithoutMoneyTakenOrCommittedMayGo)
{
    ASSERT_TRUE(enter(1, "10.00"));
    EXPECT_EQ(main->OrderMovedMoney(), TMovedMoney::None);
    EXPECT_TRUE(main->ResetTillora(false, true, false));
    EXPECT_FALSE(main->TableOrderPaymentTypes->isActive());

    openOrder();
    main->TableOrderPaymentTypes->open();
    ASSERT_TRUE(enter(2, "40.00", {}, "0", true));
    // A commit the server took carried the row.
    mark(*main->TableOrderPaymentTypes, {{"HandedToServer", true}});
    EXPECT_EQ(main->OrderMovedMoney(), TMovedMoney::None);
    EXPECT_TRUE(main->ResetTillora(false, true, false));
    EXPECT_EQ(main->CurrentOrderId(), 0);
    EXPECT_TRUE(notices.isEmpty());
}

} // namespace
