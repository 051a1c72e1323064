/*
 * Sets up the main data module against the demo fake server for cash book screen tests. SetUp
 * registers the demo resources and fixes the clock at 15:00 today. It points the main REST client
 * at the fixture's client, which carries the fake member's bearer token, and fills tills, payment
 * types, the account and roles into in-memory tables. TearDown undoes this in reverse order.
 * Within a test, recordTurnover writes orders straight into the fake server's state and setRights
 * refills the roles table.
 */
#pragma once

#include "DemoLoginData.h"
#include "DemoResources.h"
#include "core/RestClientMain.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// The cash book screens against the demo venue's fake server: the main data module logged in
// on the foyer till (18) as Mila Manager, with the demo's payment types, a fixed clock in the
// afternoon and a host form to stand on.
class CashBookFixture : public testsupport::FakeServerFixture {
protected:
    // The roles SetUp grants; a test calls setRights with a shorter list to run without some of
    // them.
    static inline const QStringList AllRights = {
        QStringLiteral("Sale"), QStringLiteral("KasOpmaakSluiten"), QStringLiteral("KasOpmaakVerwijderen"),
        QStringLiteral("KasOpmaakVoorAndereKassaMaken"), QStringLiteral("KasOpmaakShowOmzet")};

    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        // A fixed 15:00 today, so recordTurnover's orders at 12:00 the same day already lie in the
        // past.
        clock = std::make_unique<ScopedFixedClock>(QDateTime(QDate::currentDate(), QTime(15, 0)));
        main = std::make_unique<TdmMain>();
        // Set before setMainRestClient, so every request through the main client carries the fake
        // member's token.
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        setMainRestClient(client.get());
        fill(*main->TableTilloras, QJsonArray{
            QJsonObject{{"id", 18}, {"name", "Kassa Foyer"}, {"sortOrder", "1"}},
            QJsonObject{{"id", 19}, {"name", "Kassa Zaal 2"}, {"sortOrder", "2"}},
            QJsonObject{{"id", 20}, {"name", "Bar"}, {"sortOrder", "3"}}});
        // Leaves the cursor on till 18, the foyer till the fixture stands on.
        main->TableTilloras->first();
        fill(*main->TablePaymentTypes, demoPreloadContext().value("paymentTypes"));
        const QByteArray account = QJsonDocument(QJsonObject{{"account", QJsonObject{{"id", 1}, {"name", "Mila Manager"}}}}).toJson();
        // A failed ASSERT returns from SetUp at once, so the roles below would then stay unfilled.
        ASSERT_TRUE(main->TableAccount->fillFromJson(account, QStringLiteral("account")));
        setRights(AllRights);
    }

    void TearDown() override
    {
        // The host form and the data module go while the main client pointer still points at a
        // live client; the clock is restored last, before the base fixture tears the server down.
        host.reset();
        main.reset();
        setMainRestClient(nullptr);
        clock.reset();
        FakeServerFixture::TearDown();
    }

    // The rows go under a "rows" key, which fillFromJson is told to read; a failed ASSERT here
    // ends only this helper, not the calling test.
    static void fill(MemTable &table, const QJsonValue &rows)
    {
        ASSERT_TRUE(table.fillFromJson(QJsonDocument(QJsonObject{{"rows", rows}}).toJson(), QStringLiteral("rows")));
    }

    // One row {"Rol": name} per role.
    void setRights(const QStringList &roles)
    {
        QJsonArray rows;
        for (const QString &role : roles)
            rows.append(QJsonObject{{"Rol", role}});
        fill(*main->TableRoles, rows);
    }

    // A finished order on the foyer till today, paid with one payment type.
    void recordTurnover(int orderId, int paymentTypeId, const char *amount)
    {
        // Written straight into the fake server's state, so the order shows only in later
        // requests. It is paid, with status 0, created and finished at 12:00 today, and tied to
        // the till by name rather than by id.
        FakeState &state = server->state();
        FakeOrder order;
        order.id = orderId;
        order.status = 0;
        order.isPayed = true;
        order.created = QDateTime(QDate::currentDate(), QTime(12, 0));
        order.finished = order.created;
        order.tilloraName = QStringLiteral("Kassa Foyer");
        state.orders.orders.append(order);
        // One payment per order carries the whole amount as text; for example, recordTurnover(5,
        // 2, "12.50") books 12.50 on payment type 2.
        FakeOrderPayment payment;
        payment.orderId = orderId;
        payment.paymentTypeId = paymentTypeId;
        payment.amount = QString::fromLatin1(amount);
        state.orderPayments.append(payment);
    }

    std::unique_ptr<ScopedFixedClock> clock;
    std::unique_ptr<TdmMain> main;
    std::unique_ptr<testsupport::HostForm> host = std::make_unique<testsupport::HostForm>();
    testsupport::ManualTimers timers;
};
