// The main window's top search box: what the cashier types or a scanner sends is a promo
// code, a pass barcode, a card or pass code, an order number, or a text to search visitors
// and open orders with (SearchBoxRules.h decides which). One search runs at a time: a
// further Enter is ignored until the running one has ended.

#include "sales/uFormMain.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "sales/SearchBoxRules.h"
#include "ui/TLComponents.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Catches the release of Enter in the search box; the key does nothing else there.
class TSearchBoxKeys : public QObject {
public:
    // Parented to the window, so the window deletes the filter.
    explicit TSearchBoxKeys(TfrmMain *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    // Only the release of Return or Enter is consumed; every other event reaches the box
    // unchanged.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_window->tbEditSearchKeyUp();
        return true;
    }

private:
    TfrmMain *m_window;
};

// The prefixes the pass-barcode check knows; an absent or inactive table gives none.
QStringList passPrefixes()
{
    QStringList prefixes;
    MemTable *table = dmMain ? dmMain->TableBarcodePreChars : nullptr;
    if (!table || !table->isActive())
        return prefixes;
    for (int row = 0; row < table->recordCount(); ++row)
        prefixes << table->valueAt(row, QStringLiteral("barcodePreChars")).toString();
    return prefixes;
}

} // namespace

void TfrmMain::InstallSearchBoxKeys()
{
    tbSearch->installEventFilter(new TSearchBoxKeys(this));
}

void TfrmMain::tbEditSearchKeyUp()
{
    // The busy flag is cleared only by the finishing callback, so Enter is ignored until the
    // search has ended.
    if (fMainSearchingBusy)
        return;
    // Nothing is searched for a text that SearchBoxText reduces to empty, and the busy flag stays
    // clear.
    const QString text = SearchBoxText(tbSearch->text());
    if (text.isEmpty())
        return;
    fMainSearchingBusy = true;
    // The window may be gone before an asynchronous search ends; the QPointer keeps the callback
    // from touching it then.
    QPointer<TfrmMain> self(this);
    auto finished = [self] {
        if (self)
            self->fMainSearchingBusy = false;
    };
    // With promo codes the text is looked up as a code first; LoadPromoCode and PromoCodeArrived
    // clear the busy flag themselves.
    if (MemberOption(QStringLiteral("HasPromoCode")))
        LoadPromoCode(text);
    else
        DoStandardSearchFlow(text, finished);
}

void TfrmMain::DoStandardSearchFlow(const QString &searchInput, std::function<void()> OnFinished)
{
    TSearchInput input;
    input.Text = searchInput;
    // Any promo code look-up has already happened before this flow runs.
    input.PromoCodeLookedUp = true;
    input.UserCannotAccessVisitorData = IsInRole(TRolls::UserCannotAccessVisitorData);
    input.HasPassen = MemberOption(QStringLiteral("HasPassen"));
    input.PassPrefixes = passPrefixes();
    const TSearchRoute route = ClassifySearch(input);
    // Routes that go on asynchronously take over OnFinished; every other step ends the search
    // here.
    switch (route.Step) {
    case TSearchStep::PassBarcode:
        LoadPassBarcode(route.Text, std::move(OnFinished));
        return;
    case TSearchStep::SearchDialog:
        OpenSearchDialog(route.Text, OnFinished);
        return;
    case TSearchStep::LoadOrder:
        LoadOrderFromSearch(route.Text, route.OrderId, std::move(OnFinished));
        return;
    case TSearchStep::Nothing:
    case TSearchStep::PromoCode:
    case TSearchStep::Stop:
        break;
    }
    if (OnFinished)
        OnFinished();
}

void TfrmMain::LoadPassBarcode(const QString &barcode, std::function<void()> OnFinished)
{
    ShowBusyMask(true, QString());
    QPointer<TfrmMain> self(this);
    dmMain->VisitorLoadByPassBarcode(barcode, [self, OnFinished = std::move(OnFinished)](const TServerResult &result) {
        // A window that is gone gets no updates and no finishing call.
        if (!self)
            return;
        self->HideBusyMask();
        if (result.HasError()) {
            if (OnFinished)
                OnFinished();
            return;
        }
        // After a visitor is loaded the screen follows it: summary, hot buttons (reservations
        // depend on the visitor), order state with all lines selected, then the show status, which
        // ends the search.
        self->ShowVisitorSummary(false);
        self->BindHotPaymentButtons();
        self->ShowOrderState(true);
        if (self->FrameVisitor)
            self->FrameVisitor->Bind();
        self->ReloadCurrentShowStatus(OnFinished);
        self->btnClearTopSearch->setFocus();
    });
}

void TfrmMain::LoadOrderFromSearch(const QString &searchInput, int orderId, std::function<void()> OnFinished)
{
    // The guard tells the cashier why; the search still ends.
    if (!dmMain || OpenTransactionBlocks(orderId)) {
        if (OnFinished)
            OnFinished();
        return;
    }
    QPointer<TfrmMain> self(this);
    LoadOrderItems(orderId, [self, searchInput, OnFinished = std::move(OnFinished)] {
        if (!self)
            return;
        // An order with items ends the search; a number that loads no items falls back to the
        // visitor and order search dialog with the same text.
        if (dmMain && dmMain->HasOrderItems()) {
            if (OnFinished)
                OnFinished();
            return;
        }
        self->OpenSearchDialog(searchInput, OnFinished);
    });
}

void TfrmMain::OpenSearchDialog(const QString &searchInput, const std::function<void()> &OnFinished)
{
    TDialogRequest request;
    request.Args = {{QStringLiteral("SearchText"), searchInput}};
    OpenDialog(TMainDialogKind::SearchVisitorsAndOpenOrders, request);
    // The search counts as ended once the dialog has been asked for.
    if (OnFinished)
        OnFinished();
}

void TfrmMain::LoadPromoCode(const QString &code)
{
    // Without the data module the flag is cleared here, since no finishing callback will run.
    if (!dmMain) {
        fMainSearchingBusy = false;
        return;
    }
    TVXRestFDMemTable *table = dmMain->TableGetPromocode;
    // A look-up that fails keeps what the table held: the code of an earlier look-up must
    // never stand in for this text.
    table->close();
    ShowBusyMask(true, QString());
    // The typed text goes to the server as the code parameter.
    table->RestRequestParams().SetValue(QStringLiteral("code"), code);
    QPointer<TfrmMain> self(this);
    table->RestRequestExecuteAsync(
        [self, code](const TServerResult &result) {
            if (self)
                self->PromoCodeArrived(code, result);
        },
        true);
}

void TfrmMain::PromoCodeArrived(const QString &code, const TServerResult &result)
{
    HideBusyMask();
    MemTable *table = dmMain ? dmMain->TableGetPromocode : nullptr;
    if (!table)
        return;
    // A failed look-up empties the table, so the text falls through to the ordinary search.
    if (result.HasError())
        table->close();
    // The server answers a code it does not know with an empty code.
    if (!DataSetIsEmpty(table) && table->asInteger(QStringLiteral("id")) == 0
        && table->asInteger(QStringLiteral("kenmerkId")) == 0)
        table->deleteRecord();
    if (DataSetIsEmpty(table)) {
        QPointer<TfrmMain> self(this);
        DoStandardSearchFlow(code, [self] {
            if (self)
                self->fMainSearchingBusy = false;
        });
        return;
    }

    // A known code ends the search here and the box is cleared, whether or not the code can be
    // applied.
    fMainSearchingBusy = false;
    tbSearch->clear();
    if (!table->asBoolean(QStringLiteral("isValid"))) {
        SendNotification(QStringLiteral("Actiecode niet (meer) geldig."), TNotificationType::InformationPopUp);
        return;
    }
    if (table->asBoolean(QStringLiteral("used"))) {
        SendNotification(QStringLiteral("Actiecode verbruikt."), TNotificationType::InformationPopUp);
        return;
    }
    // The server finds a code whatever its letter case; the order holds it as the server
    // spells it.
    const QString value = table->asString(QStringLiteral("value"));
    MemTable *applied = dmMain->TablePromoCodes;
    // Both the typed text and the server's spelling are compared without case, so typing "abc"
    // while "ABC" is applied reports it as already filled in.
    for (int row = 0; applied && applied->isActive() && row < applied->recordCount(); ++row) {
        const QString appliedCode = applied->valueAt(row, QStringLiteral("Code")).toString();
        if (appliedCode.compare(code, Qt::CaseInsensitive) == 0
            || (!value.isEmpty() && appliedCode.compare(value, Qt::CaseInsensitive) == 0)) {
            SendNotification(QStringLiteral("Actiecode al ingevuld."), TNotificationType::Information);
            return;
        }
    }
    SendNotification(QStringLiteral("Actiecode: ") + table->asString(QStringLiteral("name")),
                     TNotificationType::Information);
    // Read before AddActionCode, whose effect on the look-up table is not shown here.
    const int firstTicketTypeId = FirstPromotedTicketTypeId(table->asString(QStringLiteral("ticketTypeIds")));
    dmMain->AddActionCode();
    btnPeekActionCodes->show();
    QPointer<TfrmMain> self(this);
    // After the show status reloads, the ticket types jump to the category of the first promoted
    // ticket type.
    ReloadCurrentShowStatus([self, firstTicketTypeId] {
        if (self && self->FrameTicketTypes)
            self->FrameTicketTypes->SetCategoryOfTicketTypeId(firstTicketTypeId);
    });
}
