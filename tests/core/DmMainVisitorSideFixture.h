#pragma once

#include "DemoLoginData.h"
#include "DemoResources.h"
#include "core/RestClientMain.h"
#include "core/ServerResult.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// The main data module against the demo venue's fake server, logged in as the demo member on
// till 18 (which has a PIN terminal), with the reference tables the visitor and payment side
// reads filled as the login would fill them.
class DmMainVisitorSide : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        startModule();
    }

    // The module as the login leaves it: a new one over the settings of `dmHelper` when one
    // exists, as the program starts it.
    void startModule()
    {
        main = std::make_unique<TdmMain>();
        client->setHeader(QStringLiteral("Authorization"),
                          QStringLiteral("Bearer ") + server->state().member.bearerToken);
        setMainRestClient(client.get());
        fillMember(demoMemberOptions());
        fillTill(true);
        const QJsonObject context = demoPreloadContext();
        fill(*main->TablePaymentTypes, context.value("paymentTypes"));
        fill(*main->TableBarcodePreChars, context.value("barcodePreChars"));
        fill(*main->TablePassProducts, context.value("passProducts"));
        fill(*main->TableExtPinTerminals, context.value("externalPinTerminals"));
    }

    void TearDown() override
    {
        main.reset();
        setMainRestClient(nullptr);
        FakeServerFixture::TearDown();
    }

    // An open order (status 3) of the given lines in the module's tables, as a loaded order
    // stands; `fillLine` sets a line's further fields before it is posted.
    void openLocalOrder(int orderId, const QList<int> &lineIds, const std::function<void(int lineId)> &fillLine = {})
    {
        main->TableOrder->open();
        main->TableOrder->append();
        main->TableOrder->setValue("Id", orderId);
        main->TableOrder->setValue("Status", 3);
        ASSERT_TRUE(main->TableOrder->post());
        main->TableOrderDetails->open();
        for (int id : lineIds) {
            main->TableOrderDetails->append();
            main->TableOrderDetails->setValue("OrderItemId", id);
            main->TableOrderDetails->setValue("OrderId", orderId);
            if (fillLine)
                fillLine(id);
            ASSERT_TRUE(main->TableOrderDetails->post());
        }
    }

    static void fill(MemTable &table, const QJsonValue &rows)
    {
        ASSERT_TRUE(table.fillFromJson(QJsonDocument(QJsonObject{{"rows", rows}}).toJson(), QStringLiteral("rows")))
            << table.name().toStdString();
    }

    void fillMember(QJsonObject options)
    {
        options.insert("Name", "Theater De Demo");
        const QByteArray body = QJsonDocument(QJsonObject{{"clientMemberEnt", options}}).toJson();
        ASSERT_TRUE(main->TableMember->fillFromJson(body, QStringLiteral("clientMemberEnt")));
        ASSERT_TRUE(main->TablePaytypesWallet->fillFromJson(body, QStringLiteral("clientMemberEnt.paymentTicketWalletTypes")));
    }

    void setMemberOption(const char *name, const QJsonValue &value)
    {
        QJsonObject options = demoMemberOptions();
        options.insert(QString::fromLatin1(name), value);
        fillMember(options);
    }

    void fillTill(bool hasPinTerminal)
    {
        fill(*main->TableTilloras,
             QJsonArray{QJsonObject{{"id", 18}, {"name", "Kassa Foyer"}, {"hasPinTerminal", hasPinTerminal},
                                    {"tilloraType", 0}}});
    }

    void fillRoles(const QStringList &roles)
    {
        QJsonArray rows;
        for (const QString &role : roles)
            rows.append(QJsonObject{{"Rol", role}});
        fill(*main->TableRoles, rows);
    }

    // Runs an operation that reports a server result and waits for it.
    TServerResult await(const std::function<void(TdmMain::TOnResult)> &start)
    {
        std::optional<TServerResult> result;
        start([&](const TServerResult &r) { result = r; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(TServerResult());
    }

    static QStringList column(const MemTable &table, const QString &field)
    {
        QStringList values;
        for (int row = 0; row < table.recordCount(); ++row) {
            const QVariant value = table.valueAt(row, field);
            values << (value.canConvert<Currency>() && value.userType() == qMetaTypeId<Currency>()
                           ? value.value<Currency>().toPlainText()
                           : value.toString());
        }
        return values;
    }

    std::unique_ptr<TdmMain> main;
};
