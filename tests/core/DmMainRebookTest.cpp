/*
 * Exercises the rebook flow of TdmMain on a visitor-side fixture. Order lines are filled from
 * server-shaped JSON into TableOrderDetails and checked or unchecked, then judged by
 * PrepareRebookIsValid. PrepareRebook copies the checked lines into vtRebook as negative lines,
 * AddRebookTableToOrderDetail puts them into the cart, and CloseRebookIfAny or ResetTillora ends
 * the rebook. Each test prepares the rebook first, then refills, changes or closes the cart, and
 * the rebook state stays through ticket type changes and a reset that asks to keep it. Smaller
 * checks cover the rebook payment type among the done payments and the booked-back flag of a
 * grouped line.
 */
#include "DmMainVisitorSideFixture.h"

#include "DemoProgramme.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using testsupport::euros;

// One line of a finished order as the server sends it.
QJsonObject line(int orderItemId, int ticketTypeId, const char *salePrice, const char *scanStatus = "N",
                 bool isProduct = false, int externalType = 0)
{
    // Every line belongs to order 7001 and show 1001 with a count of 1. Only the item id, ticket
    // type, price, scan status ("N" unscanned, "S" scanned as used below), product flag and
    // external type vary. CancelExternalType is set so the tests can see it dropped from vtRebook
    // and left blank in the cart.
    return QJsonObject{{"OrderId", 7001},           {"OrderItemId", orderItemId},  {"ShowId", 1001},
                       {"ShowTitle", "Hamlet"},     {"TicketTypeId", ticketTypeId}, {"TicketTypeName", "Volwassene"},
                       {"SalePrice", testsupport::jsonAmount(salePrice)},    {"TicketScanStatus", scanStatus}, {"IsProduct", isProduct},
                       {"ExternalType", externalType}, {"Count", 1},             {"DefaultSortOrder", 0},
                       {"CancelExternalType", true}};
}

class DmMainRebook : public DmMainVisitorSide {
protected:
    // Replaces the cart's rows with the given rows through the fixture's fill.
    void lines(const QJsonArray &rows) { fill(*main->TableOrderDetails, rows); }

    // Stops the test at once if the item id is absent; otherwise edits and posts IsChecked on that
    // row, leaving the cursor there.
    void check(int orderItemId, bool checked)
    {
        MemTable &details = *main->TableOrderDetails;
        ASSERT_TRUE(details.locate("OrderItemId", orderItemId));
        details.edit();
        details.setValue("IsChecked", checked);
        details.post();
    }

    QString refusal()
    {
        QString reason;
        const bool valid = main->PrepareRebookIsValid(reason);
        // Keeps the two results in step: valid exactly when no reason is given, and the reason is
        // printed when they disagree.
        EXPECT_EQ(valid, reason.isEmpty()) << reason.toStdString();
        return reason;
    }
};

TEST_F(DmMainRebook, RefusalsNameTheLastLineThatCannotGo)
{
    // With no lines at all the refusal is the empty-selection text.
    EXPECT_EQ(refusal(), "Geen kaarten geselecteerd.");

    // Newest line first: the older product line is walked last.
    lines({line(2, 101, "32.5", "S"), line(1, 120, "3.5", "N", true)});
    EXPECT_EQ(refusal(), "Er kunnen geen producten worden omgeboekt.");

    check(1, false);
    EXPECT_EQ(refusal(), "Er kunnen geen gescande kaarten worden omgeboekt.");

    lines({line(1, 101, "32.5", "N", false, 50)});
    // External type 50 on a checked line is refused as a voucher.
    EXPECT_EQ(refusal(), "Er kunnen geen voucher kaarten worden omgeboekt.");

    // Making 104 the member's MuseaCard_B ticket type turns a line of that type into a museum
    // card.
    setMemberOption("MuseaCard_B_TicketTypeId", 104);
    lines({line(1, 104, "0")});
    EXPECT_EQ(refusal(), "Er kunnen geen museum kaarten worden omgeboekt.");

    // Unchecked lines are not asked; a scanned line left behind stays behind.
    lines({line(1, 101, "32.5", "S"), line(2, 102, "24.5")});
    check(1, false);
    EXPECT_EQ(refusal(), "");
}

TEST_F(DmMainRebook, NoCheckedLineIsNothingToRebook)
{
    lines({line(1, 101, "32.5")});
    // Unchecking the only line leaves nothing selected, the same refusal as an empty cart.
    check(1, false);
    EXPECT_EQ(refusal(), "Geen kaarten geselecteerd.");
}

TEST_F(DmMainRebook, TheCheckedLinesGoIntoTheNewOrderAsNegativeLines)
{
    lines({line(1, 101, "32.5"), line(2, 102, "24.5"), line(3, 103, "29.5")});
    check(2, false);
    main->PrepareRebook();

    EXPECT_TRUE(main->IsRebookActive());
    EXPECT_EQ(main->CurrentSumRebookOrderDetails, euros("-62.00"));
    MemTable &rebook = *main->vtRebook;
    EXPECT_EQ(column(rebook, "OrderItemId"), (QStringList{"3", "1"}));
    EXPECT_EQ(column(rebook, "SalePrice"), (QStringList{"-29.5", "-32.5"}));
    EXPECT_EQ(column(rebook, "IsRebook"), (QStringList{"true", "true"}));
    EXPECT_EQ(column(rebook, "DefaultSortOrder"), (QStringList{"-1", "-1"}));
    // The two id fields lead vtRebook's field list, and the source lines' CancelExternalType is
    // not carried over.
    EXPECT_EQ(rebook.fieldDef(0).name, "RebookOrderId");
    EXPECT_EQ(rebook.fieldDef(1).name, "OrderItemRebookOrderId");
    EXPECT_FALSE(rebook.hasField("CancelExternalType"));
    // Preparing a rebook also leaves the order payment types table open.
    EXPECT_TRUE(main->TableOrderPaymentTypes->isActive());

    // The counter starts a new order; the rebook lines come along after every refresh, once.
    main->TableOrderDetails->close();
    main->AddRebookTableToOrderDetail();
    // A second call must not add the rebook lines again: the cart still holds two rows.
    main->AddRebookTableToOrderDetail();
    MemTable &cart = *main->TableOrderDetails;
    EXPECT_EQ(column(cart, "SalePrice"), (QStringList{"-29.5", "-32.5"}));
    EXPECT_EQ(column(cart, "IsRebook"), (QStringList{"true", "true"}));
    // CancelExternalType exists in the cart but is blank for rebook lines, and each line gets a
    // grouping title.
    EXPECT_EQ(column(cart, "CancelExternalType"), (QStringList{"", ""}));
    EXPECT_FALSE(cart.valueAt(0, "OrderDetailGroupingTitle").toString().isEmpty());
}

TEST_F(DmMainRebook, ARebooksLinesStayInTheCartWhenALinesTicketTypeChanges)
{
    lines({line(1, 101, "32.5"), line(2, 102, "24.5")});
    main->PrepareRebook();
    ASSERT_TRUE(main->IsRebookActive());

    // The server's answer holds the new order's lines only; the rebook lines come back with
    // them, whatever the answer, so a commit right after still gives them back.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "answered");
        // script500 makes the fake server answer this call with status 500; clearScripts at the
        // end of each pass restores normal answers.
        if (refused)
            server->script500(QStringLiteral("OrderItemUpdateTicketType"));
        bool finished = false;
        main->UpdateTicketTypeInOrder(DemoIds::DemoOrderId, 1, 101, euros("24.50"), euros("1.00"), 0, {}, {}, true,
                                      [&] { finished = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
        // Both rebook lines are back in the cart whether the change was answered or refused.
        EXPECT_EQ(column(*main->TableOrderDetails, "IsRebook").count("true"), 2);
        server->clearScripts();
    }
}

TEST_F(DmMainRebook, ClosingARebookEmptiesACartOfRebookLinesOnly)
{
    lines({line(1, 101, "32.5"), line(2, 102, "24.5")});
    main->PrepareRebook();
    main->TableOrderDetails->close();
    main->AddRebookTableToOrderDetail();
    ASSERT_EQ(main->TableOrderDetails->recordCount(), 2);

    // With only rebook lines in the cart, closing leaves the cart open but empty and resets the
    // sum to a default Currency.
    main->CloseRebookIfAny();

    EXPECT_FALSE(main->IsRebookActive());
    EXPECT_EQ(main->CurrentSumRebookOrderDetails, Currency());
    EXPECT_TRUE(main->TableOrderDetails->isActive());
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 0);
}

TEST_F(DmMainRebook, ClosingARebookKeepsANewSaleOfItsOwn)
{
    lines({line(1, 101, "32.5")});
    main->PrepareRebook();
    // The new order holds a new ticket besides the rebook line.
    lines({QJsonObject{{"OrderId", 7100}, {"OrderItemId", 10}, {"TicketTypeId", 201}, {"SalePrice", 35}}});
    // The cart is replaced by a fresh sale line of order 7100; re-adding the rebook line gives two
    // rows.
    main->AddRebookTableToOrderDetail();
    ASSERT_EQ(main->TableOrderDetails->recordCount(), 2);

    main->CloseRebookIfAny();
    // Here closing keeps both rows, unlike the all-rebook cart above, and still closes vtRebook.
    EXPECT_EQ(main->TableOrderDetails->recordCount(), 2);
    EXPECT_FALSE(main->vtRebook->isActive());
}

TEST_F(DmMainRebook, AFullResetEndsTheRebookAndOneForTheRebookKeepsIt)
{
    lines({line(1, 101, "32.5")});
    main->PrepareRebook();
    // With the third argument true the rebook survives the reset; with false it ends.
    main->ResetTillora(false, false, true);
    EXPECT_TRUE(main->IsRebookActive());
    main->ResetTillora(false, false, false);
    EXPECT_FALSE(main->IsRebookActive());
}

TEST_F(DmMainRebook, TheRebookPaymentTypeIsFoundAmongTheDonePayments)
{
    // The demo member pays rebooks with type 11.
    EXPECT_FALSE(main->OrderHasRebookPaymenttype());
    // One done payment of type 11 among others is enough; setting RebookPaymenttypeId to 0 makes
    // no type match.
    fill(*main->TableOrderPaymenttypesDone,
         QJsonArray{QJsonObject{{"PaymentTypeId", 2}, {"Amount", 10}}, QJsonObject{{"PaymentTypeId", 11}, {"Amount", 62}}});
    EXPECT_TRUE(main->OrderHasRebookPaymenttype());
    setMemberOption("RebookPaymenttypeId", 0);
    EXPECT_FALSE(main->OrderHasRebookPaymenttype());
}

TEST_F(DmMainRebook, TheChosenGroupedLineTellsWhetherItWasBookedBack)
{
    // Before any grouped details are open the answer is false.
    EXPECT_FALSE(main->CurrentGroupedOrderItemHasBookbackValue());
    QJsonObject bookedBack = line(2, 102, "24.5");
    bookedBack.insert("BookedBackIn", 7100);
    lines({line(1, 101, "32.5"), bookedBack});
    ASSERT_TRUE(main->OpenOrderDetailsGrouped());
    MemTable &grouped = *main->vqOrderDetailsGrouped;
    ASSERT_TRUE(grouped.locate("OrderItemId", 2));
    EXPECT_TRUE(main->CurrentGroupedOrderItemHasBookbackValue());
    ASSERT_TRUE(grouped.locate("OrderItemId", 1));
    EXPECT_FALSE(main->CurrentGroupedOrderItemHasBookbackValue());
}

} // namespace
