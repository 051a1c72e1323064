// The main window's login, start of work, rights and options, reset of the screens, the left
// tabs and the sale screen's remembered proportions.

#include "sales/uFormMain.h"
#include "ui/TabLines.h"

#include "core/CardsModuleHook.h"
#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/SteppableTimer.h"
#include "ui/TLComponents.h"
#include "core/Utils.h"
#include "core/VeltrixRest.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "ui/SelfUpdate.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "sales/NotificationBanner.h"
#include "sales/SideMenu.h"
#include "sales/uFormMainSaleLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

MemTable *settingsRecord()
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return nullptr;
    return dmHelper->TableSettings;
}

bool boolSetting(const QString &field)
{
    MemTable *settings = settingsRecord();
    return settings && settings->asBoolean(field);
}

int intSetting(const QString &field)
{
    MemTable *settings = settingsRecord();
    return settings ? settings->asInteger(field) : 0;
}

void storeSetting(const QString &field, const QVariant &value)
{
    MemTable *settings = settingsRecord();
    if (!settings || !settings->edit())
        return;
    settings->setValue(field, value);
    settings->post();
    dmHelper->SaveSettings();
}

} // namespace

// ---- Login ---------------------------------------------------------------------------------

bool TfrmMain::TransactionIsActive() const
{
    // Money that moved holds the till as an open transaction does (a restart would lose it).
    return dmMain && (OrderStatusBlocksRestart(dmMain->OrderStatus()) || dmMain->OrderHoldsMovedMoney());
}

bool TfrmMain::OpenTransactionBlocks(int nextOrderId)
{
    // Said first: it tells the cashier what to do with the money.
    if (dmMain && dmMain->MovedMoneyBlocksLoadOf(nextOrderId) && dmMain->RefuseDropOfMovedMoney())
        return true;
    if (dmMain && dmMain->LockedOrderBlocksLoadOf(nextOrderId)) {
        ShowTextMessage(TdmMain::LockedOrderBlocksLoadText(), QString(), false, false, true);
        return true;
    }
    // Another order on the till now would hide the one whose fate is being asked.
    return dmMain && dmMain->RefuseWhileOrderOutcomeUnknown();
}

bool TfrmMain::FormCloseQuery()
{
    // Nothing is kept at exit: money that moved would be recorded nowhere.
    if (dmMain && dmMain->RefuseDropOfMovedMoney())
        return false;
    // The server may hold an order in this till's name that the till has not found yet.
    if (!TransactionIsActive())
        return !(dmMain && dmMain->RefuseWhileOrderOutcomeUnknown());
    ShowTextMessage(QStringLiteral("Er is nog een transactie actief. Je kunt nog niet afsluiten. Wis eerst de "
                                   "transactie voordat je afsluit."),
                    QString(), false, false, true);
    return false;
}

void TfrmMain::StartLogin()
{
    if (dmMain && dmMain->RefuseDropOfMovedMoney())
        return;
    if (TransactionIsActive()) {
        ShowTextMessage(QStringLiteral("Er is nog een transactie actief. Je kunt nog niet uitloggen. Wis eerst de "
                                       "transactie voordat je uitlogt."),
                        QString(), false, false, true);
        return;
    }
    // The server may hold an order in this till's name that the till has not found yet.
    if (dmMain && dmMain->RefuseWhileOrderOutcomeUnknown())
        return;
    // Tab changes during the reset must load nothing.
    SetTabChangeAttached(false);
    fTilloraState = {TTilloraState::tlsLogin};
    LoginMask->raise();
    LoginMask->show();

    ShowRightStartTab();
    ResetScreens(true, true, false);
    SetLastOrderLabel(0);

    OpenLoginDialog();
    // Before the first frame the login dialog is all the cashier waits for: the update check,
    // which asks the server, follows that frame.
    if (fFirstFrameOut)
        DoCheckForUpdate();
    else
        fUpdateCheckAfterFirstFrame = true;
}

void TfrmMain::OpenLoginDialog()
{
    TDialogRequest request;
    request.Host = this;
    if (!fFactory.HasDialog(TMainDialogKind::Login))
        Log(QStringLiteral("No login dialog available"), LogLevel::Error);
    fFactory.OpenDialog(TMainDialogKind::Login, request);
}

bool TfrmMain::IsLoginMaskShown() const
{
    return LoginMask && !LoginMask->isHidden();
}

void TfrmMain::DoCheckForUpdate()
{
    if (!fSelfUpdate) {
        // The restart after an update waits while a transaction is open.
        QPointer<TfrmMain> self(this);
        fSelfUpdate = new TSelfUpdate([self] { return self && self->TransactionIsActive(); }, this, this);
    }
    fSelfUpdate->DoCheckForUpdate();
}

void TfrmMain::TillBecameIdle()
{
    if (fSelfUpdate && !TransactionIsActive())
        fSelfUpdate->RestartGate()->TillBecameIdle();
}

// ---- Start of work -------------------------------------------------------------------------

bool TfrmMain::MemberOption(const QString &name) const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableMember))
        return false;
    return dmMain->TableMember->asBoolean(name);
}

int TfrmMain::TilloraType() const
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableTilloras))
        return 0;
    return dmMain->TableTilloras->asInteger(QStringLiteral("tilloraType"));
}

QString TfrmMain::TitleText() const
{
    return fTitleText;
}

void TfrmMain::ApplyTitle()
{
    const QString till = dmMain ? dmMain->TableTilloras->asString(QStringLiteral("name")) : QString();
    const QString user = dmMain ? dmMain->TableAccount->asString(QStringLiteral("name")) : QString();
    fTitleText = MainTitleText(till, user);
    lblTitle->setText(fTitleText);
    lblTitle->show();
}

void TfrmMain::DoStartTillora()
{
    if (!dmMain)
        return;
    dmMain->UserIsLoggedOn = true;
    LoginMask->hide();
    LoginMask->lower();
    fTilloraState.remove(TTilloraState::tlsLogin);
    fTilloraState.insert(TTilloraState::tlsRestart);

    if (FrameProgramList)
        FrameProgramList->Restart();
    ShowVisitorSummary(false);
    LayoutNotifyContainer->Clear();

    const bool hasPinTerminal = dmMain->TilloraHasPinTerminal();
    btnMenuPINTerminal->setEnabled(hasPinTerminal);
    if (hasPinTerminal && !FrmPinMonitor) {
        FrmPinMonitor = fFactory.CreateFrame<IPinMonitor>(TMainFrameKind::PinMonitor, this);
        if (FrmPinMonitor)
            FrmPinMonitor.widget()->setWindowTitle(QStringLiteral("Pin monitor"));
    }
    if (hasPinTerminal && FrmPinMonitor)
        FrmPinMonitor->StartMonitor();

    ApplyCapacityViewMaximized();
    ApplySplitterSize();
    fLastProgramTab.reset();
    ActivateProgramTab();

    ApplyTitle();
    lblCapacityHint->setText(
        CapacityHintText(MemberOption(QStringLiteral("HasExitAndExternalScan")), MemberOption(QStringLiteral("HasReservations"))));

    // The requests below speak for the user and till the login made them (the login switched
    // the client-wide AccountId and TilloraId the moment the server accepted it).
    SetSecurityInGUI();

    ShowBusyMask(true, QString());
    fTilloraState.remove(TTilloraState::tlsRestart);
    fTilloraState.insert(TTilloraState::tlsPreLoading);
    ResetScreens(false, false, false);
    StartPreLoad();
}

void TfrmMain::StartPreLoad()
{
    QPointer<TfrmMain> self(this);
    // The completion does not look at the result: a failure reached the cashier through the
    // result broadcast, and the window becomes usable all the same.
    dmMain->PreLoad([self](const TServerResult &) {
        if (self)
            self->PreLoadDone();
    });
}

void TfrmMain::PreLoadDone()
{
    HideBusyMask();
    SetTabChangeAttached(true);
    if (ActiveLeftTab() == TLeftTab::HorecaRetail) {
        IsHorecaRetailMode = true;
        LayoutTicketTypeAndPayments->hide();
        if (FrameHorecaRetailRight)
            FrameHorecaRetailRight->Bind();
    }
    BindHotPaymentButtons();
    ApplyLayoutForMode();
    ShowRightStartTab();
    fTilloraState.remove(TTilloraState::tlsPreLoading);
    if (!boolSetting(QStringLiteral("HasShownPrintWizard")))
        ShowPrintWizard();
    LoadShows(false, true);
}

TLeftTabFlags TfrmMain::TabsWithFrames() const
{
    TLeftTabFlags has{};
    auto set = [&has](TLeftTab tab, bool value) { has[LeftTabIndex(tab)] = value; };
    // The member's frames are built by the rights and options of the login; until then a
    // frame the program can build counts as standing, so the login's tabs are known early.
    const bool dayView = FrameOneDay || fFactory.HasFrame(TMainFrameKind::OneDay);
    // The day view moves between the matrix and the schedule tab.
    set(TLeftTab::Matrix, dayView);
    set(TLeftTab::Schedule, dayView);
    set(TLeftTab::List, FrameProgramList.IsAvailable());
    set(TLeftTab::Roommap, FrameRoommap.IsAvailable() || fFactory.HasFrame(TMainFrameKind::Roommap));
    set(TLeftTab::HorecaRetail, FrameHorecaRetail.IsAvailable() || fFactory.HasFrame(TMainFrameKind::HorecaRetail));
    set(TLeftTab::Products, FrameProducts.IsAvailable());
    set(TLeftTab::Collectors, FrameCollecting.IsAvailable());
    set(TLeftTab::Visitor, FrameVisitor.IsAvailable());
    set(TLeftTab::History, FrameOrderHistory.IsAvailable());
    return has;
}

TTabSecurityInput TfrmMain::TabSecurityInput() const
{
    TTabSecurityInput input;
    input.HasScheduleView = MemberOption(QStringLiteral("HasScheduleView"));
    input.HasMatrixInSaleScreen = MemberOption(QStringLiteral("HasMatrixInSaleScreen"));
    input.HasRoommap = MemberOption(QStringLiteral("HasRoommap"));
    input.HasBarRegisterModule = MemberOption(QStringLiteral("HasBarRegisterModule"));
    input.TilloraType = TilloraType();
    input.UserCannotAccessVisitorData = IsInRole(TRolls::UserCannotAccessVisitorData);
    input.HasFrame = TabsWithFrames();
    return input;
}

void TfrmMain::CreateMemberFrames()
{
    const bool hasMatrix = MemberOption(QStringLiteral("HasMatrixInSaleScreen"));
    if (MemberOption(QStringLiteral("HasScheduleView")) || hasMatrix) {
        // A full reset freed the previous one; never keep two.
        if (FrameOneDay)
            FrameOneDay.destroy();
        QWidget *tab = hasMatrix ? TabItemMatrix : TabItemSchedule;
        FrameOneDay = fFactory.CreateFrame<IOneDayFrame>(TMainFrameKind::OneDay, tab);
        PlaceFrame(FrameOneDay.widget(), tab);
    }

    const auto buildRoommap = [this] {
        // Only for a logged-on member with room maps; asked again later, it tries again.
        if (!FramesWanted() || !MemberOption(QStringLiteral("HasRoommap")))
            return false;
        FrameRoommap = fFactory.CreateFrame<IRoommapFrame>(TMainFrameKind::Roommap, TabItemRoommap);
        if (!FrameRoommap.IsBuilt())
            return false;
        PlaceFrame(FrameRoommap.widget(), TabItemRoommap);
        FrameRoommap->SelectedSeatCountChanged = [this](int count) {
            if (FrameTicketTypes)
                FrameTicketTypes->SetAmountTickets(count == 0 ? 1 : count);
        };
        FrameRoommap->FreeReservedSeatsInOrderInShow = [this] {
            RefreshOrderView(-1);
            SendNotification(QStringLiteral("Stoelen vrijgegeven."), TNotificationType::Information);
        };
        FrameRoommap->AfterLockSeats = [this] { RefreshOrderView(0); };
        FrameRoommap->AfterUnlockSeats = [this] { RefreshOrderView(-1); };
        FrameRoommap->SelectOrder = [this](int orderId) { LoadOrderItems(orderId); };
        FrameRoommap->CapacitiesAreUpdated = [this] { LoadShowStatus(true); };
        return true;
    };
    // The room map is built when its tab is first shown or the show's seats are first asked
    // for: until then no one sees it, and the start of work is quicker without it.
    if (MemberOption(QStringLiteral("HasRoommap")) && !FrameRoommap.IsAvailable()
        && fFactory.HasFrame(TMainFrameKind::Roommap))
        FrameRoommap.SetBuilder(buildRoommap);

    const auto buildHorecaRetail = [this] {
        if (!FramesWanted() || !MemberOption(QStringLiteral("HasBarRegisterModule")))
            return false;
        if (!FrameHorecaRetail.IsBuilt()) {
            FrameHorecaRetail = fFactory.CreateFrame<IHorecaRetailFrame>(TMainFrameKind::HorecaRetail, TabItemHorecaRetail);
            PlaceFrame(FrameHorecaRetail.widget(), TabItemHorecaRetail);
        }
        if (!FrameHorecaRetailRight.IsBuilt()) {
            FrameHorecaRetailRight =
                fFactory.CreateFrame<IHorecaRetailRightFrame>(TMainFrameKind::HorecaRetailRight, LayoutHorecaRight);
            PlaceFrame(FrameHorecaRetailRight.widget(), LayoutHorecaRight);
        }
        return true;
    };
    // The hospitality frames likewise, together, when the hospitality tab is first shown or
    // either frame is first asked for. They listen only in the hospitality mode, which their
    // tab opens, so a frame not built yet misses nothing.
    if (MemberOption(QStringLiteral("HasBarRegisterModule"))) {
        if (!FrameHorecaRetail.IsAvailable() && fFactory.HasFrame(TMainFrameKind::HorecaRetail))
            FrameHorecaRetail.SetBuilder(buildHorecaRetail);
        if (!FrameHorecaRetailRight.IsAvailable() && fFactory.HasFrame(TMainFrameKind::HorecaRetailRight))
            FrameHorecaRetailRight.SetBuilder(buildHorecaRetail);
    }
}

void TfrmMain::SetSecurityInGUI()
{
    // A tab's frame not built yet gets these when it is built.
    if (FrameCollecting.IsBuilt())
        FrameCollecting->DoSecurityInits();
    if (FrameTicketTypes) {
        if (MemberOption(QStringLiteral("HasTicketCategories")))
            FrameTicketTypes->ShowTicketsCategory();
        else
            FrameTicketTypes->HideTicketsCategory();
    }
    ApplySaleScreenSecurity();
    CreateMemberFrames();
    if (FrameVisitor.IsBuilt())
        FrameVisitor->InitMember();

    const TTabSecurity security = LeftTabSecurity(TabSecurityInput());
    // Show first, then hide: hiding the current tab lets the tab bar pick a visible one.
    for (int i = 0; i < LeftTabCount; ++i) {
        if (security.Visible[i])
            TabControlMainLeft->setTabVisible(i, true);
    }
    for (int i = 0; i < LeftTabCount; ++i) {
        if (!security.Visible[i])
            TabControlMainLeft->setTabVisible(i, false);
    }
    LeftTabLines->Sync();
    if (security.ActivateHorecaRetail)
        TabControlMainLeft->setCurrentWidget(TabItemHorecaRetail);
}

// ---- Reset ---------------------------------------------------------------------------------

bool TfrmMain::ResetScreens(bool ResetAlsoPreInits, bool ClearCapacityAndTicketInfo, bool isRebookReset)
{
    // The screens stay with the order that holds money that moved, as its data does.
    if (dmMain && dmMain->RefuseDropOfMovedMoney())
        return false;
    fMainSearchingBusy = false;
    fTilloraState.insert(TTilloraState::tlsReset);
    fUserPushedEmailButton = false;
    fUserUncheckPrintButton = false;
    // The cards module's tables; the card types only with a full reset.
    CardsCloseAllTables(ResetAlsoPreInits);

    SetOrderStatusTexts(QString(), QString());
    // The next order starts with every line checked (a screen not built yet starts so).
    if (TSaleScreenControls *screen = SaleScreenToShowOn()) {
        screen->PopupEMailLangSelection->hide();
        screen->btnSelectAll->setChecked(true);
    }
    btnPeekActionCodes->hide();
    PopupActionCodes->hide();
    MenuMainMultiView->hide();

    if (!isRebookReset)
        HideVisitorSummary();

    tbSearch->clear();
    LayoutLoadingIndicator->hide();
    TimerLoadingInidcator->stop();
    SetEmailLanguage(0);

    if (FrameTicketTypes)
        FrameTicketTypes->Reset(ClearCapacityAndTicketInfo);
    if (dmMain)
        dmMain->ResetTillora(ResetAlsoPreInits, ClearCapacityAndTicketInfo, isRebookReset);

    if (ResetAlsoPreInits) {
        if (FrmPinMonitor)
            FrmPinMonitor->StopMonitor();
        if (FrameProgramList)
            FrameProgramList->Restart();
        // Frames not built yet have nothing to reset.
        if (FrameHorecaRetail.IsBuilt())
            FrameHorecaRetail->Reset();
        if (FrameHorecaRetailRight.IsBuilt())
            FrameHorecaRetailRight->Reset();
        IsHorecaRetailMode = false;
        fLastTicketShowId = 0;
        if (FrameOneDay)
            FrameOneDay.destroy();
    }

    // A history not built yet has nothing to clear.
    if (FrameOrderHistory.IsBuilt())
        FrameOrderHistory->Reset();
    RefreshOrderView(-1);
    BindHotPaymentButtons();
    if (FrameTicketTypes)
        FrameTicketTypes->SetAmountTickets(1);
    if (FrameOneDay)
        FrameOneDay->Reset();
    // A room map not built yet has no seats to clear.
    if (MemberOption(QStringLiteral("HasRoommap")) && FrameRoommap.IsBuilt())
        FrameRoommap->ClearSeatMap();
    UpdateOrderNoteButton();
    ActivateProgramTab();

    // A dialog still open over the window (the charging's OK after the commit) keeps the
    // keyboard; it hands it back when it closes.
    if (!TopDialog()) {
        if (ActiveLeftTab() == TLeftTab::HorecaRetail)
            TabItemHorecaRetail->setFocus();
        else
            tbSearch->setFocus();
    }
    if (IsHorecaRetailMode && FrameHorecaRetailRight)
        FrameHorecaRetailRight->Bind();

    TMsg::Send(TTilloraIsReset{});

    fTilloraState.remove(TTilloraState::tlsReset);
    fShowListIsDirty = false;
    TillBecameIdle();
    return true;
}

// ---- Tabs ----------------------------------------------------------------------------------

std::optional<TLeftTab> TfrmMain::ActiveLeftTab() const
{
    const int index = TabControlMainLeft->currentIndex();
    if (index < 0 || index >= LeftTabCount || !TabControlMainLeft->isTabVisible(index))
        return std::nullopt;
    return LeftTabAt(index);
}

bool TfrmMain::IsLeftTabVisible(TLeftTab tab) const
{
    return TabControlMainLeft->isTabVisible(LeftTabIndex(tab));
}

bool TfrmMain::ActivateTabIfVisible(TLeftTab tab)
{
    if (!IsLeftTabVisible(tab))
        return false;
    TabControlMainLeft->setCurrentIndex(LeftTabIndex(tab));
    return true;
}

void TfrmMain::SetTabChangeAttached(bool attached)
{
    fTabChangeAttached = attached;
}

void TfrmMain::ActivateProgramTab()
{
    if (!dmMain || !dmMain->UserIsLoggedOn)
        return;
    // The start of work chooses the tab before it applies the login's rights and options, so
    // the choice is made on the tabs this login will have, never on those an earlier login
    // left visible; the reset after the rights then opens it.
    const TLeftTabFlags visible = LeftTabSecurity(TabSecurityInput()).Visible;
    std::optional<TLeftTab> tab = fLastProgramTab;
    if (!tab || !visible[LeftTabIndex(*tab)]) {
        tab = DefaultProgramTab(TilloraType(), MemberOption(QStringLiteral("HasMatrixInSaleScreen")), visible);
        if (tab && IsProgramTab(*tab))
            fLastProgramTab = tab;
    }
    if (tab && IsLeftTabVisible(*tab))
        TabControlMainLeft->setCurrentIndex(LeftTabIndex(*tab));
}

void TfrmMain::TabControlMainLeftChange()
{
    if (!dmMain || !dmMain->UserIsLoggedOn || fTabChangeRunning)
        return;
    const std::optional<TLeftTab> tab = ActiveLeftTab();
    if (!tab)
        return;
    fTabChangeRunning = true;
    const bool wasHorecaMode = IsHorecaRetailMode;
    IsHorecaRetailMode = false;
    if (FrameVisitor.IsBuilt())
        FrameVisitor->CloseCamera(false);

    switch (*tab) {
    case TLeftTab::History:
        if (FrameOrderHistory)
            FrameOrderHistory->Init();
        break;
    case TLeftTab::Collectors:
        if (FrameCollecting)
            FrameCollecting->GetOrderDetailsForShow();
        break;
    case TLeftTab::Visitor:
        if (FrameVisitor)
            FrameVisitor->Bind();
        break;
    case TLeftTab::Products:
        if (FrameProducts)
            FrameProducts->Start();
        break;
    case TLeftTab::List:
        fLastProgramTab = TLeftTab::List;
        LoadShows(false, true);
        break;
    case TLeftTab::Matrix:
    case TLeftTab::Schedule:
        fLastProgramTab = *tab;
        if (FrameOneDay) {
            QWidget *page = LeftTabPage(*tab);
            if (FrameOneDay.widget()->parentWidget() != page)
                PlaceFrame(FrameOneDay.widget(), page);
            LoadShows(false, true);
        }
        break;
    case TLeftTab::Roommap:
        if (FrameRoommap) {
            FrameRoommap->InitSeatMap();
            FrameRoommap->LoadSeatmap();
        }
        break;
    case TLeftTab::HorecaRetail:
        IsHorecaRetailMode = true;
        ShowCurrentShowLabel(false);
        fLastProgramTab = TLeftTab::HorecaRetail;
        if (FrameHorecaRetail)
            FrameHorecaRetail->Bind();
        ShowRightStartTab();
        if (FrameHorecaRetailRight)
            FrameHorecaRetailRight->Bind();
        break;
    }

    if (wasHorecaMode && !IsHorecaRetailMode && *tab != TLeftTab::Products && dmMain
        && !DataSetIsEmpty(dmMain->TableMember)
        && CurrentShowId == dmMain->TableMember->asInteger(QStringLiteral("BarRegisterDefaultShowId"))) {
        // Back to the ticket show that was current before the hospitality till took over.
        CurrentShowId = fLastTicketShowId;
    }

    ApplyLayoutForMode();
    ShowOrderState(true);
    fTabChangeRunning = false;
}

// ---- Layout of the sale screen ---------------------------------------------------------------

void TfrmMain::ShowRightStartTab()
{
    TabControlMainRight->setCurrentWidget(IsHorecaRetailMode ? TabItemRightTickets : TabItemRightStart);
}

void TfrmMain::ShowRightTicketsTab()
{
    TabControlMainRight->setCurrentWidget(TabItemRightTickets);
}

void TfrmMain::SetVersionCaption()
{
    SetCaption(QStringLiteral("Veltrix: ") + GetAppVersionText());
}

void TfrmMain::ShowPrintWizard()
{
    OpenDialog(TMainDialogKind::PrinterConfig);
}

void TfrmMain::ApplyLayoutForMode()
{
    setUpdatesEnabled(false);
    if (IsHorecaRetailMode) {
        // The cart takes the whole page beside the hospitality panel.
        fSaleLeftPane->hide();
        SplitterRight->handle(1)->hide();
        btnSwitchCapviewMode->hide();
    } else {
        fSaleLeftPane->show();
        SplitterRight->handle(1)->show();
        ApplyCapacityViewMaximized();
        ApplySplitterSize();
        btnSwitchCapviewMode->show();
    }
    setUpdatesEnabled(true);
}

void TfrmMain::ApplySplitterSize()
{
    const int cart = intSetting(QStringLiteral("SplitterSummarySize"));
    if (cart <= 0)
        return;
    // The room the two panes share: the splitter's own handle is neither's.
    const int total = SplitterRight->width() - SplitterRight->handleWidth();
    const int width = AppliedCartWidth(cart, total);
    SplitterRight->setSizes({qMax(0, total - width), width});
}

void TfrmMain::SplitterRightMouseUp()
{
    const int page = TabControlMainRight->width();
    const int cart = ClampCartWidth(LayoutCart->width(), page);
    if (cart != LayoutCart->width())
        SplitterRight->setSizes({qMax(0, SplitterRight->width() - cart - SplitterRight->handleWidth()), cart});
    storeSetting(QStringLiteral("SplitterSummarySize"), cart);
}

void TfrmMain::btnSwitchCapviewModeClick()
{
    ToggleCapacityViewMaximized();
}

void TfrmMain::ToggleCapacityViewMaximized()
{
    storeSetting(QStringLiteral("CapacityViewMaximized"), !boolSetting(QStringLiteral("CapacityViewMaximized")));
    ApplyCapacityViewMaximized();
}

void TfrmMain::ApplyCapacityViewMaximized()
{
    const bool maximized = boolSetting(QStringLiteral("CapacityViewMaximized"));
    // Maximized: the cart runs the whole height at the right and the capacities stand above
    // the ticket types only; otherwise the capacities span the page above both.
    QVBoxLayout *target = maximized ? fSaleLeftLayout : fTicketsPageLayout;
    if (LayoutSummaryAndCapacity->parentWidget() != target->parentWidget()) {
        LayoutSummaryAndCapacity->setParent(target->parentWidget());
        target->insertWidget(0, LayoutSummaryAndCapacity);
        LayoutSummaryAndCapacity->show();
    }
    LayoutSummaryAndCapacity->setContentsMargins(0, 0, maximized ? 7 : 0, 0);
}
