#pragma once

#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "hospitality/uDmHorecaRetail.h"
#include "platform/MemTable.h"
#include "support/LoggedInTillFixture.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <memory>

namespace testsupport {

// The hospitality data module against the fake server's demo bar, with the bar worker (who
// may give discounts) logged in. Plays the main window's part of the bus: a published order
// item is added to the order, a published delete deletes that line.
class HorecaModuleFixture : public TillModulesFixture {
protected:
    void SetUp() override
    {
        TillModulesFixture::SetUp();
        loginMember();
        loginUser(QStringLiteral("bar"));
        horeca = std::make_unique<TdmHorecaAndRetail>();
        listen<TOrderItem>([this](const TOrderItem &item) {
            published.append(item);
            if (!addPublished)
                return;
            ++addsRunning;
            module->OrderAddItem(1, QString(), [this](const TServerResult *, int, bool) { --addsRunning; }, item);
        });
        // The notification drops a final full stop; the tests name the texts as the till has them.
        listen<TNotificationItem>([this](const TNotificationItem &n) { notifications.append(n.msg + u'.'); });
        listen<TRequestUserSelectedProductForDiscountMessage>(
            [this](const TRequestUserSelectedProductForDiscountMessage &) { ++pickRequests; });
    }

    void TearDown() override
    {
        horeca.reset();
        TillModulesFixture::TearDown();
    }

    void loadProducts()
    {
        bool done = false;
        horeca->LoadShopProducts([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    void loadShows()
    {
        bool done = false;
        horeca->LoadShows([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // Adds one of the product as the frame does, and waits for the order to hold it.
    void addProduct(int ticketTypeId)
    {
        QString error;
        std::optional<TOrderItem> item = horeca->CreateOrderItem(ticketTypeId, TDiscountType::dtNone, error);
        ASSERT_TRUE(item) << error.toStdString();
        horeca->SendShopProduct(*item);
        waitForAdds();
    }

    void waitForAdds() { ASSERT_TRUE(waitUntil([&] { return addsRunning == 0; })); }

    // The order line of the newest line of a ticket type, or -1.
    int lineRowOf(int ticketTypeId) const
    {
        return module->TableOrderDetails->findRow({QStringLiteral("TicketTypeId")}, {ticketTypeId});
    }

    void setPrice(int ticketTypeId, int cents)
    {
        for (FakeShopProduct &p : server->state().horeca.products) {
            if (p.ticketTypeId == ticketTypeId)
                p.salePriceCents = p.bookingPriceCents = cents;
        }
    }

    void setDiscountFraction(int ticketTypeId, int tenThousandths)
    {
        for (FakeShopDiscount &d : server->state().horeca.discounts) {
            if (d.ticketTypeId == ticketTypeId)
                d.fractionTenThousandths = tenThousandths;
        }
    }

    std::unique_ptr<TdmHorecaAndRetail> horeca;
    QList<TOrderItem> published;
    QStringList notifications;
    bool addPublished = true;
    int addsRunning = 0;
    int pickRequests = 0;

    static constexpr int Pils = 88001;          // unlimited
    static constexpr int Speciaalbier = 88002;  // 40 in stock
    static constexpr int Witbier = 88004;       // sold out
    static constexpr int Cola = 88011;          // unlimited
    static constexpr int Chips = 88043;         // matrix only
    static constexpr int FlesWijn = 88024;      // grid only
    static constexpr int Personeel = 88901;     // transaction, 0.15
    static constexpr int VasteGast = 88902;     // transaction, 0.10
    static constexpr int HappyHour = 88903;     // product, 0.50
    static constexpr int Jarig = 88904;         // product, 0.25
};

} // namespace testsupport
