/*
 * Draws one show of the day view as a rounded tile and turns mouse input on it into picks and
 * messages. ReadShow takes the show's fields from the current row, and Bind, run after it on the
 * same row, fills the texts, chooses the visible buttons, recomputes the colours and lays the
 * controls out. A left release inside the tile records the show in the shared Current* values,
 * calls OnCellClick and sends a status message. ReleasePickedCell and PickCell move the pressed
 * look from one tile to the next.
 */
#include "sales/uFrameCell.h"

#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "platform/Clock.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "sales/DayViewRules.h"
#include "sales/TicketPanelRules.h"
#include "core/VeltrixRest.h"
#include "ui/WidgetHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace DV = DayViewRules;

namespace {

// The tile's width is fixed; a text longer than it is cut with "…".
TElidedLabel *tileLabel(const char *name, QWidget *parent, bool bold = false)
{
    // Clicks pass through the labels to the tile and the labels paint no background, so the tile's
    // rounded box shows behind the text.
    auto *label = new TElidedLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QToolButton *smallButton(const char *name, const QString &icon, const QString &fallback, const QString &hint,
                         QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    const QIcon image = dmHelper ? dmHelper->Icon(icon) : QIcon();
    // Without dmHelper, or without an icon of that name, the button shows the fallback text
    // instead.
    if (image.isNull())
        button->setText(fallback);
    else
        button->setIcon(image);
    button->setToolTip(hint);
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Hidden until Bind decides; PlaceControls only places the visible buttons.
    button->hide();
    return button;
}

} // namespace

TfrmCell::TfrmCell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCell"));
    setAttribute(Qt::WA_Hover);
    resize(DV::TileWidth, DV::TileHeight);
    lblTitle = tileLabel("lblTitle", this, true);
    lblTime = tileLabel("lblTime", this);
    lblVpn = tileLabel("lblVpn", this);
    lblCapacity = tileLabel("lblCapacity", this);
    // The capacity text carries its own hint; the label stays transparent for clicks, so the
    // hint hangs on the tile when the mouse is over the counts.
    lblCapacity->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Counts and break lengths are read whole: written a little smaller where the tile is narrow.
    lblCapacity->SetShrinkToFit(7);
    lblVpn->SetShrinkToFit(7);
    _btnRoommap = smallButton("_btnRoommap", QStringLiteral("ticket"), QStringLiteral("\u25a6"),
                              QStringLiteral("Zaalkaart"), this);
    _btnRoommap->setCheckable(true);
    _btnNoteFile = smallButton("_btnNoteFile", QStringLiteral("printer"), QStringLiteral("\u2263"),
                               QStringLiteral("Document"), this);
    _btnNote = smallButton("_btnNote", QStringLiteral("info"), QStringLiteral("i"), QStringLiteral("Memo"), this);
    connect(_btnRoommap, &QToolButton::clicked, this, &TfrmCell::RoommapClick);
    connect(_btnNoteFile, &QToolButton::clicked, this, &TfrmCell::NoteFileClick);
    connect(_btnNote, &QToolButton::clicked, this, &TfrmCell::NoteClick);
    PlaceControls();
}

void TfrmCell::ReadShow(const MemTable &shows)
{
    // Bind reads StartTime, EndTime, Capacity, Reserved and Memo from these fields, so ReadShow
    // has to run on the same row first.
    ShowId = shows.asInteger(QStringLiteral("Id"));
    Location = shows.asString(QStringLiteral("location"));
    StartTime = shows.asDateTime(QStringLiteral("DateTimeStart"));
    EndTime = shows.asDateTime(QStringLiteral("DateTimeEnd"));
    Capacity = shows.asInteger(QStringLiteral("capacity"));
    Memo = shows.asString(QStringLiteral("Memo"));
    Reserved = shows.asInteger(QStringLiteral("Reserved"));
}

void TfrmCell::Bind(const MemTable &shows)
{
    const QString title = shows.asString(QStringLiteral("Title"));
    lblTitle->setText(title);
    // The texts let the mouse through to the tile, so the tile carries the whole title.
    setToolTip(title);
    lblTime->setText(DV::TimeText(StartTime, EndTime));
    const QString breaks = DV::BreaksText(shows.asInteger(QStringLiteral("LengthPreShow")),
                                          shows.asInteger(QStringLiteral("LengthPause")),
                                          shows.asInteger(QStringLiteral("LengthAfterShow")));
    lblVpn->setText(breaks);
    lblVpn->setVisible(!breaks.isEmpty());
    const int sold = shows.asInteger(QStringLiteral("Sold"));
    const int scanned = shows.asInteger(QStringLiteral("scanCount"));
    lblCapacity->setText(DV::CountsText(Capacity, sold, Reserved, scanned));
    lblCapacity->SetOwnHint(DV::CountsHint(Capacity, sold, Reserved, scanned));
    _btnNote->setVisible(!Memo.isEmpty());
    // Needs both the member's HasRoommap option and a room map on this show (RoommapId above 0).
    _btnRoommap->setVisible(MemberOptionOf(dmMain ? dmMain->TableMember : nullptr, QStringLiteral("HasRoommap"))
                            && shows.asInteger(QStringLiteral("RoommapId")) > 0);
    _btnNoteFile->setVisible(shows.asBoolean(QStringLiteral("HasMemoFile")));
    // Layout comes last because PlaceControls depends on which buttons were just shown or hidden.
    SetColors();
    SetTextColors();
    PlaceControls();
}

void TfrmCell::SetColors()
{
    // The style is judged against the clock at this call, so it follows the passing time only when
    // SetColors runs again.
    fStyleName = DV::TileStyleName(StartTime, EndTime, Capacity, Reserved, Clock::now());
    const DV::TTileColors colors = DV::TileColors(fStyleName, IsDarkStyle);
    fBackgroundColor = colors.Background;
    fForegroundColor = colors.Foreground;
    // Checked only on the tile of the current show; the ShowId != 0 test keeps a tile with no show
    // read from matching a CurrentShowId of 0.
    _btnRoommap->setChecked(ShowId != 0 && ShowId == CurrentShowId);
    update();
}

void TfrmCell::SetTextColors()
{
    const TAlphaColor color = fPressed || fIsMouseDown ? DV::PressedTextColor : fForegroundColor;
    // The mask drops the alpha byte and the number is padded to six hex digits: 0xFF000000 gives
    // color: #000000, and 0xFF0000FF gives #0000ff.
    const QString sheet = QStringLiteral("background: transparent; color: #%1;").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    for (QLabel *label : {lblTitle, lblTime, lblVpn, lblCapacity})
        label->setStyleSheet(sheet);
}

void TfrmCell::SetPressed(bool pressed)
{
    if (fPressed == pressed)
        return;
    fPressed = pressed;
    update();
}

void TfrmCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 so the 2.5-pixel pen of a pressed tile, which reaches 1.25 beyond the path,
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool down = fPressed || fIsMouseDown;
    painter.setPen(QPen(QColor::fromRgba(down ? 0xFF3F9FFF : GetPanelColor()), down ? 2.5 : 1));
    painter.setBrush(QColor::fromRgba(down ? 0xFF2F6FB8 : fBackgroundColor));
    painter.drawRoundedRect(box, 4, 4);
}

void TfrmCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    fIsMouseDown = true;
    SetTextColors();
    update();
    // Reported on the press, before any click, so the view can lift the previously picked tile at
    // once.
    if (OnCellMouseDown)
        OnCellMouseDown(this);
}

void TfrmCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a held press, as after leaveEvent dropped it, goes to QWidget and clicks
    // nothing.
    if (event->button() != Qt::LeftButton || !fIsMouseDown)
        return QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        CellClick();
    else {
        fIsMouseDown = false;
        SetTextColors();
        update();
    }
}

void TfrmCell::leaveEvent(QEvent *event)
{
    // Leaving with the button held cancels the press, so the later release does not click.
    if (fIsMouseDown) {
        fIsMouseDown = false;
        SetTextColors();
        update();
    }
    QWidget::leaveEvent(event);
}

void TfrmCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TfrmCell::PlaceControls()
{
    const int w = width();
    const int inner = qMax(10, w - 12);
    lblTitle->setGeometry(6, 4, inner, 20);
    lblTime->setGeometry(6, 24, inner, 18);
    // The counts have the tile's whole width; the small buttons sit at the bottom right and
    // the break lengths take what they leave.
    lblCapacity->setGeometry(6, 43, inner, 20);
    // Visible buttons stack leftwards, 24 pixels each, from 4 inside the right edge, the note
    // button rightmost. With width 160 and two visible buttons x runs 156, 132, 108 and the break
    // lengths get 100 pixels; with none they get 148.
    int x = w - 4;
    for (QToolButton *button : {_btnNote, _btnNoteFile, _btnRoommap}) {
        if (button->isHidden())
            continue;
        x -= 24;
        button->move(x, height() - 28);
    }
    lblVpn->setGeometry(6, 64, qMax(10, x - 8), 22);
}

void TfrmCell::MakeCurrent()
{
    // These values are shared with other screens, such as the collecting frame that loads the
    // orders of CurrentShowId; each tile made current overwrites them.
    CurrentShowId = ShowId;
    CurrentShowTitle = lblTitle->text();
    CurrentShowLocation = Location;
    CurrentShowStart = StartTime;
}

void TfrmCell::CellClick()
{
    fIsMouseDown = false;
    MakeCurrent();
    fPressed = true;
    update();
    // OnCellClick runs with this tile already current and pressed, so a PickCell there compares
    // the previous tile against the new show; the text colours follow so they show the pressed
    // colour.
    if (OnCellClick)
        OnCellClick(this);
    SetTextColors();
    TMsg::Send(TShowStatusMessage{});
}

// Reading the memo or the document leaves the current show alone: the sale screen keeps
// selling the show whose status it loaded.
void TfrmCell::NoteClick()
{
    TMsg::Send(TShowMemoMessage{Memo});
}

void TfrmCell::NoteFileClick()
{
    TShowMemoFileMessage message;
    message.ShowId = ShowId;
    TMsg::Send(message);
}

void TfrmCell::RoommapClick()
{
    // Picks the show like a click but without OnCellClick; the message carries nothing, so the
    // show it concerns is the one just recorded in the Current* values.
    MakeCurrent();
    fPressed = true;
    SetTextColors();
    update();
    TMsg::Send(TShowRoommapMessage{});
}

void ReleasePickedCell(const QPointer<TfrmCell> &picked, TfrmCell *cell)
{
    // Lifts only the look: the previous tile keeps its background until PickCell. A null pointer,
    // as after the tile was deleted, or the same tile does nothing.
    if (picked && picked != cell) {
        picked->SetPressed(false);
        picked->SetTextColors();
    }
}

void PickCell(QPointer<TfrmCell> &picked, TfrmCell *cell)
{
    if (picked && picked != cell) {
        picked->SetPressed(false);
        picked->SetTextColors();
        // Also recomputes the previous tile's style and the check of its room map button against
        // the new current show.
        picked->SetColors();
    }
    cell->SetTextColors();
    picked = cell;
}
