#pragma once

// The one place through which the main window reaches the frames and dialogs of every
// subsystem. A subsystem registers a creator for each kind it builds (at start, before the
// main window is created); the main window asks by kind. A kind nobody registered gives
// nothing, and the main window then keeps the tab or menu entry of that kind hidden.

#include "ui/MainWindowFrames.h"

#include <QPointer>
#include <QString>
#include <QVariantHash>

#include <functional>
#include <map>

class TFormBase;

enum class TMainFrameKind {
    OrderDetailActions,  // TframeOrderDetailActions
    OrderItems,          // TFrameOrderItems
    Products,            // TFrameProducts
    TicketTypes,         // TFrameTicketTypes
    ProgramList,         // TFrameProgramListClassic
    Visitor,             // TFrameVisitor
    Collecting,          // TframeCollecting
    OrderHistory,        // TframeOrderHistory
    VisitorSummary,      // TfrmVisitorSummary
    OneDay,              // TframeOneDay
    Roommap,             // TFrameRoommap
    HorecaRetail,        // TFrameHorecaRetail
    HorecaRetailRight,   // TFrameHorecaRetailRight
    PinMonitor,          // TFrmPinMonitor
    PromoCodes           // TFramePromoCodes
};

enum class TMainDialogKind {
    Login,                    // TformLogin
    ServerConnection,         // TfrmServerConnection
    PrinterConfig,            // TfrmPrinterConfig
    CashBooks,                // TfrmCashBooks
    BatchActions,             // TfrmBatchActions
    Scanning,                 // TfrmScanning
    PinTerminal,              // TFrmPinTerminal
    Profile,                  // TfrmProfile
    About,                    // TfrmAbout
    Debug,                    // TfrmDebug (a window of its own)
    GiftCardBuy,              // TfrmGiftCardBuy: GiftCardType, ShowId, barcode, Title
    UpdatePass,               // TfrmUpdatePass: PassId
    HorecaRetailReserveTable, // TfrmHorecaRetailReserveTable: TableId
    PaymentTypes,             // TfrmPaymentTypes: PaymentTypeId, Text
    BookBackOrderItems,       // the book-back of the checked order lines
    PinExternal,              // TFormPinExternal: the order's PIN row on the cloud terminal (OnOk: paid)
    EditCapacity,             // TfrmEditCapacity: the current show's capacity scheme
    Pin,                      // TFrmPin: the order's PIN row on the serial PIN terminal (OnOk: paid)
    EventInfo,                // TFrmEventInfo: the current show's event
    HorecaRetailChecks,       // TFormHorecaRetailChecks: the open bills of the bar
    SearchVisitorsAndOpenOrders, // TfrmSearchVisitorsAndOpenOrders: SearchText
    VisitorOrderHistory,      // TFormVisitorOrderHistory: the loaded visitor's orders
    PassPrinting,             // TPassPrinting: TempPassId (the documents of a sold pass)
    ScanUnitCards,            // TfrmScanUnitCards: GiftCardKind (int), ExternalType, Caption (OnOk: confirmed)
    GiftcardAutoCharge,       // TfrmGiftcardAutoCharge: ExternalType, GiftCardKind (int), Caption (OnOk: charged)
    GiftCardCreate            // TformGiftCardCreate: GiftCardKind (int) (OnOk: created, TNewVXWalletMessage sent)
};
// Every kind lies below this; a new kind goes before GiftCardCreate or moves this bound.
inline constexpr int MainDialogKindCount = int(TMainDialogKind::GiftCardCreate) + 1;

QString MainFrameKindName(TMainFrameKind kind);
QString MainDialogKindName(TMainDialogKind kind);

// What the main window hands a dialog it opens.
struct TDialogRequest {
    TFormBase *Host = nullptr;       // the main window; the dialog stands over its mask
    QVariantHash Args;               // the dialog's named arguments (see TMainDialogKind)
    std::function<void()> OnOk;      // e.g. the server connection's new login
    std::function<void()> OnChange;  // e.g. the profile's changed category mode
    std::function<void()> OnClosed;  // runs when the dialog is gone
};

// A frame as the main window holds it: the port, valid only while its widget lives. A frame
// may be built on first use: its builder runs when someone first asks for the frame and may
// decline (the frame is not wanted yet); asking again later tries again.
template <class Port>
class TFrameRef {
public:
    // Builds the frame (assigning this reference) and says whether it did.
    using TBuilder = std::function<bool()>;

    TFrameRef() = default;
    TFrameRef(Port *port, QWidget *widget) : m_port(port), m_widget(widget) {}
    Port *get() const
    {
        EnsureBuilt();
        return m_widget ? m_port : nullptr;
    }
    Port *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    QWidget *widget() const
    {
        EnsureBuilt();
        return m_widget;
    }
    void SetBuilder(TBuilder builder) { m_builder = std::move(builder); }
    // The frame stands now; asking this builds nothing.
    bool IsBuilt() const { return m_widget; }
    // The frame stands or can be built.
    bool IsAvailable() const { return m_widget || m_builder; }
    void EnsureBuilt() const
    {
        // While the frame is being built it is not there yet: whatever its creation sets off
        // finds no frame rather than building a second one.
        if (m_widget || !m_builder || m_building)
            return;
        // The builder assigns this reference, so it runs from a copy of its own.
        TBuilder builder = m_builder;
        m_building = true;
        const bool built = builder();
        m_building = false;
        if (built)
            m_builder = nullptr;
    }
    // Frees the frame (the main window's full reset does this to the day view).
    void destroy()
    {
        delete m_widget.data();
        m_port = nullptr;
        m_builder = nullptr;
    }

private:
    Port *m_port = nullptr;
    QPointer<QWidget> m_widget;
    mutable TBuilder m_builder;
    mutable bool m_building = false;
};

class TFrameFactory {
public:
    // Creates the frame with `parent` as its parent widget; returns null when it cannot.
    using TFrameCreator = std::function<TMainFrame *(QWidget *parent)>;
    // Creates the dialog over the request's host, shows it and returns it (null: not opened).
    using TDialogOpener = std::function<QWidget *(const TDialogRequest &request)>;

    // A second registration of a kind replaces the first.
    void RegisterFrame(TMainFrameKind kind, TFrameCreator creator);
    void RegisterDialog(TMainDialogKind kind, TDialogOpener opener);
    void UnregisterFrame(TMainFrameKind kind);
    void UnregisterDialog(TMainDialogKind kind);
    void Clear();

    bool HasFrame(TMainFrameKind kind) const;
    bool HasDialog(TMainDialogKind kind) const;

    // The frame of the kind as its port; empty when the kind is not registered, the creator
    // gave nothing, or the frame does not implement the port (logged; the frame is freed).
    template <class Port>
    TFrameRef<Port> CreateFrame(TMainFrameKind kind, QWidget *parent)
    {
        TMainFrame *frame = CreateFrameOf(kind, parent);
        if (!frame)
            return {};
        auto *port = dynamic_cast<Port *>(frame);
        if (!port) {
            RejectFrame(kind, frame);
            return {};
        }
        return TFrameRef<Port>(port, frame->Widget());
    }

    // Null when the kind is not registered or the opener opened nothing.
    QWidget *OpenDialog(TMainDialogKind kind, const TDialogRequest &request) const;

private:
    TMainFrame *CreateFrameOf(TMainFrameKind kind, QWidget *parent) const;
    static void RejectFrame(TMainFrameKind kind, TMainFrame *frame);

    std::map<TMainFrameKind, TFrameCreator> m_frames;
    std::map<TMainDialogKind, TDialogOpener> m_dialogs;
};

// The factory of the run; subsystems register into it at start (tests too).
TFrameFactory &frameFactory();
