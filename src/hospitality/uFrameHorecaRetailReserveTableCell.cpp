/*
 * Draws one table of the table plan as a checkable button. Its texts are laid inside it, and three
 * overlays are placed by hand: the seat badge, the info button and the minus button. The owner
 * fills the public fields (guests, transaction count, texts) and calls Bind, which redraws from
 * them. SetIsBlocked, SetPlusSeatCount and ShowBooking change the booking in hand's part and
 * redraw. PlaceOverlays runs after each such change and on every resize: it moves the overlays and
 * widens the content margins so the texts stay clear of them. Minus and info touches go out
 * through OnMinus and OnInfo, passing the cell itself.
 */
#include "hospitality/uFrameHorecaRetailReserveTableCell.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TframeHorecaTableCell::TframeHorecaTableCell(QWidget *parent) : TframeBase(parent)
{
    // Any number of cells stand side by side: no component name of its own.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(7, 7, 7, 7);
    btnTable = new QPushButton(this);
    btnTable->setObjectName(QStringLiteral("btnTable"));
    btnTable->setCheckable(true);
    btnTable->setProperty("style", QStringLiteral("buttonstyle"));
    btnTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(btnTable);

    auto *content = new QVBoxLayout(btnTable);
    // The right margin of 40 is only a starting value; PlaceOverlays resets both the right and
    // bottom margins once it knows which overlays show.
    content->setContentsMargins(10, 6, 40, 6);
    content->setSpacing(2);
    lblText = new QLabel(btnTable);
    QFont big = lblText->font();
    big.setPointSize(14);
    big.setBold(true);
    lblText->setFont(big);
    lblStatus = new QLabel(QStringLiteral("Geblokkeerd"), btnTable);
    lblPersons = new QLabel(btnTable);
    lblPersons->setWordWrap(true);
    lblPersons->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The labels pass touches through, so touching a text still toggles the table.
    for (QLabel *label : {lblText, lblStatus, lblPersons})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->addWidget(lblText);
    content->addWidget(lblStatus);
    content->addWidget(lblPersons, 1);

    pnlSeatCount = new QFrame(btnTable);
    pnlSeatCount->setObjectName(QStringLiteral("pnlSeatCount"));
    pnlSeatCount->setProperty("style", QStringLiteral("_badgeLightstyle"));
    pnlSeatCount->setFixedSize(35, 40);
    // The badge passes touches to the table button as well, so only the two tool buttons catch
    // touches of their own.
    pnlSeatCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *badge = new QHBoxLayout(pnlSeatCount);
    badge->setContentsMargins(0, 0, 0, 0);
    lblSeatCount = new QLabel(pnlSeatCount);
    lblSeatCount->setAlignment(Qt::AlignCenter);
    badge->addWidget(lblSeatCount);

    btnMinus = new QToolButton(btnTable);
    btnMinus->setObjectName(QStringLiteral("btnMinus"));
    btnMinus->setText(QStringLiteral("−"));
    btnMinus->setToolTip(QStringLiteral("Eén gast minder"));
    TLButtonInfo = new QToolButton(btnTable);
    TLButtonInfo->setObjectName(QStringLiteral("TLButtonInfo"));
    TLButtonInfo->setText(QStringLiteral("i"));
    TLButtonInfo->setToolTip(QStringLiteral("Alle gasten op deze tafel"));
    // A corner mark, not a touch-size button: it leaves the tile's texts their room.
    TLButtonInfo->setFixedSize(36, 36);
    // The same for the minus of a chosen table, in the bottom left corner below the texts.
    btnMinus->setFixedSize(36, 36);

    // Every optional part starts hidden; Bind and the booking calls show only what applies.
    pnlSeatCount->hide();
    lblStatus->hide();
    lblPersons->hide();
    btnMinus->hide();
    TLButtonInfo->hide();
    connect(btnMinus, &QToolButton::clicked, this, [this] { btnMinusClick(); });
    connect(TLButtonInfo, &QToolButton::clicked, this, [this] { TLButtonInfoClick(); });
}

void TframeHorecaTableCell::resizeEvent(QResizeEvent *event)
{
    TframeBase::resizeEvent(event);
    PlaceOverlays();
}

void TframeHorecaTableCell::PlaceOverlays()
{
    // The "i" in the top right corner, the guest count in the bottom right one; on a tile too
    // low for both in one column the count stands left of the "i"'s column. The texts keep to
    // the left of that column.
    const QRect r = btnTable->rect();
    const QSize info = TLButtonInfo->sizeHint();
    const QSize seats = pnlSeatCount->size();
    const bool both = !TLButtonInfo->isHidden() && !pnlSeatCount->isHidden();
    // Example: with the info button's hinted height h and the 40-high badge, the two stack in one
    // column only when the button is at least h + 52 high; on a lower tile the badge moves left of
    // the info column. With either one hidden, stacking always applies.
    const bool stacked = !both || info.height() + seats.height() + 12 <= r.height();
    const int infoLeft = r.right() - info.width() - 3;
    TLButtonInfo->move(infoLeft, 4);
    const int seatsRight = stacked ? r.right() - 3 : infoLeft - 4;
    pnlSeatCount->move(seatsRight - seats.width(), r.bottom() - seats.height() - 4);
    btnMinus->move(4, r.bottom() - btnMinus->height() - 4);
    // column is how far the visible overlays reach in from the right edge. The text margin is that
    // plus 6, never under 40: an info hint 30 wide gives infoLeft = right − 33, a column of 33,
    // and a margin of 39 raised to 40.
    int column = 0;
    if (!TLButtonInfo->isHidden())
        column = r.right() - infoLeft;
    if (!pnlSeatCount->isHidden())
        column = std::max(column, r.right() - pnlSeatCount->x());
    const int right = std::max(40, column + 6);
    // The texts keep above the minus while it shows.
    const int bottom = btnMinus->isHidden() ? 6 : r.bottom() - btnMinus->y() + 2;
    // The margins are only set when they differ, so repeated calls leave the layout as it is.
    if (QLayout *content = btnTable->layout(); content && content->contentsMargins() != QMargins(10, 6, right, bottom))
        content->setContentsMargins(10, 6, right, bottom);
}

void TframeHorecaTableCell::SetOriginalSeatCount()
{
    // Counts the seats of guests from other transactions only; the booking in hand's seats come
    // from fPlusSeatCount instead.
    TotalSeatCountNotInOrder = 0;
    for (const TGuest &guest : std::as_const(GuestsOnTable)) {
        if (guest.TransactionId != TransactionId)
            TotalSeatCountNotInOrder += guest.SeatCount;
    }
}

void TframeHorecaTableCell::Bind()
{
    // Repainting stays off while texts, style and overlays change, so the tile is drawn once at
    // the end.
    setUpdatesEnabled(false);
    lblText->setText(TableText);
    lblPersons->setText(OrganisationAndPersonName);
    lblPersons->setToolTip(OrganisationAndPersonName);
    lblPersons->setVisible(!OrganisationAndPersonName.isEmpty());
    TLButtonInfo->hide();
    TableHasAlreadyAnOrder = false;
    // The style goes back to plain first; any transaction on the table switches it to the sold-out
    // style and shows the info button.
    btnTable->setProperty("style", QStringLiteral("buttonstyle"));
    if (TotalTransactions > 0) {
        TableHasAlreadyAnOrder = true;
        btnTable->setProperty("style", QStringLiteral("SoldOutWithReservationsSpeedbuttonstyle"));
        TLButtonInfo->show();
    }
    pnlSeatCount->hide();
    SetOriginalSeatCount();
    // Example: guests of other orders hold 4 seats and the booking adds 2, so the badge shows 6.
    // No other guests and a plus of −1 give −1, and the badge stays hidden.
    const int seats = TotalSeatCountNotInOrder + fPlusSeatCount;
    if (seats > 0) {
        lblSeatCount->setText(QString::number(seats));
        pnlSeatCount->show();
    }
    PlaceOverlays();
    // Raised so the two buttons stay above the labels laid inside the table button.
    TLButtonInfo->raise();
    btnMinus->raise();
    setUpdatesEnabled(true);
}

void TframeHorecaTableCell::SetIsBlocked(bool value)
{
    fIsBlocked = value;
    lblStatus->setVisible(value);
    // A blocked table cannot be toggled and shows "Geblokkeerd".
    btnTable->setEnabled(!value);
}

void TframeHorecaTableCell::SetPlusSeatCount(int value)
{
    fPlusSeatCount = value;
    // At 0 the status label follows the blocked flag again.
    if (value == 0)
        lblStatus->setVisible(fIsBlocked);
    Bind();
    // The minus shows for every value except −1, including 0. The overlays are placed again
    // because Bind placed them while the minus still had its earlier visibility.
    btnMinus->setVisible(value != -1);
    PlaceOverlays();
}

void TframeHorecaTableCell::ShowBooking(bool selected, int seatCount)
{
    btnTable->setChecked(selected);
    if (selected) {
        // A chosen table takes seatCount as its own seats, with the minus shown unless that is −1.
        SetPlusSeatCount(seatCount);
        return;
    }
    // A table left out of the booking drops its own seats and hides the minus; the overlays are
    // placed again after the hide.
    fPlusSeatCount = 0;
    Bind();
    btnMinus->hide();
    PlaceOverlays();
}

void TframeHorecaTableCell::btnMinusClick()
{
    // Example: a plus of 1 drops to 0 and the minus stays. A plus of 0 drops to −1, which hides
    // the minus, and OnMinus sees PlusSeatCount() of −1 before the reset below.
    SetPlusSeatCount(fPlusSeatCount - 1);
    if (OnMinus)
        OnMinus(this);
    // A cell never keeps -1: the table just left the booking.
    if (fPlusSeatCount == -1) {
        fPlusSeatCount = 0;
        Bind();
    }
}

void TframeHorecaTableCell::TLButtonInfoClick()
{
    if (OnInfo)
        OnInfo(this);
}
