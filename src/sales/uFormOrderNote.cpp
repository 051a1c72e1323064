/*
 * Edits the note of the current order in dmMain->TableOrder and stores it on the server. The
 * constructor loads the order's note into the text box and keeps it in fSavedNote as the last note
 * the server is known to hold. Leaving the box writes the flattened text into the order row
 * without posting it. OK posts the row and sends the note asynchronously; success updates
 * fSavedNote, and failure puts fSavedNote back. Cancel drops unposted edits, and each outcome
 * sends TEditOrderNoteMessage.
 */
#include "sales/uFormOrderNote.h"

#include "core/RestClientMain.h"
#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/TMsg.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Cap in characters, applied after NoteForHeader has flattened the text.
constexpr int NoteMaxLength = 5000;

TRestTableDesign setOrderNoteDesign()
{
    TRestTableDesign design;
    design.Resource = QStringLiteral("SetNoteOrder");
    design.Method = "GET";
    // A GET that stores the note: never resent on its own.
    design.SendOnce = true;
    // Both values travel as HTTP headers, which is why the note is first reduced to one line by
    // NoteForHeader.
    design.Params = {{QStringLiteral("orderId"), {}, TRestParamKind::HttpHeader},
                     {QStringLiteral("note"), {}, TRestParamKind::HttpHeader}};
    return design;
}

} // namespace

TfrmOrderNote::TfrmOrderNote(QWidget *parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmOrderNote"));
    SetCaption(QStringLiteral("Memo bij deze transactie"));
    resize(520, 360);
    auto *column = new QVBoxLayout(LayoutContent);
    MemoNote = new QPlainTextEdit(LayoutContent);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    column->addWidget(MemoNote);
    MemoNote->installEventFilter(this);

    TableSetOrderNote = new TVXRestFDMemTable(QStringLiteral("TableSetOrderNote"), this);
    TableSetOrderNote->Configure(setOrderNoteDesign(), mainRestClient());

    if (dmMain && !DataSetIsEmpty(dmMain->TableOrder)) {
        fSavedNote = dmMain->TableOrder->asString(QStringLiteral("Note"));
        MemoNote->setPlainText(fSavedNote);
    }
}

// Example: "a\r\nb\tc" gives "a b c". At the '\r', i is advanced past the '\n' so the pair yields
// one blank. Any other control character is dropped, and the result is cut to NoteMaxLength.
QString TfrmOrderNote::NoteForHeader(const QString &note)
{
    QString single;
    single.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note.at(i);
        if (c == u'\r' || c == u'\n') {
            // One blank for CR LF, a lone CR or a lone LF.
            if (c == u'\r' && i + 1 < note.size() && note.at(i + 1) == u'\n')
                ++i;
            single.append(u' ');
        } else if (c == u'\t') {
            single.append(u' ');
        } else if (c.category() != QChar::Other_Control) {
            single.append(c);
        }
    }
    return single.left(NoteMaxLength);
}

void TfrmOrderNote::showEvent(QShowEvent *event)
{
    TDialogBase::showEvent(event);
    MemoNote->setFocus();
}

bool TfrmOrderNote::eventFilter(QObject *watched, QEvent *event)
{
    // Each time the memo loses focus the order row takes the typed text, left unposted until OK or
    // Cancel.
    if (watched == MemoNote && event->type() == QEvent::FocusOut)
        WriteMemoToOrder();
    return TDialogBase::eventFilter(watched, event);
}

void TfrmOrderNote::WriteMemoToOrder()
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder))
        return;
    MemTable *order = dmMain->TableOrder;
    // edit() is called only from Browse; a row already in Edit or Insert keeps its state.
    if (order->state() == DataSetState::Browse)
        order->edit();
    order->setValue(QStringLiteral("Note"), NoteForHeader(MemoNote->toPlainText()));
}

void TfrmOrderNote::DoOk()
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder)) {
        TDialogBase::DoOk();
        return;
    }
    ShowBusyMask(true, QString());
    WriteMemoToOrder();
    MemTable *order = dmMain->TableOrder;
    if (order->state() == DataSetState::Edit || order->state() == DataSetState::Insert)
        order->post();
    // Read back from the row so the flattened text is what is sent and later kept as fSavedNote.
    const QString note = order->asString(QStringLiteral("Note"));
    TRestParams &params = TableSetOrderNote->RestRequestParams();
    params.SetValue(QStringLiteral("orderId"), order->asInteger(QStringLiteral("Id")));
    params.SetValue(QStringLiteral("note"), note);
    if (RestClient *client = mainRestClient())
        TableSetOrderNote->RestRequest().Client = client;

    // The reply may arrive after the dialog is gone; the guarded pointer then makes the callback
    // do nothing.
    QPointer<TfrmOrderNote> self(this);
    TableSetOrderNote->RestRequestExecuteAsync([self, note](const TServerResult &result) {
        if (!self)
            return;
        self->HideBusyMask();
        if (result.HasError()) {
            // Not saved: the order keeps the note the server has; the typed text stays here
            // so the cashier can try again or cancel. The result reaches the user through the
            // message bus.
            self->RestoreSavedNote();
            TMsg::Send(TEditOrderNoteMessage{});
            // Perhaps stored after all: the note is read back from the server. After a clear
            // refusal the saved note restored above is the server's.
            if (dmMain && result.OutcomeUnknown)
                dmMain->OrderNeedsReload(QStringLiteral("SetNoteOrder"), true);
            return;
        }
        self->fSavedNote = note;
        // A reload of the order that ran meanwhile brought the note from before this save.
        if (dmMain && !DataSetIsEmpty(dmMain->TableOrder)
            && dmMain->TableOrder->asString(QStringLiteral("Note")) != note && dmMain->TableOrder->edit()) {
            dmMain->TableOrder->setValue(QStringLiteral("Note"), note);
            dmMain->TableOrder->post();
        }
        TMsg::Send(TEditOrderNoteMessage{});
        if (self->OnOk)
            self->OnOk();
        self->close();
    });
}

void TfrmOrderNote::RestoreSavedNote()
{
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder))
        return;
    MemTable *order = dmMain->TableOrder;
    if (order->state() == DataSetState::Browse)
        order->edit();
    // Posted at once so the restored server note does not wait in an open edit.
    order->setValue(QStringLiteral("Note"), fSavedNote);
    order->post();
}

void TfrmOrderNote::DoCancel()
{
    // Only unposted changes are undone here, including those written on focus out; a note already
    // posted by an earlier OK stays.
    if (dmMain && dmMain->TableOrder
        && (dmMain->TableOrder->state() == DataSetState::Edit || dmMain->TableOrder->state() == DataSetState::Insert))
        dmMain->TableOrder->cancel();
    TMsg::Send(TEditOrderNoteMessage{});
    close();
}
