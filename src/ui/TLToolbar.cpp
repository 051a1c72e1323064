/*
 * A toolbar bar that fits its row of controls to its width in three ways: stretching them when
 * elastic, choosing a TTLButton size from the width, and, in responsive mode, moving controls out
 * of the row into a drop-down list opened by a mode button. Resizes, layout requests and shows
 * lead to DoRealign, the last two batched through a zero-delay timer. DoRealign enters responsive
 * mode when the controls' total preferred width exceeds the available width, and leaves it only
 * once the width exceeds the total recorded at entry. Entering records each moved control's layout
 * place, stretch, alignment, size limits, policy and visibility in TResponsiveOriginal entries and
 * builds the holder, mode button and drop-down; leaving restores the controls from them and
 * deletes what was built.
 */
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "ui/PopupKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// These are the least height of a drop-down row, the number of rows counted into the drop-down's
// height before it scrolls, the mode button width and the least close-bar height.
constexpr int ListRowHeight = 40;
constexpr int MaxListRows = 10;
constexpr int ModeButtonWidth = 75;
constexpr int PopUpBarHeight = 40;

// The width a control asks for in a row: its fixed width when it has one.
int PreferredWidth(const QWidget *control)
{
    // A control whose minimum and maximum widths are equal counts at that width; otherwise it
    // counts at the larger of its hint and its minimum.
    if (control->minimumWidth() == control->maximumWidth())
        return control->minimumWidth();
    return std::max(control->sizeHint().width(), control->minimumWidth());
}

// The bar at the top of the drop-down: a click anywhere on it closes the drop-down.
class PopUpCloseBar : public QFrame {
public:
    PopUpCloseBar(std::function<void()> onClick, QWidget *parent)
        : QFrame(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The callback runs only for a left release that ends inside the bar.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TTLToolbar::TTLToolbar(QWidget *parent)
    : TTLBar(50, parent)
{
}

TTLToolbar::~TTLToolbar()
{
    // The drop-down lives on the host, not on the toolbar.
    delete fPopup.data();
}

void TTLToolbar::setIsElastic(bool on)
{
    // Setting the same value does nothing, unlike the button-type setters below, which realign
    // every time.
    if (fIsElastic == on)
        return;
    fIsElastic = on;
    DoRealign();
}

void TTLToolbar::setAutoSelectButtonType(bool on)
{
    fAutoSelectButtonType = on;
    DoRealign();
}

void TTLToolbar::setMinimalButtonType(TTLButtonType type)
{
    fMinimalButtonType = type;
    DoRealign();
}

void TTLToolbar::setMaximalButtonType(TTLButtonType type)
{
    fMaximalButtonType = type;
    DoRealign();
}

void TTLToolbar::setUseResponsive(bool on)
{
    if (fUseResponsive == on)
        return;
    fUseResponsive = on;
    // Turning responsive off puts the controls back in the row before realigning.
    if (!on)
        setToolbarMode(TTLToolbarMode::TTLToolbarModeNormal);
    DoRealign();
}

void TTLToolbar::setToolbarMode(TTLToolbarMode mode)
{
    if (fToolbarMode == mode)
        return;
    fToolbarMode = mode;
    ApplyToolbarMode();
}

void TTLToolbar::setResponsiveModeText(const QString &text)
{
    fResponsiveModeText = text;
    // The button exists only in responsive mode; the text is kept for the next one that is built.
    if (fResponsiveModeButton)
        fResponsiveModeButton->setText(text);
}

QList<QWidget *> TTLToolbar::RowControls() const
{
    QList<QWidget *> controls;
    for (int i = 0; i < fLayout->count(); ++i) {
        QWidget *widget = fLayout->itemAt(i)->widget();
        // The mode button's holder is left out, so it is never sized or moved into the drop-down
        // itself.
        if (widget && widget != fResponsiveModeHolder)
            controls.append(widget);
    }
    return controls;
}

int TTLToolbar::AvailableWidth() const
{
    const QMargins margins = fLayout->contentsMargins();
    return width() - margins.left() - margins.right();
}

int TTLToolbar::ControlsTotalWidth() const
{
    int total = 0;
    for (int i = 0; i < fLayout->count(); ++i) {
        QWidget *widget = fLayout->itemAt(i)->widget();
        // Spacing is added once per shown control, the last included. Example: three shown
        // controls of 80 with spacing 5 total 255.
        if (widget && IsShownControl(widget))
            total += PreferredWidth(widget) + fLayout->spacing();
    }
    return total;
}

TTLButtonType TTLToolbar::SelectButtonType(int availableWidth) const
{
    // Only shown TTLButtons count. Example: 4 buttons, spacing 5, width 500: 4 x 165 = 660 does
    // not fit, but 4 x 105 = 420 does, so the type is ExtraLarge.
    int buttons = 0;
    for (QWidget *control : RowControls())
        if (qobject_cast<TTLButton *>(control) && IsShownControl(control))
            ++buttons;
    const auto totalAt = [&](int toolWidth) { return buttons * (toolWidth + fLayout->spacing()); };
    if (totalAt(160) < availableWidth)
        return TTLButtonType::btToolButtonXExtraLarge;
    if (totalAt(100) < availableWidth)
        return TTLButtonType::btToolButtonExtraLarge;
    if (totalAt(80) < availableWidth)
        return TTLButtonType::btToolButtonLarge;
    if (totalAt(60) < availableWidth)
        return TTLButtonType::btToolButtonMedium;
    return TTLButtonType::btToolButtonSmall;
}

TTLButtonType TTLToolbar::BoundedButtonType(int availableWidth) const
{
    const int chosen = int(SelectButtonType(availableWidth));
    // The chosen type is clamped as an int between the minimal and maximal types; a maximal type
    // below the minimal one is treated as the minimal.
    return TTLButtonType(std::clamp(chosen, int(fMinimalButtonType), std::max(int(fMinimalButtonType), int(fMaximalButtonType))));
}

void TTLToolbar::resizeEvent(QResizeEvent *event)
{
    TTLBar::resizeEvent(event);
    DoRealign();
}

bool TTLToolbar::event(QEvent *event)
{
    // A control shown, hidden or added changes what fits; a bar shown again may have had its
    // controls put back while it was hidden (a new login), when nothing asked whether they fit.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        ScheduleRealign();
    return TTLBar::event(event);
}

void TTLToolbar::ScheduleRealign()
{
    // Several requests in one event-loop pass lead to one realign.
    if (fRealignPending)
        return;
    fRealignPending = true;
    QTimer::singleShot(0, this, [this]() {
        // The flag is cleared before DoRealign, so a layout request caused by its changes
        // schedules one more pass.
        fRealignPending = false;
        DoRealign();
    });
}

void TTLToolbar::DoRealign()
{
    // Guards against nested calls from resize events that the button type and mode changes below
    // can cause.
    if (fCustomRealigning)
        return;
    fCustomRealigning = true;
    if (fIsElastic)
        ElasticRealign(this, TElasticAlign::Top);

    if (fAutoSelectButtonType) {
        const TTLButtonType type = BoundedButtonType(AvailableWidth());
        for (QWidget *control : RowControls())
            if (auto *button = qobject_cast<TTLButton *>(control); button && IsShownControl(button)) {
                button->setUseAnimation(fUseAnimation);
                button->setTLButtonType(type);
            }
    }

    // A toolbar never sized nor shown has Qt's placeholder width, not its own: fitting the row
    // into it would build the drop-down only to take it apart at the first real size, which
    // comes with a resize (at once, or at the show) and decides then.
    const bool hasOwnWidth = testAttribute(Qt::WA_Resized) || isVisible();
    if (fUseResponsive && hasOwnWidth) {
        const int total = ControlsTotalWidth();
        const int available = AvailableWidth();
        // Example: controls total 600 and the width drops to 550, so the toolbar goes responsive
        // and 600 is recorded. Widening to 580 keeps it responsive, even though the row is now
        // narrower; only a width above 600 brings back normal mode.
        if (available < total && fToolbarMode == TTLToolbarMode::TTLToolbarModeNormal) {
            fResponsiveTriggerWidth = total;
            setToolbarMode(TTLToolbarMode::TTLToolbarModeResponsive);
        } else if (available > fResponsiveTriggerWidth) {
            fResponsiveTriggerWidth = 0;
            setToolbarMode(TTLToolbarMode::TTLToolbarModeNormal);
        }
    }
    fCustomRealigning = false;
}

void TTLToolbar::ApplyToolbarMode()
{
    if (fToolbarMode == TTLToolbarMode::TTLToolbarModeResponsive)
        EnterResponsiveMode();
    else
        LeaveResponsiveMode();
}

void TTLToolbar::CaptureOriginal(TResponsiveOriginal &original) const
{
    QWidget *control = original.Control;
    // A control outside the layout gets index -1, and it is restored by its saved x and width
    // instead.
    original.OrgIndex = fLayout->indexOf(control);
    if (original.OrgIndex >= 0) {
        original.OrgStretch = fLayout->stretch(original.OrgIndex);
        original.OrgAlign = fLayout->itemAt(original.OrgIndex)->alignment();
    }
    original.OrgX = control->x();
    original.OrgWidth = PreferredWidth(control);
    original.OrgMinimumSize = control->minimumSize();
    original.OrgMaximumSize = control->maximumSize();
    original.OrgSizePolicy = control->sizePolicy();
    original.OrgVisible = IsShownControl(control);
}

void TTLToolbar::AddToResponsiveControls(const QList<QWidget *> &controls)
{
    // When already responsive, the controls go back first, the list is rebuilt, and the mode is
    // entered again with the new list.
    const bool wasResponsive = fToolbarMode == TTLToolbarMode::TTLToolbarModeResponsive && fResponsiveModeHolder;
    if (wasResponsive)
        LeaveResponsiveMode();
    fResponsiveMaxWidth = 0;
    // fResponsiveMaxLeft starts at the full width and falls to the smallest x among the registered
    // controls; null and hidden controls are skipped.
    fResponsiveMaxLeft = width();
    fResponsiveControlListToMove.clear();
    for (QWidget *control : controls) {
        if (!control || !IsShownControl(control))
            continue;
        TResponsiveOriginal original;
        original.Control = control;
        CaptureOriginal(original);
        fResponsiveMaxWidth = std::max(fResponsiveMaxWidth, original.OrgWidth);
        fResponsiveMaxLeft = std::min(fResponsiveMaxLeft, original.OrgX);
        fResponsiveControlListToMove.append(original);
    }
    if (wasResponsive)
        EnterResponsiveMode();
}

void TTLToolbar::EnterResponsiveMode()
{
    if (fResponsiveModeHolder)
        return;
    // With nothing registered, every shown row control is moved.
    if (fResponsiveControlListToMove.isEmpty()) {
        QList<QWidget *> visible;
        for (QWidget *control : RowControls())
            if (IsShownControl(control))
                visible.append(control);
        AddToResponsiveControls(visible);
    }
    // Controls may have moved in the row since they were registered.
    fResponsiveControlListToMove.removeIf([](const TResponsiveOriginal &o) { return o.Control.isNull(); });
    fResponsiveMaxWidth = 0;
    int insertAt = fLayout->count();
    for (TResponsiveOriginal &original : fResponsiveControlListToMove) {
        // Places are captured again now, and insertAt becomes the lowest layout index among them,
        // or the end when none is in the layout.
        CaptureOriginal(original);
        fResponsiveMaxWidth = std::max(fResponsiveMaxWidth, original.OrgWidth);
        if (original.OrgIndex >= 0)
            insertAt = std::min(insertAt, original.OrgIndex);
    }
    // The indices were taken before any removal, so the restore in LeaveResponsiveMode can
    // reinsert them in ascending order.
    for (const TResponsiveOriginal &original : fResponsiveControlListToMove)
        fLayout->removeWidget(original.Control);

    // The mode button takes the place of the first control it replaces.
    auto *holder = new QWidget(this);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(int(fResponsiveButtonMarginLeft), 0, 0, 0);
    // One of the till's own buttons: the plain buttons' touch minimum of the styles is higher
    // than a 50 px bar leaves, and would push the text below the bar.
    auto *modeButton = new TTLButton(fResponsiveModeText, TTLButtonType::tlPlainType, holder);
    modeButton->setObjectName(QStringLiteral("ResponsiveModeButton"));
    modeButton->setFixedWidth(ModeButtonWidth);
    modeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    holderLayout->addWidget(modeButton, 0, Qt::AlignVCenter);
    // The holder is fixed to the button's width plus its left margin.
    holder->setFixedWidth(ModeButtonWidth + int(fResponsiveButtonMarginLeft));
    // Example: controls at indices 2, 3 and 4 of six items; after removal three items remain, and
    // the holder goes in at 2.
    fLayout->insertWidget(std::min(insertAt, int(fLayout->count())), holder);
    fResponsiveModeHolder = holder;
    fResponsiveModeButton = modeButton;
    connect(modeButton, &QToolButton::clicked, this, &TTLToolbar::ShowResponsivePopUp);

    // The drop-down sits on the host so that it can hang below the toolbar.
    QWidget *host = parentWidget() ? parentWidget() : this;
    auto *popup = new QFrame(host);
    popup->setObjectName(QStringLiteral("ResponsivePopUp"));
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setAutoFillBackground(true);
    popup->hide();
    // Key handling closes the drop-down, and the host filter lets eventFilter follow host resizes.
    TPopupKeys::Install(popup, [this] { CloseResponsivePopUp(); });
    host->installEventFilter(this);
    auto *popupLayout = new QVBoxLayout(popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->setSpacing(0);

    // A left click anywhere on the bar closes the drop-down.
    auto *closeBar = new PopUpCloseBar([this]() { CloseResponsivePopUp(); }, popup);
    closeBar->setFixedHeight(PopUpBarHeight);
    auto *barLayout = new QHBoxLayout(closeBar);
    barLayout->setContentsMargins(10, 5, 5, 5);
    // The drop-down is only as wide as its widest control: in a narrow one the word gives way
    // (cut, whole in its hint) and the cross stays.
    auto *closeLabel = new TElidedLabel(QStringLiteral("Sluiten"), closeBar);
    closeLabel->SetShrinkToFit(10);
    QFont bold = closeLabel->font();
    bold.setBold(true);
    closeLabel->setFont(bold);
    barLayout->addWidget(closeLabel, 1);
    auto *closeButton = new QToolButton(closeBar);
    closeButton->setObjectName(QStringLiteral("stoptoolbutton"));
    closeButton->setText(QStringLiteral("\u2715"));
    closeButton->setToolTip(QStringLiteral("Sluiten"));
    closeButton->setFixedWidth(40);
    connect(closeButton, &QToolButton::clicked, this, &TTLToolbar::CloseResponsivePopUp);
    barLayout->addWidget(closeButton);
    popupLayout->addWidget(closeBar);
    // Measured as the style draws them: a touch-sized cross or control is higher than the
    // bar's and the rows' least height, and the bar and every row grow to hold it whole.
    closeBar->ensurePolished();
    // The bar is at least 40 high, or the cross's hint plus 10, which matches the bar's 5 px top
    // and bottom margins.
    closeBar->setFixedHeight(std::max(PopUpBarHeight, closeButton->sizeHint().height() + 10));
    const QMargins barMargins = barLayout->contentsMargins();
    // The bar's width adds the frames, margins, label hint, spacing and cross; the drop-down is
    // the widest of this, the widest control and the mode button.
    const int barWidth = 2 * popup->frameWidth() + barMargins.left() + closeLabel->sizeHint().width()
        + std::max(0, barLayout->spacing()) + std::max(closeButton->minimumWidth(), closeButton->sizeHint().width())
        + barMargins.right();

    auto *list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("ResponsiveList"));
    const int count = int(fResponsiveControlListToMove.size());
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    popupLayout->addWidget(list);
    const int popupWidth = std::max({int(fResponsiveMaxWidth), ModeButtonWidth, barWidth});

    int rowsHeight = 0;
    int shownRowsHeight = 0;
    for (int i = 0; i < count; ++i) {
        const TResponsiveOriginal &original = fResponsiveControlListToMove[i];
        QWidget *control = original.Control;
        auto *row = new QWidget;
        auto *rowLayout = new QVBoxLayout(row);
        // Every row but the last gets a 3 px gap below it, counted in its height.
        const int gap = i + 1 < count ? 3 : 0;
        rowLayout->setContentsMargins(0, 0, 0, gap);
        // The control moves into the row with its limits lifted and an Expanding policy so it
        // fills the row; LeaveResponsiveMode restores the captured values.
        control->setParent(row);
        control->setMinimumSize(0, 0);
        control->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        rowLayout->addWidget(control);
        control->setVisible(original.OrgVisible);
        control->ensurePolished();
        // Example: a control hint of 30 with a 3 px gap gives max(40, 33) = 40; a hint of 50 gives
        // 53.
        const int rowHeight = std::max(ListRowHeight, std::max(control->minimumHeight(), control->sizeHint().height()) + gap);
        rowsHeight += rowHeight;
        // Only the first 10 rows count toward the drop-down's height; further rows scroll.
        if (i < MaxListRows)
            shownRowsHeight += rowHeight;
        auto *item = new QListWidgetItem(list);
        // The row width is the drop-down width less the popup and list frames on both sides.
        item->setSizeHint(QSize(popupWidth - 2 * (popup->frameWidth() + list->frameWidth()), rowHeight));
        list->setItemWidget(item, row);
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            fPopupConnections.append(connect(button, &QAbstractButton::clicked, this, &TTLToolbar::CloseResponsivePopUp));
    }
    // Clicking the row of a button control also closes the drop-down and clears the selection;
    // rows of other controls leave it open.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *item) {
        const int row = list->row(item);
        if (row >= 0 && row < fResponsiveControlListToMove.size()
            && qobject_cast<QAbstractButton *>(fResponsiveControlListToMove[row].Control.data())) {
            CloseResponsivePopUp();
            list->clearSelection();
        }
    });
    popup->ensurePolished();
    list->ensurePolished();
    // The full height is the bar, the first rows and both frames; ShowResponsivePopUp may shrink
    // it to the host.
    fPopupFullHeight = closeBar->height() + shownRowsHeight + 2 * (popup->frameWidth() + list->frameWidth());
    fPopupWidth = popupWidth;
    popup->setFixedSize(popupWidth, fPopupFullHeight);
    fPopup = popup;
    fListBox = list;
}

void TTLToolbar::LeaveResponsiveMode()
{
    if (!fResponsiveModeHolder)
        return;
    CloseResponsivePopUp();
    for (const QMetaObject::Connection &connection : fPopupConnections)
        disconnect(connection);
    fPopupConnections.clear();

    fLayout->removeWidget(fResponsiveModeHolder);
    // Hidden now and deleted at the next event-loop pass, together with the mode button inside it.
    fResponsiveModeHolder->hide();
    fResponsiveModeHolder->deleteLater();

    // Back in ascending order of their old places, so every place is valid when it is used.
    QList<TResponsiveOriginal> byIndex = fResponsiveControlListToMove;
    std::stable_sort(byIndex.begin(), byIndex.end(),
                     [](const TResponsiveOriginal &a, const TResponsiveOriginal &b) { return a.OrgIndex < b.OrgIndex; });
    for (const TResponsiveOriginal &original : byIndex) {
        QWidget *control = original.Control;
        if (!control)
            continue;
        // The control returns to the toolbar with its captured size limits and size policy.
        control->setParent(this);
        control->setMinimumSize(original.OrgMinimumSize);
        control->setMaximumSize(original.OrgMaximumSize);
        control->setSizePolicy(original.OrgSizePolicy);
        if (original.OrgIndex >= 0) {
            // The index is clamped in case the layout has fewer items than when the control was
            // captured.
            fLayout->insertWidget(std::min(original.OrgIndex, int(fLayout->count())), control, original.OrgStretch,
                                  original.OrgAlign);
        } else {
            // A control outside the layout gets back its saved x and width.
            control->move(int(original.OrgX), control->y());
            control->resize(int(original.OrgWidth), control->height());
        }
        control->setVisible(original.OrgVisible);
    }

    // The controls have been reparented by now, so deleting the drop-down takes only its bar, list
    // and empty rows.
    if (fPopup) {
        fPopup->hide();
        fPopup->deleteLater();
    }
    fPopup = nullptr;
    fListBox = nullptr;
    fResponsiveModeButton = nullptr;
    fResponsiveModeHolder = nullptr;
}

void TTLToolbar::ShowResponsivePopUp()
{
    if (!fPopup || !fResponsiveModeButton)
        return;
    QWidget *host = fPopup->parentWidget();
    // The point is the mode button's bottom-left corner, in host coordinates.
    QPoint below = fResponsiveModeButton->mapTo(host, QPoint(0, fResponsiveModeButton->height()));
    // Within the host: a low host gives the list less height (it scrolls), a narrow one moves
    // the drop-down to the left.
    const int height = std::min(fPopupFullHeight, host->height());
    const int roomBelow = host->height() - below.y();
    // Example: full height 300, host 500 high, button bottom at 350: 150 fits below, so the height
    // is 150 if the minimum hint is 120. With only 80 below it becomes 120, and the y clamp below
    // then lifts the drop-down over the button.
    fPopup->setFixedHeight(roomBelow < height ? std::max(roomBelow, std::min(height, fPopup->minimumSizeHint().height()))
                                              : height);
    // A list that scrolls keeps its rows whole beside its scroll bar.
    const bool scrolls = fPopup->height() < fPopupFullHeight || fListBox->count() > MaxListRows;
    fPopup->setFixedWidth(std::min(host->width(), fPopupWidth + (scrolls ? fListBox->verticalScrollBar()->sizeHint().width() : 0)));
    // The rows as wide as the list shows them.
    const int rowWidth = fPopup->width() - 2 * (fPopup->frameWidth() + fListBox->frameWidth())
        - (scrolls ? fListBox->verticalScrollBar()->sizeHint().width() : 0);
    // Row widths are reset on every show to the width the list now shows, and laid out at once.
    for (int i = 0; i < fListBox->count(); ++i)
        fListBox->item(i)->setSizeHint(QSize(rowWidth, fListBox->item(i)->sizeHint().height()));
    fListBox->doItemsLayout();
    // Example: host 300 wide, drop-down 200, button at x 250: the drop-down moves to x 100.
    below.setX(std::clamp(below.x(), 0, std::max(0, host->width() - fPopup->width())));
    // Too low a room below the button: the drop-down moves up over it rather than leave the host.
    below.setY(std::clamp(below.y(), 0, std::max(0, host->height() - fPopup->height())));
    fPopup->move(below);
    fPopup->raise();
    fPopup->show();
}

bool TTLToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // A visible drop-down is placed again when its host resizes; the event still goes on to the
    // base class.
    if (event->type() == QEvent::Resize && fPopup && watched == fPopup->parentWidget() && fPopup->isVisible())
        ShowResponsivePopUp();
    return TTLBar::eventFilter(watched, event);
}

void TTLToolbar::CloseResponsivePopUp()
{
    // Closing only hides the drop-down; it is deleted when responsive mode is left.
    if (fPopup)
        fPopup->hide();
}
