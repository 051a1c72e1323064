#pragma once

// The pieces the order panel stacks: a show group with its ticket and product lines, the
// payments box and the hospitality tables box. A line frame shows one line of the panel model
// and keeps it; when the model's line changes, the panel makes a new frame for that line only,
// and a change of its check mark alone is set on the line's button. A show group updates in
// place. Parts a line does not show (links, information, seating) are not made at all.

#include "ui/OpaqueStyledFrame.h"
#include "ui/uFrameBase.h"
#include "sales/OrderPanelModel.h"
#include "ui/WidgetHelpers.h"

#include <QDateTime>
#include <QFrame>
#include <QPushButton>

#include <functional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

// A button in a row of the order panel (check mark, links, room map). Its own class keeps it out
// of the style's touch minimum for plain push buttons (44 px), which would push it out of the
// 26 px ticket rows and the 36 px title and product rows.
class TOrderPanelButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};


// Puts `wanted` in this order into `layout` from index `first`, moving only widgets that are
// not already in their place.
void ArrangeInLayout(QBoxLayout *layout, int first, const QList<QWidget *> &wanted);

// One ticket line (also product lines that are not shop products).
class TFrameOrderItemTicketDetail : public TOpaqueStyledFrame {
    Q_OBJECT
public:
    TFrameOrderItemTicketDetail(const TOrderPanelLine &line, bool canEditTicketType, QWidget *parent = nullptr);

    const TOrderPanelLine &Line() const { return fLine; } // what the frame shows
    bool fIsCheck = true;                     // what the check button shows (SetIsChecked)
    bool IsLastAdded = false;
    int OrderItemId = 0;
    int RebookOrderId = 0;
    int BookedbackInDetailId = 0;
    int ShowId = 0;
    int RankId = 0;
    int TicketTypeId = 0;
    int Count = 0;

    QPushButton *btnSelect = nullptr;
    TElidedLabel *lblTicketName = nullptr;   // cut in a narrow column, whole in its hint
    QLabel *lblPrice = nullptr;
    QLabel *lblScanStatus = nullptr;
    // Made only when the line shows them (null otherwise).
    TElidedLabel *lblTicketNumber = nullptr;
    QWidget *LayoutDetail = nullptr;          // number, seat and links under the name
    QWidget *LayoutSeating = nullptr;
    QLabel *lblExtraInfo = nullptr;
    QPushButton *btnRebookBy = nullptr;       // "Omgeboekt naar"
    QPushButton *btnBookedBackIn = nullptr;   // "Teruggeboekt in"
    QPushButton *btnBookbackBy = nullptr;     // "Terugboeking van"

    // Shows `value` on the check button; the order's mark is set by the data module.
    void SetIsChecked(bool value);
    // The name opens the ticket-type list only while the type may be changed.
    void SetNameClickable(bool value);
    // Toggles the mark in the order through the data module, then shows the mark the order
    // holds: a line the order no longer has keeps its old mark.
    void btnSelectMouseUp();
    // Asks for the ticket-type list over the name (only when the type may be changed).
    void lblTicketNameClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOrderPanelLine fLine;
    bool fNameClickable = false;
};

// One shop product: a run of rows of one product at one price merged into one line.
class TFrameOrderItemProductDetail : public TOpaqueStyledFrame {
    Q_OBJECT
public:
    explicit TFrameOrderItemProductDetail(const TOrderPanelLine &line, QWidget *parent = nullptr);

    const TOrderPanelLine &Line() const { return fLine; } // what the frame shows
    bool fIsShopProduct = true;
    bool fIsCheck = true;                     // what the check button shows (SetIsChecked)
    bool fAcceptProductRevenueClick = false;
    bool fAcceptProductDiscountClick = false;
    bool IsLastAdded = false;
    int OrderItemId = 0;
    int RebookOrderId = 0;
    int BookedbackInDetailId = 0;
    int ShowId = 0;
    int RankId = 0;
    int TicketTypeId = 0;
    int Count = 0;
    Currency Total;
    Currency Amount;  // the unit price
    QList<int> OrderItemIds; // every row merged into this line
    std::function<void(int orderItemId)> OnRevenueClick;

    QPushButton *btnSelect = nullptr;
    TElidedLabel *lblProductName = nullptr;
    QLabel *lblPrice = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblTotal = nullptr;
    // Made only when the line shows them (null otherwise).
    QLabel *lblExtraInfo = nullptr;
    QWidget *LayoutDetail = nullptr;          // the links under the name
    QPushButton *btnRebookBy = nullptr;
    QPushButton *btnBookedBackIn = nullptr;
    QPushButton *btnBookbackBy = nullptr;

    // Shows `value` on the check button; the order's marks are set by the data module.
    void SetIsChecked(bool value);
    void SetAcceptProductDiscountClick(bool value);
    void SetAcceptProductRevenueClick(bool value);
    // Sets the mark the click gave the button on every row of the line through the data
    // module, then shows the mark the order holds.
    void btnSelectClick();
    // In the discount pick mode answers the hospitality till; otherwise runs OnRevenueClick.
    void lblProductNameClick();
    bool NameIsClickable() const { return fAcceptProductDiscountClick || fAcceptProductRevenueClick; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateNameCursor();

    TOrderPanelLine fLine;
};

// One show group: title row, time row and its lines.
class TFrameOrderItemTicket : public TOpaqueStyledFrame {
    Q_OBJECT
public:
    TFrameOrderItemTicket(const TOrderPanelGroup &group, bool canEditTicketType, QWidget *parent = nullptr);

    int ShowId = 0;
    QString ShowTitle;
    QDateTime ShowStart;
    QString fLocation;
    bool CanEditTicketType = false;
    int OriginalHeight = 0;

    TElidedLabel *lblTitle = nullptr;
    TElidedLabel *lblTime = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnRoommap = nullptr;
    QWidget *LayoutLines = nullptr;
    QList<TFrameOrderItemTicketDetail *> TicketLines;
    QList<TFrameOrderItemProductDetail *> ProductLines;

    // Shows `group`: the title, time and badge in place; lines whose model is unchanged apart
    // from the check mark keep their frames and show the group's mark, changed and new lines
    // get new frames, lines gone are removed.
    void Update(const TOrderPanelGroup &group, bool canEditTicketType);

    bool IsShrunk() const { return height() != OriginalHeight; }
    void Shrink();
    void Expand();
    // A group at its full height collapses; otherwise it expands and its lines fade in.
    void PanelWrapClick();
    // Makes the group's show the current show (id, title, start, location) and asks for its
    // room map.
    void btnRoommapClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *fTitleRow = nullptr;
    QVBoxLayout *fLinesLayout = nullptr;
    QList<QWidget *> fLineFrames;
};

// One payment in the payments box.
class TFrameOrderPaymentType : public QFrame {
    Q_OBJECT
public:
    explicit TFrameOrderPaymentType(const TOrderPanelPayment &payment, QWidget *parent = nullptr);

    QString fPaymentTypeName;
    Currency fAmount;
    QString fExtraInfo;
    QString fExternalRef1;
    QString fExternalRef2;
    int fPaymentTypeId = 0;
    int fExternalRefTypeId = 0;

    QLabel *lblName = nullptr;
    QLabel *lblAmount = nullptr;
    QLabel *lblDetail = nullptr;
};

// The payments box: "Betaling op:", date, "Kassa:", till name, the payments and their total.
class TFrameOrderPaymentTypes : public QFrame {
    Q_OBJECT
public:
    explicit TFrameOrderPaymentTypes(const TOrderPanelPayments &box, QWidget *parent = nullptr);

    QLabel *lblPaidOn = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblTill = nullptr;
    QLabel *lblTotal = nullptr;
    QList<TFrameOrderPaymentType *> Payments;
};

// The hospitality tables of the order ("Tafel(s)") with a go-to button.
class TfrmOrderTables : public TframeBase {
    Q_OBJECT
public:
    explicit TfrmOrderTables(QWidget *parent = nullptr);

    bool fTableIsFreed = false;
    int FirstTableId = 0;
    QLabel *lblAccount = nullptr;
    QPushButton *btnGotoTable = nullptr;
    QVBoxLayout *LayoutTables = nullptr;

    // From the main data module's tables of the order and who finished it.
    void Bind();
    void btnGotoTableClick();
};
