#include "sales/uFrameOrderItemsRows.h"

#include "core/Helpers.h"
#include "core/uCommon.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "platform/DutchDates.h"

#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPauseAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A name, title or number that reads whole while it is short; a longer one gives way in a
// narrow column, cut with "…" and whole in its hint, so the price and status beside it keep their
// room. A column too narrow even for the short texts scrolls sideways.
TElidedLabel *elidedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new TElidedLabel(text, parent);
    l->setObjectName(name);
    l->SetWholeUpTo(ShortTextWidth);
    return l;
}

QPushButton *linkButton(const QString &name, const QString &text, bool visible, QWidget *parent)
{
    auto *b = new TOrderPanelButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setVisible(visible);
    return b;
}

// One row of a line, exactly one row unit high: the line's height is its rows times the unit,
// so a row that kept the style's margins or grew with its content would be cut off.
QHBoxLayout *lineRow(const QString &name, int rowHeight, int indent, QVBoxLayout *rows, QWidget *parent,
                     QWidget **rowWidget = nullptr)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    row->setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(indent, 0, 4, 0);
    layout->setSpacing(6);
    rows->addWidget(row);
    if (rowWidget)
        *rowWidget = row;
    return layout;
}

// The links a ticket line and a product line share ("Teruggeboekt in", "Omgeboekt naar",
// "Terugboeking van"), at the end of the detail row, and the extra information row below. Only
// the parts the line shows are made: most lines show none of them.
struct TLineLinks {
    QPushButton *BookedBackIn = nullptr;
    QPushButton *RebookBy = nullptr;
    QPushButton *BookbackBy = nullptr;
    QLabel *ExtraInfo = nullptr;
};

TLineLinks addLineLinks(const TOrderPanelLine &line, QWidget *detailWidget, QHBoxLayout *detailRow, QVBoxLayout *rows,
                        QWidget *parent)
{
    TLineLinks links;
    if (detailRow) {
        auto add = [detailRow, detailWidget](bool shown, const QString &name, const QString &text) -> QPushButton * {
            if (!shown)
                return nullptr;
            QPushButton *button = linkButton(name, text, true, detailWidget);
            detailRow->addWidget(button);
            return button;
        };
        links.BookedBackIn = add(line.ShowBookedBackIn, QStringLiteral("btnBookedBackIn"), QStringLiteral("Teruggeboekt in"));
        links.RebookBy = add(line.ShowRebookBy, QStringLiteral("btnRebookBy"), QStringLiteral("Omgeboekt naar"));
        links.BookbackBy = add(line.ShowBookbackBy, QStringLiteral("btnBookbackBy"), QStringLiteral("Terugboeking van"));
        detailRow->addStretch(1);
    }
    if (!line.ExtraInfoText.isEmpty()) {
        links.ExtraInfo = label(QStringLiteral("lblExtraInfo"), line.ExtraInfoText, parent);
        links.ExtraInfo->setFixedHeight(line.RowHeight());
        links.ExtraInfo->setContentsMargins(30, 0, 0, 0);
        rows->addWidget(links.ExtraInfo);
    }
    return links;
}

// The style name travels as a plain property that no style rule selects on, so setting it
// costs no re-polish; it is set once, when the line is made.
void applyStyleName(const QString &styleName, const QList<QLabel *> &labels)
{
    if (styleName.isEmpty())
        return;
    for (QLabel *l : labels) {
        if (l)
            l->setProperty("styleLookup", styleName);
    }
}

// Sets the mark of every row of a line in the order and answers the mark the order now holds
// for the line, so a check button never shows a mark of its own. A line the order no longer
// has keeps `shown`.
bool MarkInOrder(const QList<int> &orderItemIds, bool wanted, bool shown)
{
    if (!dmMain || orderItemIds.isEmpty())
        return shown;
    for (int id : orderItemIds)
        dmMain->SetIsCheckedFlag(id, wanted);
    const bool held = dmMain->OrderItemIsChecked(orderItemIds.first()).value_or(shown);
    TMsg::Send(TOrderMarksChangedMessage{});
    return held;
}

QPushButton *checkButton(bool checked, bool enabled, QWidget *parent)
{
    auto *b = new TOrderPanelButton(parent);
    b->setObjectName(QStringLiteral("btnSelect"));
    b->setCheckable(true);
    b->setChecked(checked);
    b->setEnabled(enabled);
    b->setFixedSize(26, 26);
    return b;
}

} // namespace

// ------------------------------------------------------------------------------ ticket line

TFrameOrderItemTicketDetail::TFrameOrderItemTicketDetail(const TOrderPanelLine &line, bool canEditTicketType,
                                                         QWidget *parent)
    : TOpaqueStyledFrame(parent)
    , fIsCheck(line.IsChecked)
    , OrderItemId(line.OrderItemId)
    , RebookOrderId(line.RebookOrderId)
    , BookedbackInDetailId(line.BookedbackInDetailId)
    , ShowId(line.ShowId)
    , RankId(line.RankId)
    , TicketTypeId(line.TicketTypeId)
    , Count(line.Count)
    , fLine(line)
{
    setObjectName(QStringLiteral("TFrameOrderItemTicketDetail"));
    setFixedHeight(line.Height());
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    QHBoxLayout *top = lineRow(QStringLiteral("LayoutName"), line.RowHeight(), 0, rows, this);
    btnSelect = checkButton(line.IsChecked, line.CheckEnabled, this);
    lblTicketName = elidedLabel(QStringLiteral("lblTicketName"), line.Name, this);
    lblScanStatus = label(QStringLiteral("lblScanStatus"), line.ScanText, this);
    lblPrice = label(QStringLiteral("lblPrice"), line.PriceText, this);
    lblPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(btnSelect);
    top->addWidget(lblTicketName, 1);
    top->addWidget(lblScanStatus);
    top->addWidget(lblPrice);

    // Under the name: the number, the seat and the links share one row.
    QHBoxLayout *detail = nullptr;
    if (line.ShowDetailRow) {
        detail = lineRow(QStringLiteral("LayoutDetail"), line.RowHeight(), 30, rows, this, &LayoutDetail);
        if (line.ShowNumber && !line.NumberText.isEmpty()) {
            // Its own width while there is room; in a narrow column it gives way before the seat.
            lblTicketNumber = elidedLabel(QStringLiteral("lblTicketNumber"), line.NumberText, LayoutDetail);
            lblTicketNumber->setSizePolicy(QSizePolicy::Preferred, lblTicketNumber->sizePolicy().verticalPolicy());
            detail->addWidget(lblTicketNumber);
        }
        if (line.ShowSeatingRow) {
            LayoutSeating = new QWidget(LayoutDetail);
            LayoutSeating->setObjectName(QStringLiteral("LayoutSeating"));
            auto *seating = new QHBoxLayout(LayoutSeating);
            seating->setContentsMargins(0, 0, 0, 0);
            // An empty label would still take its room and its spacing from a narrow row.
            const std::pair<const char *, const QString &> parts[] = {{"lblSection", line.SectionText},
                                                                      {"lblRank", line.RankName},
                                                                      {"lblSeat", line.SeatText},
                                                                      {"lblRow", line.RowText}};
            // Seat and row read whole; in a narrow column the section and the rank give way
            // (cut with "…", whole in their hints).
            for (const auto &[name, text] : parts) {
                if (text.isEmpty())
                    continue;
                const QString objectName = QString::fromLatin1(name);
                if (objectName == QLatin1String("lblSection") || objectName == QLatin1String("lblRank")) {
                    TElidedLabel *givesWay = elidedLabel(objectName, text, LayoutSeating);
                    givesWay->setSizePolicy(QSizePolicy::Preferred, givesWay->sizePolicy().verticalPolicy());
                    seating->addWidget(givesWay);
                } else {
                    seating->addWidget(label(objectName, text, LayoutSeating));
                }
            }
            detail->addWidget(LayoutSeating);
        }
    }

    const TLineLinks links = addLineLinks(line, LayoutDetail, detail, rows, this);
    btnBookedBackIn = links.BookedBackIn;
    btnRebookBy = links.RebookBy;
    btnBookbackBy = links.BookbackBy;
    lblExtraInfo = links.ExtraInfo;

    applyStyleName(line.LabelStyleName(), {lblTicketName});
    if (line.UsesBookedBackStyle)
        applyStyleName(line.LabelStyleName(), {lblPrice, lblTicketNumber});

    SetNameClickable(canEditTicketType);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectMouseUp(); });
    if (btnRebookBy)
        connect(btnRebookBy, &QPushButton::clicked, this, [this] { TMsg::Send(TOrderIdMessage{RebookOrderId}); });
    if (btnBookedBackIn)
        connect(btnBookedBackIn, &QPushButton::clicked, this,
                [this] { TMsg::Send(TOrderDetailIdMessage{false, BookedbackInDetailId}); });
    if (btnBookbackBy)
        connect(btnBookbackBy, &QPushButton::clicked, this,
                [this] { TMsg::Send(TOrderDetailIdMessage{true, OrderItemId}); });
}

void TFrameOrderItemTicketDetail::SetNameClickable(bool value)
{
    if (value == fNameClickable)
        return;
    fNameClickable = value;
    if (value) {
        lblTicketName->setCursor(Qt::PointingHandCursor);
        lblTicketName->installEventFilter(this);
    } else {
        lblTicketName->unsetCursor();
        lblTicketName->removeEventFilter(this);
    }
}

void TFrameOrderItemTicketDetail::SetIsChecked(bool value)
{
    fIsCheck = value;
    fLine.IsChecked = value;
    btnSelect->setChecked(value);
}

void TFrameOrderItemTicketDetail::btnSelectMouseUp()
{
    SetIsChecked(MarkInOrder(fLine.OrderItemIds, !fIsCheck, fIsCheck));
}

void TFrameOrderItemTicketDetail::lblTicketNameClick()
{
    if (!fNameClickable)
        return;
    TChangeTicketTypeMessage message;
    message.Control = lblTicketName;
    message.OrderItemId = OrderItemId;
    message.ShowId = ShowId;
    message.RankId = RankId;
    message.TicketTypeId = TicketTypeId;
    TMsg::Send(message);
}

bool TFrameOrderItemTicketDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblTicketName && event->type() == QEvent::MouseButtonRelease) {
        lblTicketNameClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ product line

TFrameOrderItemProductDetail::TFrameOrderItemProductDetail(const TOrderPanelLine &line, QWidget *parent)
    : TOpaqueStyledFrame(parent)
    , fIsCheck(line.IsChecked)
    , OrderItemId(line.OrderItemId)
    , RebookOrderId(line.RebookOrderId)
    , BookedbackInDetailId(line.BookedbackInDetailId)
    , ShowId(line.ShowId)
    , RankId(0)
    , TicketTypeId(line.TicketTypeId)
    , Count(line.Count)
    , Total(line.Total)
    , Amount(line.Amount)
    , OrderItemIds(line.OrderItemIds)
    , fLine(line)
{
    setObjectName(QStringLiteral("TFrameOrderItemProductDetail"));
    setFixedHeight(line.Height());
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    QHBoxLayout *top = lineRow(QStringLiteral("LayoutName"), line.RowHeight(), 0, rows, this);
    btnSelect = checkButton(line.IsChecked, line.CheckEnabled, this);
    lblCount = label(QStringLiteral("lblCount"), QString::number(line.Count), this);
    lblProductName = elidedLabel(QStringLiteral("lblProductName"), line.Name, this);
    lblPrice = label(QStringLiteral("lblPrice"), line.PriceText, this);
    lblTotal = label(QStringLiteral("lblTotal"), line.TotalText, this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(btnSelect);
    top->addWidget(lblCount);
    top->addWidget(lblProductName, 1);
    top->addWidget(lblPrice);
    top->addWidget(lblTotal);

    QHBoxLayout *detail = nullptr;
    if (line.ShowDetailRow)
        detail = lineRow(QStringLiteral("LayoutDetail"), line.RowHeight(), 30, rows, this, &LayoutDetail);
    const TLineLinks links = addLineLinks(line, LayoutDetail, detail, rows, this);
    btnBookedBackIn = links.BookedBackIn;
    btnRebookBy = links.RebookBy;
    btnBookbackBy = links.BookbackBy;
    lblExtraInfo = links.ExtraInfo;

    applyStyleName(line.LabelStyleName(), {lblProductName, lblPrice, lblTotal});

    lblProductName->installEventFilter(this);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    if (btnRebookBy)
        connect(btnRebookBy, &QPushButton::clicked, this, [this] { TMsg::Send(TOrderIdMessage{RebookOrderId}); });
    if (btnBookedBackIn)
        connect(btnBookedBackIn, &QPushButton::clicked, this,
                [this] { TMsg::Send(TOrderDetailIdMessage{false, BookedbackInDetailId}); });
    if (btnBookbackBy)
        connect(btnBookbackBy, &QPushButton::clicked, this,
                [this] { TMsg::Send(TOrderDetailIdMessage{true, OrderItemId}); });
}

void TFrameOrderItemProductDetail::SetIsChecked(bool value)
{
    fIsCheck = value;
    fLine.IsChecked = value;
    btnSelect->setChecked(value);
}

void TFrameOrderItemProductDetail::btnSelectClick()
{
    // A line that may not be checked (booked back, rebook, counter line) never marks a row,
    // whatever asks for the click: a booked-back row in the selection would be refunded twice.
    if (!btnSelect->isEnabled()) {
        SetIsChecked(fIsCheck);
        return;
    }
    // The click toggled the button. A merged line stands for all of its rows (rows only merge
    // when they agree on their check state and on what a check may do): a mark on the first
    // row alone would leave the others in the selection that is paid, booked back or deleted
    // while the cashier sees the whole line unchecked.
    SetIsChecked(MarkInOrder(OrderItemIds, btnSelect->isChecked(), fIsCheck));
}

void TFrameOrderItemProductDetail::SetAcceptProductDiscountClick(bool value)
{
    fAcceptProductDiscountClick = value;
    UpdateNameCursor();
}

void TFrameOrderItemProductDetail::SetAcceptProductRevenueClick(bool value)
{
    fAcceptProductRevenueClick = value;
    UpdateNameCursor();
}

void TFrameOrderItemProductDetail::UpdateNameCursor()
{
    if (NameIsClickable())
        lblProductName->setCursor(Qt::PointingHandCursor);
    else
        lblProductName->unsetCursor();
}

void TFrameOrderItemProductDetail::lblProductNameClick()
{
    if (fAcceptProductDiscountClick) {
        TResponseUserSelectedProductForDiscountMessage response;
        response.OrderItemId = OrderItemId;
        response.TicketTypeId = TicketTypeId;
        response.productName = lblProductName->FullText();
        response.Amount = Amount;
        TMsg::Send(response);
        return;
    }
    if (fAcceptProductRevenueClick && OnRevenueClick)
        OnRevenueClick(OrderItemId);
}

bool TFrameOrderItemProductDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblProductName && event->type() == QEvent::MouseButtonRelease && NameIsClickable()) {
        lblProductNameClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ show group

TFrameOrderItemTicket::TFrameOrderItemTicket(const TOrderPanelGroup &group, bool canEditTicketType, QWidget *parent)
    : TOpaqueStyledFrame(parent)
{
    setObjectName(QStringLiteral("TFrameOrderItemTicket"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QWidget(this);
    titleRow->setFixedHeight(orderpanel::TitleRowHeight);
    auto *title = new QHBoxLayout(titleRow);
    title->setContentsMargins(4, 0, 4, 0);
    lblTitle = elidedLabel(QStringLiteral("lblTitle"), group.Title, titleRow);
    lblCount = label(QStringLiteral("lblCount"), QString::number(group.Count), titleRow);
    btnRoommap = new TOrderPanelButton(QStringLiteral("Zaalkaart"), titleRow);
    btnRoommap->setObjectName(QStringLiteral("btnRoommap"));
    btnRoommap->setVisible(group.HasRoommap);
    title->addWidget(lblTitle, 1);
    title->addWidget(btnRoommap);
    title->addWidget(lblCount);
    column->addWidget(titleRow);
    fTitleRow = titleRow;
    titleRow->installEventFilter(this);

    lblTime = elidedLabel(QStringLiteral("lblTime"), group.TimeText, this);
    lblTime->setFixedHeight(orderpanel::TimeRowHeight);
    lblTime->setVisible(group.ShowTimeRow);
    lblTime->installEventFilter(this);
    column->addWidget(lblTime);

    LayoutLines = new QWidget(this);
    LayoutLines->setObjectName(QStringLiteral("LayoutLines"));
    fLinesLayout = new QVBoxLayout(LayoutLines);
    fLinesLayout->setContentsMargins(0, 0, 0, 0);
    fLinesLayout->setSpacing(0);
    column->addWidget(LayoutLines);

    Update(group, canEditTicketType);
    connect(btnRoommap, &QPushButton::clicked, this, [this] { btnRoommapClick(); });
}

namespace {

// A line is known by its first order item and its kind: the same id as ticket and as product
// line are two lines.
qint64 lineKey(const TOrderPanelLine &line)
{
    return qint64(line.OrderItemId) * 2 + (line.IsShopProductLine ? 1 : 0);
}

// A line frame the group no longer shows leaves at once and is deleted later: the click of its
// own check mark may be what grouped the lines anew.
void dropLineFrame(QBoxLayout *layout, QFrame *frame)
{
    layout->removeWidget(frame);
    frame->hide();
    frame->deleteLater();
}

} // namespace

void ArrangeInLayout(QBoxLayout *layout, int first, const QList<QWidget *> &wanted)
{
    for (int i = 0; i < wanted.size(); ++i) {
        QWidget *widget = wanted.at(i);
        QLayoutItem *item = layout->itemAt(first + i);
        if (item && item->widget() == widget)
            continue;
        if (layout->indexOf(widget) >= 0)
            layout->removeWidget(widget);
        layout->insertWidget(first + i, widget);
    }
}

void TFrameOrderItemTicket::Update(const TOrderPanelGroup &group, bool canEditTicketType)
{
    ShowId = group.ShowId;
    ShowTitle = group.Title;
    ShowStart = group.Start;
    fLocation = group.Location;
    // Setting what a label already shows changes nothing and repaints nothing.
    if (lblTitle->FullText() != group.Title)
        lblTitle->SetFullText(group.Title);
    lblCount->setText(QString::number(group.Count));
    if (lblTime->FullText() != group.TimeText)
        lblTime->SetFullText(group.TimeText);
    lblTime->setVisible(group.ShowTimeRow);
    btnRoommap->setVisible(group.HasRoommap);

    // The lines: a line the group already shows as wanted, apart from its check mark, keeps its
    // frame; any other is made anew. A kept frame shows the mark of the grouped row, which is
    // the order's: a click or a select-all changed the order, whatever the frame showed before.
    // Setting the mark a button already shows changes nothing and repaints nothing.
    QHash<qint64, QFrame *> shown;
    shown.reserve(fLineFrames.size());
    for (TFrameOrderItemTicketDetail *ticket : std::as_const(TicketLines))
        shown.insert(lineKey(ticket->Line()), ticket);
    for (TFrameOrderItemProductDetail *product : std::as_const(ProductLines))
        shown.insert(lineKey(product->Line()), product);
    TicketLines.clear();
    ProductLines.clear();
    QList<QWidget *> wanted;
    wanted.reserve(group.Lines.size());
    for (const TOrderPanelLine &line : group.Lines) {
        QFrame *frame = shown.take(lineKey(line));
        if (line.IsShopProductLine) {
            auto *product = static_cast<TFrameOrderItemProductDetail *>(frame);
            if (product && !product->Line().SameApartFromCheck(line)) {
                dropLineFrame(fLinesLayout, product);
                product = nullptr;
            }
            if (product) {
                product->SetIsChecked(line.IsChecked);
            } else {
                product = new TFrameOrderItemProductDetail(line, LayoutLines);
            }
            ProductLines.append(product);
            wanted.append(product);
        } else {
            auto *ticket = static_cast<TFrameOrderItemTicketDetail *>(frame);
            if (ticket && !ticket->Line().SameApartFromCheck(line)) {
                dropLineFrame(fLinesLayout, ticket);
                ticket = nullptr;
            }
            if (ticket) {
                ticket->SetIsChecked(line.IsChecked);
                ticket->SetNameClickable(canEditTicketType);
            } else {
                ticket = new TFrameOrderItemTicketDetail(line, canEditTicketType, LayoutLines);
            }
            TicketLines.append(ticket);
            wanted.append(ticket);
        }
    }
    for (QFrame *gone : std::as_const(shown))
        dropLineFrame(fLinesLayout, gone);
    ArrangeInLayout(fLinesLayout, 0, wanted);
    fLineFrames = wanted;
    CanEditTicketType = canEditTicketType;

    const bool shrunk = OriginalHeight > 0 && IsShrunk();
    OriginalHeight = group.Height();
    if (!shrunk)
        setFixedHeight(OriginalHeight);
}

void TFrameOrderItemTicket::Shrink()
{
    if (height() == orderpanel::CollapsedGroupHeight)
        return;
    LayoutLines->hide();
    setFixedHeight(orderpanel::CollapsedGroupHeight);
}

void TFrameOrderItemTicket::Expand()
{
    if (height() == OriginalHeight)
        return;
    setFixedHeight(OriginalHeight);
    LayoutLines->show();
}

void TFrameOrderItemTicket::PanelWrapClick()
{
    if (!IsShrunk()) {
        Shrink();
        return;
    }
    Expand();
    FadeInWidget(LayoutLines, 200, 0);
}

void TFrameOrderItemTicket::btnRoommapClick()
{
    // The show may be missing from today's show list (an order from the history), where the
    // main window would complete the current show from: the group carries all of it, and the
    // next add and the day-closure check read the title and start.
    CurrentShowId = ShowId;
    CurrentShowTitle = ShowTitle;
    CurrentShowStart = ShowStart;
    CurrentShowLocation = fLocation;
    TMsg::Send(TShowRoommapMessage{});
}

bool TFrameOrderItemTicket::eventFilter(QObject *watched, QEvent *event)
{
    // Only the title and time rows fold the group; a click on a line belongs to the line.
    if ((watched == fTitleRow || watched == lblTime) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        PanelWrapClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ payments

TFrameOrderPaymentType::TFrameOrderPaymentType(const TOrderPanelPayment &payment, QWidget *parent)
    : QFrame(parent)
    , fPaymentTypeName(payment.Name)
    , fAmount(payment.Amount)
    , fExtraInfo(payment.ExtraInfo)
    , fExternalRef1(payment.ExternalRef1)
    , fExternalRef2(payment.ExternalRef2)
    , fPaymentTypeId(payment.PaymentTypeId)
    , fExternalRefTypeId(payment.ExternalTypeId)
{
    setObjectName(QStringLiteral("TFrameOrderPaymentType"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    lblName = label(QStringLiteral("lblName"), payment.Name, this);
    lblAmount = label(QStringLiteral("lblAmount"), payment.Amount.toDisplayText(), this);
    lblAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblName, 1);
    row->addWidget(lblAmount);
    column->addLayout(row);
    lblDetail = label(QStringLiteral("lblDetail"), payment.DetailText, this);
    lblDetail->setVisible(!payment.DetailText.isEmpty());
    column->addWidget(lblDetail);
}

TFrameOrderPaymentTypes::TFrameOrderPaymentTypes(const TOrderPanelPayments &box, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameOrderPaymentTypes"));
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    lblPaidOn = label(QStringLiteral("lblPaidOn"), QStringLiteral("Betaling op:"), this);
    lblDate = label(QStringLiteral("lblDate"), box.DateText, this);
    lblPaidOn->setVisible(box.ShowDate);
    lblDate->setVisible(box.ShowDate);
    head->addWidget(lblPaidOn);
    head->addWidget(lblDate, 1);
    column->addLayout(head);
    auto *till = new QHBoxLayout;
    till->addWidget(label(QStringLiteral("lblTillCaption"), QStringLiteral("Kassa:"), this));
    lblTill = label(QStringLiteral("lblTill"), box.TillName, this);
    till->addWidget(lblTill, 1);
    column->addLayout(till);
    for (const TOrderPanelPayment &payment : box.Payments) {
        auto *line = new TFrameOrderPaymentType(payment, this);
        Payments.append(line);
        column->addWidget(line);
    }
    lblTotal = label(QStringLiteral("lblTotal"), box.TotalText, this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(lblTotal);
}

// ------------------------------------------------------------------------------ tables box

TfrmOrderTables::TfrmOrderTables(QWidget *parent) : TframeBase(parent)
{
    setObjectName(QStringLiteral("frmOrderTables"));
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("lblTablesCaption"), QStringLiteral("Tafel(s)"), this), 1);
    btnGotoTable = new QPushButton(QStringLiteral("Ga naar tafel"), this);
    btnGotoTable->setObjectName(QStringLiteral("btnGotoTable"));
    head->addWidget(btnGotoTable);
    column->addLayout(head);
    lblAccount = label(QStringLiteral("lblAccount"), QString(), this);
    column->addWidget(lblAccount);
    LayoutTables = new QVBoxLayout;
    column->addLayout(LayoutTables);
    connect(btnGotoTable, &QPushButton::clicked, this, [this] { btnGotoTableClick(); });
}

void TfrmOrderTables::Bind()
{
    if (!dmMain)
        return;
    MemTable *done = dmMain->TableOrderDoneInfo;
    QString account;
    fTableIsFreed = false;
    if (!DataSetIsEmpty(done)) {
        account = dutchDateTimeText(done->asDateTime(QStringLiteral("TimeDateStamp")), QStringLiteral("H:mm")) + u' '
            + done->asString(QStringLiteral("AccountName"));
        fTableIsFreed = done->asString(QStringLiteral("Status")) == QLatin1String("c");
    }
    lblAccount->setText(account);
    lblAccount->setVisible(!account.isEmpty());

    MemTable *tables = dmMain->tblHorecaTablesInOrder;
    FirstTableId = 0;
    if (DataSetIsEmpty(tables))
        return;
    for (int row = 0; row < tables->recordCount(); ++row) {
        if (row == 0)
            FirstTableId = tables->valueAt(row, QStringLiteral("Id")).toInt();
        auto *table = new QFrame(this);
        table->setObjectName(QStringLiteral("TFrameOrderTable"));
        auto *line = new QHBoxLayout(table);
        line->setContentsMargins(0, 0, 0, 0);
        const int seats = tables->valueAt(row, QStringLiteral("SeatCount")).toInt();
        line->addWidget(label(QStringLiteral("lblTableName"), tables->valueAt(row, QStringLiteral("TableName")).toString(), table), 1);
        line->addWidget(label(QStringLiteral("lblSeats"), seats == 0 ? QStringLiteral("-") : QString::number(seats), table));
        LayoutTables->addWidget(table);
    }
}

void TfrmOrderTables::btnGotoTableClick()
{
    TMsg::Send(TShowHorecaTable{FirstTableId});
    if (fTableIsFreed)
        SendNotification(QStringLiteral("Tafelboeking was afgerond."), TNotificationType::Information);
}
