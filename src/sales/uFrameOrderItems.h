#pragma once

// The cart on the main window: the order's lines grouped by show with a check mark per line,
// the payments, the hospitality tables, the status text and number, the rebook bar and links,
// the ticket-type change list and the product pick modes of the hospitality till. Every Bind
// compares the grouped order view with what the panel shows and changes only the groups and
// lines that differ, so an add to a long order costs about what it costs to a short one.

#include "core/uCommon.h"
#include "ui/uFrameBase.h"
#include "ui/MainWindowFrames.h"
#include "sales/OrderPanelModel.h"

#include <QList>
#include <QPoint>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSequentialAnimationGroup;
class QVBoxLayout;
class TfrmOrderTables;
class TFrameOrderItemProductDetail;
class TFrameOrderItemTicket;
class TFrameOrderItemTicketDetail;
class TFrameOrderPaymentTypes;

class TframeOrderItems : public TframeBase, public IOrderItemsFrame {
    Q_OBJECT
public:
    explicit TframeOrderItems(QWidget *parent = nullptr);
    ~TframeOrderItems() override;

    QWidget *Widget() override { return this; }
    void Bind(int LastOrderDetailId) override;
    void SwitchExpand() override;

    // --- What the panel shows (read by tests and the main window)
    QList<TFrameOrderItemTicket *> fOrderItemList;
    QList<TFrameOrderItemTicketDetail *> TicketDetails;
    QList<TFrameOrderItemProductDetail *> ProductDetails;
    TFrameOrderPaymentTypes *FrameOrderPaymentTypes = nullptr;
    TfrmOrderTables *frmOrderTables = nullptr;
    bool SelectProductForProcessingModus = false;
    bool WaitsForProductToProcess() const override { return SelectProductForProcessingModus; }
    bool fIsExpanded = true;
    std::optional<TRevenueTypeSelectTypeMessage> fCurrentRevenueTypeSelectTypeMessage;

    QLabel *lblNoItems = nullptr;            // "Sla een kaart of een product aan."
    QLabel *imgWatermark = nullptr;
    QLabel *lblStatus = nullptr;
    QLineEdit *edOrderNr = nullptr;
    QWidget *pnlRebook = nullptr;             // "Omboeken is actief. ..."
    QPushButton *btnClearRebook = nullptr;
    QWidget *pnlProductPick = nullptr;        // the pick-mode bar
    QLabel *lblProductPick = nullptr;
    QPushButton *btnCloseProductDiscount = nullptr;
    QPushButton *btnDropReservation = nullptr; // "Annuleer deze lege tafel boeking"
    QPushButton *btnRebookBy = nullptr;        // "Omgeboekt naar"
    QPushButton *btnOriginalRebookOrder = nullptr; // "Omboeking van"
    QComboBox *cmbChangeTicketType = nullptr;
    QScrollArea *ScrollBox = nullptr;

    // --- Ticket-type change
    void ShowChangeTicketTypeCombobox(const TChangeTicketTypeMessage &message);
    void cmbChangeTicketTypeClosePopup(int index);

    // --- Pick modes of the hospitality till
    void StartProductDiscountPick();
    void StartRevenueTypePick(const TRevenueTypeSelectTypeMessage &message);
    void EnableProductRevenueTypeSelectionOnCurrentOrders();
    void OnRevenueTypeChangeSelection(int orderItemId);
    void EndPickMode();

    // --- Buttons
    void btnClearRebookClick();
    void btnDropReservationClick();
    void btnRebookByClick();
    void btnOriginalRebookOrderClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The empty-cart line across the frame's width, a third down; it wraps when narrow.
    void PlaceNoItemsLabel();

    void ClearLines();
    void BindGroups(const QList<TOrderPanelGroup> &groups, bool canEditTicketType);
    // After a line's own check mark: the lines grouped anew as a bind groups them, each line
    // that only changed its mark keeping its frame.
    void BindMarks();
    // The groups, then the payments box, after the tables box when it shows.
    void ArrangeContent();
    void BindRebookLinks();
    void BindTablesBox(bool orderHasLines);
    void BindPaymentsBox();
    void StartPickBar(const QString &text);
    void ApplyFade(int LastOrderDetailId);
    bool UserCanEditTicketType() const;

    QWidget *fContent = nullptr;
    QVBoxLayout *fContentLayout = nullptr;
    QSequentialAnimationGroup *fPickBlink = nullptr;
    QPoint fInMemViewportPos;
    std::optional<TOrderPanelPayments> fShownPayments;
    // The lines the last bind built, by the grouped rows' revisions.
    TOrderPanelLineCache fLineCache;
    int fRebookByOrderId = 0;
    int fOriginalRebookOrderId = 0;
    int fChangeTicketTypeOrderItemId = 0;
    int fSubChangeTicketType = 0;
    int fSubRequestDiscount = 0;
    int fSubRevenueType = 0;
    int fSubBindCard = 0;
    int fSubMarksChanged = 0;
};
