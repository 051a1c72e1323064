/*
 * Shows the current order held in the dmMain data module inside a scroll area. The lines are
 * grouped per show in frames; a tables box can stand above them and a payments box below. A header
 * shows the status, the order number and the rebook links, and a hint appears when the cart is
 * empty. Bind rebuilds all of this from the data module and reuses group frames by ShowId, while
 * BindMarks rebuilds only the groups. Messages subscribed to in the constructor, and unsubscribed
 * in the destructor, trigger the ticket type combo, the discount and revenue type pick modes, and
 * rebinds. A pick mode shows a blinking bar and makes product lines with a positive amount
 * clickable until EndPickMode, which every Bind also calls.
 */
#include "sales/uFrameOrderItems.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDataHelper.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/OrderPanelModel.h"
#include "sales/uFrameOrderItemsRows.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace {

// Makes a button that starts hidden; BindRebookLinks and BindTablesBox show these buttons when the
// order calls for them.
QPushButton *hiddenButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->hide();
    return button;
}

} // namespace

TframeOrderItems::TframeOrderItems(QWidget *parent) : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameOrderItems"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Shown only while a pick mode runs (StartPickBar) and hidden again by EndPickMode.
    pnlProductPick = new QWidget(this);
    pnlProductPick->setObjectName(QStringLiteral("pnlProductPick"));
    auto *pick = new QHBoxLayout(pnlProductPick);
    lblProductPick = new QLabel(pnlProductPick);
    lblProductPick->setObjectName(QStringLiteral("lblProductPick"));
    btnCloseProductDiscount = new QPushButton(QStringLiteral("X"), pnlProductPick);
    btnCloseProductDiscount->setObjectName(QStringLiteral("btnCloseProductDiscount"));
    pick->addWidget(lblProductPick, 1);
    pick->addWidget(btnCloseProductDiscount);
    pnlProductPick->hide();
    column->addWidget(pnlProductPick);

    // Its visibility is set in Bind from IsRebookActive, and only when the order has lines.
    pnlRebook = new QWidget(this);
    pnlRebook->setObjectName(QStringLiteral("pnlRebook"));
    auto *rebook = new QHBoxLayout(pnlRebook);
    auto *rebookText = new QLabel(QStringLiteral("Omboeken is actief. Voeg nu de nieuwe kaarten of producten toe."), pnlRebook);
    rebookText->setObjectName(QStringLiteral("lblRebook"));
    rebookText->setWordWrap(true);
    btnClearRebook = new QPushButton(QStringLiteral("X"), pnlRebook);
    btnClearRebook->setObjectName(QStringLiteral("btnClearRebook"));
    rebook->addWidget(rebookText, 1);
    rebook->addWidget(btnClearRebook);
    pnlRebook->hide();
    column->addWidget(pnlRebook);

    auto *head = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->hide();
    edOrderNr = new QLineEdit(this);
    edOrderNr->setObjectName(QStringLiteral("edOrderNr"));
    edOrderNr->setReadOnly(true);
    edOrderNr->setAlignment(Qt::AlignCenter);
    edOrderNr->hide();
    head->addWidget(lblStatus, 1);
    head->addWidget(edOrderNr);
    column->addLayout(head);

    auto *links = new QHBoxLayout;
    btnRebookBy = hiddenButton(QStringLiteral("btnRebookBy"), QStringLiteral("Omgeboekt naar"), this);
    btnOriginalRebookOrder = hiddenButton(QStringLiteral("btnOriginalRebookOrder"), QStringLiteral("Omboeking van"), this);
    btnDropReservation = hiddenButton(QStringLiteral("btnDropReservation"), QStringLiteral("Annuleer deze lege tafel boeking"), this);
    links->addWidget(btnRebookBy);
    links->addWidget(btnOriginalRebookOrder);
    links->addWidget(btnDropReservation);
    links->addStretch(1);
    column->addLayout(links);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The lines follow the column's width; only a column too narrow for their short texts
    // whole (the window's minimum size) scrolls sideways, rather than cut a name to a letter.
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fContent = new QWidget(ScrollBox);
    fContent->setObjectName(QStringLiteral("LayoutOrderLines"));
    fContentLayout = new QVBoxLayout(fContent);
    fContentLayout->setContentsMargins(0, 0, 0, 0);
    fContentLayout->setSpacing(2);
    // The trailing stretch keeps the stacked frames at the top of the view when they are shorter
    // than the view.
    fContentLayout->addStretch(1);
    ScrollBox->setWidget(fContent);
    column->addWidget(ScrollBox, 1);

    // The hint and the watermark are children of the frame, not of the layout: PlaceNoItemsLabel
    // positions the hint by hand over the scroll area.
    lblNoItems = new QLabel(QStringLiteral("Sla een kaart of een product aan."), this);
    lblNoItems->setObjectName(QStringLiteral("lblNoItems"));
    lblNoItems->setAlignment(Qt::AlignCenter);
    lblNoItems->setWordWrap(true);
    lblNoItems->hide();
    imgWatermark = new QLabel(this);
    imgWatermark->setObjectName(QStringLiteral("imgWatermark"));
    imgWatermark->hide();

    // Not in any layout; ShowChangeTicketTypeCombobox places it over the control that sent the
    // message.
    cmbChangeTicketType = new QComboBox(this);
    cmbChangeTicketType->setObjectName(QStringLiteral("cmbChangeTicketType"));
    cmbChangeTicketType->hide();

    connect(btnClearRebook, &QPushButton::clicked, this, [this] { btnClearRebookClick(); });
    connect(btnCloseProductDiscount, &QPushButton::clicked, this, [this] { EndPickMode(); });
    connect(btnDropReservation, &QPushButton::clicked, this, [this] { btnDropReservationClick(); });
    connect(btnRebookBy, &QPushButton::clicked, this, [this] { btnRebookByClick(); });
    connect(btnOriginalRebookOrder, &QPushButton::clicked, this, [this] { btnOriginalRebookOrderClick(); });
    // activated is emitted only on a user's choice, also when the same entry is chosen again;
    // cmbChangeTicketTypeClosePopup compares the type ids before changing anything.
    connect(cmbChangeTicketType, &QComboBox::activated, this, [this](int index) { cmbChangeTicketTypeClosePopup(index); });

    // The handlers capture this. Each subscription id is kept so the destructor can remove it;
    // without that, a later message would reach a deleted frame.
    fSubChangeTicketType = TMsg::Subscribe<TChangeTicketTypeMessage>(
        [this](const TChangeTicketTypeMessage &message) { ShowChangeTicketTypeCombobox(message); });
    fSubRequestDiscount = TMsg::Subscribe<TRequestUserSelectedProductForDiscountMessage>(
        [this](const TRequestUserSelectedProductForDiscountMessage &) { StartProductDiscountPick(); });
    fSubRevenueType = TMsg::Subscribe<TRevenueTypeSelectTypeMessage>(
        [this](const TRevenueTypeSelectTypeMessage &message) { StartRevenueTypePick(message); });
    // Rebinds with -1, which makes ApplyFade fade nothing.
    fSubBindCard = TMsg::Subscribe<TBindCardMessage>([this](const TBindCardMessage &) { Bind(-1); });
    fSubMarksChanged = TMsg::Subscribe<TOrderMarksChangedMessage>(
        [this](const TOrderMarksChangedMessage &) { BindMarks(); });
}

TframeOrderItems::~TframeOrderItems()
{
    TMsg::Unsubscribe<TChangeTicketTypeMessage>(fSubChangeTicketType);
    TMsg::Unsubscribe<TRequestUserSelectedProductForDiscountMessage>(fSubRequestDiscount);
    TMsg::Unsubscribe<TRevenueTypeSelectTypeMessage>(fSubRevenueType);
    TMsg::Unsubscribe<TBindCardMessage>(fSubBindCard);
    TMsg::Unsubscribe<TOrderMarksChangedMessage>(fSubMarksChanged);
}

// False without a data module; otherwise the user needs the role and the order status must not be
// 0.
bool TframeOrderItems::UserCanEditTicketType() const
{
    return dmMain && dmMain->IsInRole(TRolls::CanEditTicketTypeAndPriceDirectlyTillora) && dmMain->OrderStatus() != 0;
}

// TicketDetails and ProductDetails point into the deleted group frames, so they are emptied too.
// Resetting fShownPayments makes the next BindPaymentsBox build a new payments box.
void TframeOrderItems::ClearLines()
{
    for (TFrameOrderItemTicket *group : std::as_const(fOrderItemList))
        delete group;
    fOrderItemList.clear();
    TicketDetails.clear();
    ProductDetails.clear();
    delete FrameOrderPaymentTypes;
    FrameOrderPaymentTypes = nullptr;
    fShownPayments.reset();
}

// First hides every optional part and ends any pick mode, since the lines that mode enabled may be
// replaced. Then, in order, it reads the header texts, the rebook links, the tables box, and
// either the empty-cart hint or the groups and payments. Finally it restores the scroll position
// and fades the given line.
void TframeOrderItems::Bind(int LastOrderDetailId)
{
    pnlRebook->hide();
    btnDropReservation->hide();
    btnDropReservation->setEnabled(dmMain && dmMain->IsInRole(TRolls::Terugboeken));
    cmbChangeTicketType->hide();
    btnRebookBy->hide();
    btnOriginalRebookOrder->hide();

    // The tables box reads the data module itself; it is small and rare, so it is made anew.
    delete frmOrderTables;
    frmOrderTables = nullptr;
    lblNoItems->hide();
    imgWatermark->hide();
    EndPickMode();

    if (!dmMain) {
        ClearLines();
        return;
    }
    const bool hasLines = dmMain->HasOrderItems();
    // The grouped query is opened only when there are lines; BindGroups reads it further down.
    if (hasLines)
        dmMain->OpenOrderDetailsGrouped();

    // The width changes only when the number changes. Example: a text 70 px wide gives 70 + 32 =
    // 102; a text 100 px wide would give 132, capped at 120.
    if (edOrderNr->text() != OrderNrText) {
        edOrderNr->setText(OrderNrText);
        // As wide as the number asks (never above 120): the status beside it keeps the rest
        // of a narrow column and needs fewer lines. Beside the text: the style's padding and
        // frame, and the edit's own margins.
        constexpr int besideText = 32;
        edOrderNr->setFixedWidth(std::min(120, edOrderNr->fontMetrics().horizontalAdvance(OrderNrText) + besideText));
    }
    edOrderNr->setVisible(!OrderNrText.isEmpty());
    lblStatus->setText(StatusText);
    lblStatus->setVisible(!StatusText.isEmpty());

    BindRebookLinks();
    BindTablesBox(hasLines);

    // Empty cart: every line frame and the payments box go, and the hint is placed, raised above
    // the scroll area and faded in.
    if (!hasLines) {
        ClearLines();
        PlaceNoItemsLabel();
        lblNoItems->show();
        lblNoItems->raise();
        FadeInWidget(lblNoItems, 1000, 0);
        imgWatermark->show();
        return;
    }

    pnlRebook->setVisible(dmMain->IsRebookActive());
    // Every line shows the check mark of its grouped row, which is the order's, also a line
    // whose frame is kept: what a line showed before is never put back.
    BindGroups(BuildOrderPanelGroups(*dmMain->vqOrderDetailsGrouped, &fLineCache), UserCanEditTicketType());
    BindPaymentsBox();
    ArrangeContent();

    // Restores the position saved by cmbChangeTicketTypeClosePopup, then clears it, so only the
    // bind that follows the change keeps the position; every other bind scrolls back to the top.
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    bar->setValue(fInMemViewportPos.y() > 0 ? fInMemViewportPos.y() : 0);
    fInMemViewportPos = QPoint();

    ApplyFade(LastOrderDetailId);
}

// Ignored until a bind has made frames; it also stops when the grouped query does not open.
void TframeOrderItems::BindMarks()
{
    // Only the lines follow the marks: the payments, tables and links do not depend on them.
    if (!dmMain || fOrderItemList.isEmpty() || !dmMain->HasOrderItems() || !dmMain->OpenOrderDetailsGrouped())
        return;
    BindGroups(BuildOrderPanelGroups(*dmMain->vqOrderDetailsGrouped, &fLineCache), UserCanEditTicketType());
    ArrangeContent();
}

void TframeOrderItems::ArrangeContent()
{
    // Group frames first, then the payments box. The start is 1 when the tables box that
    // BindTablesBox inserted holds index 0.
    QList<QWidget *> stacked(fOrderItemList.cbegin(), fOrderItemList.cend());
    if (FrameOrderPaymentTypes)
        stacked.append(FrameOrderPaymentTypes);
    ArrangeInLayout(fContentLayout, frmOrderTables ? 1 : 0, stacked);
}

// Reuses existing frames for matching ShowIds and deletes the frames left over at the end.
// Example: old frames show 7 (A), show 7 (B) and show 9; new groups 7 and 9 reuse A and the old 9,
// and B is deleted.
void TframeOrderItems::BindGroups(const QList<TOrderPanelGroup> &groups, bool canEditTicketType)
{
    // A show may come back as a second group (its rebook lines sort last): groups of one show
    // are matched in the order they stand.
    QHash<int, QList<TFrameOrderItemTicket *>> shown;
    for (TFrameOrderItemTicket *frame : std::as_const(fOrderItemList))
        shown[frame->ShowId].append(frame);
    // The frames are still held in shown, so clearing the lists here deletes nothing.
    fOrderItemList.clear();
    TicketDetails.clear();
    ProductDetails.clear();
    for (const TOrderPanelGroup &group : groups) {
        TFrameOrderItemTicket *frame = nullptr;
        auto same = shown.find(group.ShowId);
        if (same != shown.end() && !same->isEmpty()) {
            frame = same->takeFirst();
            // What the last bind marked or faded belongs to that bind.
            for (TFrameOrderItemTicketDetail *line : std::as_const(frame->TicketLines)) {
                line->IsLastAdded = false;
                if (line->graphicsEffect())
                    line->setGraphicsEffect(nullptr);
            }
            frame->Update(group, canEditTicketType);
        } else {
            frame = new TFrameOrderItemTicket(group, canEditTicketType, fContent);
        }
        // Every bind shows the groups as the expand switch says, as a newly made group would.
        if (fIsExpanded)
            frame->Expand();
        else
            frame->Shrink();
        fOrderItemList.append(frame);
        TicketDetails.append(frame->TicketLines);
        ProductDetails.append(frame->ProductLines);
    }
    for (const QList<TFrameOrderItemTicket *> &gone : std::as_const(shown))
        qDeleteAll(gone);
}

// Reads the current record of the order lines. A RebookOrderId of 1 or more stores the order it
// was rebooked to. Otherwise, a rebook payment type stores this record's OrderId for the other
// link. At most one of the two buttons shows, and neither does when there are no lines.
void TframeOrderItems::BindRebookLinks()
{
    MemTable *lines = dmMain->TableOrderDetails;
    if (DataSetIsEmpty(lines))
        return;
    const int rebookOrderId = lines->asInteger(QStringLiteral("RebookOrderId"));
    if (rebookOrderId >= 1) {
        fRebookByOrderId = rebookOrderId;
        btnRebookBy->show();
    } else if (dmMain->OrderHasRebookPaymenttype()) {
        fOriginalRebookOrderId = lines->asInteger(QStringLiteral("OrderId"));
        btnOriginalRebookOrder->show();
    }
}

// Needs the member's bar register flag and at least one table in the order. The box goes to layout
// index 0, above the lines. The drop button shows only when the order has tables but no lines;
// Bind has already set whether it is enabled, from the role.
void TframeOrderItems::BindTablesBox(bool orderHasLines)
{
    const bool hasBarModule = !DataSetIsEmpty(dmMain->TableMember)
        && dmMain->TableMember->asBoolean(QStringLiteral("HasBarRegisterModule"));
    if (!hasBarModule || DataSetIsEmpty(dmMain->tblHorecaTablesInOrder))
        return;
    frmOrderTables = new TfrmOrderTables(fContent);
    frmOrderTables->Bind();
    fContentLayout->insertWidget(0, frmOrderTables);
    if (!orderHasLines)
        btnDropReservation->show();
}

// The payments box is built as a value first. When it equals the one shown and the frame exists,
// the frame is kept and does not fade again. Otherwise the frame is rebuilt, or removed when the
// box is not visible.
void TframeOrderItems::BindPaymentsBox()
{
    const QString doneTill = DataSetIsEmpty(dmMain->TableOrderDoneInfo)
        ? QString()
        : dmMain->TableOrderDoneInfo->asString(QStringLiteral("tilloraName"));
    const QString currentTill = DataSetIsEmpty(dmMain->TableTilloras)
        ? QString()
        : dmMain->TableTilloras->asString(QStringLiteral("name"));
    const TOrderPanelPayments box = BuildOrderPanelPayments(dmMain->TableOrderPaymenttypesDone,
                                                            dmMain->TableOrderPaymentTypes, dmMain->TablePaymentTypes,
                                                            dmMain->OrderIsPayed(), doneTill, currentTill);
    if (FrameOrderPaymentTypes && fShownPayments == box)
        return;
    delete FrameOrderPaymentTypes;
    FrameOrderPaymentTypes = nullptr;
    fShownPayments.reset();
    if (!box.Visible)
        return;
    FrameOrderPaymentTypes = new TFrameOrderPaymentTypes(box, fContent);
    fShownPayments = box;
    FadeInWidget(FrameOrderPaymentTypes);
}

// A positive id marks and fades each line with that id, 0 fades the whole content, and a negative
// id fades nothing.
void TframeOrderItems::ApplyFade(int LastOrderDetailId)
{
    if (LastOrderDetailId > 0) {
        for (TFrameOrderItemTicketDetail *line : std::as_const(TicketDetails)) {
            if (line->OrderItemId == LastOrderDetailId) {
                line->IsLastAdded = true;
                FadeInWidget(line);
            }
        }
    } else if (LastOrderDetailId == 0) {
        FadeInWidget(fContent);
    }
}

// Flips the switch and applies it to the current groups; BindGroups applies it again on later
// binds.
void TframeOrderItems::SwitchExpand()
{
    fIsExpanded = !fIsExpanded;
    for (TFrameOrderItemTicket *group : std::as_const(fOrderItemList)) {
        if (fIsExpanded)
            group->Expand();
        else
            group->Shrink();
    }
}

// ------------------------------------------------------------------------------ ticket type

void TframeOrderItems::ShowChangeTicketTypeCombobox(const TChangeTicketTypeMessage &message)
{
    // Hides any earlier combo first. The combo starts 5 px left of the control, is at least 200 px
    // wide and 6 px taller than the control.
    cmbChangeTicketType->hide();
    if (auto *anchor = qobject_cast<QWidget *>(message.Control)) {
        const QPoint at = anchor->mapTo(this, QPoint(-5, 0));
        cmbChangeTicketType->setGeometry(at.x(), at.y(), qMax(anchor->width(), 200), anchor->height() + 6);
    }
    // Stored before the refusal check; when the change is refused, the combo stays hidden.
    fChangeTicketTypeOrderItemId = message.OrderItemId;
    // No choice is offered that the change itself would refuse.
    if (!dmMain || dmMain->RefuseChangeOfChargedLine(message.OrderItemId))
        return;
    // The type list arrives asynchronously; the guarded pointer skips the callback if the frame is
    // gone by then.
    QPointer<TframeOrderItems> self(this);
    dmMain->GetTicketTypesOnly(message.ShowId, message.TicketTypeId, message.RankId, [self] {
        if (!self)
            return;
        MemTable *types = dmMain->TableTicketTypesOnly;
        self->cmbChangeTicketType->clear();
        int current = -1;
        for (int row = 0; row < types->recordCount(); ++row) {
            self->cmbChangeTicketType->addItem(types->valueAt(row, QStringLiteral("Name")).toString(),
                                               types->valueAt(row, QStringLiteral("TicketTypeId")));
            // recNo counts from 1, so row + 1 == recNo selects the table's current record; when
            // none matches, the index stays -1 and nothing is selected.
            if (row + 1 == types->recNo())
                current = row;
        }
        self->cmbChangeTicketType->setCurrentIndex(current);
        self->cmbChangeTicketType->show();
        self->cmbChangeTicketType->raise();
        self->cmbChangeTicketType->showPopup();
    });
}

void TframeOrderItems::cmbChangeTicketTypeClosePopup(int index)
{
    // Saved first, also on the early returns, so the next Bind puts the view back where it was.
    fInMemViewportPos = QPoint(0, ScrollBox->verticalScrollBar()->value());
    // index < 0 means nothing was chosen.
    if (!dmMain || DataSetIsEmpty(dmMain->TableOrder) || DataSetIsEmpty(dmMain->TableTicketTypesOnly) || index < 0)
        return;
    // By the type's id, not the list position: the type list may have been refiltered since.
    MemTable *types = dmMain->TableTicketTypesOnly;
    const int chosenTypeId = cmbChangeTicketType->itemData(index).toInt();
    const int typeRow = types->findRow({QStringLiteral("TicketTypeId")}, {chosenTypeId});
    if (typeRow < 0)
        return;
    const Currency salePrice = types->valueAt(typeRow, QStringLiteral("SalePrice")).value<Currency>();
    const Currency bookingPrice = types->valueAt(typeRow, QStringLiteral("BookingPrice")).value<Currency>();

    MemTable *lines = dmMain->TableOrderDetails;
    int currentTypeId = -1;
    bool found = false;
    // The line is looked up again by the stored id; nothing changes when the line is gone or
    // already has the chosen type.
    const int row = lines->findRow({QStringLiteral("OrderItemId")}, {fChangeTicketTypeOrderItemId});
    if (row >= 0) {
        found = true;
        currentTypeId = lines->valueAt(row, QStringLiteral("TicketTypeId")).toInt();
    }
    if (!found || currentTypeId == chosenTypeId)
        return;
    dmMain->UpdateTicketTypeInOrder(dmMain->CurrentOrderId(), fChangeTicketTypeOrderItemId, chosenTypeId, salePrice,
                                    bookingPrice, 0, QString(), QString(), true, {});
}

// ------------------------------------------------------------------------------ pick modes

void TframeOrderItems::StartPickBar(const QString &text)
{
    lblProductPick->setText(text);
    pnlProductPick->show();
    SelectProductForProcessingModus = true;
    FadeInWidget(pnlProductPick, 200, 0);
    // The blink animation is built once and reused by later pick modes: opacity goes from 1 to 0.2
    // and back, 800 ms each way, looping with no end until EndPickMode stops it.
    if (!fPickBlink) {
        auto *effect = new QGraphicsOpacityEffect(lblProductPick);
        lblProductPick->setGraphicsEffect(effect);
        fPickBlink = new QSequentialAnimationGroup(this);
        auto *down = new QPropertyAnimation(effect, "opacity", fPickBlink);
        down->setStartValue(1.0);
        down->setEndValue(0.2);
        down->setDuration(800);
        auto *up = new QPropertyAnimation(effect, "opacity", fPickBlink);
        up->setStartValue(0.2);
        up->setEndValue(1.0);
        up->setDuration(800);
        fPickBlink->addAnimation(down);
        fPickBlink->addAnimation(up);
        fPickBlink->setLoopCount(-1);
    }
    fPickBlink->start();
}

// Only product lines with an amount above zero become clickable for the discount.
void TframeOrderItems::StartProductDiscountPick()
{
    StartPickBar(QStringLiteral("Kies een product voor uw korting."));
    for (TFrameOrderItemProductDetail *line : std::as_const(ProductDetails)) {
        if (line->Amount > Currency())
            line->SetAcceptProductDiscountClick(true);
    }
}

void TframeOrderItems::StartRevenueTypePick(const TRevenueTypeSelectTypeMessage &message)
{
    // Kept for OnRevenueTypeChangeSelection; the bar text uses the mark text in lower case.
    fCurrentRevenueTypeSelectTypeMessage = message;
    StartPickBar(QStringLiteral("Kies een product voor uw ") + message.MarkText.toLower() + u'.');
    EnableProductRevenueTypeSelectionOnCurrentOrders();
}

void TframeOrderItems::EnableProductRevenueTypeSelectionOnCurrentOrders()
{
    for (TFrameOrderItemProductDetail *line : std::as_const(ProductDetails)) {
        if (line->Amount > Currency()) {
            line->SetAcceptProductRevenueClick(true);
            // Each enabled line reports its OrderItemId back to OnRevenueTypeChangeSelection.
            line->OnRevenueClick = [this](int orderItemId) { OnRevenueTypeChangeSelection(orderItemId); };
        }
    }
}

// Turns off both kinds of click on the lines with a positive amount, the only lines that either
// pick mode turns on.
void TframeOrderItems::EndPickMode()
{
    pnlProductPick->hide();
    SelectProductForProcessingModus = false;
    if (fPickBlink)
        fPickBlink->stop();
    for (TFrameOrderItemProductDetail *line : std::as_const(ProductDetails)) {
        if (line->Amount > Currency()) {
            line->SetAcceptProductDiscountClick(false);
            line->SetAcceptProductRevenueClick(false);
        }
    }
}

// Needs a stored revenue type message. Lines with unlimited capacity are refused first, then lines
// that are gone or are not shop products. Otherwise it builds an item that updates the existing
// line: it keeps show, title and type, and adds the mark text to the name, so "Cola" marked
// "Gratis" becomes "Cola (Gratis)".
void TframeOrderItems::OnRevenueTypeChangeSelection(int orderItemId)
{
    if (!dmMain || !fCurrentRevenueTypeSelectTypeMessage)
        return;
    MemTable *lines = dmMain->TableOrderDetails;
    const int row = DataSetIsEmpty(lines) ? -1 : lines->findRow({QStringLiteral("OrderItemId")}, {orderItemId});
    auto at = [lines, row](const char *name) { return lines->valueAt(row, QString::fromLatin1(name)); };
    if (row >= 0 && at("CapacityIsUnlimited").toBool()) {
        ShowSimpleMessage(QStringLiteral("Dit kan alleen met producten met een voorraad."));
        return;
    }
    // The line may be gone (a bind from another change came first) or not be a shop product:
    // then there is nothing to mark, and sending an empty item would add a wrong line.
    if (row < 0 || !at("IsShopProduct").toBool()) {
        ShowSimpleMessage(QStringLiteral("Dit product kan niet gemarkeerd worden."));
        return;
    }
    const TRevenueTypeSelectTypeMessage &marking = *fCurrentRevenueTypeSelectTypeMessage;
    TOrderItem item;
    item.RankId = 0;
    item.Prio = 5;
    item.Count = 1;
    item.SortOrder = 0;
    // Links the new item to the line that was clicked; together with DoUpdateExisting it refers to
    // that line.
    item.OrgOrderDetailId = orderItemId;
    item.ShowId = at("ShowId").toInt();
    item.ShowTitle = at("ShowTitle").toString();
    item.TicketTypeId = at("TicketTypeId").toInt();
    item.Ticketname = at("TicketTypeName").toString() + QStringLiteral(" (") + marking.MarkText + u')';
    item.IsShopProduct = true;
    // A marked product leaves the stock at no price.
    item.SalePrice = Currency();
    item.BookPrice = Currency();
    item.BTW = Currency();
    item.DoUpdateExisting = true;
    item.RevenueType = int(marking.RevenueType);
    item.CapacityIsUnlimited = false;
    // Nothing is sent when no handler is set.
    if (OnOrderItemUpdate)
        OnOrderItemUpdate(item);
}

// ------------------------------------------------------------------------------ buttons

void TframeOrderItems::btnClearRebookClick()
{
    // Closes any open rebook, then asks for the order lines to be reloaded.
    if (dmMain)
        dmMain->CloseRebookIfAny();
    TMsg::Send(TReloadOrderItems{});
}

void TframeOrderItems::btnDropReservationClick()
{
    TMsg::Send(TBookbackEmptyReservationMessage{});
}

void TframeOrderItems::btnRebookByClick()
{
    // Sends the id that BindRebookLinks stored when it showed this button.
    TMsg::Send(TOrderIdMessage{fRebookByOrderId});
}

void TframeOrderItems::btnOriginalRebookOrderClick()
{
    TMsg::Send(TOrderIdRebookedByMessage{false, fOriginalRebookOrderId});
}

void TframeOrderItems::PlaceNoItemsLabel()
{
    // A third down the lines' view, and below what stands at its top (a bar order's tables
    // box): the hint is never written over it.
    if (layout())
        layout()->activate();
    const QRect view(ScrollBox->mapTo(this, QPoint(0, 0)), ScrollBox->size());
    int top = view.top() + view.height() / 3;
    // (A box made by this bind shows once the event loop runs; it stands there already.)
    if (frmOrderTables)
        top = std::max(top, view.top() + std::max(frmOrderTables->sizeHint().height(), frmOrderTables->height())
                                + fContentLayout->spacing() + 8);
    // Where the view is too low for it below the box, it waits (no height) until the view grows.
    const int lineHeight = std::max(40, lblNoItems->heightForWidth(width()));
    if (frmOrderTables && top + lineHeight > height())
        lblNoItems->setGeometry(0, top, width(), 0);
    else
        lblNoItems->setGeometry(0, std::min(top, height() - lineHeight), width(), lineHeight);
}

// Places the hint again for the new size whenever it is showing.
void TframeOrderItems::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    // The line was placed for the width the frame had when the cart emptied.
    if (!lblNoItems->isHidden())
        PlaceNoItemsLabel();
}
