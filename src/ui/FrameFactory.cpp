/*
 * Keeps, by kind, the registered creators of frames and openers of dialogs, and names each kind
 * for log messages. Registering an empty function removes the kind, as unregistering does, so
 * HasFrame and HasDialog answer true only for kinds with a function set. CreateFrameOf runs the
 * creator and frees a frame that has no widget. CreateFrame in the header then casts the frame to
 * the port and hands a frame that does not fit to RejectFrame. frameFactory returns the one
 * factory of the run, built on its first call.
 */
#include "ui/FrameFactory.h"

#include "platform/Log.h"

namespace {

// The names match the class names listed beside each kind in the header and serve only in log
// text.
const char *frameKindName(TMainFrameKind kind)
{
    switch (kind) {
    case TMainFrameKind::OrderDetailActions: return "TframeOrderDetailActions";
    case TMainFrameKind::OrderItems: return "TFrameOrderItems";
    case TMainFrameKind::Products: return "TFrameProducts";
    case TMainFrameKind::TicketTypes: return "TFrameTicketTypes";
    case TMainFrameKind::ProgramList: return "TFrameProgramListClassic";
    case TMainFrameKind::Visitor: return "TFrameVisitor";
    case TMainFrameKind::Collecting: return "TframeCollecting";
    case TMainFrameKind::OrderHistory: return "TframeOrderHistory";
    case TMainFrameKind::VisitorSummary: return "TfrmVisitorSummary";
    case TMainFrameKind::OneDay: return "TframeOneDay";
    case TMainFrameKind::Roommap: return "TFrameRoommap";
    case TMainFrameKind::HorecaRetail: return "TFrameHorecaRetail";
    case TMainFrameKind::HorecaRetailRight: return "TFrameHorecaRetailRight";
    case TMainFrameKind::PinMonitor: return "TFrmPinMonitor";
    case TMainFrameKind::PromoCodes: return "TFramePromoCodes";
    }
    // Reached only by a value that no case names, such as one cast from an integer.
    return "?";
}

const char *dialogKindName(TMainDialogKind kind)
{
    switch (kind) {
    case TMainDialogKind::Login: return "TformLogin";
    case TMainDialogKind::ServerConnection: return "TfrmServerConnection";
    case TMainDialogKind::PrinterConfig: return "TfrmPrinterConfig";
    case TMainDialogKind::CashBooks: return "TfrmCashBooks";
    case TMainDialogKind::BatchActions: return "TfrmBatchActions";
    case TMainDialogKind::Scanning: return "TfrmScanning";
    case TMainDialogKind::PinTerminal: return "TFrmPinTerminal";
    case TMainDialogKind::PinExternal: return "TFormPinExternal";
    case TMainDialogKind::Pin: return "TFrmPin";
    case TMainDialogKind::ScanUnitCards: return "TfrmScanUnitCards";
    case TMainDialogKind::GiftcardAutoCharge: return "TfrmGiftcardAutoCharge";
    case TMainDialogKind::GiftCardCreate: return "TformGiftCardCreate";
    case TMainDialogKind::PassPrinting: return "TPassPrinting";
    case TMainDialogKind::Profile: return "TfrmProfile";
    case TMainDialogKind::About: return "TfrmAbout";
    case TMainDialogKind::Debug: return "TfrmDebug";
    case TMainDialogKind::GiftCardBuy: return "TfrmGiftCardBuy";
    case TMainDialogKind::UpdatePass: return "TfrmUpdatePass";
    case TMainDialogKind::HorecaRetailReserveTable: return "TfrmHorecaRetailReserveTable";
    case TMainDialogKind::PaymentTypes: return "TfrmPaymentTypes";
    case TMainDialogKind::EventInfo: return "TFrmEventInfo";
    case TMainDialogKind::HorecaRetailChecks: return "TFormHorecaRetailChecks";
    case TMainDialogKind::SearchVisitorsAndOpenOrders: return "TfrmSearchVisitorsAndOpenOrders";
    case TMainDialogKind::VisitorOrderHistory: return "TFormVisitorOrderHistory";
    case TMainDialogKind::BookBackOrderItems: return "BookBackOrderItems";
    case TMainDialogKind::EditCapacity: return "TfrmEditCapacity";
    }
    return "?";
}

} // namespace

QString MainFrameKindName(TMainFrameKind kind)
{
    return QString::fromLatin1(frameKindName(kind));
}

QString MainDialogKindName(TMainDialogKind kind)
{
    return QString::fromLatin1(dialogKindName(kind));
}

void TFrameFactory::RegisterFrame(TMainFrameKind kind, TFrameCreator creator)
{
    // An empty creator is never stored, so a kind that is present can always be called.
    if (creator)
        m_frames[kind] = std::move(creator);
    else
        m_frames.erase(kind);
}

void TFrameFactory::RegisterDialog(TMainDialogKind kind, TDialogOpener opener)
{
    if (opener)
        m_dialogs[kind] = std::move(opener);
    else
        m_dialogs.erase(kind);
}

void TFrameFactory::UnregisterFrame(TMainFrameKind kind)
{
    m_frames.erase(kind);
}

void TFrameFactory::UnregisterDialog(TMainDialogKind kind)
{
    m_dialogs.erase(kind);
}

void TFrameFactory::Clear()
{
    m_frames.clear();
    m_dialogs.clear();
}

bool TFrameFactory::HasFrame(TMainFrameKind kind) const
{
    return m_frames.count(kind) != 0;
}

bool TFrameFactory::HasDialog(TMainDialogKind kind) const
{
    return m_dialogs.count(kind) != 0;
}

TMainFrame *TFrameFactory::CreateFrameOf(TMainFrameKind kind, QWidget *parent) const
{
    const auto found = m_frames.find(kind);
    if (found == m_frames.end())
        return nullptr;
    TMainFrame *frame = found->second(parent);
    // A null frame is passed back as it is, and CreateFrame then gives an empty reference.
    if (frame && !frame->Widget()) {
        // A frame without a widget cannot be placed; nothing owns it either.
        Log::error(QStringLiteral("Frame %1 came without a widget").arg(MainFrameKindName(kind)));
        // The frame is freed here because it came from the creator and no widget will delete it.
        delete frame;
        return nullptr;
    }
    return frame;
}

void TFrameFactory::RejectFrame(TMainFrameKind kind, TMainFrame *frame)
{
    Log::error(QStringLiteral("Frame %1 does not offer what the main window needs").arg(MainFrameKindName(kind)));
    // The widget is deleted here, not the frame pointer; CreateFrameOf has already made sure the
    // widget exists.
    delete frame->Widget();
}

QWidget *TFrameFactory::OpenDialog(TMainDialogKind kind, const TDialogRequest &request) const
{
    const auto found = m_dialogs.find(kind);
    if (found == m_dialogs.end()) {
        // A missing dialog is only a warning; the caller gets null and none of the request's
        // functions run.
        Log::warning(QStringLiteral("Dialog %1 is not available").arg(MainDialogKindName(kind)));
        return nullptr;
    }
    // Whatever the opener returns, null included, is passed on unchanged.
    return found->second(request);
}

TFrameFactory &frameFactory()
{
    // A function-local static, built on the first call and shared by every caller, so the
    // registrations made at start are the ones the main window later finds.
    static TFrameFactory factory;
    return factory;
}
