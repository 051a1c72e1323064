/*
 * Builds the sale screen's controls into the main window's containers: the show header with the
 * capacity grid and its hover hint, the cart toolbar, the payment area and the e-mail language
 * popup. The constructor runs the four builders in that order and wires each button's click to a
 * handler on the window. Small QObject helpers watch widgets through event filters: one keeps
 * count badges in their buttons' corners, one fades the capacity hint in and out, and one calls
 * ArrangePaymentRow on every size or visibility change. ArrangePaymentRow measures the shown
 * buttons, asks PaymentRowPlan for widths and a line count, and reports a changed line count so
 * the window can apply the payment area's heights again.
 */
#include "sales/uFormMainSaleLayout.h"

#include "ui/ControlLines.h"

#include "ui/TLComponents.h"
#include "ui/PopupKeys.h"
#include "ui/TLGrids.h"
#include "ui/WidgetHelpers.h"
#include "sales/uFormMain.h"
#include "sales/uFormOrderNote.h"
#include "sales/SaleScreenRules.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QAbstractScrollArea>

namespace {

// Gap between the cart toolbar's icon buttons, set on the toolbar's content layout in
// BuildCartToolbar.
constexpr int CartToolbarSpacing = 4;

// Makes a TTLButton of the given type under parent with its object name set; with staysPressed the
// button is checkable, so a click leaves it checked until it is clicked again or its button group
// unchecks it.
TTLButton *namedButton(const QString &name, const QString &text, QWidget *parent, bool staysPressed = false,
                       TTLButtonType type = TTLButtonType::btNormalButton)
{
    auto *button = new TTLButton(text, type, parent);
    button->setObjectName(name);
    button->setCheckable(staysPressed);
    return button;
}

// What a count badge takes of its button's width: a two-digit count, its margin and a gap.
constexpr int CountBadgeReserve = 32;

// A count badge in the top right corner of its button; it follows the button's size.
class TBadgePlacer : public QObject {
public:
    // Parented to the badge, so the placer is destroyed together with the badge; it watches the
    // button, not the badge.
    TBadgePlacer(QLabel *badge, QWidget *button) : QObject(badge), m_badge(badge)
    {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Resize covers every later size change and Show covers the first layout, when the button
        // may already have its size without a fresh resize.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto *button = static_cast<QWidget *>(watched);
            m_badge->adjustSize();
            // Right edge with a 2 px inset, 2 px from the top: a 120 px button with a 22 px badge
            // puts the badge at x 96.
            m_badge->move(button->width() - m_badge->width() - 2, 2);
        }
        // Returning false lets the button handle its own resize and show as usual.
        return false;
    }

private:
    QLabel *m_badge;
};

// Creates a hidden badge label on the button with a minimum width of 22 px and a fixed look; the
// count and its showing are left to the caller.
QLabel *countBadge(const QString &name, TTLButton *button)
{
    auto *badge = new QLabel(button);
    badge->setObjectName(name);
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(22);
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: #E53935; color: white; border-radius: 10px;"
                                        " padding: 1px 5px; }"));
    badge->hide();
    new TBadgePlacer(badge, button);
    // The caption keeps clear of the badge's corner.
    button->SetCaptionReserve(CountBadgeReserve);
    return badge;
}

// Arranges the payment row again whenever its width or what it shows changes, and has the
// window follow with the payment area's heights when the row wrapped or unwrapped.
class TPaymentRowWatcher : public QObject {
public:
    // Parented to the controls object and installed on every widget in watched, so a change to any
    // of them rearranges the row.
    TPaymentRowWatcher(TSaleScreenControls *controls, TfrmMain *window, const QList<QWidget *> &watched)
        : QObject(controls), m_controls(controls), m_window(window)
    {
        for (QWidget *widget : watched)
            widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        // LayoutRequest, ShowToParent and HideToParent also fire when a button inside is hidden,
        // shown or changes its size hint, not only when the row itself is resized.
        case QEvent::LayoutRequest:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // The window's heights are applied only when ArrangePaymentRow reports that a line
            // count changed, not on every event.
            if (m_controls->ArrangePaymentRow())
                m_window->ApplyPaymentAreaHeights();
            break;
        default:
            break;
        }
        // The event always passes on to the watched widget.
        return false;
    }

private:
    TSaleScreenControls *m_controls;
    TfrmMain *m_window;
};

// Pairs the width the button's type gives for its current size with the width its caption needs,
// the two numbers PaymentRowPlan works with.
TRowButton rowButton(const TTLButton *button)
{
    return {TTLButton::SizeForType(button->TLButtonType(), button->size()).width(), button->CaptionFitWidth()};
}

// The capacity grid's hint: fades in over the grid while the mouse is on it, goes when it
// leaves. The text is the main window's lblCapacityHint, set at the start of work.
class TCapacityHint : public QObject {
public:
    // Parented to the popup so it lives as long as the popup; the fade animates the popup's window
    // opacity from 0 to 1 in 200 ms.
    TCapacityHint(QWidget *grid, QLabel *source, QFrame *popup, QLabel *text)
        : QObject(popup), m_grid(grid), m_source(source), m_popup(popup), m_text(text)
    {
        m_fade = new QPropertyAnimation(popup, "windowOpacity", this);
        m_fade->setDuration(200);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        // Mouse tracking makes the grid send MouseMove without a pressed button, which the hint
        // needs to appear on hover.
        grid->setMouseTracking(true);
        grid->installEventFilter(this);
        // A scroll area's mouse events go to its viewport, so the filter is installed there too
        // when the grid is one.
        if (auto *view = qobject_cast<QAbstractScrollArea *>(grid))
            view->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first move while the popup is hidden shows it, and nothing shows while the
        // window's lblCapacityHint is empty.
        if (event->type() == QEvent::MouseMove && !m_popup->isVisible() && !m_source->text().isEmpty()) {
            m_text->setText(m_source->text());
            m_popup->adjustSize();
            // Placed in global coordinates just below the grid's bottom-left corner, since the
            // popup is its own top-level window.
            m_popup->move(m_grid->mapToGlobal(QPoint(0, m_grid->height())));
            // Opacity goes to 0 before show so the popup does not flash at full opacity before the
            // fade starts.
            m_popup->setWindowOpacity(0.0);
            m_popup->show();
            m_fade->start();
        } else if (event->type() == QEvent::Leave && m_popup->isVisible()) {
            m_popup->hide();
        }
        return false;
    }

private:
    QWidget *m_grid;
    QLabel *m_source;
    QFrame *m_popup;
    QLabel *m_text;
    QPropertyAnimation *m_fade = nullptr;
};

// Horizontal layout on the widget with no margins and 6 px between items, shared by the header and
// the payment rows.
QHBoxLayout *rowLayout(QWidget *widget)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

} // namespace

// fWindow is set before the builders run, so FitCartToolbar, called from BuildCartToolbar, can
// reach the window's toolbar.
TSaleScreenControls::TSaleScreenControls(TfrmMain *window) : QObject(window), fWindow(window)
{
    setObjectName(QStringLiteral("SaleScreenControls"));
    BuildRightTop(window);
    BuildCartToolbar(window);
    BuildPaymentArea(window);
    BuildEmailLanguagePopup(window);
}

void TSaleScreenControls::BuildRightTop(TfrmMain *window)
{
    QWidget *top = window->LayoutRightTop;
    // The header row keeps 40 px whatever its contents.
    top->setFixedHeight(40);
    QHBoxLayout *layout = rowLayout(top);
    btnInfo = namedButton(QStringLiteral("btnInfo"), QStringLiteral("i"), top, false, TTLButtonType::btToolButtonSmall);
    btnInfo->setToolTip(QStringLiteral("Meer informatie over dit event"));
    btnInfo->hide();
    // Date, title and hall of a long title are cut with "…" in a narrow sale screen, whole in the hint.
    lblCurrentShow = new TElidedLabel(top);
    lblCurrentShow->setObjectName(QStringLiteral("lblCurrentShow"));
    lblCurrentShow->setTextFormat(Qt::PlainText);
    btnEditCapacity = namedButton(QStringLiteral("btnEditCapacity"), QStringLiteral("\u270e"), top, false,
                                  TTLButtonType::btToolButtonSmall);
    btnEditCapacity->setToolTip(QStringLiteral("Verander capaciteitenschema"));
    btnEditCapacity->hide();
    btnRefreshCapactity = namedButton(QStringLiteral("btnRefreshCapactity"), QStringLiteral("\u21bb"), top, false,
                                      TTLButtonType::btToolButtonSmall);
    btnRefreshCapactity->setToolTip(QStringLiteral("Ververs de capaciteiten en de kaartsoorten"));
    layout->addWidget(btnInfo);
    // Stretch factor 1 gives the show label all spare width, keeping the small buttons at the
    // right edge.
    layout->addWidget(lblCurrentShow, 1);
    layout->addWidget(btnEditCapacity);
    layout->addWidget(btnRefreshCapactity);
    connect(btnRefreshCapactity, &QAbstractButton::clicked, window, &TfrmMain::btnRefreshCapactityClick);
    connect(btnEditCapacity, &QAbstractButton::clicked, window, &TfrmMain::btnEditCapacityClick);
    connect(btnInfo, &QAbstractButton::clicked, window, &TfrmMain::btnInfoClick);

    GridCapacities = new TTLGrid(window->LayoutSummaryAndCapacity);
    GridCapacities->setObjectName(QStringLiteral("GridCapacities"));
    GridCapacities->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCapacities->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCapacities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCapacities->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridCapacities->setMouseTracking(true);
    // Rebound after every add and delete: the counts change in place, and a grid the cashier
    // scrolled sideways to the totals stays there.
    GridCapacities->SetRefreshInPlace(true);
    // The grid is added only if the summary-and-capacity area already has a layout; otherwise it
    // stays a bare child of that area.
    if (auto *layoutOfArea = window->LayoutSummaryAndCapacity->layout())
        layoutOfArea->addWidget(GridCapacities);

    // A ToolTip-flagged frame is a top-level window without focus, so it can float below the grid
    // outside the window's own layouts.
    PopupCapacityHint = new QFrame(window, Qt::ToolTip);
    PopupCapacityHint->setObjectName(QStringLiteral("PopupCapacityHint"));
    auto *hintLayout = new QVBoxLayout(PopupCapacityHint);
    hintLayout->setContentsMargins(8, 6, 8, 6);
    auto *hintText = new QLabel(PopupCapacityHint);
    hintText->setObjectName(QStringLiteral("CalloutPanelCapacityHint"));
    hintText->setTextFormat(Qt::PlainText);
    hintLayout->addWidget(hintText);
    PopupCapacityHint->hide();
    // The hint object is owned by the popup; it needs no field because it works only through its
    // event filter.
    new TCapacityHint(GridCapacities, window->lblCapacityHint, PopupCapacityHint, hintText);

    // Each value the animation produces becomes the area's fixed height, so running it between two
    // heights grows or shrinks the summary and capacity area linearly over 200 ms.
    CapacityAreaAnimation = new QVariantAnimation(this);
    CapacityAreaAnimation->setDuration(200);
    CapacityAreaAnimation->setEasingCurve(QEasingCurve::Linear);
    QWidget *area = window->LayoutSummaryAndCapacity;
    connect(CapacityAreaAnimation, &QVariantAnimation::valueChanged, area,
            [area](const QVariant &value) { area->setFixedHeight(value.toInt()); });
}

void TSaleScreenControls::BuildCartToolbar(TfrmMain *window)
{
    TTLToolbar *bar = window->LayoutCartToolbar;
    btnSelectAll = namedButton(QStringLiteral("btnSelectAll"), QStringLiteral("\u2611"), bar, true,
                               TTLButtonType::btToolButtonSmall);
    btnSelectAll->setToolTip(QStringLiteral("(De)selecteer alles"));
    // Select-all is checkable and starts checked.
    btnSelectAll->setChecked(true);
    btnDeleteOrderItems = namedButton(QStringLiteral("btnDeleteOrderItems"), QStringLiteral("\u2716"), bar, false,
                                      TTLButtonType::btToolButtonSmall);
    btnDeleteOrderItems->setToolTip(QStringLiteral("Verwijder de selectie"));
    btnOrderDetailActions = namedButton(QStringLiteral("btnOrderDetailActions"), QStringLiteral("\u2630"), bar, false,
                                        TTLButtonType::btToolButtonSmall);
    btnOrderDetailActions->setToolTip(QStringLiteral("Actie menu"));
    // Shown by the start of work to a user with the right to collect again.
    btnOrderDetailActions->hide();
    BtnOrderNote = namedButton(QStringLiteral("BtnOrderNote"), QStringLiteral("\u270d"), bar, false,
                               TTLButtonType::btToolButtonSmall);
    BtnOrderNote->setToolTip(QStringLiteral("Memo voor deze transactie"));
    btnExpandCard = namedButton(QStringLiteral("btnExpandCard"), QStringLiteral("\u21f3"), bar, false,
                                TTLButtonType::btToolButtonSmall);
    btnExpandCard->setToolTip(QStringLiteral("In- en uitklappen"));
    // In front of the stretch and the capacity-view switch the main window already placed.
    QHBoxLayout *layout = bar->ContentLayout();
    // Small icon buttons side by side: a narrow gap keeps them all in the row at the window's
    // own size, so the cart folds them into "Acties" only in a really narrow window.
    layout->setSpacing(CartToolbarSpacing);
    // Inserting at 0, 1, 2 and on puts the five buttons in front of what the bar already holds, in
    // the order listed.
    int at = 0;
    for (TTLButton *button : {btnSelectAll, btnDeleteOrderItems, btnOrderDetailActions, BtnOrderNote, btnExpandCard})
        layout->insertWidget(at++, button);
    connect(btnSelectAll, &QAbstractButton::clicked, window, &TfrmMain::btnSelectAllClick);
    connect(btnDeleteOrderItems, &QAbstractButton::clicked, window, &TfrmMain::btnDeleteOrderItemsClick);
    connect(btnOrderDetailActions, &QAbstractButton::clicked, window, &TfrmMain::btnOrderDetailActionsClick);
    // Each click creates a new modal note form for the window and shows it.
    connect(BtnOrderNote, &QAbstractButton::clicked, window, [window] {
        TFormBase::CreateModalSubForm<TfrmOrderNote>(window)->show();
    });
    connect(btnExpandCard, &QAbstractButton::clicked, window, [window] {
        // With no order items frame the click does nothing.
        if (window->FrameOrderItems)
            window->FrameOrderItems->SwitchExpand();
    });
    // Not "Meer": that is the payment button's caption just below, for the other payment types.
    bar->setResponsiveModeText(QStringLiteral("Acties"));
    FitCartToolbar();
}

// Returns the bar to normal mode before the optional change is made, then hands over the four
// controls that may fold into the responsive menu again and realigns, so the fold is worked out
// anew for the changed contents. Select-all and delete are not among those four.
void TSaleScreenControls::FitCartToolbar(const std::function<void()> &change)
{
    TTLToolbar *bar = fWindow->LayoutCartToolbar;
    bar->setToolbarMode(TTLToolbarMode::TTLToolbarModeNormal);
    if (change)
        change();
    bar->AddToResponsiveControls({btnOrderDetailActions, BtnOrderNote, btnExpandCard, fWindow->btnSwitchCapviewMode});
    bar->setUseResponsive(true);
    bar->DoRealign();
}

void TSaleScreenControls::BuildPaymentArea(TfrmMain *window)
{
    QWidget *group = window->pnlGroupPaymentButtons;
    auto *groupLayout = new QVBoxLayout(group);
    // 5 px above and below the payment group; its two parts, the payment row and the commit panel,
    // sit with no gap between them.
    groupLayout->setContentsMargins(0, 5, 0, 5);
    groupLayout->setSpacing(0);

    // The hot buttons and the toggles share one row.
    auto *row = new QWidget(group);
    row->setObjectName(QStringLiteral("LayoutPaymentRow"));
    QHBoxLayout *rowBox = rowLayout(row);
    LayoutPaymentButtons = new QWidget(row);
    LayoutPaymentButtons->setObjectName(QStringLiteral("LayoutPaymentButtons"));
    QHBoxLayout *payBox = rowLayout(LayoutPaymentButtons);
    // The two hot payment buttons start without a caption and hidden; "Meer" is the only payment
    // button shown from the start.
    btnPayment1 = namedButton(QStringLiteral("btnPayment1"), QString(), LayoutPaymentButtons, true);
    btnPayment2 = namedButton(QStringLiteral("btnPayment2"), QString(), LayoutPaymentButtons, true);
    btnPaymentMore = namedButton(QStringLiteral("btnPaymentMore"), QStringLiteral("Meer"), LayoutPaymentButtons, true);
    PaymentTypeGroupSelection = new QButtonGroup(this);
    PaymentTypeGroupSelection->setObjectName(QStringLiteral("PaymentTypeGroupSelection"));
    // Exclusive, so checking one payment button unchecks the other two: at most one payment type
    // is selected.
    PaymentTypeGroupSelection->setExclusive(true);
    for (TTLButton *button : {btnPayment1, btnPayment2, btnPaymentMore}) {
        PaymentTypeGroupSelection->addButton(button);
        payBox->addWidget(button);
    }
    btnPayment1->hide();
    btnPayment2->hide();
    // Both hot buttons share one window handler, which is told which of the two was clicked.
    connect(btnPayment1, &QAbstractButton::clicked, window, [window, this] { window->btnPaymentClick(btnPayment1); });
    connect(btnPayment2, &QAbstractButton::clicked, window, [window, this] { window->btnPaymentClick(btnPayment2); });
    connect(btnPaymentMore, &QAbstractButton::clicked, window, &TfrmMain::btnPaymentMoreClick);

    LayoutOptionButtons = new QWidget(row);
    LayoutOptionButtons->setObjectName(QStringLiteral("LayoutOptionButtons"));
    QHBoxLayout *optionBox = rowLayout(LayoutOptionButtons);
    cbPrint = namedButton(QStringLiteral("cbPrint"), QStringLiteral("Print"), LayoutOptionButtons, true);
    cbSendMail = namedButton(QStringLiteral("cbSendMail"), QStringLiteral("E-mail"), LayoutOptionButtons, true);
    // The language button is not checkable, unlike the other toggles in the row.
    btnLangETicket = namedButton(QStringLiteral("btnLangETicket"), QStringLiteral("L"), LayoutOptionButtons, false,
                                 TTLButtonType::btToolButtonSmall);
    cbTest = namedButton(QStringLiteral("cbTest"), QStringLiteral("Test"), LayoutOptionButtons, true);
    cbPrintAddress = namedButton(QStringLiteral("cbPrintAddress"), QStringLiteral("Adres"), LayoutOptionButtons, true);
    for (TTLButton *button : {cbPrint, cbSendMail, btnLangETicket, cbTest, cbPrintAddress})
        optionBox->addWidget(button);
    cbPrintAddress->hide();
    cbTest->hide();
    connect(cbPrint, &QAbstractButton::clicked, window, &TfrmMain::cbPrintClick);
    connect(cbSendMail, &QAbstractButton::clicked, window, &TfrmMain::cbSendMailClick);
    connect(btnLangETicket, &QAbstractButton::clicked, window, &TfrmMain::btnLangETicketClick);

    rowBox->addWidget(LayoutPaymentButtons);
    // Payment buttons at the left, toggles at the right, with the stretch taking what is left
    // between them.
    rowBox->addStretch(1);
    rowBox->addWidget(LayoutOptionButtons);
    groupLayout->addWidget(row);
    // Kept so ArrangePaymentRow can measure the row and switch its direction between one line and
    // two.
    fPaymentRow = row;
    fPaymentRowBox = rowBox;
    // Each line is as high as the row of the one-line layout, its buttons in the middle.
    LayoutPaymentButtons->setFixedHeight(50);
    LayoutOptionButtons->setFixedHeight(50);
    // Watching each button as well as the containers makes a shown, hidden or resized button
    // trigger a rearrange.
    QList<QWidget *> watched{row, LayoutPaymentButtons, LayoutOptionButtons};
    for (TTLButton *button : {btnPayment1, btnPayment2, btnPaymentMore, cbPrint, cbSendMail, btnLangETicket, cbTest,
                              cbPrintAddress})
        watched.append(button);
    new TPaymentRowWatcher(this, window, watched);

    PanelButtonsPayment = new QWidget(group);
    PanelButtonsPayment->setObjectName(QStringLiteral("PanelButtonsPayment"));
    // TControlLinesLayout supplies LineCount, which ArrangePaymentRow uses to know how many lines
    // the commit buttons take at the panel's width.
    auto *buttonsBox = new TControlLinesLayout(PanelButtonsPayment);
    buttonsBox->setContentsMargins(0, 0, 0, 0);
    buttonsBox->setSpacing(6);
    fCommitButtonsBox = buttonsBox;
    btnBookBackOrderItems = namedButton(QStringLiteral("btnBookBackOrderItems"), QStringLiteral("Terugboeken"),
                                        PanelButtonsPayment, false, TTLButtonType::btLargeButton);
    lblBookbackCount = countBadge(QStringLiteral("lblBookbackCount"), btnBookBackOrderItems);
    // The book-back dialog comes with its own work; until then there is nothing to open.
    btnDoTakePartialOrder = namedButton(QStringLiteral("btnDoTakePartialOrder"), QStringLiteral("Afhalen"),
                                        PanelButtonsPayment, false, TTLButtonType::btLargeButton);
    lblPartialOrder = countBadge(QStringLiteral("lblPartialOrder"), btnDoTakePartialOrder);
    btnCommitOrder = namedButton(QStringLiteral("btnCommitOrder"), QStringLiteral("Betaald"), PanelButtonsPayment,
                                 false, TTLButtonType::btLargeButton);
    lblCount = countBadge(QStringLiteral("lblCount"), btnCommitOrder);
    // Book-back stays at the left; the stretch pushes pick-up and commit to the right edge.
    buttonsBox->addWidget(btnBookBackOrderItems);
    buttonsBox->addStretch();
    buttonsBox->addWidget(btnDoTakePartialOrder);
    buttonsBox->addWidget(btnCommitOrder);
    connect(btnCommitOrder, &QAbstractButton::clicked, window, &TfrmMain::btnCommitOrderClick);
    connect(btnBookBackOrderItems, &QAbstractButton::clicked, window, &TfrmMain::btnBookBackOrderItemsClick);
    connect(btnDoTakePartialOrder, &QAbstractButton::clicked, window, &TfrmMain::btnDoTakePartialOrderClick);
    groupLayout->addWidget(PanelButtonsPayment);
    // A second watcher for the commit panel, so its width or its buttons' visibility also
    // rearranges and updates the line count.
    new TPaymentRowWatcher(this, window, {PanelButtonsPayment, btnBookBackOrderItems, btnDoTakePartialOrder, btnCommitOrder});
}

void TSaleScreenControls::BuildEmailLanguagePopup(TfrmMain *window)
{
    // A Popup-flagged frame closes when the user clicks outside it.
    PopupEMailLangSelection = new QFrame(window, Qt::Popup);
    PopupEMailLangSelection->setObjectName(QStringLiteral("PopupEMailLangSelection"));
    TPopupKeys::Install(PopupEMailLangSelection);
    auto *layout = new QVBoxLayout(PopupEMailLangSelection);
    layout->setContentsMargins(4, 4, 4, 4);
    emailLangSel = new QButtonGroup(this);
    emailLangSel->setObjectName(QStringLiteral("emailLangSel"));
    emailLangSel->setExclusive(true);
    const struct {
        const char *name;
        const char *text;
    } languages[] = {{"btnEmailDutch", "Nederlands"}, {"btnEmailEnglish", "Engels"}, {"btnEmailGerman", "Duits"},
                     {"btnEmailFrench", "Frans"}, {"btnEmailSpanish", "Spaans"}};
    // Must match languages entry for entry and in order: tag indexes both, so each button lands in
    // its own field.
    TTLButton **fields[] = {&btnEmailDutch, &btnEmailEnglish, &btnEmailGerman, &btnEmailFrench, &btnEmailSpanish};
    int tag = 0;
    for (const auto &language : languages) {
        TTLButton *button = namedButton(QString::fromLatin1(language.name), QString::fromLatin1(language.text),
                                        PopupEMailLangSelection, true);
        *fields[tag] = button;
        // The tag is also the button's id in the group: 0 Dutch through 4 Spanish, the number
        // idClicked hands to btnEmailLanguageClick.
        emailLangSel->addButton(button, tag++);
        layout->addWidget(button);
    }
    connect(emailLangSel, &QButtonGroup::idClicked, window, &TfrmMain::btnEmailLanguageClick);
    PopupEMailLangSelection->hide();
}

bool TSaleScreenControls::ArrangePaymentRow()
{
    // A row not on screen has no width of its own yet; it is arranged when it shows.
    bool changed = false;
    if (PanelButtonsPayment && PanelButtonsPayment->isVisible()) {
        // At least one line, even if the layout reports none for the current width.
        const int commitLines = std::max(1, fCommitButtonsBox->LineCount(PanelButtonsPayment->width()));
        changed = commitLines != fCommitButtonLines;
        fCommitButtonLines = commitLines;
    }
    // The guard stops re-entry: the fixed widths and direction set below raise resize and layout
    // events on watched widgets, which call back into this method while it is still running.
    if (fArrangingPaymentRow || !fPaymentRow || !fPaymentRow->isVisible())
        return changed;
    fArrangingPaymentRow = true;
    // Hidden means hidden by its own flag: the page may not be on screen.
    const auto shownIn = [](const QWidget *group, std::initializer_list<TTLButton *> buttons) {
        QList<TTLButton *> shown;
        // A hidden container contributes no buttons, so a hidden toggle group yields an empty
        // toggle list and the hot buttons are planned alone.
        if (!group->isHidden())
            for (TTLButton *button : buttons)
                if (!button->isHidden())
                    shown.append(button);
        return shown;
    };
    const QList<TTLButton *> hot = shownIn(LayoutPaymentButtons, {btnPayment1, btnPayment2, btnPaymentMore});
    const QList<TTLButton *> toggles =
        shownIn(LayoutOptionButtons, {cbPrint, cbSendMail, btnLangETicket, cbTest, cbPrintAddress});
    QList<TRowButton> hotRow;
    for (TTLButton *button : hot)
        hotRow.append(rowButton(button));
    QList<TRowButton> toggleRow;
    for (TTLButton *button : toggles)
        toggleRow.append(rowButton(button));
    const QMargins margins = fPaymentRowBox->contentsMargins();
    // Both margins of the row's layout are zero, so the room is the row's full width; a 600 px row
    // gives 600.
    const int room = fPaymentRow->width() - margins.left() - margins.right();
    const TPaymentRowPlan plan = PaymentRowPlan(room, fPaymentRowBox->spacing(), hotRow, toggleRow);
    for (int i = 0; i < hot.size(); ++i)
        hot[i]->setFixedWidth(plan.HotWidths.value(i, hot[i]->width()));
    for (int i = 0; i < toggles.size(); ++i)
        toggles[i]->setFixedWidth(plan.ToggleWidths.value(i, toggles[i]->width()));
    // Two lines stack the button group above the toggle group; any other line count keeps them
    // side by side.
    const auto direction = plan.Lines == 2 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Direction and alignment are only touched when the line count actually flips, which avoids a
    // new layout request on every call.
    if (fPaymentRowBox->direction() != direction) {
        fPaymentRowBox->setDirection(direction);
        // One under the other, both lines start at the left.
        const Qt::Alignment align = plan.Lines == 2 ? Qt::AlignLeft : Qt::Alignment();
        fPaymentRowBox->setAlignment(LayoutPaymentButtons, align);
        fPaymentRowBox->setAlignment(LayoutOptionButtons, align);
    }
    // The result is true if the commit buttons' or the payment row's line count changed since the
    // last call.
    changed = changed || plan.Lines != fPaymentRowLines;
    fPaymentRowLines = plan.Lines;
    fArrangingPaymentRow = false;
    return changed;
}

bool TSaleScreenControls::LanguageChoiceOffered() const
{
    // True when any language besides Dutch is not hidden by its own flag; the Dutch button is not
    // counted, so Dutch alone means no choice is offered.
    return !btnEmailEnglish->isHidden() || !btnEmailGerman->isHidden() || !btnEmailFrench->isHidden()
        || !btnEmailSpanish->isHidden();
}
