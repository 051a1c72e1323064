// The main window: its building, the frames it creates and wires at its creation, and the
// form events.

#include "sales/uFormMain.h"
#include "ui/TabLines.h"

#include "ui/BackingStoreWarmup.h"
#include "ui/WidgetHelpers.h"
#include "sales/uFormMainSaleLayout.h"

#include "ui/BusyOverlay.h"
#include "ui/ModalMask.h"
#include "ui/PopupKeys.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "core/Utils.h"
#include "core/Helpers.h"
#include "sales/NotificationBanner.h"
#include "sales/SideMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

QWidget *namedContainer(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// A page whose frame fills it (the frames' client alignment).
QWidget *framePage(const QString &name, QWidget *parent)
{
    QWidget *page = namedContainer(name, parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

QFrame *popupContainer(const QString &name, QWidget *parent)
{
    auto *popup = new QFrame(parent, Qt::Popup);
    popup->setObjectName(name);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    popup->hide();
    TPopupKeys::Install(popup);
    return popup;
}

// A column that tells its scroll area only its least height, not the height its wrapping texts
// prefer for a width: the page scrolls only where the window is too low for what it must show,
// and a column that scrolls inside it gives way first.
class TLeastHeightLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

// The left and the right half of the window in the proportions of WindowHalves; their
// minimum sizes still hold the window open.
class THalvesLayout : public QLayout {
public:
    explicit THalvesLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~THalvesLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override { return joined(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return joined(&QLayoutItem::minimumSize); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const TWindowHalves halves = WindowHalves(rect.width());
        if (QLayoutItem *left = itemAt(0))
            left->setGeometry(QRect(rect.x(), rect.y(), halves.LeftWidth, rect.height()));
        if (QLayoutItem *right = itemAt(1))
            right->setGeometry(QRect(rect.x() + halves.RightLeft, rect.y(), halves.RightWidth, rect.height()));
    }

private:
    // Both halves fit: the left one in half the width, the right one in half less 10.
    QSize joined(QSize (QLayoutItem::*size)() const) const
    {
        const QSize left = m_items.size() > 0 ? (m_items[0]->*size)() : QSize(0, 0);
        const QSize right = m_items.size() > 1 ? (m_items[1]->*size)() : QSize(0, 0);
        return QSize(2 * qMax(left.width(), right.width() + 10), qMax(left.height(), right.height()));
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

void InstallSystemFontService()
{
    if (!qApp)
        return;
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(12.5);
    // Set again only when the application's font is another: a new one reaches every widget.
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

TfrmMain::TfrmMain(QWidget *parent, TFrameFactory &factory)
    : TFormBase(parent)
    , fFactory(factory)
{
    InstallSystemFontService();
    OpenExternally = [](const QString &pathOrUrl) { return ShellOpen(pathOrUrl); };
    setObjectName(QStringLiteral("frmMain"));
    SetCaption(QStringLiteral("Veltrix"));
    resize(1448, 776);
    setMinimumSize(800, 600);
    // The main window has the platform's frame; its own title bar is the top toolbar.
    btnClose->hide();
    // The window exists from here on, so its backing store's pages are touched on a worker
    // while the screen is built; the first paint then writes to memory that is ready.
    std::optional<TBackingStoreWarmup> warmup;
    if (isWindow()) {
        create();
        warmup.emplace(this);
    }
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

// ---- FormCreate ---------------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // The whole program shows amounts and numbers the Dutch way ("€", "." thousands, ",").
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));

    BuildTopToolbar();
    auto *baseLayout = new QVBoxLayout(pnlBase);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    LayoutContainer = namedContainer(QStringLiteral("LayoutContainer"), pnlBase);
    // The visitor summary stands at the window's right edge, beside the two halves.
    auto *contentRow = new QHBoxLayout();
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    baseLayout->addLayout(contentRow);
    contentRow->addWidget(LayoutContainer, 1);
    new THalvesLayout(LayoutContainer);
    BuildLeftHalf(LayoutContainer);
    BuildRightHalf(LayoutContainer);
    BuildOverlays();
    contentRow->addWidget(PanelVisitorSummary);

    fTilloraState = {};
    IsHorecaRetailMode = false;
    fLastStatusWasTicket = true;

    LoginMask->raise();
    LoginMask->show();
    fLastProgramTab.reset();
    LayoutNotifyContainer->Clear();

    CreateFrames();

    HideVisitorSummary();
    MenuMainMultiView->hide();
    TabControlMainRight->tabBar()->hide();
    for (int i = 0; i < LeftTabCount; ++i)
        TabControlMainLeft->setTabToolTip(i, LeftTabHint(LeftTabAt(i)));

    SubscribeToMessages();
    InstallKeyRedirector();

    btnMenuDebug->hide();
    UpdateMenuEntries();

    StartLogin();
}

void TfrmMain::BuildTopToolbar()
{
    auto *bar = TLToolbar3;
    bar->setFixedHeight(TopBarHeight);
    QHBoxLayout *row = bar->ContentLayout();
    // The base put the title, a stretch, the loading indicator and the close button in the row;
    // the main window's controls go around them.
    btnRefresh = new TTLButton(QString(), TTLButtonType::btToolButtonSmall, bar);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(QStringLiteral("Wis de transactie en begin opnieuw"));
    if (dmHelper)
        btnRefresh->setIcon(dmHelper->Icon(QStringLiteral("refresh")));
    row->insertWidget(0, btnRefresh);
    connect(btnRefresh, &QAbstractButton::clicked, this, &TfrmMain::btnRefreshClick);
    lblTitle->hide();
    // Till and user read whole in a narrow window: the title is written smaller first, then
    // over two lines, never below a size the cashier reads at a glance; the layout gives it at
    // least the room that takes, the banner beside it yields.
    if (auto *title = qobject_cast<TElidedLabel *>(lblTitle)) {
        title->SetShrinkToFit(TitleSmallestPointSize);
        title->SetMostLines(2);
        title->setSizePolicy(QSizePolicy::Preferred, title->sizePolicy().verticalPolicy());
    }

    btnPeekActionCodes = new TTLButton(QStringLiteral("Actie codes"), TTLButtonType::btNormalButton, bar);
    btnPeekActionCodes->setObjectName(QStringLiteral("btnPeekActionCodes"));
    btnPeekActionCodes->hide();
    connect(btnPeekActionCodes, &QAbstractButton::clicked, this, &TfrmMain::btnPeekActionCodesClick);
    tbSearch = new QLineEdit(bar);
    tbSearch->setObjectName(QStringLiteral("tbSearch"));
    tbSearch->setPlaceholderText(QStringLiteral("Zoeken of scannen"));
    // In a narrow window the box yields before the banner, down to the width of its hint, which
    // the cashier reads whole: what is typed or scanned beyond that scrolls in it. Only where the
    // bar is too crowded even then (a refusal in the banner, "Actie codes") does the box yield
    // further, so the title and the banner's line are read.
    KeepFieldHintWhole(tbSearch, 90);
    tbSearch->setMaximumWidth(360);
    btnClearTopSearch = new TTLButton(QString(), TTLButtonType::btToolButtonSmall, bar);
    btnClearTopSearch->setObjectName(QStringLiteral("btnClearTopSearch"));
    btnClearTopSearch->setText(QStringLiteral("\u2715"));
    connect(btnClearTopSearch, &QAbstractButton::clicked, this, [this] {
        tbSearch->clear();
        tbSearch->setFocus();
    });
    InstallSearchBoxKeys();

    // The banner takes the room between the search box and the controls on the right, 5 from
    // the search box.
    LayoutNotifyContainer = new TNotificationBanner(bar);
    connect(LayoutNotifyContainer, &TNotificationBanner::WholeTextRequested, this, [this](const QString &text) {
        ShowTextMessage(text, Translate(TLangRes::Information), false, false, true);
    });
    // A line the banner cannot show whole in the bar's own height (a server's refusal in a
    // narrow window) makes the bar higher while it stands; then the bar is as it was. The other
    // controls keep their height and stay in the middle of the bar.
    connect(LayoutNotifyContainer, &TNotificationBanner::WholeLineHeightChanged, this, [bar](int height) {
        bar->setFixedHeight(qMax(TopBarHeight, height));
    });
    lblLastOrder = new QLineEdit(bar);
    lblLastOrder->setObjectName(QStringLiteral("lblLastOrder"));
    lblLastOrder->setReadOnly(true);
    lblLastOrder->hide();

    const int stretchAt = row->indexOf(lblTitle) + 1;
    int at = stretchAt;
    row->insertWidget(at++, btnPeekActionCodes);
    row->insertWidget(at++, tbSearch);
    row->insertWidget(at++, btnClearTopSearch);
    row->insertSpacing(at++, 5);
    row->insertWidget(at++, LayoutNotifyContainer, 1);
    row->insertWidget(at++, lblLastOrder);
    // The banner takes all the free room; the base's stretch only holds the place while the
    // banner is hidden.
    for (int i = 0; i < row->count(); ++i)
        if (row->itemAt(i)->spacerItem() && row->stretch(i) > 0)
            row->setStretch(i, 0);
    row->setStretch(row->indexOf(LayoutNotifyContainer), 1);

    btnMenu = new TTLButton(QStringLiteral("\u2630"), TTLButtonType::btToolButtonSmall, bar);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setToolTip(QStringLiteral("Menu"));
    row->addWidget(btnMenu);
    connect(btnMenu, &QAbstractButton::clicked, this, &TfrmMain::btnMenuClick);
}

void TfrmMain::BuildLeftHalf(QWidget *container)
{
    LayoutContentLeft = namedContainer(QStringLiteral("LayoutContentLeft"), container);
    container->layout()->addWidget(LayoutContentLeft);
    auto *layout = new QVBoxLayout(LayoutContentLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    TabControlMainLeft = new QTabWidget(LayoutContentLeft);
    TabControlMainLeft->setObjectName(QStringLiteral("TabControlMainLeft"));
    // Captions are never cut: a strip too narrow for all tabs (the window's minimum size)
    // scrolls, and the F keys reach every tab as well.
    TabControlMainLeft->setElideMode(Qt::ElideNone);
    TabControlMainLeft->setUsesScrollButtons(true);
    // Where the strip would need its arrows (the window's least size), the tabs wrap onto a
    // second line instead, every caption whole and every tab in sight.
    LeftTabLines = new TTabLines(TabControlMainLeft, LayoutContentLeft);
    layout->addWidget(LeftTabLines);
    layout->addWidget(TabControlMainLeft);
    for (int i = 0; i < LeftTabCount; ++i) {
        const TLeftTab tab = LeftTabAt(i);
        QWidget *page = framePage(LeftTabName(tab), TabControlMainLeft);
        TabControlMainLeft->addTab(page, LeftTabCaption(tab));
        LeftTabPages[i] = page;
    }
    TabItemMatrix = LeftTabPage(TLeftTab::Matrix);
    TabItemList = LeftTabPage(TLeftTab::List);
    TabItemSchedule = LeftTabPage(TLeftTab::Schedule);
    TabItemRoommap = LeftTabPage(TLeftTab::Roommap);
    TabItemHorecaRetail = LeftTabPage(TLeftTab::HorecaRetail);
    TabItemProducts = LeftTabPage(TLeftTab::Products);
    TabItemCollectors = LeftTabPage(TLeftTab::Collectors);
    TabItemVisitor = LeftTabPage(TLeftTab::Visitor);
    TabItemHistory = LeftTabPage(TLeftTab::History);
    // Nothing stands on a tab until its frame exists.
    for (int i = 0; i < LeftTabCount; ++i)
        TabControlMainLeft->setTabVisible(i, false);
    connect(TabControlMainLeft, &QTabWidget::currentChanged, this, [this] {
        if (fTabChangeAttached)
            TabControlMainLeftChange();
    });
}

void TfrmMain::BuildRightHalf(QWidget *container)
{
    LayoutContentRight = namedContainer(QStringLiteral("LayoutContentRight"), container);
    container->layout()->addWidget(LayoutContentRight);
    auto *layout = new QVBoxLayout(LayoutContentRight);
    layout->setContentsMargins(0, 0, 0, 0);
    TabControlMainRight = new QTabWidget(LayoutContentRight);
    TabControlMainRight->setObjectName(QStringLiteral("TabControlMainRight"));
    layout->addWidget(TabControlMainRight);

    // Each page joins its tab control before it is filled: moving a filled page there would
    // restyle every widget on it a second time.
    TabItemRightStart = namedContainer(QStringLiteral("TabItemRightStart"), TabControlMainRight);
    TabControlMainRight->addTab(TabItemRightStart, QString());
    auto *startLayout = new QVBoxLayout(TabItemRightStart);
    startLayout->addStretch();
    auto *picture = new QLabel(TabItemRightStart);
    picture->setObjectName(QStringLiteral("ImageWelcome"));
    picture->setAlignment(Qt::AlignCenter);
    if (dmHelper)
        picture->setPixmap(dmHelper->Icon(QStringLiteral("ticket")).pixmap(160, 160));
    startLayout->addWidget(picture);
    lblWelcomeByVeltrix = new QLabel(QStringLiteral("Welkom bij Veltrix Tillora"), TabItemRightStart);
    lblWelcomeByVeltrix->setObjectName(QStringLiteral("lblWelcomeByVeltrix"));
    lblWelcomeByVeltrix->setAlignment(Qt::AlignCenter);
    QFont welcomeFont = lblWelcomeByVeltrix->font();
    welcomeFont.setPointSizeF(22);
    lblWelcomeByVeltrix->setFont(welcomeFont);
    startLayout->addWidget(lblWelcomeByVeltrix);
    startLayout->addStretch();

    BuildSaleScreen();
}

void TfrmMain::BuildSaleScreen()
{
    TabItemRightTickets = namedContainer(QStringLiteral("TabItemRightTickets"), TabControlMainRight);
    TabControlMainRight->addTab(TabItemRightTickets, QString());
    // A window too low for the whole sale screen (the minimum size with a loaded order's
    // extra buttons) scrolls the page, so nothing at its foot is cut off.
    auto *pageLayout = new QVBoxLayout(TabItemRightTickets);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *pageScroll = NewVerticalScrollArea(TabItemRightTickets, QStringLiteral("ScrollSalePage"));
    auto *page = namedContainer(QStringLiteral("LayoutSalePage"), pageScroll);
    // The page is as wide as the half it stands in, never wider: what is too wide for it folds
    // (a toolbar's "Acties") or scrolls inside it.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pageScroll->setWidget(page);
    pageLayout->addWidget(pageScroll);
    fTicketsPageLayout = new TLeastHeightLayout(page);
    fTicketsPageLayout->setContentsMargins(0, 0, 0, 0);
    fTicketsPageLayout->setSpacing(4);

    LayoutSummaryAndCapacity = namedContainer(QStringLiteral("LayoutSummaryAndCapacity"), TabItemRightTickets);
    auto *summaryLayout = new QVBoxLayout(LayoutSummaryAndCapacity);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    // The area's height is the top row and the grid's own (header, rows, scroll bar): nothing between.
    summaryLayout->setSpacing(0);
    LayoutRightTop = namedContainer(QStringLiteral("LayoutRightTop"), LayoutSummaryAndCapacity);
    summaryLayout->addWidget(LayoutRightTop);
    lblCapacityHint = new QLabel(LayoutSummaryAndCapacity);
    lblCapacityHint->setObjectName(QStringLiteral("lblCapacityHint"));
    lblCapacityHint->setTextFormat(Qt::PlainText);
    lblCapacityHint->hide();

    SplitterRight = new QSplitter(Qt::Horizontal, TabItemRightTickets);
    SplitterRight->setObjectName(QStringLiteral("SplitterRight"));
    SplitterRight->setChildrenCollapsible(false);
    fSaleLeftPane = namedContainer(QStringLiteral("LayoutSaleLeft"), SplitterRight);
    fSaleLeftLayout = new QVBoxLayout(fSaleLeftPane);
    fSaleLeftLayout->setContentsMargins(0, 0, 0, 0);
    LayoutTicketTypeAndPayments = framePage(QStringLiteral("LayoutTicketTypeAndPayments"), fSaleLeftPane);
    fSaleLeftLayout->addWidget(LayoutTicketTypeAndPayments, 1);
    SplitterRight->addWidget(fSaleLeftPane);

    LayoutCart = namedContainer(QStringLiteral("LayoutCart"), SplitterRight);
    auto *cartLayout = new QVBoxLayout(LayoutCart);
    cartLayout->setContentsMargins(0, 0, 0, 0);
    cartLayout->setSpacing(0);
    LayoutCartToolbar = new TTLToolbar(LayoutCart);
    LayoutCartToolbar->setObjectName(QStringLiteral("LayoutCartToolbar"));
    LayoutCartToolbar->ContentLayout()->setContentsMargins(0, 0, 0, 0);
    LayoutCartToolbar->AddStretch();
    btnSwitchCapviewMode = new TTLButton(QStringLiteral("\u21d4"), TTLButtonType::btToolButtonSmall, LayoutCartToolbar);
    btnSwitchCapviewMode->setObjectName(QStringLiteral("btnSwitchCapviewMode"));
    btnSwitchCapviewMode->setToolTip(QStringLiteral("Capaciteiten groot of klein tonen"));
    LayoutCartToolbar->AddControl(btnSwitchCapviewMode);
    connect(btnSwitchCapviewMode, &QAbstractButton::clicked, this, &TfrmMain::btnSwitchCapviewModeClick);
    cartLayout->addWidget(LayoutCartToolbar);
    LayoutOrderItems = framePage(QStringLiteral("LayoutOrderItems"), LayoutCart);
    cartLayout->addWidget(LayoutOrderItems, 1);
    SplitterRight->addWidget(LayoutCart);
    SplitterRight->setStretchFactor(0, 1);
    SplitterRight->setStretchFactor(1, 0);
    SplitterRight->handle(1)->installEventFilter(this);
    SplitterRight->installEventFilter(this);

    LayoutHorecaRight = framePage(QStringLiteral("LayoutHorecaRight"), TabItemRightTickets);
    LayoutHorecaRight->hide();
    pnlGroupPaymentButtons = namedContainer(QStringLiteral("pnlGroupPaymentButtons"), TabItemRightTickets);
    pnlGroupPaymentButtons->hide();

    fTicketsPageLayout->addWidget(LayoutSummaryAndCapacity);
    fTicketsPageLayout->addWidget(SplitterRight, 1);
    fTicketsPageLayout->addWidget(LayoutHorecaRight);
    fTicketsPageLayout->addWidget(pnlGroupPaymentButtons);

    PopupOrderDetailActions = popupContainer(QStringLiteral("PopupOrderDetailActions"), this);
    PopupActionCodes = popupContainer(QStringLiteral("PopupActionCodes"), this);
    // The controls themselves wait: the sale screen stands behind the login mask until a user
    // logs on, and the login dialog comes first.
}

TSaleScreenControls *TfrmMain::SaleScreen() const
{
    if (!fSaleScreen)
        const_cast<TfrmMain *>(this)->BuildSaleScreenControls();
    return fSaleScreen;
}

TSaleScreenControls *TfrmMain::SaleScreenToShowOn()
{
    if (!fSaleScreen && !(dmMain && dmMain->UserIsLoggedOn))
        return nullptr;
    return SaleScreen();
}

void TfrmMain::BuildSaleScreenControls()
{
    if (fSaleScreen)
        return;
    fSaleScreen = new TSaleScreenControls(this);
    // What the resets and the order's state gave the screen while it waited: every line
    // checked, the e-mail language, the hot payment buttons, the order's buttons and badges.
    fSaleScreen->btnSelectAll->setChecked(true);
    SetEmailLanguage(fEmailLanguageIndex);
    BindHotPaymentButtons();
    UpdateOrderNoteButton();
    UpdateCommitButtonTexts();
    EnableOrderButtons();
    ShowOrderState(false);
}

void TfrmMain::BuildOverlays()
{
    PanelVisitorSummary = framePage(QStringLiteral("PanelVisitorSummary"), pnlBase);
    PanelVisitorSummary->hide();

    LoginMask = namedContainer(QStringLiteral("LoginMask"), this);
    LoginMask->setAttribute(Qt::WA_StyledBackground);
    LoginMask->setStyleSheet(QStringLiteral("QWidget#LoginMask { background-color: rgba(0, 0, 0, 150); }"));
    LoginMask->hide();

    BuildSideMenu();
    LayoutOverlays();
}

void TfrmMain::LayoutOverlays()
{
    if (LoginMask)
        LoginMask->setGeometry(rect());
}

void TfrmMain::PlaceFrame(QWidget *frame, QWidget *parent)
{
    if (!frame)
        return;
    frame->setParent(parent);
    if (parent->layout())
        parent->layout()->addWidget(frame);
    frame->show();
}

bool TfrmMain::FramesWanted() const
{
    // Nothing stands behind the login mask: a frame is built when a logged-on user's work
    // first needs it (a window without data module, as in layout tests, builds at once), or
    // ahead of it when every start of work needs it (BuildStartOfWorkFrames).
    return !dmMain || dmMain->UserIsLoggedOn || fBuildingAhead;
}

void TfrmMain::BuildStartOfWorkFrames()
{
    // Every start of work builds the programme list, the cart and the ticket types (it
    // restarts, resets and binds them), whichever member logs in: built while the cashier
    // reads the login dialog, the start of work after the login finds them standing. They
    // hold nothing of a login before one starts its work with them.
    const bool wasAhead = std::exchange(fBuildingAhead, true);
    FrameTicketTypes.EnsureBuilt();
    FrameOrderItems.EnsureBuilt();
    FrameProgramList.EnsureBuilt();
    fBuildingAhead = wasAhead;
}

template <class Port>
void TfrmMain::BuildOnFirstUse(TFrameRef<Port> &frame, TMainFrameKind kind, std::function<void()> build)
{
    // A kind the till has no frame of stays absent, and so does its tab.
    if (!fFactory.HasFrame(kind))
        return;
    frame.SetBuilder([this, build = std::move(build)] {
        if (!FramesWanted())
            return false;
        build();
        return true;
    });
}

void TfrmMain::CreateFrames()
{
    FrmPinMonitor = {};
    FrameOneDay = {};
    FrameRoommap = {};
    FrameHorecaRetail = {};
    FrameHorecaRetailRight = {};

    // The data module's procedures stand from the start; each reaches its frame when it is there.
    if (dmMain) {
        dmMain->OnTicketTypeChanged = [this] {
            if (FrameOrderItems)
                FrameOrderItems->Bind(-1);
            FilterAndBindTicketTypes();
            UpdateTotals();
        };
        dmMain->OnOrderReloadedAfterUnknown = [this](const TOrderReloaded &reloaded) {
            OrderReloadedAfterUnknown(reloaded);
        };
        dmMain->OnHotPaymentTypeChanged = [this] {
            AddReservationCostIfNecessary();
            UpdateCommitButtonTexts();
            ShowOrderState(false);
        };
        dmMain->OnTotalsChanged = [this] { UpdateTotals(); };
    }
    btnPeekActionCodes->hide();
    PopupActionCodes->hide();

    BuildOnFirstUse(FrameOrderDetailActions, TMainFrameKind::OrderDetailActions, [this] {
        FrameOrderDetailActions = fFactory.CreateFrame<IOrderDetailActionsFrame>(TMainFrameKind::OrderDetailActions,
                                                                                 PopupOrderDetailActions);
        if (!FrameOrderDetailActions.IsBuilt())
            return;
        PopupOrderDetailActions->hide();
        PlaceFrame(FrameOrderDetailActions.widget(), PopupOrderDetailActions);
        PopupOrderDetailActions->resize(FrameOrderDetailActions.widget()->sizeHint());
        FrameOrderDetailActions->DoClose = [this] { PopupOrderDetailActions->hide(); };
        FrameOrderDetailActions->DoUpdateOrderDetailSelection = [this] { RefreshOrderView(-1); };
        FrameOrderDetailActions->DoAfterMutate = [this] { ReloadOrder(); };
    });

    BuildOnFirstUse(FrameOrderItems, TMainFrameKind::OrderItems, [this] {
        FrameOrderItems = fFactory.CreateFrame<IOrderItemsFrame>(TMainFrameKind::OrderItems, LayoutOrderItems);
        if (!FrameOrderItems.IsBuilt())
            return;
        PlaceFrame(FrameOrderItems.widget(), LayoutOrderItems);
        FrameOrderItems->OnOrderItemUpdate = [this](TOrderItem &item) { OrderAddItem(&item, false); };
    });

    BuildOnFirstUse(FrameProducts, TMainFrameKind::Products, [this] {
        FrameProducts = fFactory.CreateFrame<IProductsFrame>(TMainFrameKind::Products, TabItemProducts);
        if (!FrameProducts.IsBuilt())
            return;
        PlaceFrame(FrameProducts.widget(), TabItemProducts);
        FrameProducts->OnSelectProduct = [this] { LoadShowStatus(false); };
        FrameProducts->CardSaleAvailable = fFactory.HasDialog(TMainDialogKind::GiftCardBuy);
        // The card buttons follow the member, as every loaded show set them.
        FrameProducts->Init();
    });

    BuildOnFirstUse(FramePromoCodes1, TMainFrameKind::PromoCodes, [this] {
        FramePromoCodes1 = fFactory.CreateFrame<IPromoCodesFrame>(TMainFrameKind::PromoCodes, PopupActionCodes);
        if (!FramePromoCodes1.IsBuilt())
            return;
        PlaceFrame(FramePromoCodes1.widget(), PopupActionCodes);
        FramePromoCodes1->CustomDoClose = [this] { PopupActionCodes->hide(); };
    });

    BuildOnFirstUse(FrameTicketTypes, TMainFrameKind::TicketTypes, [this] {
        FrameTicketTypes =
            fFactory.CreateFrame<ITicketTypesFrame>(TMainFrameKind::TicketTypes, LayoutTicketTypeAndPayments);
        if (!FrameTicketTypes.IsBuilt())
            return;
        PlaceFrame(FrameTicketTypes.widget(), LayoutTicketTypeAndPayments);
        FrameTicketTypes->OnAddTicketType = [this] { OrderAddItem(nullptr, true); };
        FrameTicketTypes->OnDeleteTicketType = [this](int orderItemId) { DoDeleteOrderItems(orderItemId, true); };
        FrameTicketTypes->OnCategoryClick = [this] { FilterAndBindTicketTypes(); };
    });

    BuildOnFirstUse(FrameProgramList, TMainFrameKind::ProgramList, [this] {
        FrameProgramList = fFactory.CreateFrame<IProgramListFrame>(TMainFrameKind::ProgramList, TabItemList);
        if (!FrameProgramList.IsBuilt())
            return;
        PlaceFrame(FrameProgramList.widget(), TabItemList);
        FrameProgramList->OnItemClick = [this] { LoadShowStatus(true); };
        FrameProgramList->OnRoommapClick = [this] { ShowSeatmap(); };
        FrameProgramList->OnUpdateSerialDiscount = [this] { RefreshOrderView(-1); };
    });

    BuildOnFirstUse(FrameVisitor, TMainFrameKind::Visitor, [this] {
        FrameVisitor = fFactory.CreateFrame<IVisitorFrame>(TMainFrameKind::Visitor, TabItemVisitor);
        if (!FrameVisitor.IsBuilt())
            return;
        PlaceFrame(FrameVisitor.widget(), TabItemVisitor);
        FrameVisitor->VisitorUpdated = [this](int visitorId) { VisitorLoad(visitorId); };
        // What the start of work gave the frame before it stood.
        FrameVisitor->InitMember();
    });

    BuildOnFirstUse(FrameCollecting, TMainFrameKind::Collecting, [this] {
        FrameCollecting = fFactory.CreateFrame<ICollectingFrame>(TMainFrameKind::Collecting, TabItemCollectors);
        if (!FrameCollecting.IsBuilt())
            return;
        PlaceFrame(FrameCollecting.widget(), TabItemCollectors);
        FrameCollecting->OnOrderSelected = [this](int orderId) { LoadOrderItems(orderId); };
        FrameCollecting->OnOrderDropped = [this] {
            fShowListIsDirty = true;
            LoadShows(true, false);
        };
        FrameCollecting->DoSecurityInits();
    });

    BuildOnFirstUse(FrameOrderHistory, TMainFrameKind::OrderHistory, [this] {
        FrameOrderHistory = fFactory.CreateFrame<IOrderHistoryFrame>(TMainFrameKind::OrderHistory, TabItemHistory);
        if (!FrameOrderHistory.IsBuilt())
            return;
        PlaceFrame(FrameOrderHistory.widget(), TabItemHistory);
        FrameOrderHistory->OnOrderSelected = [this](int orderId) { LoadOrderItems(orderId); };
    });

    BuildOnFirstUse(FrameVisitorSummary, TMainFrameKind::VisitorSummary, [this] {
        FrameVisitorSummary =
            fFactory.CreateFrame<IVisitorSummaryFrame>(TMainFrameKind::VisitorSummary, PanelVisitorSummary);
        if (!FrameVisitorSummary.IsBuilt())
            return;
        PlaceFrame(FrameVisitorSummary.widget(), PanelVisitorSummary);
        FrameVisitorSummary->SetOwnerForm(this);
        FrameVisitorSummary->OnRemoveVisitor = [this] {
            if (dmMain)
                dmMain->CloseVisitor();
            BindHotPaymentButtons();
            HideVisitorSummary();
            ShowOrderState(true);
            if (FrameVisitor.IsBuilt())
                FrameVisitor->Bind();
            SendNotification(Translate(TLangRes::VisitorRemoved), TNotificationType::Information);
        };
        FrameVisitorSummary->OnDockVisitor = [this] { ShowVisitorSummary(true); };
        FrameVisitorSummary->OnUndockVisitor = [this] { ShowVisitorSummaryFull(); };
    });

    // A tab shows its frame whichever way it became the current one.
    for (QWidget *page : {TabItemList, TabItemRoommap, TabItemHorecaRetail, TabItemProducts, TabItemCollectors,
                          TabItemVisitor, TabItemHistory})
        page->installEventFilter(this);
}

void TfrmMain::BuildFrameOfPage(const QObject *page)
{
    if (page == TabItemList)
        FrameProgramList.EnsureBuilt();
    else if (page == TabItemRoommap)
        FrameRoommap.EnsureBuilt();
    else if (page == TabItemHorecaRetail)
        FrameHorecaRetail.EnsureBuilt();
    else if (page == TabItemProducts)
        FrameProducts.EnsureBuilt();
    else if (page == TabItemCollectors)
        FrameCollecting.EnsureBuilt();
    else if (page == TabItemVisitor)
        FrameVisitor.EnsureBuilt();
    else if (page == TabItemHistory)
        FrameOrderHistory.EnsureBuilt();
}

QWidget *TfrmMain::FrameOfKind(TMainFrameKind kind)
{
    switch (kind) {
    case TMainFrameKind::OrderDetailActions: return FrameOrderDetailActions.widget();
    case TMainFrameKind::OrderItems: return FrameOrderItems.widget();
    case TMainFrameKind::Products: return FrameProducts.widget();
    case TMainFrameKind::TicketTypes: return FrameTicketTypes.widget();
    case TMainFrameKind::ProgramList: return FrameProgramList.widget();
    case TMainFrameKind::Visitor: return FrameVisitor.widget();
    case TMainFrameKind::Collecting: return FrameCollecting.widget();
    case TMainFrameKind::OrderHistory: return FrameOrderHistory.widget();
    case TMainFrameKind::VisitorSummary: return FrameVisitorSummary.widget();
    case TMainFrameKind::OneDay: return FrameOneDay.widget();
    case TMainFrameKind::Roommap: return FrameRoommap.widget();
    case TMainFrameKind::HorecaRetail: return FrameHorecaRetail.widget();
    case TMainFrameKind::HorecaRetailRight: return FrameHorecaRetailRight.widget();
    case TMainFrameKind::PinMonitor: return FrmPinMonitor.widget();
    case TMainFrameKind::PromoCodes: return FramePromoCodes1.widget();
    }
    return nullptr;
}

void TfrmMain::FormDestroy()
{
    EndSubscriptions();
    LayoutNotifyContainer->TimerNotify->stop();
    if (dmMain) {
        // The data module outlives the window; its procedures must not call into a dead one.
        dmMain->OnTicketTypeChanged = nullptr;
        dmMain->OnOrderReloadedAfterUnknown = nullptr;
        dmMain->OnHotPaymentTypeChanged = nullptr;
        dmMain->OnTotalsChanged = nullptr;
    }
}

// ---- Form events ---------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    lblTitle->setText(fTitleText);
    SetVersionCaption();
    LayoutOverlays();
    // The login dialog that StartLogin opened put the mask up and stands over it already.
}

void TfrmMain::paintEvent(QPaintEvent *event)
{
    TFormBase::paintEvent(event);
    if (fFirstFrameOut)
        return;
    fFirstFrameOut = true;
    // What the login dialog does not need waits for the first frame: the timer runs when this
    // paint, the login dialog's included, is done. The sale screen and the frames every start
    // of work needs are built while the cashier reads the dialog, and the update check that
    // the login asked for starts then.
    QTimer::singleShot(0, this, [this] {
        BuildSaleScreenControls();
        BuildStartOfWorkFrames();
        if (std::exchange(fUpdateCheckAfterFirstFrame, false))
            DoCheckForUpdate();
    });
}

void TfrmMain::changeEvent(QEvent *event)
{
    TFormBase::changeEvent(event);
    // The caption carries the version; the title label shows the till and the user.
    if (event->type() == QEvent::WindowTitleChange)
        lblTitle->setText(fTitleText);
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    TFormBase::resizeEvent(event);
    LayoutOverlays();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TFormBase::closeEvent(event);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        BuildFrameOfPage(watched);
    if (SplitterRight && watched == SplitterRight->handle(1) && event->type() == QEvent::MouseButtonRelease) {
        const bool handled = TFormBase::eventFilter(watched, event);
        SplitterRightMouseUp();
        return handled;
    }
    // The remembered cart width is applied again at every new width of the sale screen, so a
    // width chosen on a wide screen leaves the ticket types their room on a narrow one.
    if (SplitterRight && watched == SplitterRight && event->type() == QEvent::Resize
        && !SplitterRight->handle(1)->isHidden()) {
        const bool handled = TFormBase::eventFilter(watched, event);
        ApplySplitterSize();
        return handled;
    }
    return TFormBase::eventFilter(watched, event);
}
