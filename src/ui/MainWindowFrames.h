#pragma once

// What the main window needs from each frame and window it hosts. The frames live in the
// subsystem that owns them (sales, payments, visitors, hospitality); each implements the
// port of its kind and registers a creator with the frame factory, so the main window drives
// them without depending on their libraries. A port holds the frame's events as procedures
// that the main window sets, and the operations the main window calls.

#include <QWidget>

#include <functional>

class QLineEdit;
class TFormBase;
class TOrderItem;

// Base of every port: the widget that carries the frame. Frames derive from QWidget and from
// their port, so the widget is the frame itself; deleting it deletes the frame.
class TMainFrame {
public:
    virtual ~TMainFrame() = default;
    virtual QWidget *Widget() = 0;
};

// The cart's action menu, shown inside the popup `PopupOrderDetailActions`.
class IOrderDetailActionsFrame : public TMainFrame {
public:
    std::function<void()> DoClose;
    std::function<void()> DoUpdateOrderDetailSelection;
    std::function<void()> DoAfterMutate;
    // Fills the menu for the checked lines before it pops up.
    virtual void Init() {}
};

// The order panel (cart lines).
class IOrderItemsFrame : public TMainFrame {
public:
    std::function<void(TOrderItem &item)> OnOrderItemUpdate;
    // The order's status line and number; the next Bind shows them (hidden when empty).
    QString StatusText;
    QString OrderNrText;
    // The show of the item added last (0: none yet).
    int LastAddedItemShowId = 0;
    // -1 rebuilds without fade-in, 0 fades the whole cart in, an order item id that line.
    virtual void Bind(int LastOrderDetailId) = 0;
    // Collapses or expands every show group.
    virtual void SwitchExpand() {}
    // The panel waits for a product to discount or mark; a commit must wait too.
    virtual bool WaitsForProductToProcess() const { return false; }
};

// The products tab.
class IProductsFrame : public TMainFrame {
public:
    std::function<void()> OnSelectProduct;
    // The card buttons show only when the card sale dialog they open is there.
    bool CardSaleAvailable = false;
    virtual void Start() = 0;
    virtual void Init() = 0;
};

// The ticket types panel of the sale screen.
class ITicketTypesFrame : public TMainFrame {
public:
    std::function<void()> OnAddTicketType;
    std::function<void(int orderItemId)> OnDeleteTicketType;
    std::function<void()> OnCategoryClick;
    virtual void ShowTicketsCategory() = 0;
    virtual void HideTicketsCategory() = 0;
    virtual void Reset(bool ClearCapacityAndTicketInfo) = 0;
    // The ticket count box: the count the next add puts into the order.
    virtual int AmountTickets() const = 0;
    virtual void SetAmountTickets(int count) = 0;
    virtual void AddAmountTickets(int delta) = 0;
    virtual void InitCategoryMode(bool IsTicket) = 0;
    virtual void BindTicketTypes() = 0;
    // The sale modes offer a delete button per ticket type; the other modes do not.
    virtual void SetHasDeleteButton(bool hasDeleteButton) {}
    // The toolbar and the count box follow the sale layout; a hidden toolbar hides its rank
    // and capacity-group buttons too.
    virtual void SetToolbarVisible(bool visible) {}
    // Opens the category of a ticket type (a promo code's first promoted type).
    virtual void SetCategoryOfTicketTypeId(int TicketTypeId) {}
};

// The programme list tab.
class IProgramListFrame : public TMainFrame {
public:
    std::function<void()> OnItemClick;
    std::function<void()> OnRoommapClick;
    std::function<void()> OnUpdateSerialDiscount;
    virtual void Restart() = 0;
    virtual void LoadAndBind() = 0;
    virtual bool WasLoadedBefore() const = 0;
    // Reloads the series list for the open order when it is shown, then calls Finished (at
    // once when it is not shown).
    virtual void GetAvailableSerialsAndTotals(std::function<void()> Finished) = 0;
};

// The visitor tab.
class IVisitorFrame : public TMainFrame {
public:
    std::function<void(int visitorId)> VisitorUpdated;
    virtual void InitMember() = 0;
    virtual void Bind() = 0;
    virtual void CloseCamera(bool wait) = 0;
    // The reset goes back to the first entry form the member offers.
    virtual void SetActiveTabToFirst() {}
};

// The ticket collection tab.
class ICollectingFrame : public TMainFrame {
public:
    std::function<void(int orderId)> OnOrderSelected;
    std::function<void()> OnOrderDropped;
    virtual void DoSecurityInits() = 0;
    virtual void GetOrderDetailsForShow() = 0;
};

// The till's order history tab.
class IOrderHistoryFrame : public TMainFrame {
public:
    std::function<void(int orderId)> OnOrderSelected;
    virtual void Init() = 0;
    virtual void Reset() = 0;
};

enum class TVisitorSummaryMode { vsmNone, vsmDocked, vsmFull };

// The visitor summary in `PanelVisitorSummary`.
class IVisitorSummaryFrame : public TMainFrame {
public:
    virtual void SetMode(TVisitorSummaryMode mode) = 0;
    std::function<void()> OnRemoveVisitor;
    std::function<void()> OnDockVisitor;
    std::function<void()> OnUndockVisitor;
    virtual void SetOwnerForm(TFormBase *form) = 0;
};

// The day view (matrix or schedule); the main window moves it between the two tabs.
class IOneDayFrame : public TMainFrame {
public:
    // Loads the day and binds it as matrix (true) or schedule (false).
    virtual void Load(bool asMatrix) = 0;
    virtual void Reset() = 0;
    // Reads the day again and brings the tile of one show (its free places and counts) up to
    // date in place, the other tiles left as they stand.
    virtual void RefreshShow(int showId) = 0;
};

// The room map tab.
class IRoommapFrame : public TMainFrame {
public:
    std::function<void(int count)> SelectedSeatCountChanged;
    std::function<void()> FreeReservedSeatsInOrderInShow;
    std::function<void()> AfterLockSeats;
    std::function<void()> AfterUnlockSeats;
    std::function<void(int orderId)> SelectOrder;
    std::function<void()> CapacitiesAreUpdated;
    // The seats the cashier picked, as the server's comma list; empty when none.
    virtual QString GetHotSeatIdsCsv() const = 0;
    virtual void InitSeatMap() = 0;
    virtual void LoadSeatmap() = 0;
    virtual void ClearSeatMap() = 0;
    // Shows "Lock" only while the open order holds lines of the current show without a seat.
    virtual void DetermineVisibilitySeatLockButton() = 0;
};

// The hospitality till's product tab.
class IHorecaRetailFrame : public TMainFrame {
public:
    virtual void Bind() = 0;
    virtual void Reset() = 0;
    // Its search box (`tbSearchEdit`): typed characters land here while its tab is active.
    virtual QLineEdit *SearchEdit() = 0;
    // Adds the product whose barcode the search box holds.
    virtual void AddOrderWhenBarcode() = 0;
    // The shop product's changed price is also its booking price (the hospitality data
    // module's `variablePriceAsBookPrice` of that product).
    virtual bool VariablePriceAsBookPrice(int ticketTypeId) = 0;
};

// The hospitality till's right-hand panel in `LayoutHorecaRight`.
class IHorecaRetailRightFrame : public TMainFrame {
public:
    virtual void Bind() = 0;
    virtual void Reset() = 0;
};

// The PIN terminal monitor window, created at the first start of work on a till with a PIN
// terminal.
class IPinMonitor : public TMainFrame {
public:
    virtual void StartMonitor() = 0;
    virtual void StopMonitor() = 0;
};

// The promo-code list inside `PopupActionCodes`.
class IPromoCodesFrame : public TMainFrame {
public:
    std::function<void()> CustomDoClose;
};
