// The commit chain as one table: an order's state, and where the first run stops and what it
// told the cashier. The data module holds the order as it would at the till.

#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "sales/CommitChain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A host that records every text it is told and keeps the confirm callback in PendingOk, so a test
// can press OK later. It reports the port only for the PIN_COM_Port setting and grants only the
// extra-cash right, and only when Right is set. Each ShowBusy is counted as a commit.
class RecordingHost : public ICommitChainHost {
public:
    int HotType = 1;
    bool Right = false;
    QString ComPort;
    QStringList Told;
    std::function<void()> PendingOk;
    int Commits = 0;

    bool SelectProductForProcessingModus() const override { return false; }
    int HotButtonPaymentTypeId() const override { return HotType; }
    bool PrintToggleEnabled() const override { return true; }
    QString Setting(const QString &name) const override
    {
        return name == QLatin1String("PIN_COM_Port") ? ComPort : QString();
    }
    bool HasRight(TRolls right) const override { return Right && right == TRolls::CanWithdrawExtraCash; }
    void ShowSimpleMessage(const QString &text) override { Told << text; }
    void ShowTitledMessage(const QString &text, const QString &) override { Told << text; }
    void ShowConfirm(const QString &text, const QString &, const QString &, std::function<void()> onOk) override
    {
        Told << text;
        PendingOk = std::move(onOk);
    }
    void Notify(const QString &text, TNotificationType) override { Told << text; }
    bool OpenDialog(TMainDialogKind, const QVariantHash &, std::function<void()>) override { return false; }
    void ShowBusy() override { ++Commits; }
    void HideBusy() override {}
    bool PrintTogglePressed() const override { return false; }
    void StartPrinting() override {}
    void ShowPassPrintingIfAny(int) override {}
    void ShowReservationNumber(const QString &) override {}
    void ResetAfterCommit() override {}
};

// One row of the table: the order to build, and the step and text the first run must stop at.
struct ChainCase {
    const char *name;
    int lines;
    bool roomMaps;
    // Amounts in cents, each posted as a separate cash row.
    QList<int> paymentCents;  // payment rows already entered (type 1)
    bool pinTill;
    // A blockage of 30 against a start 45 minutes away gives the PrintBlockage stop; 60 goes on to
    // the next step.
    int minutesBlockage;      // of every line; the show starts in 45 minutes
    bool print;
    TCommitStep step;
    QString text;             // the text the stop told (contained)
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ChainCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommitChainTest : public ::testing::TestWithParam<ChainCase> {
protected:
    // Gives each test a fresh helper on its own temporary settings folder and a fresh data module.
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        helper = std::make_unique<TdmHelper>(settings.path());
        module = std::make_unique<TdmMain>();
    }

    // Fills the member, a till with or without a PIN terminal, and cash (1) and a PIN type (2,
    // named pinTypeName). It then appends an unpaid order with status 3, its lines and the entered
    // payments, and computes the totals.
    void build(const ChainCase &c)
    {
        ASSERT_TRUE(module->TableMember->fillFromJson(
            QJsonValue(QJsonObject{{"HasRoommap", c.roomMaps}, {"RebookPaymenttypeId", 0}}), QString()));
        ASSERT_TRUE(module->TableTilloras->fillFromJson(
            QJsonValue(QJsonArray{QJsonObject{{"id", 18}, {"name", "Kassa"}, {"hasPinTerminal", c.pinTill}}}), QString()));
        ASSERT_TRUE(module->TablePaymentTypes->fillFromJson(
            QJsonValue(QJsonArray{QJsonObject{{"id", 1}, {"name", "Contant"}, {"isInCurrentKassa", true}},
                                  QJsonObject{{"id", 2}, {"name", pinTypeName}, {"isInCurrentKassa", true}}}),
            QString()));
        MemTable *order = module->TableOrder;
        if (!order->isActive())
            order->open();
        order->append();
        order->setValue(QStringLiteral("Id"), 20001);
        order->setValue(QStringLiteral("Status"), 3);
        order->setValue(QStringLiteral("IsPayed"), false);
        ASSERT_TRUE(order->post());
        QJsonArray lines;
        // The extra 30 seconds keep the show at least 45 whole minutes away while the test runs.
        const QDateTime start = Clock::now().addSecs(45 * 60 + 30);
        // A single line costs 12.00 and each line of a larger order costs 1.00. Paying 1000 cents
        // against 12.00 leaves it short; paying 1500 overpays by 3.00.
        for (int i = 0; i < c.lines; ++i)
            lines.append(QJsonObject{{"OrderItemId", 1000 + i}, {"OrderId", 20001}, {"Count", 1}, {"IsChecked", true},
                                     {"SalePrice", c.lines == 1 ? 12.0 : 1.0}, {"TicketTypeName", "Normaal"},
                                     {"ShowTitle", "Hamlet"}, {"MinutesBlockagePrinting", c.minutesBlockage},
                                     {"ShowDateTimeStart", start.toString(Qt::ISODate) + u'Z'}});
        ASSERT_TRUE(module->TableOrderDetails->fillFromJson(QJsonValue(lines), QString()));
        MemTable *rows = module->TableOrderPaymentTypes;
        if (!rows->isActive())
            rows->open();
        for (int cents : c.paymentCents) {
            rows->append();
            rows->setValue(QStringLiteral("PaymentTypeId"), 1);
            rows->setValue(QStringLiteral("Amount"), QVariant::fromValue(Currency::fromCents(cents)));
            // Each row goes through the module's own posting, as a cashier's entry would.
            ASSERT_TRUE(module->PostOrderPayment());
        }
        // The chain's total and payment checks read these sums.
        module->OrderCalcTotals();
    }

    QTemporaryDir settings;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    RecordingHost host;
    QString pinTypeName = QStringLiteral("Pin");
};

TEST_P(CommitChainTest, FirstStopAndItsText)
{
    const ChainCase &c = GetParam();
    build(c);
    // On a PIN till the hot button is the PIN type; elsewhere it is cash.
    host.HotType = c.pinTill ? 2 : 1;
    TCommitChain chain(host);
    TCommitFlags flags;
    flags.PrintTicket = c.print;
    const TCommitStop stop = chain.Run(flags);
    // The stop's text is printed when the step does not match.
    EXPECT_EQ(int(stop.Step), int(c.step)) << stop.Text.toStdString();
    EXPECT_TRUE(stop.Text.contains(c.text)) << stop.Text.toStdString();
    // Cases with an empty text only check the step.
    if (!c.text.isEmpty()) {
        EXPECT_TRUE(host.Told.join(u'|').contains(c.text));
    }
    // Nothing is committed where the chain stopped before the commit.
    if (c.step != TCommitStep::Commit) {
        EXPECT_EQ(host.Commits, 0);
    }
}

// A room-map venue allows 300 items and one without allows 500. A PIN till whose port is blank
// stops at the serial terminal step, because the host reports an empty port.
INSTANTIATE_TEST_SUITE_P(
    Chain, CommitChainTest,
    ::testing::Values(
        ChainCase{"max500", 501, false, {}, false, 0, false, TCommitStep::MaxItems, "Maximaal te bestellen is: 500"},
        ChainCase{"max300", 301, true, {}, false, 0, false, TCommitStep::MaxItems, "Maximaal te bestellen is: 300"},
        ChainCase{"short", 1, false, {1000}, false, 0, false, TCommitStep::Totals,
                  "Totaal bedrag klopt niet met meerdere betaalwijze"},
        ChainCase{"serialPortBlank", 1, false, {}, true, 0, false, TCommitStep::SerialTerminal,
                  "Pin is actief maar de pinpoort is niet gekozen."},
        ChainCase{"blocked45vs30", 1, false, {}, true, 30, true, TCommitStep::PrintBlockage, "30 minuten voor aanvang"},
        ChainCase{"passes45vs60", 1, false, {}, true, 60, true, TCommitStep::SerialTerminal,
                  "Pin is actief maar de pinpoort is niet gekozen."}),
    [](const ::testing::TestParamInfo<ChainCase> &info) { return std::string(info.param.name); });

// Paying more than the order asks whether to pay out; OK adds the cash row that pays it out.
TEST_F(CommitChainTest, ExtraPaymentAddsPayOutRowAfterConfirmation)
{
    // The order costs 12.00 and 15.00 has been paid, so 3.00 is too much.
    build(ChainCase{"over", 1, false, {1500}, false, 0, false, TCommitStep::ExtraCash, {}});
    TCommitChain chain(host);
    // Without the right, paying more is refused outright.
    EXPECT_EQ(int(chain.Run({}).Step), int(TCommitStep::Totals));
    host.Right = true;
    const TCommitStop stop = chain.Run({});
    ASSERT_EQ(int(stop.Step), int(TCommitStep::ExtraCash));
    // The amount paid out is 15.00 minus 12.00.
    EXPECT_TRUE(stop.Text.contains(QStringLiteral("Uitgifte bedrag: ") + Currency::fromCents(300).toDisplayText()));
    ASSERT_TRUE(host.PendingOk);
    // A second look before OK adds nothing.
    EXPECT_EQ(module->TableOrderPaymentTypes->recordCount(), 1);
    // OK adds a cash row of minus 3.00, marks the PIN as confirmed and runs the chain again.
    host.PendingOk();
    MemTable *rows = module->TableOrderPaymentTypes;
    ASSERT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->valueAt(1, QStringLiteral("PaymentTypeId")).toInt(), 1);
    EXPECT_EQ(rows->valueAt(1, QStringLiteral("Amount")).value<Currency>(), Currency::fromCents(-300));
    EXPECT_TRUE(module->TableOrder->asBoolean(QStringLiteral("PinConfirmed")));
    // The chain ran again and went past the totals to the commit.
    EXPECT_EQ(int(chain.LastStop().Step), int(TCommitStep::Commit));
}

// The hot PIN button's row goes to the terminal whatever the venue calls payment type 2, and a
// type whose name begins with "pin" does so whatever its id: nothing is committed until the
// terminal has been asked.
TEST_F(CommitChainTest, TheHotPinPaymentGoesToTheTerminalWhateverItsName)
{
    // Each case sets the name of type 2, the hot payment type, whether the till has a terminal,
    // and whether the row must go to the terminal.
    struct Case {
        const char *what;
        QString typeName;  // of payment type 2
        int hotType;
        bool pinTill;
        bool forTerminal;
    } const cases[] = {
        {"type 2 called Betaalautomaat", QStringLiteral("Betaalautomaat"), 2, true, true},
        {"type 2 called Pinnen", QStringLiteral("Pinnen"), 2, true, true},
        {"type 2 on a till without a terminal", QStringLiteral("Betaalautomaat"), 2, false, false},
        {"cash on a terminal till", QStringLiteral("Betaalautomaat"), 1, true, false},
    };
    for (const Case &c : cases) {
        // build appends to the tables, so each case needs a new module and host; a new host also
        // resets Commits.
        module.reset();
        module = std::make_unique<TdmMain>();
        host = RecordingHost();
        // A port is set, so a terminal case is not stopped only because the port is blank.
        host.ComPort = QStringLiteral("/dev/ttyPIN");
        // Must be set before build, which names payment type 2 after it.
        pinTypeName = c.typeName;
        build(ChainCase{"hot", 1, false, {}, c.pinTill, 0, false, TCommitStep::Commit, {}});
        host.HotType = c.hotType;
        TCommitChain chain(host);
        const TCommitStop stop = chain.Run({});
        MemTable *rows = module->TableOrderPaymentTypes;
        // No payment was entered, so the chain adds exactly one row, of the hot type.
        ASSERT_EQ(rows->recordCount(), 1) << c.what;
        EXPECT_EQ(rows->valueAt(0, QStringLiteral("PaymentTypeId")).toInt(), c.hotType) << c.what;
        EXPECT_EQ(rows->valueAt(0, QStringLiteral("IsForPinTerminal")).toBool(), c.forTerminal) << c.what;
        // The module's own PIN check must agree with the row's flag.
        EXPECT_EQ(module->MemberHasPinAnPaymenttypesHasAPinPayment(), c.forTerminal) << c.what;
        if (c.forTerminal) {
            EXPECT_EQ(int(stop.Step), int(TCommitStep::SerialTerminal)) << c.what << ": " << stop.Text.toStdString();
            EXPECT_EQ(host.Commits, 0) << c.what << ": nothing committed before the terminal was asked";
        } else {
            EXPECT_EQ(int(stop.Step), int(TCommitStep::Commit)) << c.what << ": " << stop.Text.toStdString();
        }
    }
}

} // namespace
