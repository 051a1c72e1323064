// The book-back dialog over a host form, through the factory, against the demo venue's fake
// server: the order's first payment type preset, the till of the refund only with the right
// (asked again at OK), a reservation's short form, and a load error that still lets it close.

#include "core/DmMainVisitorSideFixture.h"
#include "payments/PaymentsRegistrations.h"
#include "payments/uFormBookback.h"
#include "support/WidgetTestSupport.h"
#include "ui/FrameFactory.h"
#include "ui/TLComponents.h"

#include <QTest>

using testsupport::waitUntil;

namespace {

// The fake server knows this order; setOrder writes it into the order tables, so the dialog's
// loads and its book-back request are for it, and its payment type 2 is expected back as the
// preset.
constexpr int DemoPaidOrder = 7001;   // paid by PIN (2) on the demo server

class BookbackDialog : public DmMainVisitorSide {
protected:
    void SetUp() override
    {
        DmMainVisitorSide::SetUp();
        // There are two tills: 17 without a PIN terminal and 18 with one. Locating 18 makes it the
        // current till, which the tests expect as the book-back till whenever the user lacks the
        // right to pick another.
        fill(*main->TableTilloras,
             QJsonArray{QJsonObject{{"id", 17}, {"name", "Kassa Zaal"}, {"hasPinTerminal", false}, {"tilloraType", 0}},
                        QJsonObject{{"id", 18}, {"name", "Kassa Foyer"}, {"hasPinTerminal", true}, {"tilloraType", 0}}});
        ASSERT_TRUE(main->TableTilloras->locate("id", 18));
        main->TablePaymentTypes->setFiltered(false);
        setOrder(0);
        // The registrations go on the fixture's own factory, which open() then asks for the
        // BookBackOrderItems dialog.
        RegisterPaymentsFramesAndDialogs(factory);
    }

    void TearDown() override
    {
        // Dialogs closed during a test are only deleted later; processing those deletions here
        // lets them go before the base fixture's own teardown runs.
        testsupport::processDeferredDeletes();
        DmMainVisitorSide::TearDown();
    }

    // Replaces both tables with one order of the given status and one checked line of 32.5 that is
    // neither booked back nor a rebook; the reservation test uses status 2.
    void setOrder(int status)
    {
        fill(*main->TableOrder, QJsonArray{QJsonObject{{"Id", DemoPaidOrder}, {"Status", status}}});
        fill(*main->TableOrderDetails,
             QJsonArray{QJsonObject{{"OrderItemId", 1}, {"OrderId", DemoPaidOrder}, {"SalePrice", 32.5}, {"IsChecked", true},
                                    {"BookedBackIn", 0}, {"IsRebook", false}}});
    }

    // Opens through the factory with OnOk counting answers. Because dialog is a QPointer, the wait
    // also ends if the dialog is deleted, so callers assert that it is still there.
    TfrmBookback *open()
    {
        TDialogRequest request;
        request.Host = host.get();
        request.OnOk = [this] { ++answered; };
        dialog = qobject_cast<TfrmBookback *>(factory.OpenDialog(TMainDialogKind::BookBackOrderItems, request));
        EXPECT_TRUE(dialog);
        EXPECT_TRUE(waitUntil([&] { return dialog && !dialog->IsLoadDataBusy(); }));
        return dialog;
    }

    // Matches on the Tag property holding the id; tests use a null result to show that a payment
    // type or till is not offered.
    TTLButton *button(const QList<TTLButton *> &buttons, int id) const
    {
        for (TTLButton *b : buttons) {
            if (b->property("Tag").toInt() == id)
                return b;
        }
        return nullptr;
    }

    // Expects exactly one new BookbackOrderItems request per OK and returns it. If none was sent
    // it returns an empty RecordedRequest, so the header checks fail instead of reading an empty
    // list.
    RecordedRequest pressOk()
    {
        const int before = server->requestsFor("BookbackOrderItems").size();
        QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !dialog || dialog->IsClosing(); }));
        const QList<RecordedRequest> sent = server->requestsFor("BookbackOrderItems");
        EXPECT_EQ(sent.size(), before + 1);
        return sent.isEmpty() ? RecordedRequest() : sent.last();
    }

    TFrameFactory factory;
    testsupport::HostForm host;
    QPointer<TfrmBookback> dialog;
    int answered = 0;
};

TEST_F(BookbackDialog, TheOrdersPaymentTypeIsPresetAndTheTillIsTheOneInUseWithoutTheRight)
{
    fillRoles({"Sale", "Terugboeken"});
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Terugboeken"));
    EXPECT_EQ(dialog->OrginalBookedBackId, 2);
    EXPECT_EQ(dialog->BookbackPaymentTypeId, 2);
    ASSERT_TRUE(button(dialog->PaymentTypeButtons(), 2));
    EXPECT_TRUE(button(dialog->PaymentTypeButtons(), 2)->isChecked());
    EXPECT_FALSE(button(dialog->PaymentTypeButtons(), 7));
    EXPECT_TRUE(button(dialog->PaymentTypeButtons(), 10));  // the demo member has a waiting list
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    // Without TerugboekenAndereKassa, the current till 18 is checked and the till box is disabled.
    EXPECT_TRUE(button(dialog->TillButtons(), 18)->isChecked());
    EXPECT_FALSE(dialog->VertScrollBoxTills->isEnabled());

    QTest::mouseClick(button(dialog->PaymentTypeButtons(), 1), Qt::LeftButton);
    EXPECT_EQ(dialog->BookbackPaymentTypeId, 1);
    EXPECT_FALSE(button(dialog->PaymentTypeButtons(), 2)->isChecked());
    // Even a till chosen some other way is not used without the right.
    dialog->BookbackTilloraId = 17;
    const RecordedRequest sent = pressOk();
    EXPECT_EQ(sent.header("paymentTypeId"), "1");
    // The header is 18, not 17: the till set directly on the dialog gives way to the current till
    // when OK is pressed.
    EXPECT_EQ(sent.header("bookbackTilloraId"), "18");
    EXPECT_EQ(answered, 1);
}

TEST_F(BookbackDialog, AUserWithTheRightBooksAtAnotherTillUnlessTheRightWentMeanwhile)
{
    fillRoles({"Sale", "Terugboeken", "TerugboekenAndereKassa"});
    open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->VertScrollBoxTills->isEnabled());
    QTest::mouseClick(button(dialog->TillButtons(), 17), Qt::LeftButton);
    EXPECT_EQ(dialog->BookbackTilloraId, 17);
    EXPECT_EQ(pressOk().header("bookbackTilloraId"), "17");
    // The first dialog is deleted here, and the order refilled below, before the second dialog
    // opens on the same fixture.
    testsupport::processDeferredDeletes();

    setOrder(0);
    open();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog->TillButtons(), 17), Qt::LeftButton);
    // The right is taken away after the till is chosen but before OK, and OK then falls back to
    // the current till 18.
    fillRoles({"Sale", "Terugboeken"});
    EXPECT_EQ(pressOk().header("bookbackTilloraId"), "18");
}

TEST_F(BookbackDialog, AReservationOnlyAsksForConfirmation)
{
    setOrder(2);
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Geselecteerde items van deze reservering verwijderen?"));
    EXPECT_FALSE(dialog->pnlSelection->isVisible());
    EXPECT_TRUE(dialog->btnYes->isEnabled());
    // A reservation form loads no payment types at all, and its OK sends -1 as paymentTypeId.
    EXPECT_TRUE(server->requestsFor("GetPaymentTypes").isEmpty());
    EXPECT_EQ(pressOk().header("paymentTypeId"), "-1");
}

// A failed load of the order's payments leaves nothing to choose, but the dialog closes.
TEST_F(BookbackDialog, ALoadErrorLeavesOkOffButTheDialogCloses)
{
    // Every GetPaymentTypes answer is now a 500, so only the No button is left to end the dialog
    // and no book-back request goes out.
    server->script500("GetPaymentTypes");
    open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->PaymentTypeButtons().isEmpty());
    EXPECT_FALSE(dialog->btnYes->isEnabled());
    EXPECT_TRUE(dialog->btnNo->isEnabled());
    QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
    EXPECT_TRUE(!dialog || dialog->IsClosing());
    EXPECT_TRUE(server->requestsFor("BookbackOrderItems").isEmpty());
}

} // namespace
