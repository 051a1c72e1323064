// The main window as the listener of the message bus: server results and notifications
// (message dialog or banner), the request log and error reports, the show document, the price
// change of an editable product and the aftermath of a book-back.

#include "sales/uFormMain.h"

#include "core/ExternalDocument.h"
#include "core/Helpers.h"
#include "core/MessageBoxService.h"
#include "core/RestRedaction.h"
#include "core/Utils.h"
#include "core/VXClasses.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "ui/uFormNumberPad.h"
#include "core/uTranslatorHelp.h"
#include "platform/MemTable.h"
#include "platform/RestClient.h"
#include "platform/TMsg.h"
#include "sales/NotificationBanner.h"

#include <QSysInfo>
#include <QVersionNumber>

namespace {

// True only when the helper and a settings row exist and UseLAN is set. Any missing piece reads as
// not using the LAN.
bool useLan()
{
    return dmHelper && !DataSetIsEmpty(dmHelper->TableSettings)
        && dmHelper->TableSettings->asBoolean(QStringLiteral("UseLAN"));
}

// The operating system's version as two numbers (the kernel's on Linux).
QVersionNumber osVersion()
{
    QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    // When the product version parses to fewer than two parts, for example a single number or
    // nothing, the kernel version is parsed instead.
    if (version.segmentCount() < 2)
        version = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return version;
}

} // namespace

// ---- Subscriptions -------------------------------------------------------------------------

namespace {

// Subscribes for the window's lifetime: the window ends its subscriptions when it goes, so no
// message reaches a window that is gone.
template <class T>
void listen(QList<std::function<void()>> &unsubscribers, std::function<void(const T &)> listener)
{
    // The bus id is captured in its own unsubscriber closure, so each entry in the list ends
    // exactly the subscription it was made with.
    const int id = TMsg::Subscribe<T>(std::move(listener));
    unsubscribers.append([id] { TMsg::Unsubscribe<T>(id); });
}

} // namespace

// Every listener captures the raw window pointer, which is why EndSubscriptions has to run before
// the window goes. Listeners that start an asynchronous look-up also take a QPointer, since their
// callback can arrive later.
void TfrmMain::SubscribeToMessages()
{
    auto &u = fUnsubscribers;
    listen<TServerResult>(u, [this](const TServerResult &r) { ShowServerResult(r); });
    listen<TNotificationItem>(u, [this](const TNotificationItem &n) { ShowNotification(n); });
    listen<TNewVisitorMessage>(u, [this](const TNewVisitorMessage &) { ActivateTabIfVisible(TLeftTab::Visitor); });
    listen<TVisitorMessage>(u, [this](const TVisitorMessage &m) { VisitorLoad(m.VisitorId); });
    listen<TShowRoommapMessage>(u, [this](const TShowRoommapMessage &) { ShowSeatmap(); });
    listen<TOrderIdMessage>(u, [this](const TOrderIdMessage &m) { LoadOrderItems(m.OrderId); });
    listen<TOrderDetailIdMessage>(u, [this](const TOrderDetailIdMessage &m) {
        if (!dmMain)
            return;
        QPointer<TfrmMain> self(this);
        // The look-up answers later. The QPointer turns the callback into a no-op if the window
        // was deleted meanwhile, and LoadFoundOrder ignores ids of 0 or less.
        dmMain->GetOrderIdFromOrderDetailId(m.OrderDetailId, m.IsReversed, [self](int orderId) {
            if (self)
                self->LoadFoundOrder(orderId);
        });
    });
    listen<TOrderIdRebookedByMessage>(u, [this](const TOrderIdRebookedByMessage &m) {
        if (!dmMain)
            return;
        QPointer<TfrmMain> self(this);
        // The same guarded pattern as the order-detail look-up, this time resolving an order id
        // from a rebooked order.
        dmMain->GetOrderIdFromRebookOrderId(m.OrderId, m.GetBookbackedOrderId, [self](int orderId) {
            if (self)
                self->LoadFoundOrder(orderId);
        });
    });
    listen<TShowStatusMessage>(u, [this](const TShowStatusMessage &) { LoadShowStatus(true); });
    listen<TShowMemoMessage>(u, [this](const TShowMemoMessage &m) {
        ShowTextMessage(m.Memo, QString(), false, false, true);
    });
    listen<TOrderItem>(u, [this](const TOrderItem &item) {
        ShowCurrentShowLabel(false);
        ShowRightTicketsTab();
        OrderAddItem(&item, !item.IsShopProduct);
    });
    listen<TDeleteShopOrderItem>(u, [this](const TDeleteShopOrderItem &m) { DoDeleteOrderItems(m.OrderItemId, false); });
    listen<TShowIsLoaded>(u, [this](const TShowIsLoaded &) {
        // A products tab not built yet does this when it is built.
        if (FrameProducts.IsBuilt())
            FrameProducts->Init();
    });
    listen<TShowMemoFileMessage>(u, [this](const TShowMemoFileMessage &m) { OpenShowMemoFile(m.ShowId); });
    listen<TMailAlert>(u, [this](const TMailAlert &m) { SendErrorReport(m.Body); });
    listen<TRestLog>(u, [this](const TRestLog &line) { WriteRequestLog(line); });
    listen<TRequestPriceChangeOptionMessage>(u, [this](const TRequestPriceChangeOptionMessage &m) {
        ShowPriceChangeDialog(m.OrderItem);
    });
    listen<TBookbackMessage>(u, [this](const TBookbackMessage &m) { AfterBookback(m); });
    listen<TEditOrderNoteMessage>(u, [this](const TEditOrderNoteMessage &) { UpdateOrderNoteButton(); });
    listen<TBindTotalsMessage>(u, [this](const TBindTotalsMessage &) { UpdateTotals(); });
    listen<TCommitCurrentOrderMessage>(u, [this](const TCommitCurrentOrderMessage &) { CommitCurrentOrder(); });
    listen<TBuyGiveCardMessage>(u, [this](const TBuyGiveCardMessage &m) {
        TDialogRequest request;
        request.Args = {{QStringLiteral("GiftCardType"), static_cast<int>(m.GiftCardType)},
                        {QStringLiteral("ShowId"), m.ShowId},
                        {QStringLiteral("barcode"), m.barcode},
                        {QStringLiteral("Title"), m.Title}};
        OpenDialog(TMainDialogKind::GiftCardBuy, request);
    });
    listen<TShowPassDetailMessage>(u, [this](const TShowPassDetailMessage &m) {
        TDialogRequest request;
        request.Args = {{QStringLiteral("PassId"), m.PassId}};
        OpenDialog(TMainDialogKind::UpdatePass, request);
    });
    listen<THotKeyMessage>(u, [this](const THotKeyMessage &m) {
        // Maps the virtual key to a Qt key and adds the keypad modifier for keypad keys, so the
        // key handler can tell them from the main keys. No text and no event object are passed.
        FormKeyDown(QtKeyFromVirtualKey(m.Key), QString(),
                    IsKeypadVirtualKey(m.Key) ? Qt::KeypadModifier : Qt::NoModifier, nullptr);
    });
    listen<TLoginSuccesFullMessage>(u, [this](const TLoginSuccesFullMessage &) {
        // Starts the till first. The warning about lost internet functions follows only when the
        // settings say UseLAN.
        DoStartTillora();
        if (useLan()) {
            ShowTextMessage(QStringLiteral("Let op: U gebruikt nu een lokale server connectie. Functies waarvoor "
                                           "internetverkeer nodig is (VeltrixWallet, externe betaalmiddelen) kunnen nu "
                                           "niet gebruikt worden. Switch direct terug naar internet als de verbinding "
                                           "is hersteld."),
                            QStringLiteral("Opgelet"), false, false, true);
        }
    });
    listen<TReloadShowStatus>(u, [this](const TReloadShowStatus &) {
        // The capacities changed: the show's tile in the day view shows its new free places too.
        QPointer<TfrmMain> self(this);
        // The reload finishes later, so the window is captured weakly. CurrentShowId is read when
        // the callback runs, not when the message arrived.
        ReloadCurrentShowStatus([self] {
            if (self && self->FrameOneDay)
                self->FrameOneDay->RefreshShow(CurrentShowId);
        });
    });
    listen<TReloadOrderItems>(u, [this](const TReloadOrderItems &) { ReloadOrder(); });
    listen<TUpdatePrintSetting>(u, [this](const TUpdatePrintSetting &) {
        // The flag is written only when a settings row exists and the table enters edit mode, and
        // it is then posted and saved. ApplyPrintSettings runs in every case.
        if (dmHelper && !DataSetIsEmpty(dmHelper->TableSettings) && dmHelper->TableSettings->edit()) {
            dmHelper->TableSettings->setValue(QStringLiteral("HasShownPrintWizard"), true);
            dmHelper->TableSettings->post();
            dmHelper->SaveSettings();
        }
        ApplyPrintSettings();
    });
    listen<TShowHorecaTable>(u, [this](const TShowHorecaTable &m) {
        TDialogRequest request;
        request.Args = {{QStringLiteral("TableId"), m.TableId}};
        OpenDialog(TMainDialogKind::HorecaRetailReserveTable, request);
    });
    listen<TBookbackEmptyReservationMessage>(u, [this](const TBookbackEmptyReservationMessage &) {
        ConfirmBookbackEmptyReservation();
    });
    listen<TAddRebook>(u, [this](const TAddRebook &) { PrepareRebook(); });
}

void TfrmMain::EndSubscriptions()
{
    // Calls each stored unsubscriber once and empties the list, so a second call does nothing.
    for (const auto &unsubscribe : std::as_const(fUnsubscribers))
        unsubscribe();
    fUnsubscribers.clear();
}

void TfrmMain::LoadFoundOrder(int orderId)
{
    // A refused or empty look-up found no order (the refusal reached the cashier through the
    // result broadcast): loading "order 0" would drop the order on screen, even a locked one.
    if (orderId > 0)
        LoadOrderItems(orderId);
}

// ---- Server results and notifications ------------------------------------------------------

void TfrmMain::ShowServerResult(const TServerResult &result)
{
    // Each notification derived from the server result goes out as its own SendNotification call.
    for (const TResultNotification &n : ServerResultNotifications(result))
        SendNotification(n.Text, n.Type);
}

void TfrmMain::ShowNotification(const TNotificationItem &item)
{
    // Information pop-ups get a plain message dialog, and Critical and ErrorPopup get the dialog
    // with both extra flags set. Every other type becomes a banner line.
    switch (item.NotificationType) {
    case TNotificationType::InformationPopUp:
        ShowTextMessage(item.msg, Translate(TLangRes::Information), false, false, true);
        break;
    case TNotificationType::Critical:
    case TNotificationType::ErrorPopup:
        ShowTextMessage(item.msg, Translate(TLangRes::Information), true, true, true);
        break;
    default:
        ShowBannerLine(item);
        break;
    }
}

void TfrmMain::ShowBannerLine(const TNotificationItem &item)
{
    const QString text = BannerText(item.msg);
    // A suppressed text, judged together with the LAN mode, never reaches the notification
    // container.
    if (BannerSuppressed(text, useLan()))
        return;
    LayoutNotifyContainer->ShowLine(text, BannerTextColor(item.NotificationType, item.FrontColor, IsDarkStyle),
                                    item.BackColor);
}

// ---- Request log and error reports ---------------------------------------------------------

void TfrmMain::WriteRequestLog(const TRestLog &line)
{
    // Successful requests are logged at Info level only.
    if (!line.IsError) {
        Log(line.LogLine, LogLevel::Info);
        return;
    }
    // A server out of reach is no fault of the program: the cashier reads the connection text
    // of the result and goes on once the server answers; no report, no advice to restart.
    if (line.IsConnectionFailure) {
        Log(line.LogLine, LogLevel::Warning);
        return;
    }
    Log(line.LogLine, LogLevel::Error);
    SendErrorReport(line.LogLine);
}

void TfrmMain::SendErrorReport(const QString &Body)
{
    // Only a logged-in member can be reported on (and the server takes mail only from one).
    if (!dmMain || !dmMain->TableMember || !dmMain->TableMember->isActive())
        return;
    const QVersionNumber os = osVersion();
    // The body passes through RedactSecrets before it enters the report, and the full report is
    // also written to the local error log.
    const QString report = ErrorReportText(GetAppVersionText(), dmMain->GetSessionInfoText(), QSysInfo::prettyProductName(),
                                           os.majorVersion(), os.minorVersion(), RedactSecrets(Body));
    Log(report, LogLevel::Error);

    // The mail goes to the main client's SendMail resource, with the subject as a parameter, a
    // JSON body and a 30000 ms timeout.
    RestClient &client = *dmMain->RESTClientMain;
    QPointer<TfrmMain> self(this);
    // Sent in the background: the screen stays usable, and a failing mail is only logged.
    RestPlainRequestAsync(
        client, "POST", client.resourceUrl(QStringLiteral("SendMail")),
        {{QStringLiteral("subject"), QStringLiteral("VX Client: Tillora 3 exceptie")}}, ErrorReportRequestBody(report),
        [self, Body](const TPlainResponse &response) {
            if (self)
                self->ErrorReportSent(Body, response);
        },
        this, 30000, QStringLiteral("application/json"));
}

void TfrmMain::ErrorReportSent(const QString &Body, const TPlainResponse &response)
{
    TResponseFacts facts;
    facts.HttpStatus = response.StatusCode;
    facts.Body = response.Body;
    // Sent means the server took it: status 200 and no error in its answer.
    const bool sent = response.Ok() && !BuildServerResult(facts).HasError();
    if (!sent) {
        // Logs at most the first 500 bytes of the answer body, after redaction.
        Log(QStringLiteral("Error report not sent: status %1 %2 %3")
                .arg(response.StatusCode)
                .arg(response.ErrorText, RedactSecrets(QString::fromUtf8(response.Body.left(500)))),
            LogLevel::Warning);
    }
    // Every answer is counted, sent or not. The restart notice appears only for bodies that
    // ErrorReportNeedsRestartNotice selects.
    ++fErrorReportsAnswered;
    if (!ErrorReportNeedsRestartNotice(Body))
        return;
    // The cashier is told a report went out only when it did; the advice to restart stands.
    const QString text = sent ? Translate(TLangRes::ExceptionreportingUserMessage)
                              : QStringLiteral("Er is helaas een fout opgetreden.\r\n\r\nU moet de applicatie opnieuw "
                                               "opstarten om verder te gaan.");
    ShowPlatformMessage(this, TMessageBoxKind::Critical, QStringLiteral("Veltrix"), text);
}

// ---- Show document -------------------------------------------------------------------------

void TfrmMain::OpenShowMemoFile(int showId)
{
    // A show id of 0 stands for the current show. This is resolved before the data module check.
    if (showId == 0)
        showId = CurrentShowId;
    if (!dmMain)
        return;
    RestClient &client = *dmMain->RESTClientMain;
    QPointer<TfrmMain> self(this);
    // Sends the show id and an empty Accept entry as request parameters, with no body.
    RestPlainRequestAsync(
        client, "GET", client.resourceUrl(QStringLiteral("GetShowMemo")),
        {{QStringLiteral("Accept"), QString()}, {QStringLiteral("showId"), QString::number(showId)}}, QByteArray(),
        [self](const TPlainResponse &response) {
            if (self)
                self->ShowMemoFileArrived(response);
        },
        this);
}

void TfrmMain::ShowMemoFileArrived(const TPlainResponse &response)
{
    if (!response.Ok()) {
        Log(QStringLiteral("GetShowMemo: status %1 %2").arg(response.StatusCode).arg(response.ErrorText), LogLevel::Warning);
        // A connection failure shows the client's own error text, and any other failure shows a
        // generic message.
        ShowSimpleMessage(response.ConnectionFailure != TConnectionFailure::None
                              ? response.ErrorText
                              : QStringLiteral("Het document van deze voorstelling kon niet worden opgehaald."));
        return;
    }
    // Only content types that ShowDocumentExtension maps to an extension are opened. An empty type
    // is named "onbekend" in the message.
    const std::optional<QString> extension = ShowDocumentExtension(response.ContentType);
    if (!extension) {
        Log(QStringLiteral("GetShowMemo: content type not opened: %1").arg(response.ContentType), LogLevel::Warning);
        ShowSimpleMessage(QStringLiteral("Dit soort document (%1) kan de kassa niet openen.")
                              .arg(response.ContentType.isEmpty() ? QStringLiteral("onbekend") : response.ContentType));
        return;
    }
    QString error;
    const QString path = WriteExternalDocument(response.Body, QStringLiteral("vx-doc-extern-show") + *extension, &error);
    // An empty path means the write failed, and error carries the reason shown to the cashier.
    if (path.isEmpty()) {
        ShowSimpleMessage(QStringLiteral("Het document kon niet worden opgeslagen: %1").arg(error));
        return;
    }
    // A missing opener is treated the same as an opener that failed.
    if (!OpenExternally || !OpenExternally(path))
        ShowSimpleMessage(QStringLiteral("Het document kon niet worden geopend."));
}

// ---- Price change --------------------------------------------------------------------------

void TfrmMain::ShowPriceChangeDialog(const TOrderItem &item)
{
    auto *dialog = CreateModalSubForm<TfrmEditNumber>(this);
    QPointer<TfrmMain> self(this);
    // The mask is lifted from OnBeforeClose, so it goes whenever the dialog closes.
    dialog->OnBeforeClose = [self] {
        if (self)
            self->HideFormModalMask();
    };
    dialog->InitCurrencyInput(item.Ticketname, item.SalePrice);
    dialog->SetCaption(QStringLiteral("Verander prijs van dit product."));
    // The book price starts as the entered amount. When the order has a product line of the same
    // ticket type, it takes that line's BookingPrice, unless the hospitality frame says the
    // variable price is the book price. Example: entering 12.50 against a line booked at 10.00
    // gives SalePrice 12.50 and BookPrice 10.00, and with that rule both become 12.50.
    dialog->OnCommitAmount = [self, item](Currency amount) {
        if (!self)
            return;
        Currency bookPrice = amount;
        bool variablePriceAsBookPrice = false;
        if (dmMain && dmMain->TableOrderDetails && dmMain->TableOrderDetails->isActive()) {
            MemTable &lines = *dmMain->TableOrderDetails;
            // DoWithBookmark returns the table to its current row after the locate moves it.
            DoWithBookmark(lines, [&] {
                if (lines.locate({QStringLiteral("TicketTypeId"), QStringLiteral("IsProduct")}, {item.TicketTypeId, true})) {
                    bookPrice = lines.asCurrency(QStringLiteral("BookingPrice"));
                    // A hospitality frame never built knows no product's price rule.
                    if (self->FrameHorecaRetail.IsBuilt())
                        variablePriceAsBookPrice = self->FrameHorecaRetail->VariablePriceAsBookPrice(item.TicketTypeId);
                }
            });
        }
        if (variablePriceAsBookPrice)
            bookPrice = amount;
        TOrderItem changed = item;
        changed.SalePrice = amount;
        changed.BookPrice = bookPrice;
        changed.DoUpdateExisting = true;
        self->OrderAddItem(&changed, false);
    };
    dialog->show();
}

// ---- Book-back -----------------------------------------------------------------------------

void TfrmMain::AfterBookback(const TBookbackMessage &message)
{
    // A refused book-back changed nothing on the server; the order stays as it is on screen.
    if (message.Refused || !dmMain)
        return;
    // Every accepted book-back marks the show list dirty.
    fShowListIsDirty = true;
    // A reservation in hospitality retail mode, or a forced reload, reloads the order and the seat
    // map. Any other case clears the screens.
    if ((dmMain->OrderIsReservation() && IsHorecaRetailMode) || message.ForceReload) {
        ReloadOrder();
        ReloadSeatMapIfActive();
    } else {
        ResetScreens(false, false, false);
    }
    // Its own flag: the sale page need not be on screen for the panel to count as shown.
    if (!LayoutTicketTypeAndPayments->isHidden() && FrameTicketTypes)
        FrameTicketTypes->BindTicketTypes();

    // An invoice is shown only when the book-back answer has a row with a non-empty ClientDoc.
    // That value is base64-decoded into a PDF whose title carries the BookbackedOrderId.
    TVXRestFDMemTable *answer = dmMain->ReqBookbackOrderItems;
    if (!answer || DataSetIsEmpty(answer))
        return;
    const QString clientDoc = answer->asString(QStringLiteral("ClientDoc"));
    if (clientDoc.isEmpty())
        return;
    SendNotification(QStringLiteral("Start printen factuur/facturen."), TNotificationType::Information);
    const QByteArray pdf = QByteArray::fromBase64(clientDoc.toLatin1());
    ShowPDFDocument(pdf,
                    QStringLiteral("Factuur transactienummer: ")
                        + QString::number(answer->asInteger(QStringLiteral("BookbackedOrderId"))),
                    TPdfRotation::None);
}

void TfrmMain::ConfirmBookbackEmptyReservation()
{
    // Stops before asking when the data module refuses to drop moved money.
    if (dmMain && dmMain->RefuseDropOfMovedMoney())
        return;
    QPointer<TfrmMain> self(this);
    ShowTextMessage(
        QStringLiteral("Weet u zeker dat u deze tafel boeking wilt verwijderen?"), Translate(TLangRes::AreYouSure), true,
        false, true,
        [self] {
            if (!self || !dmMain)
                return;
            // The busy mask goes up before the request, and the callback hides it whatever the
            // result was.
            self->ShowBusyMask(true, QString());
            // The TBookbackMessage that follows does the rest.
            dmMain->OrderBookbackReservation([self](const TServerResult &) {
                if (self)
                    self->HideBusyMask();
            });
        },
        [] {});
}
