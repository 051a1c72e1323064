#include "hospitality/uFrameHorecaRetailReserveTableCell.h"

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
    for (QLabel *label : {lblText, lblStatus, lblPersons})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->addWidget(lblText);
    content->addWidget(lblStatus);
    content->addWidget(lblPersons, 1);

    pnlSeatCount = new QFrame(btnTable);
    pnlSeatCount->setObjectName(QStringLiteral("pnlSeatCount"));
    pnlSeatCount->setProperty("style", QStringLiteral("_badgeLightstyle"));
    pnlSeatCount->setFixedSize(35, 40);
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
    const QRect r = btnTable->rect();
    pnlSeatCount->move(r.right() - pnlSeatCount->width() - 4, r.bottom() - pnlSeatCount->height() - 4);
    btnMinus->move(4, r.bottom() - btnMinus->sizeHint().height() - 4);
    // The "i" in the top right corner; on a tile too low for it above the guest count, beside
    // the count.
    QRect info(QPoint(r.right() - TLButtonInfo->sizeHint().width() - 4, 4), TLButtonInfo->sizeHint());
    if (!pnlSeatCount->isHidden() && info.intersects(pnlSeatCount->geometry()))
        info.moveRight(pnlSeatCount->geometry().left() - 4);
    TLButtonInfo->move(info.topLeft());
}

void TframeHorecaTableCell::SetOriginalSeatCount()
{
    TotalSeatCountNotInOrder = 0;
    for (const TGuest &guest : std::as_const(GuestsOnTable)) {
        if (guest.TransactionId != TransactionId)
            TotalSeatCountNotInOrder += guest.SeatCount;
    }
}

void TframeHorecaTableCell::Bind()
{
    setUpdatesEnabled(false);
    lblText->setText(TableText);
    lblPersons->setText(OrganisationAndPersonName);
    lblPersons->setToolTip(OrganisationAndPersonName);
    lblPersons->setVisible(!OrganisationAndPersonName.isEmpty());
    TLButtonInfo->hide();
    TableHasAlreadyAnOrder = false;
    btnTable->setProperty("style", QStringLiteral("buttonstyle"));
    if (TotalTransactions > 0) {
        TableHasAlreadyAnOrder = true;
        btnTable->setProperty("style", QStringLiteral("SoldOutWithReservationsSpeedbuttonstyle"));
        TLButtonInfo->show();
    }
    pnlSeatCount->hide();
    SetOriginalSeatCount();
    const int seats = TotalSeatCountNotInOrder + fPlusSeatCount;
    if (seats > 0) {
        lblSeatCount->setText(QString::number(seats));
        pnlSeatCount->show();
    }
    PlaceOverlays();
    TLButtonInfo->raise();
    btnMinus->raise();
    setUpdatesEnabled(true);
}

void TframeHorecaTableCell::SetIsBlocked(bool value)
{
    fIsBlocked = value;
    lblStatus->setVisible(value);
    btnTable->setEnabled(!value);
}

void TframeHorecaTableCell::SetPlusSeatCount(int value)
{
    fPlusSeatCount = value;
    if (value == 0)
        lblStatus->setVisible(fIsBlocked);
    Bind();
    btnMinus->setVisible(value != -1);
}

void TframeHorecaTableCell::ShowBooking(bool selected, int seatCount)
{
    btnTable->setChecked(selected);
    if (selected) {
        SetPlusSeatCount(seatCount);
        return;
    }
    fPlusSeatCount = 0;
    Bind();
    btnMinus->hide();
}

void TframeHorecaTableCell::btnMinusClick()
{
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
