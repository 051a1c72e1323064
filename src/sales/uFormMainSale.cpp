// The sale screen's operations: shows and their status with the capacity area, adding,
// deleting and loading order items, and the cart toolbar. They drive the frames through their
// ports and the order through the main data module. How the counter mode shows on the screen
// (toggles, hot payment buttons, commit texts) is in uFormMainSaleState.cpp; the controls are
// built in uFormMainSaleLayout.cpp.

#include "sales/uFormMain.h"

#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/ShowFilter.h"
#include "core/TableBillDiscard.h"
#include "ui/TLComponents.h"
#include "ui/TLGrids.h"
#include "core/VeltrixRest.h"
#include "core/Utils.h"
#include "core/VXClasses.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "core/uTranslatorHelp.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "sales/SaleScreenRules.h"
#include "sales/uFormMainSaleLayout.h"
#include "platform/DutchDates.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTabWidget>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>

namespace {

bool showsMayLoad(const TTilloraStates &state)
{
    return state.isEmpty() || state == TTilloraStates{TTilloraState::tlsPreLoading}
        || state == TTilloraStates{TTilloraState::tlsReset};
}

} // namespace

// ---- Top bar -------------------------------------------------------------------------------

void TfrmMain::btnRefreshClick()
{
    if (!dmMain || !dmMain->UserIsLoggedOn || fTableBillQuestionOpen)
        return;
    // Money that moved is the guard's to refuse, with its own message, before any question.
    const std::optional<TTableBillToDiscard> bill =
        dmMain->OrderStatus() == 3 && !dmMain->OrderHoldsMovedMoney()
            ? TableBillToDiscard(*dmMain->TableOrderDetails, *dmMain->tblHorecaTablesInOrder)
            : std::nullopt;
    if (!bill) {
        DiscardOrderAndReset();
        return;
    }
    fTableBillQuestionOpen = true;
    const int orderId = dmMain->CurrentOrderId();
    QPointer<TfrmMain> self(this);
    AskPlatformQuestion(this, QStringLiteral("Rekening leegmaken"), DiscardTableBillQuestion(*bill), [self, orderId](bool yes) {
        if (!self)
            return;
        self->fTableBillQuestionOpen = false;
        // No keeps every line; a Yes counts only for the bill it was asked about.
        if (!yes || !dmMain || dmMain->CurrentOrderId() != orderId)
            return;
        self->DiscardOrderAndReset();
    });
}

void TfrmMain::DiscardOrderAndReset()
{
    QPointer<TfrmMain> self(this);
    ShowBusyMask(true, QString());
    dmMain->DeleteAllPendingLockedItems([self](TdmMain::TPendingDiscard outcome) {
        if (!self)
            return;
        self->HideBusyMask();
        // The order holds money that moved: it stays as it is, and the cashier has been told.
        if (outcome == TdmMain::TPendingDiscard::Refused)
            return;
        if (outcome == TdmMain::TPendingDiscard::Kept) {
            // The server still holds the order with its seats: clearing the screen would
            // orphan it there and let the cashier log out past it.
            self->RefreshOrderView(-1);
            // Without a clear answer the order is being reloaded from the server, and the
            // cashier has been told so; a message of the reset would only contradict that.
            if (dmMain->OrderOutcomeIsUnknown())
                return;
            self->ShowTextMessage(QStringLiteral("De transactie kon niet worden verwijderd en staat nog open. "
                                                 "Probeer het opnieuw."),
                                  QString(), false, true, true);
            return;
        }
        const bool showTabWasActive = self->fLastProgramTab && self->ActiveLeftTab() == self->fLastProgramTab;
        self->ShowRightStartTab();
        self->ResetScreens(false, true, false);
        self->SetLastOrderLabel(0);
        if (self->FrameVisitor.IsBuilt())
            self->FrameVisitor->SetActiveTabToFirst();
        if (outcome == TdmMain::TPendingDiscard::Discarded)
            SendNotification(QStringLiteral("Transactie verwijderd"), TNotificationType::Information);
        if (showTabWasActive)
            self->LoadShows(true, false);
    });
}

void TfrmMain::btnEditCapacityClick()
{
    // The button is shown only to those who may; the action checks again, as every way in
    // (a key, a stale button) ends here.
    if (!dmMain || !dmMain->AccountCanEditCapacities()) {
        ShowSimpleMessage(QStringLiteral("U heeft geen rechten om de capaciteiten aan te passen."));
        return;
    }
    TDialogRequest request;
    request.Host = this;
    fFactory.OpenDialog(TMainDialogKind::EditCapacity, request);
}

void TfrmMain::btnPeekActionCodesClick()
{
    FramePromoCodes1.EnsureBuilt();
    PopupActionCodes->adjustSize();
    PopupActionCodes->move(btnPeekActionCodes->mapToGlobal(QPoint(0, btnPeekActionCodes->height())));
    PopupActionCodes->show();
}

// ---- Shows ---------------------------------------------------------------------------------

void TfrmMain::LoadShows(bool ForceReload, bool BindHorecaTab)
{
    if (!showsMayLoad(fTilloraState))
        return;
    const std::optional<TLeftTab> tab = ActiveLeftTab();
    if (!FrameProgramList && !FrameOneDay && (!tab || IsProgramTab(*tab))) {
        // No programme frame is built into this program: the show list still loads, so the
        // programme of the day is there for everything that reads it.
        if (dmShows && (ForceReload || fShowListIsDirty || !dmShows->TableShows->isActive())) {
            fShowListIsDirty = false;
            dmShows->ShowsLoad(TShowFilter(), {});
        }
        return;
    }
    if (!tab)
        return;
    switch (*tab) {
    case TLeftTab::Matrix:
        if (FrameOneDay)
            FrameOneDay->Load(true);
        break;
    case TLeftTab::Schedule:
        if (FrameOneDay)
            FrameOneDay->Load(false);
        break;
    case TLeftTab::List:
        if (!FrameProgramList)
            break;
        if (!ForceReload && !fShowListIsDirty && FrameProgramList->WasLoadedBefore())
            break;
        FrameProgramList->LoadAndBind();
        fShowListIsDirty = false;
        break;
    case TLeftTab::HorecaRetail:
        if (BindHorecaTab && FrameHorecaRetail)
            FrameHorecaRetail->Bind();
        break;
    default:
        break;
    }
}

void TfrmMain::LoadShowStatus(bool IsTicket, std::function<void()> Finished)
{
    if (!dmMain || CurrentShowId == 0) {
        SaleScreen()->btnEditCapacity->setEnabled(false);
        if (Finished)
            Finished();
        return;
    }
    if (IsTicket)
        fLastTicketShowId = CurrentShowId;
    fLastStatusWasTicket = IsTicket;
    ShowBusyMask(true, QString());
    QPointer<TfrmMain> self(this);
    dmMain->ShowLoadStatus(CurrentShowId, IsTicket, [self, IsTicket, Finished](const TServerResult &result) {
        if (!self)
            return;
        if (!result.HasError()) {
            self->BindCapacityGrid();
            self->ShowCurrentShowLabel(IsTicket);
            self->ShowRightTicketsTab();
            if (self->FrameTicketTypes) {
                self->FrameTicketTypes->BindTicketTypes();
                self->FrameTicketTypes->InitCategoryMode(IsTicket);
            }
        } else if (self->FrameTicketTypes) {
            // The buttons of the show shown before would add to the show that failed to load.
            self->FrameTicketTypes->Reset(false);
        }
        self->HideBusyMask();
        if (Finished)
            Finished();
    });
}

void TfrmMain::ReloadCurrentShowStatus(std::function<void()> Finished)
{
    LoadShowStatus(fLastStatusWasTicket, std::move(Finished));
}

void TfrmMain::ShowSeatmap()
{
    // The room-map buttons name the show by its id (and location) only; a later add reads the
    // title and start as well, so the whole show becomes current here.
    MakeCurrentShowComplete();
    QPointer<TfrmMain> self(this);
    LoadShowStatus(true, [self] {
        if (!self)
            return;
        if (self->ActiveLeftTab() == TLeftTab::Roommap) {
            if (self->FrameRoommap) {
                self->FrameRoommap->InitSeatMap();
                self->FrameRoommap->LoadSeatmap();
            }
        } else {
            self->ActivateTabIfVisible(TLeftTab::Roommap);
        }
    });
}

void TfrmMain::MakeCurrentShowComplete()
{
    if (!dmShows || CurrentShowId == 0 || DataSetIsEmpty(dmShows->TableShows))
        return;
    MemTable *shows = dmShows->TableShows;
    for (int row = 0; row < shows->recordCount(); ++row) {
        if (shows->valueAt(row, QStringLiteral("Id")).toInt() != CurrentShowId)
            continue;
        CurrentShowTitle = shows->valueAt(row, QStringLiteral("Title")).toString();
        CurrentShowLocation = shows->valueAt(row, QStringLiteral("location")).toString();
        CurrentShowStart = shows->valueAt(row, QStringLiteral("DateTimeStart")).toDateTime();
        return;
    }
}

void TfrmMain::ReloadSeatMapIfActive()
{
    if (MemberOption(QStringLiteral("HasRoommap")) && ActiveLeftTab() == TLeftTab::Roommap && FrameRoommap)
        FrameRoommap->LoadSeatmap();
}

void TfrmMain::FilterAndBindTicketTypes()
{
    if (dmMain)
        dmMain->TicketTypeSetFilter();
    if (FrameTicketTypes)
        FrameTicketTypes->BindTicketTypes();
}

// ---- Order ---------------------------------------------------------------------------------

void TfrmMain::OrderAddItem(const TOrderItem *OrderItem, bool UpdateCapacityTotalView)
{
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    QString hotSeats;
    // A room map not built yet has no seats picked.
    if (MemberOption(QStringLiteral("HasRoommap")) && FrameRoommap.IsBuilt())
        hotSeats = FrameRoommap->GetHotSeatIdsCsv();
    const int count = FrameTicketTypes ? FrameTicketTypes->AmountTickets() : 1;
    if (FrameOrderItems)
        FrameOrderItems->LastAddedItemShowId = CurrentShowId;
    std::optional<TOrderItem> item;
    if (OrderItem)
        item = *OrderItem;
    QPointer<TfrmMain> self(this);
    // A local refusal runs the completion before OrderAddItem returns; that completion may
    // start the next add (the reservation cost), whose mask must stay while it runs.
    auto completed = std::make_shared<bool>(false);
    const bool sent = dmMain->OrderAddItem(
        count, hotSeats,
        [self, hotSeats, UpdateCapacityTotalView, completed](const TServerResult *result, int lastOrderDetailId, bool) {
            *completed = true;
            if (!self)
                return;
            self->HideBusyMask();
            self->PreferSecondPaymentButtonForPass();
            self->SetLastOrderLabel(dmMain->CurrentOrderId());
            // No result is a count the data module refused before asking (below 1): a refusal
            // like any other, so the typed count stays for the cashier to correct.
            const bool refused = !result
                || result->NotificationType == TNotificationType::Error
                || result->NotificationType == TNotificationType::ErrorPopup;
            if (!refused && self->FrameTicketTypes)
                self->FrameTicketTypes->SetAmountTickets(1);
            self->RefreshOrderView(lastOrderDetailId);
            // New lines without a seat: the room map offers "Lock" for them.
            if (self->ActiveLeftTab() == TLeftTab::Roommap && self->FrameRoommap)
                self->FrameRoommap->DetermineVisibilitySeatLockButton();
            self->BindCapacityGrid();
            if (self->FrameTicketTypes)
                self->FrameTicketTypes->BindTicketTypes();
            if (UpdateCapacityTotalView)
                self->RefreshSeriesList([self, hotSeats] {
                    if (self && !hotSeats.isEmpty())
                        self->ReloadSeatMapIfActive();
                });
            self->AddReservationCostIfNecessary();
        },
        item);
    if (!sent && !*completed)
        HideBusyMask();
}

void TfrmMain::AddReservationCostIfNecessary()
{
    if (!dmMain)
        return;
    if (const std::optional<TOrderItem> item = dmMain->AddAutomaticProductCostForReservationIfNecessary())
        OrderAddItem(&*item, false);
}

void TfrmMain::DoDeleteOrderItems(int orderItemId, bool UpdateCapacityTotalView)
{
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    dmMain->TableOrderDetails->disableControls();
    QPointer<TfrmMain> self(this);
    dmMain->OrderDeleteItems(orderItemId, [self, UpdateCapacityTotalView](bool orderDeleted, bool selectionRefused) {
        if (!self)
            return;
        self->HideBusyMask();
        dmMain->TableOrderDetails->enableControls();
        if (selectionRefused)
            return;
        if (orderDeleted) {
            dmMain->OrderRemoveAllOrderInfo(false);
            self->TillBecameIdle();
            self->SetLastOrderLabel(0);
            if (self->FrameTicketTypes)
                self->FrameTicketTypes->SetAmountTickets(1);
        }
        self->RefreshOrderView(-1);
        self->BindCapacityGrid();
        if (self->FrameTicketTypes)
            self->FrameTicketTypes->BindTicketTypes();
        if (UpdateCapacityTotalView)
            self->RefreshSeriesList([self] {
                if (self)
                    self->ReloadSeatMapIfActive();
            });
    });
}

void TfrmMain::RefreshSeriesList(std::function<void()> then)
{
    if (FrameProgramList)
        FrameProgramList->GetAvailableSerialsAndTotals(std::move(then));
    else if (then)
        then();
}

void TfrmMain::LoadOrderItems(int orderId, std::function<void()> OnFinished)
{
    if (!dmMain || OpenTransactionBlocks(orderId))
        return;
    ShowBusyMask(true, QString());
    fUserPushedEmailButton = false;
    QPointer<TfrmMain> self(this);
    const int heldOrderId = dmMain->CurrentOrderId();
    dmMain->OrderLoad(orderId, [self, OnFinished, heldOrderId](const TServerResult &) {
        if (!self)
            return;
        self->HideBusyMask();
        if (DataSetIsEmpty(dmMain->TableOrderDetails) && DataSetIsEmpty(dmMain->tblHorecaTablesInOrder))
            SendNotification(QStringLiteral("Niets gevonden."), TNotificationType::Information);
        // The header names the order on the till: the loaded one, or the open one an unknown
        // number left in place. When the number took the till's order away, the header lets
        // go of it too; the number of the last sale, shown on an empty till, stays.
        if (dmMain->CurrentOrderId() > 0 || heldOrderId > 0)
            self->SetLastOrderLabel(dmMain->CurrentOrderId());
        self->ShowRightTicketsTab();
        self->RefreshOrderView(0);
        self->BindHotPaymentButtons();
        self->ShowVisitorSummary(false);
        if (self->FrameVisitor)
            self->FrameVisitor->Bind();
        if (OnFinished)
            OnFinished();
        // The loaded order is there to be paid or collected: Enter or Space does the next step.
        TSaleScreenControls &s = *self->SaleScreen();
        if (s.btnCommitOrder->isVisible())
            s.btnCommitOrder->setFocus();
        else if (s.btnDoTakePartialOrder->isVisible())
            s.btnDoTakePartialOrder->setFocus();
    });
}

void TfrmMain::ReloadOrder()
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder)) {
        RefreshOrderView(0);
        return;
    }
    LoadOrderItems(dmMain->CurrentOrderId());
}

void TfrmMain::RefreshOrderView(int LastOrderDetailId)
{
    if (dmMain && !DataSetIsEmpty(dmMain->vtRebook))
        dmMain->AddRebookTableToOrderDetail();
    UpdateTotals();
    ShowOrderState(false);
    EnableOrderButtons();
    if (FrameOrderItems)
        FrameOrderItems->Bind(LastOrderDetailId);
}

void TfrmMain::UpdateTotals()
{
    if (dmMain)
        dmMain->OrderCalcTotals();
    UpdateOrderNoteButton();
    UpdateCommitButtonTexts();
    EnableOrderButtons();
}

void TfrmMain::SetLastOrderLabel(int orderId)
{
    if (orderId == 0) {
        lblLastOrder->hide();
        return;
    }
    lblLastOrder->setText(QStringLiteral("(%1)").arg(orderId));
    // The edit's frame and inner margins come on top of the text.
    lblLastOrder->setFixedWidth(lblLastOrder->fontMetrics().horizontalAdvance(lblLastOrder->text()) + 30);
    lblLastOrder->show();
}


// ---- Visitors and rebook -------------------------------------------------------------------

void TfrmMain::VisitorLoad(int visitorId)
{
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    QPointer<TfrmMain> self(this);
    dmMain->VisitorLoad(visitorId, [self](const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        if (result.HasError())
            return;
        self->ShowVisitorSummary(false);
        self->BindHotPaymentButtons();
        // A pass cannot be reserved: with a pass in the cart the second button leads.
        self->PreferSecondPaymentButtonForPass();
        self->UpdateCommitButtonTexts();
        self->ShowOrderState(true);
        if (self->FrameVisitor)
            self->FrameVisitor->Bind();
        self->ReloadCurrentShowStatus();
    });
}

void TfrmMain::ShowVisitorSummary(bool docked)
{
    if (!dmMain || dmMain->LoadedVisitorId() == 0) {
        HideVisitorSummary();
        return;
    }
    const bool undocked = dmHelper && !DataSetIsEmpty(dmHelper->TableSettings)
        && dmHelper->TableSettings->asBoolean(QStringLiteral("VisitorLoadShowSummaryUndocked"));
    if (undocked && !docked) {
        ShowVisitorSummaryFull();
        return;
    }
    PanelVisitorSummary->setFixedWidth(50);
    PanelVisitorSummary->setVisible(bool(FrameVisitorSummary));
    if (FrameVisitorSummary)
        FrameVisitorSummary->SetMode(TVisitorSummaryMode::vsmDocked);
}

void TfrmMain::ShowVisitorSummaryFull()
{
    PanelVisitorSummary->setFixedWidth(200);
    PanelVisitorSummary->setVisible(bool(FrameVisitorSummary));
    if (FrameVisitorSummary)
        FrameVisitorSummary->SetMode(TVisitorSummaryMode::vsmFull);
}

void TfrmMain::HideVisitorSummary()
{
    PanelVisitorSummary->setFixedWidth(50);
    // The panel stays, empty; without its frame there is nothing to stand there. A frame not
    // built yet is not built to be hidden: it starts without a visitor, as hidden as this
    // makes it, when a visitor first needs it.
    const bool built = FrameVisitorSummary.IsBuilt();
    PanelVisitorSummary->setVisible(built || (FrameVisitorSummary.IsAvailable() && fFactory.HasFrame(TMainFrameKind::VisitorSummary)));
    if (built)
        FrameVisitorSummary->SetMode(TVisitorSummaryMode::vsmNone);
}

void TfrmMain::PrepareRebook()
{
    if (!dmMain)
        return;
    QString reason;
    // The rebook clears the till for the new order: an open transaction would be forgotten.
    if (OpenTransactionBlocks())
        return;
    if (!dmMain->RebookIsAllowed(reason) || !dmMain->PrepareRebookIsValid(reason)) {
        ShowTextMessage(reason, QStringLiteral("Opgelet"), false, true, true);
        return;
    }
    dmMain->PrepareRebook();
    ResetScreens(false, true, true);
    QString codes;
    if (!DataSetIsEmpty(dmMain->vtRebook)) {
        ForEachRecord(*dmMain->vtRebook, [&codes] {
            const int type = dmMain->vtRebook->asInteger(QStringLiteral("ExternalType"));
            if (type == 60 || type == 61)
                codes += dmMain->vtRebook->asString(QStringLiteral("ExternalRef1")) + QLatin1Char(',');
        });
    }
    if (codes.isEmpty())
        return;
    QPointer<TfrmMain> self(this);
    dmMain->FetchCollectionOfActionCodes(codes, [self](const TServerResult &) {
        if (!self)
            return;
        self->btnPeekActionCodes->show();
        self->ReloadCurrentShowStatus();
    });
}

// ---- Capacities and the current show -------------------------------------------------------

void TfrmMain::BindCapacityGrid()
{
    TSaleScreenControls &s = *SaleScreen();
    s.btnEditCapacity->setEnabled(true);
    MemTable *view = dmMain ? dmMain->TableCapacitiesView : nullptr;
    if (DataSetIsEmpty(view)) {
        s.GridCapacities->BindGrid(nullptr, TTLGridBindOptions());
        s.CapacityColumnsBound.clear();
        s.btnEditCapacity->setEnabled(false);
        return;
    }
    QStringList columns;
    for (const TdmMain::TViewColumn &column : std::as_const(dmMain->CapacitiesViewColumns))
        columns.append(column.FieldName + (column.Visible ? QStringLiteral(":1") : QStringLiteral(":0")));
    // The grid refreshes in place: a refill of the view it shows, with the same columns,
    // already reached it and repainted the rows that changed. It is bound again only when the
    // view or its columns are other ones; each add then repaints one row, not the grid.
    const bool rebind = s.GridCapacities->BindedDataSet() != view || columns != s.CapacityColumnsBound;
    {
        // The bound widths and the fitted ones reach the scroll bar as one change: a rebind
        // neither hides it for a moment nor scrolls the grid back.
        const TTLGrid::TColumnBatch widths(s.GridCapacities);
        if (rebind) {
            s.GridCapacities->setFilterDropDown(false);
            s.GridCapacities->setSortingOn(false);
            TTLGridBindOptions options = AppSettingsBindOptions();
            options.MaxColumnWidth = 200;
            options.MinColumnWidth = 100;
            options.StretchLastColumn = true;
            s.GridCapacities->BindGrid(view, options);
            // The capacity view decides which of its columns show (the rank column only with ranks).
            for (const TdmMain::TViewColumn &column : std::as_const(dmMain->CapacitiesViewColumns))
                s.GridCapacities->SetFieldHidden(column.FieldName, !column.Visible);
            s.GridCapacities->verticalHeader()->setDefaultSectionSize(36);
            s.CapacityColumnsBound = columns;
        }
        // Each count reads whole; the grid scrolls sideways when the columns are wider than the
        // panel. Between rebinds a column only widens.
        for (int column = 0; column < s.GridCapacities->ColumnCount(); ++column)
            s.GridCapacities->FitColumnToText(column, 0);
        // The last column is at least 150 wide, and never narrower than its counts.
        if (const int last = s.GridCapacities->ColumnCount() - 1; last >= 0)
            s.GridCapacities->SetColumnMinWidth(last, std::max(150, s.GridCapacities->ColumnMinWidth(last)));
    }
    s.GridCapacities->setFocusPolicy(Qt::NoFocus);

    const QScrollBar *bar = s.GridCapacities->horizontalScrollBar();
    // The bar shows when the columns are wider than the grid; it is shown later, after the
    // layout, so its range says whether it will: its height goes below the rows, not over them.
    const int barHeight = bar && bar->maximum() > 0 ? bar->sizeHint().height() : 0;
    const int h = CapacityGridHeight(view->recordCount(), barHeight);
    s.CapacityAreaTargetHeight = LayoutRightTop->height() + h;
    s.CapacityAreaAnimation->stop();
    // After an add the area mostly keeps its height: nothing to animate.
    if (LayoutSummaryAndCapacity->height() == s.CapacityAreaTargetHeight) {
        LayoutSummaryAndCapacity->setFixedHeight(s.CapacityAreaTargetHeight);
        return;
    }
    s.CapacityAreaAnimation->setStartValue(LayoutSummaryAndCapacity->height());
    s.CapacityAreaAnimation->setEndValue(s.CapacityAreaTargetHeight);
    s.CapacityAreaAnimation->start();
}

void TfrmMain::ShowCurrentShowLabel(bool IsTicket)
{
    TSaleScreenControls &s = *SaleScreen();
    s.btnInfo->hide();
    s.lblCurrentShow->setProperty("styleLookup", QVariant());
    if (IsHorecaRetailMode) {
        s.lblCurrentShow->clear();
    } else if (IsTicket) {
        s.btnInfo->setVisible(fFactory.HasDialog(TMainDialogKind::EventInfo));
        // "za 12-12 20:00 | Titel | Zaal": Dutch short day name, day without leading zero.
        const QString when = dutchDateTimeText(CurrentShowStart, QStringLiteral("ddd d-MM H:mm"));
        s.lblCurrentShow->setText(when + QStringLiteral(" | ") + CurrentShowTitle + QStringLiteral(" | ") + CurrentShowLocation);
        if (CurrentShowId > 0 && Clock::now() > CurrentShowStart)
            s.lblCurrentShow->setProperty("styleLookup", QStringLiteral("_labelSignalStyle"));
    } else {
        s.lblCurrentShow->setText(CurrentProductTitle);
    }
    // A show that has started is signalled in red.
    const bool started = s.lblCurrentShow->property("styleLookup").toString() == QLatin1String("_labelSignalStyle");
    s.lblCurrentShow->setStyleSheet(started ? QStringLiteral("QLabel { color: #E53935; }") : QString());
}

void TfrmMain::btnRefreshCapactityClick()
{
    ReloadCurrentShowStatus();
}

// ---- Cart toolbar ---------------------------------------------------------------------------

void TfrmMain::btnSelectAllClick()
{
    if (!dmMain)
        return;
    dmMain->OrderSelectAllItems(SaleScreen()->btnSelectAll->isChecked(), 0);
    if (FrameOrderItems)
        FrameOrderItems->Bind(-1);
    UpdateTotals();
}

void TfrmMain::btnDeleteOrderItemsClick()
{
    DoDeleteOrderItems(0, true);
}

void TfrmMain::btnOrderDetailActionsClick()
{
    // Its actions set tickets collectable or scanned again: only for those with the right.
    if (!FrameOrderDetailActions || !IsInRole(TRolls::OpnieuwAfhalen))
        return;
    FrameOrderDetailActions->Init();
    PopupOrderDetailActions->adjustSize();
    const QWidget *button = SaleScreen()->btnOrderDetailActions;
    PopupOrderDetailActions->move(button->mapToGlobal(QPoint(0, button->height())));
    PopupOrderDetailActions->show();
}

void TfrmMain::ApplySaleScreenSecurity()
{
    TSaleScreenControls &s = *SaleScreen();
    s.cbSendMail->setEnabled(true);
    ApplyPrintSettings();
    // Visibility follows the right; the counter mode only enables and disables it.
    s.FitCartToolbar([&] { s.btnOrderDetailActions->setVisible(IsInRole(TRolls::OpnieuwAfhalen)); });
    s.btnEditCapacity->setVisible(dmMain && dmMain->AccountCanEditCapacities()
                                  && fFactory.HasDialog(TMainDialogKind::EditCapacity));

    // The member sends e-tickets in the languages it offers; Dutch needs no choice, so the
    // language button appears only for another language.
    const struct {
        TTLButton *button;
        const char *flag;
    } languages[] = {{s.btnEmailDutch, "dutchLanguage"},
                     {s.btnEmailEnglish, "englishLanguage"},
                     {s.btnEmailGerman, "germanLanguage"},
                     {s.btnEmailFrench, "frenchLanguage"},
                     {s.btnEmailSpanish, "spanishLanguage"}};
    for (const auto &language : languages)
        language.button->setVisible(MemberOption(QString::fromLatin1(language.flag)));
    s.PopupEMailLangSelection->adjustSize();
    s.btnLangETicket->setVisible(s.LanguageChoiceOffered() && !s.cbSendMail->isHidden());
}

