/*
 * Builds the right-hand column of the bar screen: a scrolling column of large buttons for a
 * receipt copy, discounts and comps, the open checks and the table plan, plus a discount popup.
 * When shown, the popup moves into the top window and sits left of the column, level with its
 * button. Resize, move and hide events keep it placed or close it, and the destructor deletes it
 * while it lives outside this panel. Bind decides which buttons show from the user's roles, the
 * member's settings and the dialogs the factory has. Each action checks its role and the order
 * again before acting.
 */
#include "hospitality/uFrameHorecaRetailRight.h"

#include "core/Helpers.h"
#include "core/uDmHelper.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "hospitality/uDmHorecaRetail.h"
#include "hospitality/uFormHorecaRetailDiscounts.h"
#include "payments/PrintOutput.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/FrameFactory.h"
#include "ui/PopupKeys.h"
#include "ui/WidgetHelpers.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each big button is at least 75 high and is appended to the given layout, so the order of calls
// is the order on screen.
QPushButton *bigButton(const QString &text, const char *name, QWidget *parent, QLayout *layout)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(75);
    layout->addWidget(button);
    return button;
}

bool MemberAllows(const char *option)
{
    // False with no dmMain or an empty member table; otherwise the named boolean field of the
    // member's current row.
    return dmMain && !DataSetIsEmpty(dmMain->TableMember) && dmMain->TableMember->asBoolean(QString::fromLatin1(option));
}

bool OrderIsOpenForCopy()
{
    // Only an order with Status 0 allows a copy; no dmMain or an empty order table gives false.
    return dmMain && !DataSetIsEmpty(dmMain->TableOrder) && dmMain->TableOrder->asInteger(QStringLiteral("Status")) == 0;
}

} // namespace

TFrameHorecaRetailRight::TFrameHorecaRetailRight(QWidget *parent, TFrameFactory *factory)
    : TframeBase(parent), fFactory(factory ? factory : &frameFactory())
{
    setObjectName(QStringLiteral("FrameHorecaRetailRight"));
    // The buttons each whole: a column lower than they stand scrolls.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = NewVerticalScrollArea(this, QStringLiteral("ScrollRightButtons"));
    auto *column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("LayoutRightButtons"));
    scroll->setWidget(column);
    outer->addWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 4, 4);
    btnPrintCurrentSelectedOrder = bigButton(QStringLiteral("Kopie bon printen"), "btnPrintCurrentSelectedOrder", column, layout);
    btnShowDiscountComp = bigButton(QStringLiteral("Korting / comp."), "btnShowDiscountComp", column, layout);
    btnOpenChecks = bigButton(QStringLiteral("Rekeningen"), "btnOpenChecks", column, layout);
    btnTables = bigButton(QStringLiteral("Tafels"), "btnTables", column, layout);

    PopupDiscount = new QFrame(this);
    PopupDiscount->setObjectName(QStringLiteral("PopupDiscount"));
    PopupDiscount->setFrameShape(QFrame::StyledPanel);
    PopupDiscount->setProperty("role", QStringLiteral("panel"));
    PopupDiscount->setAutoFillBackground(true);
    // A second handle to the popup, which the destructor checks after the popup may have moved
    // into the window.
    fPopupDiscount = PopupDiscount;
    auto *popup = new QVBoxLayout(PopupDiscount);
    btnClose = new QPushButton(QStringLiteral("Sluiten"), PopupDiscount);
    popup->addWidget(btnClose, 0, Qt::AlignRight);
    btnDiscount = bigButton(QStringLiteral("Korting"), "btnDiscount", PopupDiscount, popup);
    btnDamaged = bigButton(QStringLiteral("Breuk"), "btnDamaged", PopupDiscount, popup);
    btnPromotion = bigButton(QStringLiteral("Promotie"), "btnPromotion", PopupDiscount, popup);
    btnOwnUse = bigButton(QStringLiteral("Eigen gebruik"), "btnOwnUse", PopupDiscount, popup);
    // The stretch goes under the four column buttons and keeps them at the top; the popup's
    // buttons sit in the popup's own layout.
    layout->addStretch();
    PopupDiscount->hide();
    TPopupKeys::Install(PopupDiscount);

    connect(btnPrintCurrentSelectedOrder, &QPushButton::clicked, this, [this] { PrintSelectedShopHorecaBon(); });
    connect(btnShowDiscountComp, &QPushButton::clicked, this, [this] { ShowDiscountPopup(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { PopupDiscount->hide(); });
    connect(btnDiscount, &QPushButton::clicked, this, [this] { OpenDiscounts(); });
    // Each revenue button passes its own caption as the mark text.
    connect(btnDamaged, &QPushButton::clicked, this,
            [this] { SelectRevenueType(TRevenueType::rtDamaged, btnDamaged->text()); });
    connect(btnPromotion, &QPushButton::clicked, this,
            [this] { SelectRevenueType(TRevenueType::rtPromotion, btnPromotion->text()); });
    connect(btnOwnUse, &QPushButton::clicked, this,
            [this] { SelectRevenueType(TRevenueType::rtOwnUse, btnOwnUse->text()); });
    connect(btnTables, &QPushButton::clicked, this,
            [this] { OpenTableDialog(int(TMainDialogKind::HorecaRetailReserveTable)); });
    connect(btnOpenChecks, &QPushButton::clicked, this,
            [this] { OpenTableDialog(int(TMainDialogKind::HorecaRetailChecks)); });
}

TFrameHorecaRetailRight::~TFrameHorecaRetailRight()
{
    // The open popup stands in the window, outside this panel.
    if (fPopupDiscount && fPopupDiscount->parentWidget() != this)
        delete fPopupDiscount.data();
}

void TFrameHorecaRetailRight::ShowDiscountPopup()
{
    btnShowDiscountComp->setDown(false);
    // The popup floats over the products beside this column, so the bill above the column stays
    // in sight; in the window it is not clipped by the column's own height.
    if (QWidget *host = window(); host != this && PopupDiscount->parentWidget() != host)
        PopupDiscount->setParent(host);
    PlaceDiscountPopup();
    PopupDiscount->show();
    PopupDiscount->raise();
}

void TFrameHorecaRetailRight::PlaceDiscountPopup()
{
    QWidget *host = PopupDiscount->parentWidget();
    // A popup still inside this panel, or with no parent, has no window position to compute.
    if (!host || host == this)
        return;
    // As high as its visible buttons need.
    PopupDiscount->layout()->activate();
    constexpr int LeastWidth = 280;
    // Width is at least 280; height is the popup's hinted height.
    const QSize size(std::max(LeastWidth, PopupDiscount->sizeHint().width()), PopupDiscount->sizeHint().height());
    const QRect column(mapTo(host, QPoint(0, 0)), this->size());
    const int top = btnShowDiscountComp->mapTo(host, QPoint(0, 0)).y();
    // The column's rectangle and the discount button's top are both converted to window
    // coordinates before placing.
    PopupDiscount->setGeometry(PlaceLeftOf(column, top, size, host->rect()));
}

void TFrameHorecaRetailRight::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    // The popup sits in the window, not the column, so it has to follow the column's resizes by
    // hand.
    if (PopupDiscount->isVisible())
        PlaceDiscountPopup();
}

void TFrameHorecaRetailRight::moveEvent(QMoveEvent *event)
{
    TframeBase::moveEvent(event);
    // The same applies when the column moves.
    if (PopupDiscount->isVisible())
        PlaceDiscountPopup();
}

void TFrameHorecaRetailRight::hideEvent(QHideEvent *event)
{
    TframeBase::hideEvent(event);
    // Another tab took the window: the popup belongs to this column.
    PopupDiscount->hide();
}

void TFrameHorecaRetailRight::Bind()
{
    btnPrintCurrentSelectedOrder->setEnabled(OrderIsOpenForCopy());
    // Two roles decide: discounts shows Korting; damages shows Breuk, Promotie and Eigen gebruik.
    // The popup's button shows with either.
    const bool discounts = dmMain && dmMain->IsInRole(TRolls::SecurityUserCanAddDiscountsInTillora);
    const bool damages = dmMain && dmMain->IsInRole(TRolls::HorecaRetailDamages);
    btnShowDiscountComp->setVisible(discounts || damages);
    btnDiscount->setVisible(discounts);
    for (QPushButton *b : {btnDamaged, btnPromotion, btnOwnUse})
        b->setVisible(damages);
    // The table plan and the open bills are their own dialogs; until they are there their
    // buttons stay hidden.
    const bool tables = MemberAllows("AllowTableBookingInHoreca");
    // Each dialog button needs both the member setting and a dialog the factory has.
    btnTables->setVisible(tables && fFactory->HasDialog(TMainDialogKind::HorecaRetailReserveTable));
    btnOpenChecks->setVisible(tables && fFactory->HasDialog(TMainDialogKind::HorecaRetailChecks));
    // Once its button is hidden, the popup would have no way to be reopened, so it closes too.
    if (!btnShowDiscountComp->isVisible())
        PopupDiscount->hide();
}

void TFrameHorecaRetailRight::Reset()
{
    btnShowDiscountComp->setDown(false);
    PopupDiscount->hide();
}

bool TFrameHorecaRetailRight::CheckOrderHasShopProducts()
{
    // No data module counts as no products, and the user is told to add products first.
    if (dmHorecaAndRetail && dmHorecaAndRetail->HasHorecaProductsInOrder())
        return true;
    ShowSimpleMessage(QStringLiteral("Sla eerst product(en) aan."));
    return false;
}

void TFrameHorecaRetailRight::OpenDiscounts()
{
    // The role is checked again at the click, not only through Bind's visibility.
    if (!dmMain || !dmMain->IsInRole(TRolls::SecurityUserCanAddDiscountsInTillora))
        return;
    if (!CheckOrderHasShopProducts())
        return;
    TFormBase *host = FormBase();
    if (!host)
        return;
    FormDiscounts = TFormBase::CreateModalSubForm<TFormDiscounts>(host);
    FormDiscounts->SetCaption(QStringLiteral("Kies uw korting"));
    FormDiscounts->show();
    // The choice stands over the products, left of this column, so the bill stays in sight.
    const QRect products(QPoint(0, 0), QSize(mapTo(host, QPoint(0, 0)).x(), host->height()));
    if (products.width() > 0)
        FormDiscounts->setGeometry(CentreWithin(products, FormDiscounts->size(), FormDiscounts->minimumSize()));
}

void TFrameHorecaRetailRight::SelectRevenueType(TRevenueType RevenueType, const QString &MarkText)
{
    if (!dmMain || !dmMain->IsInRole(TRolls::HorecaRetailDamages))
        return;
    if (!CheckOrderHasShopProducts())
        return;
    // The revenue type and caption go out as a message; the popup closes only then, so a failed
    // check leaves it open.
    TMsg::Send(TRevenueTypeSelectTypeMessage{RevenueType, MarkText}, this);
    PopupDiscount->hide();
}

void TFrameHorecaRetailRight::PrintSelectedShopHorecaBon()
{
    if (!OrderIsOpenForCopy() || !dmHorecaAndRetail) {
        SendNotification(QStringLiteral("Niet mogelijk met deze transactie."), TNotificationType::Warning);
        return;
    }
    // dmMain is non-null here because OrderIsOpenForCopy checked it.
    dmMain->OrderSelectAllItems(true, 0);
    // The order now holds every line checked: the cart and its totals show it, so a book-back
    // after the copy acts on the lines the screen shows selected.
    TMsg::Send(TBindCardMessage{}, this);
    TMsg::Send(TBindTotalsMessage{}, this);
    // The id is taken before the request, so the callback prints and reports for the order that
    // was asked for.
    const int orderId = dmMain->CurrentOrderId();
    // The panel may be gone by the time the callback runs. Notifications need no panel; the
    // print-error dialog shows only while the panel still exists.
    QPointer<TFrameHorecaRetailRight> self(this);
    dmHorecaAndRetail->GetHorecaRetailPrint(orderId, [self, orderId](const QString &error, const QString &print) {
        if (!error.isEmpty()) {
            SendNotification(error, TNotificationType::Error);
            return;
        }
        if (print.isEmpty()) {
            SendNotification(QStringLiteral("Geen bon gevonden."), TNotificationType::Error);
            return;
        }
        // An empty printer name is passed on when there is no helper module or its settings are
        // empty.
        const QString printer = dmHelper && !DataSetIsEmpty(dmHelper->TableSettings)
                                    ? dmHelper->TableSettings->asString(QStringLiteral("PrinterHorecaName"))
                                    : QString();
        int count = 0;
        QString message;
        if (SendPrintTicketsToPrinter(printer, print, orderId, PrinterKind::ReceiptBills, &count, &message))
            SendNotification(QStringLiteral("Klaar met printen van bon."), TNotificationType::Information);
        else if (self)
            self->ShowTextMessage(message, QStringLiteral("Print fout."), true, true, true);
    });
}

void TFrameHorecaRetailRight::OpenTableDialog(int kind)
{
    TDialogRequest request;
    request.Host = FormBase();
    // The request takes the form that hosts this panel as its host; without one, no dialog opens.
    if (request.Host)
        fFactory->OpenDialog(TMainDialogKind(kind), request);
}
