// The seat actions of the room map: lock the picked seats for the open order, give its locked
// seats back, release a reservation's seats, block or unblock picked seats; and the legend.

#include "sales/uFrameRoommap.h"

#include "core/Helpers.h"
#include "platform/Log.h"
#include "core/RestClientMain.h"
#include "ui/TLComponents.h"
#include "core/VeltrixRest.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "sales/RoommapRules.h"
#include "sales/uFormLegend.h"

#include <QComboBox>
#include <QPointer>

namespace {

void prepare(TVXRestFDMemTable *table)
{
    if (RestClient *client = mainRestClient())
        table->RestRequest().Client = client;
}

void fill(TVXRESTResponseDataSetAdapter *feeder)
{
    if (!feeder || !feeder->Dataset)
        return;
    const TRestResponse *response = feeder->Response();
    if (!response || !AnswerHasRoot(*response, feeder->RootElement))
        return;
    QString error;
    if (!feeder->UpdateDataSet(&error))
        Log::error(QStringLiteral("Room map: ") + feeder->Dataset->name() + QStringLiteral(": ") + error);
}

} // namespace

void TFrameRoommap::TakeActionAnswer(const TServerResult &result, TVXRESTResponseDataSetAdapter *seats,
                                     TVXRESTResponseDataSetAdapter *orderDetails)
{
    // A refusal says nothing about the seats or the lines: they stay as they were, and the
    // result broadcast tells the cashier why.
    if (result.HasError())
        return;
    fill(seats);
    fill(orderDetails);
}

void TFrameRoommap::btnLockClick()
{
    if (!dmMain)
        return;
    TRestParams &params = TableLockSeats->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    params.SetValue(QStringLiteral("rankId"), SelectedRankId());
    params.SetValue(QStringLiteral("orderId"), dmMain->CurrentOrderId());
    params.SetValue(QStringLiteral("seatsIdCsv"), GetHotSeatIdsCsv());
    SendOrderSeatAction(TableLockSeats, fLockSeats, fLockOrderDetails, &TFrameRoommap::AfterLockSeats);
}

void TFrameRoommap::btnUnlockClick()
{
    if (!dmMain)
        return;
    // No seat ids: the server gives back the order's locked seats of the rank.
    TRestParams &params = TableUnlockSeats->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    params.SetValue(QStringLiteral("rankId"), SelectedRankId());
    params.SetValue(QStringLiteral("orderId"), dmMain->CurrentOrderId());
    SendOrderSeatAction(TableUnlockSeats, fUnlockSeats, fUnlockOrderDetails, &TFrameRoommap::AfterUnlockSeats);
}

void TFrameRoommap::SendOrderSeatAction(TVXRestFDMemTable *table, TVXRESTResponseDataSetAdapter *seats,
                                        TVXRESTResponseDataSetAdapter *orderDetails, std::function<void()> IRoommapFrame::*after)
{
    prepare(table);
    // Switched off here so that switching on in the completion balances it.
    dmMain->TableOrderDetails->disableControls();
    ShowBusyMask(true, QString());
    QPointer<TFrameRoommap> self(this);
    table->RestRequestExecuteAsync([self, seats, orderDetails, after](const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        self->TakeActionAnswer(result, seats, orderDetails);
        if (dmMain)
            dmMain->TableOrderDetails->enableControls();
        self->UpdateSelectedCount(0);
        self->RebuildSeats();
        if (const std::function<void()> &event = self.data()->*after)
            event();
    }, true);
}

void TFrameRoommap::btnFreeClick()
{
    // Without a busy overlay the button stays in reach: a second press while the first runs
    // would release the reservation twice.
    if (!dmMain || fUnreserveBusy)
        return;
    fUnreserveBusy = true;
    btnFree->setEnabled(false);
    TRestParams &params = TableUnreserveSeats->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    params.SetValue(QStringLiteral("orderId"), dmMain->CurrentOrderId());
    prepare(TableUnreserveSeats);
    dmMain->TableOrderDetails->disableControls();
    QPointer<TFrameRoommap> self(this);
    TableUnreserveSeats->RestRequestExecuteAsync([self](const TServerResult &result) {
        if (!self)
            return;
        self->TakeActionAnswer(result, self->fUnreserveSeats, self->fUnreserveOrderDetails);
        if (dmMain)
            dmMain->TableOrderDetails->enableControls();
        self->fUnreserveBusy = false;
        self->RebuildSeats();
        if (self->FreeReservedSeatsInOrderInShow)
            self->FreeReservedSeatsInOrderInShow();
    }, true);
}

void TFrameRoommap::btnBlockClick()
{
    if (!dmMain)
        return;
    // The button was shown by the rights of the user at the show's opening; a new login since
    // then must not inherit them.
    if (!dmMain->AccountCanEditCapacities()) {
        btnBlock->hide();
        cmbTargetCapacityGroup->hide();
        ShowTextMessage(QStringLiteral("U heeft geen recht om capaciteiten aan te passen."),
                        Translate(TLangRes::Information));
        return;
    }
    QList<const TSeat *> hot;
    for (TSeat *seat : fSeatMap.HotSeats())
        hot.append(seat);
    const bool groupChosen = cmbTargetCapacityGroup->currentIndex() >= 0 && cmbTargetCapacityGroup->count() > 0;
    const TBlockSeatsRequest request = RoommapBlockSeatsRequest(groupChosen, hot);
    if (!request.Refusal.isEmpty()) {
        ShowTextMessage(request.Refusal, Translate(TLangRes::Information));
        return;
    }
    TRestParams &params = TableBlockSeats->RestRequestParams();
    params.SetValue(QStringLiteral("showId"), CurrentShowId);
    params.SetValue(QStringLiteral("rankId"), request.RankId);
    params.SetValue(QStringLiteral("capacityGroupId"), cmbTargetCapacityGroup->currentData().toInt());
    params.SetValue(QStringLiteral("seatingblockingMode"), request.SeatingBlockingMode);
    params.SetValue(QStringLiteral("seats"), request.Seats);
    prepare(TableBlockSeats);
    QPointer<TFrameRoommap> self(this);
    TableBlockSeats->RestRequestExecuteAsync([self](const TServerResult &) {
        if (!self)
            return;
        self->LoadSeatmap([self](bool loaded) {
            if (self && loaded && self->CapacitiesAreUpdated)
                self->CapacitiesAreUpdated();
        });
    }, true);
}

void TFrameRoommap::btnLegendClick()
{
    TFormBase *owner = FormBase();
    if (!owner)
        return;
    auto *legend = new TfrmLegend(owner);
    legend->show();
    legend->raise();
}
