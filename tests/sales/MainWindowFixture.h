#pragma once

// The main window against the fake ticketing server: the data modules in a settings folder of
// their own, a frame factory of the test's own (with stand-in frames when the test asks for
// them), scripted platform message boxes and timers on virtual time.

#include "DemoResources.h"
#include "FakeServer.h"
#include "TestFrames.h"
#include "core/AppConfig.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "sales/SideMenu.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "ui/uSimpleTextDialog.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/uFormMain.h"
#include "support/FakeServerFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetTestSupport.h"
#include "hospitality/HospitalityRegistrations.h"
#include "hospitality/uFormHorecaRetailChecks.h"
#include "hospitality/uFrameHorecaRetailCheck.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "payments/PaymentsRegistrations.h"
#include "sales/SalesRegistrations.h"
#include "sales/uFrameProducts.h"
#include "visitors/VisitorsRegistrations.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/uFrameVisitor.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace salestest {

// While it lives the visitor photo finds no camera, as on a test machine without one.
struct TNoCamera {
    TNoCamera() { TFrameVisitor::SetCameraBackendFactory([](QObject *) -> ICameraBackend * { return nullptr; }); }
    ~TNoCamera() { TFrameVisitor::SetCameraBackendFactory({}); }
    TNoCamera(const TNoCamera &) = delete;
    TNoCamera &operator=(const TNoCamera &) = delete;
};

class MainWindowFixture : public testsupport::FakeServerFixture {
protected:
    void SetUp() override
    {
        FakeServerFixture::SetUp();
        registerDemoResources(*server);
        ASSERT_TRUE(settingsFolder.isValid());
        AppConfig config;
        config.Folder = testsupport::certDir();
        config.TrustedCertificateFile = QStringLiteral("ca.pem");
        // The update check at every login asks the fake server, which has no update.
        config.SetupHost = server->baseUrl().toString();
        setAppConfig(config);
        helper = std::make_unique<TdmHelper>(settingsFolder.path());
        module = std::make_unique<TdmMain>();
        module->RESTClientMain->setBaseUrl(server->baseUrl().toString());
        module->ServerMarkerFolder = settingsFolder.path();
        shows = std::make_unique<TdmShows>();
        dmShows = shows.get();
        factory.RegisterDialog(TMainDialogKind::Login, [this](const TDialogRequest &) -> QWidget * {
            ++loginDialogsOpened;
            return nullptr;
        });
    }

    void TearDown() override
    {
        if (window)
            delete window.data();
        testsupport::processDeferredDeletes();
        if (cards) {
            SetWalletCardTypesSource({});
            cards.reset();
        }
        dmShows = nullptr;
        shows.reset();
        module.reset();
        helper.reset();
        setAppConfig(AppConfig());
        IsHorecaRetailMode = false;
        CurrentShowId = 0;
        FakeServerFixture::TearDown();
    }

    void useAllTestFrames() { RegisterAllTestFrames(factory, journal); }

    // As the program body builds it: the cards module and the frames and dialogs of every
    // subsystem. The cashier is logged in by the test, not through the login dialog.
    void registerEverySubsystem()
    {
        cards = std::make_unique<TdmCards>();
        TdmCards *module = cards.get();
        SetWalletCardTypesSource({[module] { return static_cast<MemTable *>(module->TableAvailableCardTypes); },
                                  [module](std::function<void()> done) {
                                      module->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet,
                                                               [done](const TServerResult &) { done(); });
                                  }});
        RegisterSalesFramesAndDialogs(factory);
        RegisterPaymentsFramesAndDialogs(factory);
        RegisterVisitorsFramesAndDialogs(factory);
        RegisterHospitalityFramesAndDialogs(factory);
        factory.RegisterDialog(TMainDialogKind::Login, [](const TDialogRequest &) -> QWidget * { return nullptr; });
    }

    TfrmMain *createWindow()
    {
        window = new TfrmMain(nullptr, factory);
        window->OpenExternally = [this](const QString &path) {
            opened.append(path);
            return true;
        };
        window->show();
        QApplication::setActiveWindow(window);
        return window;
    }

    void setting(const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(helper->TableSettings->edit());
        ASSERT_TRUE(helper->TableSettings->setValue(field, value));
        ASSERT_TRUE(helper->TableSettings->post());
        helper->SaveSettings();
    }

    void memberOption(const char *name, const QJsonValue &value)
    {
        server->state().member.options.insert(QString::fromLatin1(name), value);
    }

    // Logs member and user in as the login dialog does and lets the window start its work.
    void login(int tillId = 18, const QString &user = QStringLiteral("kassa"))
    {
        std::optional<bool> member;
        module->LoginAndSetMember(QStringLiteral("DEMO"), QStringLiteral("demo"), [&](bool ok) { member = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return member.has_value(); }));
        ASSERT_TRUE(*member);
        ASSERT_TRUE(module->TableTilloras->locate(QStringLiteral("id"), tillId));
        std::optional<bool> account;
        module->LoginAccountUser(user, user, [&](bool ok, const QString &) { account = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return account.has_value(); }));
        ASSERT_TRUE(*account);
        TMsg::Send(TLoginSuccesFullMessage{});
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->fTilloraState.isEmpty() && !window->IsBusyMaskShown(); }));
    }

    // The window as the program body builds it, at the till's own size, a till and a user
    // logged in and the messages of the start closed.
    void startWholeWindow(int tillId = 18, const QString &user = QStringLiteral("kassa"))
    {
        registerEverySubsystem();
        // A till in use: its printers were set up once, so no print wizard opens over the window.
        setting(QStringLiteral("HasShownPrintWizard"), true);
        createWindow();
        window->resize(1448, 776);
        login(tillId, user);
        for (TSimpleTextDialog *dialog : messageDialogs())
            dialog->close();
        testsupport::processDeferredDeletes();
    }

    QList<TLeftTab> visibleTabs() const
    {
        QList<TLeftTab> tabs;
        for (int i = 0; i < LeftTabCount; ++i) {
            if (window->IsLeftTabVisible(LeftTabAt(i)))
                tabs.append(LeftTabAt(i));
        }
        return tabs;
    }

    // The message dialogs open over the window, oldest first.
    QList<TSimpleTextDialog *> messageDialogs() const
    {
        return testsupport::visibleChildren<TSimpleTextDialog>(window);
    }

    template <class Frame>
    Frame *frameOf(TMainFrameKind kind) const
    {
        // The window builds a frame when its work first needs it; asking for it is such a need.
        return dynamic_cast<Frame *>(window->FrameOfKind(kind));
    }

    // Tonight's first show becomes the current show and its status is loaded, as a click in
    // the programme does.
    void loadEveningShow()
    {
        const FakeShow *chosen = nullptr;
        for (const FakeShow &show : server->state().programme.shows) {
            if (show.start.date() == QDate::currentDate() && show.start.time().hour() >= 18) {
                chosen = &show;
                break;
            }
        }
        ASSERT_NE(chosen, nullptr);
        CurrentShowId = chosen->id;
        CurrentShowTitle = chosen->title;
        CurrentShowStart = chosen->start;
        window->LoadShowStatus(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->IsBusyMaskShown(); }));
    }

    // The widgets at the control's centre, topmost first: what a click there would reach.
    static std::string coverOf(const QWidget *control)
    {
        const QWidget *top = control->window();
        const QWidget *hit = top->childAt(control->mapTo(top, control->rect().center()));
        std::string path;
        for (const QWidget *w = hit; w && w != top; w = w->parentWidget())
            path += std::string(w->metaObject()->className()) + ":" + w->objectName().toStdString() + " < ";
        return path;
    }

    // The cashier's click, once the control shows. A control shows once its list
    // has laid it out, which a busy machine defers; the click goes where the cashier's would,
    // to whatever the window shows at the control's centre, so a control a list has scrolled
    // out of sight is scrolled to first (asked again until the list has settled).
    void clickWhenShown(QWidget *control)
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return control->isVisible(); })) << control->objectName().toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            testsupport::scrollIntoSight(control);
            return testsupport::clickReaches(control);
        })) << control->objectName().toStdString() << " is covered by " << coverOf(control);
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // At the bar: "Rekeningen", every user's bills, then the bill of the guest with this last
    // name, as the cashier opens it; `click` presses each button. The bill's order id, or 0 when
    // a step failed (the failure is reported).
    int openBarBillOf(const QString &lastName, const std::function<void(QAbstractButton *)> &click)
    {
        int billOrderId = 0;
        for (const FakeHorecaCheck &check : server->state().horeca.checks) {
            if (check.lastName == lastName)
                billOrderId = check.orderId;
        }
        EXPECT_GT(billOrderId, 0) << lastName.toStdString() << " has a bill";
        auto *right = window->findChild<TFrameHorecaRetailRight *>();
        EXPECT_NE(right, nullptr);
        if (billOrderId == 0 || !right)
            return 0;
        click(right->btnOpenChecks);
        auto *bills = window->findChild<TFormHorecaRetailChecks *>();
        EXPECT_NE(bills, nullptr);
        if (!bills || !testsupport::waitUntil([&] { return !bills->IsLoadDataBusy(); }))
            return 0;
        // The bill may have been opened by another user; the list shows every user's anew.
        click(bills->btnAllAccount);
        TFrameHorecaRetailCheck *card = nullptr;
        const bool listed = testsupport::waitUntil([&] {
            card = nullptr;
            for (TFrameHorecaRetailCheck *shown : bills->Cards()) {
                if (shown->TransactionId == billOrderId && shown->btnGotoOrder->isVisible())
                    card = shown;
            }
            return card != nullptr;
        });
        EXPECT_TRUE(listed) << "the bill's card shows";
        if (!listed)
            return 0;
        click(card->btnGotoOrder);
        const bool loaded = testsupport::waitUntil(
            [&] { return module->CurrentOrderId() == billOrderId && !window->IsBusyMaskShown(); });
        EXPECT_TRUE(loaded) << "order " << module->CurrentOrderId() << " busy " << window->IsBusyMaskShown();
        testsupport::processDeferredDeletes();
        return loaded ? billOrderId : 0;
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TdmHelper> helper;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<TdmShows> shows;
    std::unique_ptr<TdmCards> cards;
    TFrameFactory factory;
    Journal journal;
    testsupport::ScriptedMessageBoxes boxes;
    testsupport::ManualTimers timers;
    QPointer<TfrmMain> window;
    int loginDialogsOpened = 0;
    QStringList opened;
};

// One ticket of the programme's first show, as a published order item carries it.
inline TOrderItem firstTicketOfTheProgramme(const FakeState &state)
{
    const FakeShow &show = state.programme.shows.front();
    const FakeTicketType &type = show.ticketTypes.front();
    TOrderItem item;
    item.ShowId = show.id;
    item.ShowTitle = show.title;
    item.TicketTypeId = type.id;
    item.RankId = type.rankId;
    item.Count = 1;
    item.Ticketname = type.name;
    item.SalePrice = Currency::fromCents(type.salePriceCents);
    item.ProductPrice = item.SalePrice;
    item.BookPrice = Currency::fromCents(type.bookingPriceCents);
    return item;
}

// A wallet gift card of 200,00 (payment type 3, "Cadeaubon") that the commit charges itself.
constexpr int GiftCardPaymentTypeId = 3;
inline void addGiftCard(FakeState &state, const QString &code)
{
    FakeCard card;
    card.kind = 3;
    card.id = QStringLiteral("W-") + code;
    card.code = code;
    card.typeId = 2;
    card.currentBalance = QStringLiteral("200.00");
    state.cards.cards.append(card);
}

// The order paid whole with that card, as the payment dialog leaves the row once the card is
// validated.
inline bool payWithGiftCard(TdmMain &module, const QString &code, Currency amount)
{
    MemTable &rows = *module.TableOrderPaymentTypes;
    if (!rows.isActive())
        rows.open();
    rows.append();
    rows.setValue(QStringLiteral("PaymentTypeId"), GiftCardPaymentTypeId);
    rows.setValue(QStringLiteral("Amount"), QVariant::fromValue(amount));
    rows.setValue(QStringLiteral("ExternalTypeId"), 2);
    rows.setValue(QStringLiteral("ExternalRef1"), code);
    rows.setValue(QStringLiteral("CardCurrentBalance"), QVariant::fromValue(Currency::fromUnits(200)));
    rows.setValue(QStringLiteral("ExternalIsOK"), true);
    return rows.post();
}

inline void PrintTo(TLeftTab tab, std::ostream *os)
{
    *os << LeftTabName(tab).toStdString();
}

} // namespace salestest
