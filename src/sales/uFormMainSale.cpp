// The sale screen's operations that the message hub and the start of work call. They drive
// the frames through their ports and the order through the main data module. The sale
// screen's own controls (capacity grid, option toggles, payment and commit buttons) come with
// the sale screen itself: the operations that only concern those controls are the marked
// places where it plugs in, and do nothing until then.

#include "sales/uFormMain.h"

#include "core/Helpers.h"
#include "core/ShowFilter.h"
#include "core/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/Utils.h"
#include "core/VXClasses.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/uDmShows.h"
#include "platform/MemTable.h"

#include <QLineEdit>
#include <QTabWidget>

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
    if (!dmMain || !dmMain->UserIsLoggedOn)
        return;
    QPointer<TfrmMain> self(this);
    dmMain->DeleteAllPendingLockedItems([self](bool orderDeleted) {
        if (!self)
            return;
        const bool showTabWasActive = self->fLastProgramTab && self->ActiveLeftTab() == self->fLastProgramTab;
        self->ShowRightStartTab();
        self->ResetScreens(false, true, false);
        self->SetLastOrderLabel(0);
        if (orderDeleted)
            SendNotification(QStringLiteral("Transactie verwijderd"), TNotificationType::Information);
        if (showTabWasActive)
            self->LoadShows(true, false);
    });
}

void TfrmMain::btnPeekActionCodesClick()
{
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
            self->ShowCurrentShowLabel(IsTicket);
            self->ShowRightTicketsTab();
            if (self->FrameTicketTypes) {
                self->FrameTicketTypes->BindTicketTypes();
                self->FrameTicketTypes->InitCategoryMode(IsTicket);
            }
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

void TfrmMain::ReloadSeatMapIfActive()
{
    if (MemberOption(QStringLiteral("HasRoommap")) && FrameRoommap && ActiveLeftTab() == TLeftTab::Roommap)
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
    Q_UNUSED(UpdateCapacityTotalView);
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    QString hotSeats;
    if (MemberOption(QStringLiteral("HasRoommap")) && FrameRoommap)
        hotSeats = FrameRoommap->GetHotSeatIdsCsv();
    const int count = FrameTicketTypes ? FrameTicketTypes->AmountTickets() : 1;
    std::optional<TOrderItem> item;
    if (OrderItem)
        item = *OrderItem;
    QPointer<TfrmMain> self(this);
    const bool sent = dmMain->OrderAddItem(
        count, hotSeats,
        [self](const TServerResult *result, int lastOrderDetailId, bool) {
            if (!self)
                return;
            self->HideBusyMask();
            self->SetLastOrderLabel(dmMain->CurrentOrderId());
            const bool refused = result
                && (result->NotificationType == TNotificationType::Error
                    || result->NotificationType == TNotificationType::ErrorPopup);
            if (!refused && self->FrameTicketTypes)
                self->FrameTicketTypes->SetAmountTickets(1);
            self->RefreshOrderView(lastOrderDetailId);
            if (self->FrameTicketTypes)
                self->FrameTicketTypes->BindTicketTypes();
            self->AddReservationCostIfNecessary();
        },
        item);
    if (!sent)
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
    Q_UNUSED(UpdateCapacityTotalView);
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    dmMain->TableOrderDetails->disableControls();
    QPointer<TfrmMain> self(this);
    dmMain->OrderDeleteItems(orderItemId, [self](bool orderDeleted, bool selectionRefused) {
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
        if (self->FrameTicketTypes)
            self->FrameTicketTypes->BindTicketTypes();
    });
}

void TfrmMain::LoadOrderItems(int orderId, std::function<void()> OnFinished)
{
    if (!dmMain)
        return;
    ShowBusyMask(true, QString());
    fUserPushedEmailButton = false;
    QPointer<TfrmMain> self(this);
    dmMain->OrderLoad(orderId, [self, OnFinished](const TServerResult &) {
        if (!self)
            return;
        self->HideBusyMask();
        if (DataSetIsEmpty(dmMain->TableOrderDetails) && DataSetIsEmpty(dmMain->tblHorecaTablesInOrder))
            SendNotification(QStringLiteral("Niets gevonden."), TNotificationType::Information);
        self->ShowRightTicketsTab();
        self->RefreshOrderView(0);
        self->BindHotPaymentButtons();
        self->ShowVisitorSummary(false);
        if (self->FrameVisitor)
            self->FrameVisitor->Bind();
        if (OnFinished)
            OnFinished();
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
    if (FrameOrderItems)
        FrameOrderItems->Bind(LastOrderDetailId);
}

void TfrmMain::UpdateTotals()
{
    if (dmMain)
        dmMain->OrderCalcTotals();
    UpdateOrderNoteButton();
    UpdateCommitButtonTexts();
}

void TfrmMain::SetLastOrderLabel(int orderId)
{
    if (orderId == 0) {
        lblLastOrder->hide();
        return;
    }
    lblLastOrder->setText(QStringLiteral("(%1)").arg(orderId));
    lblLastOrder->setFixedWidth(lblLastOrder->fontMetrics().horizontalAdvance(lblLastOrder->text()) + 15);
    lblLastOrder->show();
}

void TfrmMain::SetEmailLanguage(int index)
{
    static const char *const cultures[] = {"nl-NL", "en-US", "de-DE", "fr-FR", "es-ES"};
    if (index < 0 || index > 4)
        return;
    EmailCultureTemplate = QString::fromLatin1(cultures[index]);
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
    // The panel stays, empty; without its frame there is nothing to stand there.
    PanelVisitorSummary->setVisible(bool(FrameVisitorSummary));
    if (FrameVisitorSummary)
        FrameVisitorSummary->SetMode(TVisitorSummaryMode::vsmNone);
}

void TfrmMain::PrepareRebook()
{
    if (!dmMain)
        return;
    QString reason;
    if (!dmMain->PrepareRebookIsValid(reason)) {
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

// ---- Where the sale screen's own controls plug in ------------------------------------------
// These concern only controls of the sale screen (status texts, option toggles, payment and
// commit buttons, capacity grid, commit routing); they have nothing to act on until it is
// built.

void TfrmMain::UpdateCommitButtonTexts() {}
void TfrmMain::UpdateOrderNoteButton() {}
void TfrmMain::ShowOrderState(bool) {}
void TfrmMain::BindHotPaymentButtons() {}
void TfrmMain::ApplyPrintSettings() {}
void TfrmMain::ApplySaleScreenSecurity() {}
void TfrmMain::SetOrderStatusTexts(const QString &, const QString &) {}
void TfrmMain::ShowCurrentShowLabel(bool) {}
void TfrmMain::CommitCurrentOrder()
{
    Log(QStringLiteral("Commit asked before the commit screen exists; nothing committed"), LogLevel::Warning);
}
