#include "sales/uFrameTicketTypes.h"
#include "ui/TextLines.h"

#include "ui/WidgetHelpers.h"
#include "ui/PopupKeys.h"
#include "sales/SaleScreenRules.h"

#include "ui/TLGrids.h"
#include "ui/TLComponents.h"
#include "core/uCommon.h"
#include "core/uDmHelper.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"

#include <QButtonGroup>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int TicketTypeButtonHeight = 50;
constexpr int ListButtonHeight = 50;
// Inside a ticket-type button: the delete button at the left, then the texts.
constexpr int DeleteButtonWidth = 32;
constexpr int InsideLeft = 2;
constexpr int InsideRight = 4;
constexpr int InsideSpacing = 4;
constexpr int BadgePadding = 6;
constexpr qreal TitleSmallestPointSize = 10;
// What of a button's width is no text.
constexpr int ButtonChrome = InsideLeft + DeleteButtonWidth + InsideSpacing + InsideRight;

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ------------------------------------------------------------------------------ TPanelPopup

TPanelPopup::TPanelPopup(const QString &name, QWidget *host)
    : QFrame(host)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(4, 4, 4, 4);
    hide();
    TPopupKeys::Install(this);
}

void TPanelPopup::OpenUnder(QWidget *anchor)
{
    QWidget *host = parentWidget();
    // Measured as the style draws its controls (a touch-sized button is higher than its code
    // asks) and afresh: a control's new minimum reaches nested rows only through activation.
    ensurePolished();
    layout()->activate();
    adjustSize();
    // A child of the panel shows no more than the panel: it never hangs over its edges.
    if (host)
        resize(std::min(width(), host->width()), std::min(height(), host->height()));
    if (anchor && host) {
        QPoint at = anchor->mapTo(host, QPoint(0, anchor->height()));
        at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - width())));
        // Below its anchor it gives up height (its list scrolls) before it covers the anchor.
        const int roomBelow = host->height() - at.y();
        if (roomBelow < height() && roomBelow >= minimumSizeHint().height())
            resize(width(), roomBelow);
        at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - height())));
        move(at);
    }
    show();
    raise();
}

void TPanelPopup::Toggle(QWidget *anchor)
{
    if (isVisible())
        hide();
    else
        OpenUnder(anchor);
}

// ------------------------------------------------------------------------- TFrameButtonList

TFrameButtonList::TFrameButtonList(const QString &groupName, QWidget *parent)
    : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    LayoutTitle = new QWidget(this);
    LayoutTitle->setObjectName(QStringLiteral("LayoutTitle"));
    auto *titleRow = new QHBoxLayout(LayoutTitle);
    lblTitle = new QLabel(LayoutTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    titleRow->addWidget(lblTitle);
    LayoutTitle->hide();
    root->addWidget(LayoutTitle);
    m_column = new QVBoxLayout();
    m_column->setSpacing(2);
    root->addLayout(m_column);
    root->addStretch();
    m_group = new QButtonGroup(this);
    m_group->setObjectName(groupName);
    m_group->setExclusive(true);
}

void TFrameButtonList::SetTitle(const QString &text)
{
    lblTitle->setText(text);
    LayoutTitle->show();
}

bool TFrameButtonList::ButtonsShowTheDataSet() const
{
    const int rows = DataSet && DataSet->isActive() ? DataSet->recordCount() : 0;
    if (rows != fBtnList.size())
        return false;
    const int key = DataSet ? DataSet->fieldIndex(KeyField) : -1;
    const int text = DataSet ? DataSet->fieldIndex(TextField) : -1;
    for (int row = 0; row < rows; ++row) {
        const QToolButton *button = fBtnList.at(row);
        if (button->property("Tag").toInt() != DataSet->valueAt(row, key).toInt()
            || button->text() != DataSet->valueAt(row, text).toString())
            return false;
    }
    return true;
}

void TFrameButtonList::Reset()
{
    // The sale screen resets the list after every add: buttons that already show the rows stay,
    // and only the first is pressed again.
    if (ButtonsShowTheDataSet()) {
        fButtonPressed = fBtnList.isEmpty() ? nullptr : fBtnList.first();
        DoSelectButton();
        return;
    }
    for (QToolButton *button : std::as_const(fBtnList)) {
        m_group->removeButton(button);
        button->hide();
        button->deleteLater();
    }
    fBtnList.clear();
    fButtonPressed = nullptr;
    if (!DataSet || !DataSet->isActive())
        return;
    for (int row = 0; row < DataSet->recordCount(); ++row) {
        auto *button = toolButton(QStringLiteral("btnListItem"), DataSet->valueAt(row, TextField).toString(), this);
        button->setCheckable(true);
        // Never lower than the style's touch minimum: a fixed height below it would leave the
        // button higher than its place in the list.
        button->ensurePolished();
        button->setFixedHeight(std::max(ListButtonHeight, button->minimumHeight()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setProperty("Tag", DataSet->valueAt(row, KeyField).toInt());
        m_group->addButton(button);
        m_column->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { btnButtonClick(button); });
        fBtnList.append(button);
        if (!fButtonPressed)
            fButtonPressed = button;
    }
    DoSelectButton();
}

void TFrameButtonList::DoSelectButton()
{
    if (fButtonPressed)
        fButtonPressed->setChecked(true);
}

void TFrameButtonList::btnButtonClick(QToolButton *button)
{
    if (!DataSet || !DataSet->isActive() || DataSet->isEmpty())
        return;
    fButtonPressed = button;
    const int key = button->property("Tag").toInt();
    DataSet->disableControls();
    DataSet->locate(KeyField, key);
    DataSet->enableControls();
    DoSelectButton();
    if (OnButtonSelect)
        OnButtonSelect(key);
}

// ------------------------------------------------------------------------- TFrameTicketType

TFrameTicketType::TFrameTicketType(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TFrameTicketType"));
    setFixedHeight(TicketTypeButtonHeight);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    btnAddTicketTypes = toolButton(QStringLiteral("btnAddTicketTypes"), QString(), this);
    btnAddTicketTypes->setCheckable(true);
    btnAddTicketTypes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    root->addWidget(btnAddTicketTypes);

    // The labels and the delete button sit inside the add button, as one large touch target:
    // the name with the count over the price, beside the delete button.
    auto *inside = new QGridLayout(btnAddTicketTypes);
    inside->setContentsMargins(InsideLeft, 1, InsideRight, 1);
    inside->setHorizontalSpacing(InsideSpacing);
    inside->setVerticalSpacing(0);
    btnDeleteTicketType = toolButton(QStringLiteral("btnDeleteTicketType"), QStringLiteral("X"), btnAddTicketTypes);
    btnDeleteTicketType->setFixedSize(DeleteButtonWidth, 40);
    inside->addWidget(btnDeleteTicketType, 0, 0, 2, 1, Qt::AlignVCenter);
    lblTitle = new TElidedLabel(btnAddTicketTypes);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // In the narrow panel of the window's minimum size a name is written a little smaller
    // before it is cut.
    lblTitle->SetShrinkToFit(TitleSmallestPointSize);
    lblTitle->installEventFilter(this);
    inside->addWidget(lblTitle, 0, 1, 1, 3);
    PanelPrice = new QFrame(btnAddTicketTypes);
    PanelPrice->setObjectName(QStringLiteral("PanelPrice"));
    PanelPrice->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *badge = new QHBoxLayout(PanelPrice);
    badge->setContentsMargins(BadgePadding, 0, BadgePadding, 0);
    lblCount = new QLabel(PanelPrice);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    badge->addWidget(lblCount);
    // The count is a badge on the delete button's top left corner: the name and the price keep
    // the whole width beside the delete button, also in a narrow panel.
    btnDeleteTicketType->installEventFilter(this);
    lblCurrency = new TElidedLabel(btnAddTicketTypes);
    lblCurrency->setObjectName(QStringLiteral("lblCurrency"));
    lblCurrency->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCurrency->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    inside->addWidget(lblCurrency, 1, 1, 1, 3);
    inside->setColumnStretch(1, 1);
    // A name over two lines takes the height the button grows by.
    inside->setRowStretch(0, 1);
    PanelPrice->hide();
}

void TFrameTicketType::ShowCount(int count)
{
    DetailCount = count;
    lblCount->setText(count >= 1 ? QString::number(count) : QString());
    PanelPrice->setVisible(count >= 1);
    PlaceCountBadge();
}

void TFrameTicketType::PlaceCountBadge()
{
    if (PanelPrice->isHidden())
        return;
    PanelPrice->adjustSize();
    // Above the "X" (which stands in the middle of its button), in the button's top left corner.
    PanelPrice->move(btnDeleteTicketType->geometry().left() - InsideLeft, 0);
    PanelPrice->raise();
}

bool TFrameTicketType::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btnDeleteTicketType && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        PlaceCountBadge();
    if (watched == lblTitle && event->type() == QEvent::Resize)
        FitTitleLines();
    return QFrame::eventFilter(watched, event);
}

QFont TFrameTicketType::SmallestTitleFont(const QWidget *owner)
{
    QFont smallest = owner->font();
    smallest.setPointSizeF(TitleSmallestPointSize);
    return smallest;
}

QFontMetrics TFrameTicketType::SmallestTitleMetrics(const QWidget *owner)
{
    return QFontMetrics(SmallestTitleFont(owner));
}

const TFrameTicketType::TNameMeasure &TFrameTicketType::NameMeasure() const
{
    // A resize of the panel fits every button's name again: the name's measures change only
    // with the name and the font, so they are taken once.
    const QString &name = lblTitle->FullText();
    if (fNameMeasure.Width >= 0 && fNameMeasure.Name == name && fNameMeasure.Font == lblTitle->font())
        return fNameMeasure;
    const QFont smallest = SmallestTitleFont(lblTitle);
    const QFontMetrics metrics(smallest);
    fNameMeasure = {name, lblTitle->font(), metrics.horizontalAdvance(name), LeastWidthOverLines(name, smallest, 2),
                    metrics.lineSpacing()};
    return fNameMeasure;
}

int TFrameTicketType::NameWidthAtSmallest() const
{
    return NameMeasure().Width;
}

int TFrameTicketType::NameLeastWidthOverTwoLines() const
{
    return NameMeasure().TwoLineWidth;
}

void TFrameTicketType::FitTitleLines()
{
    // A name too long for one line even written smaller takes a second line, and the button
    // grows by that line: in a narrow panel a name reads whole rather than cut.
    const TNameMeasure &measure = NameMeasure();
    const bool twoLines = measure.Width > lblTitle->contentsRect().width();
    lblTitle->SetMostLines(twoLines ? 2 : 1);
    setFixedHeight(TicketTypeButtonHeight + (twoLines ? measure.LineSpacing : 0));
    // The button is never narrower than its name needs in its two lines (a long name) or on
    // one (a short one): a panel narrower than that scrolls sideways rather than cut a word.
    const int nameNeeds = measure.Width <= ShortTextWidth ? measure.Width : measure.TwoLineWidth;
    btnAddTicketTypes->setMinimumWidth(ButtonChrome + nameNeeds);
}

// ------------------------------------------------------------------------ TFrameTicketTypes

TFrameTicketTypes::TFrameTicketTypes(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrameTicketTypes"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    BuildToolbar(root);

    m_body = new QWidget(this);
    auto *body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    LayoutGridTicketTypeCategories = new QWidget(this);
    LayoutGridTicketTypeCategories->setObjectName(QStringLiteral("LayoutGridTicketTypeCategories"));
    auto *gridLayout = new QVBoxLayout(LayoutGridTicketTypeCategories);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    GridTicketTypeCategories = new TTLGrid(LayoutGridTicketTypeCategories);
    GridTicketTypeCategories->setObjectName(QStringLiteral("GridTicketTypeCategories"));
    gridLayout->addWidget(GridTicketTypeCategories);
    connect(GridTicketTypeCategories, &TTLGrid::CellClick, this, &TFrameTicketTypes::GridTicketTypeCategoriesCellClick);

    ScrollBoxTicketTypes = new QScrollArea(m_body);
    ScrollBoxTicketTypes->setObjectName(QStringLiteral("ScrollBoxTicketTypes"));
    ScrollBoxTicketTypes->setWidgetResizable(true);
    ScrollBoxTicketTypes->setFocusPolicy(Qt::StrongFocus);
    auto *content = new QWidget(ScrollBoxTicketTypes);
    m_ticketTypeColumn = new QVBoxLayout(content);
    m_ticketTypeColumn->setContentsMargins(0, 0, 0, 0);
    m_ticketTypeColumn->setSpacing(0);
    m_ticketTypeColumn->addStretch();
    ScrollBoxTicketTypes->setWidget(content);
    // The list takes what the categories' column leaves; its own width never keeps the panel
    // from narrowing (a button too narrow cuts its texts with their hints).
    ScrollBoxTicketTypes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    body->addWidget(ScrollBoxTicketTypes);
    root->addWidget(m_body, 1);

    m_ticketTypeGroup = new QButtonGroup(this);
    m_ticketTypeGroup->setObjectName(QStringLiteral("tickettypegroup"));
    m_ticketTypeGroup->setExclusive(true);

    PopupCategory = new TPanelPopup(QStringLiteral("PopupCategory"), this);
    PopupRanks = new TPanelPopup(QStringLiteral("PopupRanks"), this);
    PopupCapacityGroups = new TPanelPopup(QStringLiteral("PopupCapacityGroups"), this);
    fFrameRanks = new TFrameButtonList(QStringLiteral("RankSelGroup"), PopupRanks);
    fFrameRanks->setObjectName(QStringLiteral("fFrameRanks"));
    fFrameRanks->KeyField = QStringLiteral("Id");
    fFrameRanks->TextField = QStringLiteral("Name");
    fFrameRanks->OnButtonSelect = [this](int rankId) { RankSelected(rankId); };
    PopupRanks->Body()->addWidget(fFrameRanks);
    fFrameCapacityGroups = new TFrameButtonList(QStringLiteral("CapSelGroup"), PopupCapacityGroups);
    fFrameCapacityGroups->setObjectName(QStringLiteral("fFrameCapacityGroups"));
    fFrameCapacityGroups->KeyField = QStringLiteral("Id");
    fFrameCapacityGroups->TextField = QStringLiteral("Name");
    fFrameCapacityGroups->OnButtonSelect = [this](int groupId) { CapacityGroupSelected(groupId); };
    PopupCapacityGroups->Body()->addWidget(fFrameCapacityGroups);
    if (dmMain) {
        fFrameRanks->DataSet = dmMain->TableRanks;
        fFrameCapacityGroups->DataSet = dmMain->TableCapacityGroups;
    }
    BuildCountPopup();

    SetCategoryMode(TCategoryMode::TCatModeNone);
}

TFrameTicketTypes::~TFrameTicketTypes()
{
    qDeleteAll(fTicketTypeList);
}

void TFrameTicketTypes::SetToolbarVisible(bool visible)
{
    if (!visible) {
        // An open popup would hang under a button that is gone.
        if (fShownCategoryMode == TCategoryMode::TCatModePopUp && PopupCategory->isVisible())
            LayoutGridTicketTypeCategories->hide();
        PopupCategory->hide();
        PopupRanks->hide();
        PopupCapacityGroups->hide();
        CloseCountPopup();
    }
    LayoutToolbar->setVisible(visible);
}

void TFrameTicketTypes::BuildToolbar(QVBoxLayout *root)
{
    // The row is a widget of its own so hiding it leaves each button's own visibility (the
    // rank and capacity-group rules) as it was for when the row comes back.
    LayoutToolbar = new TTLToolbar(this);
    LayoutToolbar->setObjectName(QStringLiteral("LayoutToolbar"));
    // As high as its touch-high buttons are: the bar's own 50 would cut them.
    LayoutToolbar->setMinimumHeight(0);
    LayoutToolbar->setMaximumHeight(QWIDGETSIZE_MAX);
    LayoutToolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    LayoutToolbar->ContentLayout()->setContentsMargins(0, 0, 0, 0);
    LayoutToolbar->ContentLayout()->setSpacing(6);
    LayoutToolbar->setResponsiveModeText(QStringLiteral("Filters"));
    BtnCategory = toolButton(QStringLiteral("BtnCategory"), QStringLiteral("Categorie"), LayoutToolbar);
    btnRanks = toolButton(QStringLiteral("btnRanks"), QStringLiteral("Rangen"), LayoutToolbar);
    BtnCapacityGroup = toolButton(QStringLiteral("BtnCapacityGroup"), QStringLiteral("Cap. Groep"), LayoutToolbar);
    btnCount = toolButton(QStringLiteral("btnCount"), TicketCountButtonText(1), LayoutToolbar);
    for (QToolButton *button : {BtnCategory, btnRanks, BtnCapacityGroup})
        LayoutToolbar->AddControl(button);
    LayoutToolbar->AddStretch();
    LayoutToolbar->AddControl(btnCount);
    root->addWidget(LayoutToolbar);
    btnRanks->hide();
    BtnCapacityGroup->hide();
    // In a narrow panel the pickers move into the toolbar's drop-down; the count stays in sight.
    LayoutToolbar->AddToResponsiveControls({BtnCategory, btnRanks, BtnCapacityGroup});
    LayoutToolbar->setUseResponsive(true);

    connect(BtnCategory, &QToolButton::clicked, this, [this] {
        if (fShownCategoryMode != TCategoryMode::TCatModePopUp)
            return;
        // The categories show before the popup takes its size from them. A button folded into
        // the toolbar's drop-down leaves with it: the popup then hangs under the toolbar.
        LayoutGridTicketTypeCategories->setVisible(!PopupCategory->isVisible());
        PopupCategory->Toggle(LayoutToolbar->isAncestorOf(BtnCategory) ? static_cast<QWidget *>(BtnCategory)
                                                                        : LayoutToolbar);
    });
    connect(btnRanks, &QToolButton::clicked, this, [this] {
        PopupRanks->Toggle(btnRanks);
        fFrameRanks->DoSelectButton();
    });
    connect(BtnCapacityGroup, &QToolButton::clicked, this, [this] {
        PopupCapacityGroups->Toggle(BtnCapacityGroup);
        fFrameCapacityGroups->DoSelectButton();
    });
    connect(btnCount, &QToolButton::clicked, this, [this] {
        FitAmountBox();
        PopupCount->OpenUnder(btnCount);
        spUserAmount->setFocus();
        spUserAmount->selectAll();
    });
}

void TFrameTicketTypes::BuildCountPopup()
{
    PopupCount = new TPanelPopup(QStringLiteral("PopupCount"), this);
    auto *label = new QLabel(QStringLiteral("Aantal kaarten"), PopupCount);
    PopupCount->Body()->addWidget(label);
    auto *row = new QHBoxLayout();
    btnDown = toolButton(QStringLiteral("btnDown"), QStringLiteral("-"), PopupCount);
    spUserAmount = new QSpinBox(PopupCount);
    spUserAmount->setObjectName(QStringLiteral("spUserAmount"));
    spUserAmount->setRange(1, dmMain ? dmMain->OrderMaxItems() : OrderMaxItemsFor(false));
    spUserAmount->setValue(1);
    // "-" and "+" beside it step the count: the box's own small arrows would only take room.
    spUserAmount->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spUserAmount->setAlignment(Qt::AlignCenter);
    btnUp = toolButton(QStringLiteral("btnUp"), QStringLiteral("+"), PopupCount);
    for (QToolButton *button : {btnDown, btnUp})
        button->setAutoRepeat(true);
    row->addWidget(btnDown);
    row->addWidget(spUserAmount, 1);
    row->addWidget(btnUp);
    PopupCount->Body()->addLayout(row);
    btnCountOk = toolButton(QStringLiteral("btnCountOk"), QStringLiteral("Ok"), PopupCount);
    PopupCount->Body()->addWidget(btnCountOk);

    connect(btnUp, &QToolButton::clicked, spUserAmount, [this] { spUserAmount->stepBy(1); });
    connect(btnDown, &QToolButton::clicked, spUserAmount, [this] { spUserAmount->stepBy(-1); });
    connect(btnCountOk, &QToolButton::clicked, this, &TFrameTicketTypes::CloseCountPopup);
    // The button always tells the count that the next add uses, also while the box is edited.
    connect(spUserAmount, &QSpinBox::valueChanged, this, &TFrameTicketTypes::ShowAmountOnCountButton);
    spUserAmount->installEventFilter(this);
    PopupCount->installEventFilter(this);
}

bool TFrameTicketTypes::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == spUserAmount || watched == PopupCount) && isEnterKey(event)) {
        CloseCountPopup();
        return true;
    }
    if (watched == spUserAmount && event->type() == QEvent::MouseButtonRelease)
        spUserAmount->selectAll();
    return QWidget::eventFilter(watched, event);
}

void TFrameTicketTypes::SetPickerVisible(QToolButton *picker, bool visible)
{
    if (picker->isHidden() != visible)
        return;
    // The pickers come back into the row before one changes, so that the drop-down is made
    // again from the pickers the show has.
    LayoutToolbar->setToolbarMode(TTLToolbarMode::TTLToolbarModeNormal);
    picker->setVisible(visible);
    LayoutToolbar->AddToResponsiveControls({BtnCategory, btnRanks, BtnCapacityGroup});
    LayoutToolbar->DoRealign();
}

void TFrameTicketTypes::CloseCountPopup()
{
    PopupCount->hide();
    ShowAmountOnCountButton();
}

void TFrameTicketTypes::ShowAmountOnCountButton()
{
    btnCount->setText(TicketCountButtonText(spUserAmount->value()));
}

bool TFrameTicketTypes::MemberHas(const char *option) const
{
    return dmMain && MemberOptionOf(dmMain->TableMember, QString::fromLatin1(option));
}

// ------------------------------------------------------------------------------- the count

int TFrameTicketTypes::AmountTickets() const
{
    return spUserAmount->value();
}

void TFrameTicketTypes::SetAmountTickets(int Amount)
{
    spUserAmount->setValue(ClampTicketAmount(Amount, spUserAmount->maximum()));
    ShowAmountOnCountButton();
}

void TFrameTicketTypes::AddAmountTickets(int Amount)
{
    SetAmountTickets(Amount + spUserAmount->value());
}

void TFrameTicketTypes::DoSetFocus()
{
    ScrollBoxTicketTypes->setFocus();
}

// ---------------------------------------------------------------------------------- reset

void TFrameTicketTypes::Reset(bool isHardReset)
{
    if (isHardReset)
        fCurrentRankId = 0;
    ClearTicketTypes();
    fLastTicketTypeIdSelected = 0;
    fLastPrioId = 0;
    GridTicketTypeCategories->LastKeyValue = -1;
    ScrollBoxTicketTypes->verticalScrollBar()->setValue(0);
    HasDeleteButton = false;
    if (!dmMain)
        return;
    spUserAmount->setMaximum(dmMain->OrderMaxItems());
    if (MemberHas("HasRanks") && dmMain->TableRanks->isActive() && !dmMain->TableRanks->isEmpty()) {
        if (isHardReset) {
            dmMain->TableRanks->first();
            InitRankButton();
        }
        dmMain->TicketTypeSetFilter();
    }
}

// --------------------------------------------------------------------------- ticket types

void TFrameTicketTypes::BindTicketTypes()
{
    InitRankButton();
    InitCapacityGroupButton();
    DoBindTicketTypes();
}

void TFrameTicketTypes::ClearTicketTypes()
{
    // A button may be the one whose click led here: it goes once its click is over.
    for (TFrameTicketType *button : std::as_const(fTicketTypeList)) {
        m_ticketTypeGroup->removeButton(button->btnAddTicketTypes);
        m_ticketTypeColumn->removeWidget(button);
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
    fTicketTypeList.clear();
    fShownFaces.clear();
}

void TFrameTicketTypes::DoBindTicketTypes()
{
    if (!dmMain || !dmMain->TableTicketTypes->isActive() || dmMain->TableTicketTypes->isEmpty()) {
        ClearTicketTypes();
        return;
    }
    if (!dmMain->TableOrderDetails->isActive())
        dmMain->TableOrderDetails->open();
    dmMain->FDQueryTicketTypesTotals->close();
    if (MemberHas("HasRanks") && dmMain->TableRanks->isActive() && !dmMain->TableRanks->isEmpty())
        fCurrentRankId = dmMain->TableRanks->asInteger(QStringLiteral("Id"));
    if (!dmMain->OpenTicketTypesTotals(CurrentShowId, fCurrentRankId)) {
        ClearTicketTypes();
        return;
    }

    MemTable *totals = dmMain->FDQueryTicketTypesTotals;
    QList<TTicketTypeButtonFace> faces;
    totals->disableControls();
    const Bookmark kept = totals->bookmark();
    for (totals->first(); !totals->eof(); totals->next()) {
        faces.append({totals->asInteger(QStringLiteral("TicketTypeId")), totals->asInteger(QStringLiteral("Prio")),
                      totals->asString(QStringLiteral("Name")),
                      totals->asCurrency(QStringLiteral("SalePrice")).toDisplayText(),
                      totals->asInteger(QStringLiteral("DetailCount"))});
    }
    if (kept.isValid())
        totals->gotoBookmark(kept);
    totals->enableControls();

    QWidget *content = ScrollBoxTicketTypes->widget();
    if (fTicketTypeList.size() == fShownFaces.size() && TicketTypeButtonsKeepTheirPlaces(fShownFaces, faces)) {
        // After an add or a delete usually only a count moved: the buttons stay, their badges follow.
        for (qsizetype i = 0; i < faces.size(); ++i)
            ShowTicketTypeCount(fTicketTypeList.at(i), faces.at(i).DetailCount);
        SelectLastTicketType();
    } else {
        ClearTicketTypes();
        content->setUpdatesEnabled(false);
        for (const TTicketTypeButtonFace &face : std::as_const(faces))
            AddTicketTypeButton(face);
        content->setUpdatesEnabled(true);
    }
    fShownFaces = faces;
    if (fLastScrollPosition != 0) {
        content->adjustSize();
        ScrollBoxTicketTypes->verticalScrollBar()->setValue(fLastScrollPosition);
    }
    // A wider price than before may leave the categories' column too little room.
    FitCategoriesToWidth();
}

void TFrameTicketTypes::AddTicketTypeButton(const TTicketTypeButtonFace &face)
{
    auto *button = new TFrameTicketType(ScrollBoxTicketTypes->widget());
    button->Tag = face.TicketTypeId;
    button->TagFloat = face.Prio;
    button->lblTitle->SetFullText(face.Name);
    // The labels let the mouse through to the button, so the button carries the hint.
    button->btnAddTicketTypes->setToolTip(face.Name + QLatin1Char('\n') + face.PriceText);
    button->lblCurrency->SetFullText(face.PriceText);
    m_ticketTypeGroup->addButton(button->btnAddTicketTypes);
    // Before the closing stretch, so the buttons stack from the top.
    m_ticketTypeColumn->insertWidget(m_ticketTypeColumn->count() - 1, button);
    fTicketTypeList.append(button);

    if (face.TicketTypeId == fLastTicketTypeIdSelected && face.Prio == fLastPrioId) {
        button->btnAddTicketTypes->setChecked(true);
        button->btnAddTicketTypes->setFocus();
    }
    connect(button->btnAddTicketTypes, &QToolButton::clicked, this, [this, button] { TicketTypeClick(button); });
    // A type without lines keeps its delete button, which then does nothing.
    connect(button->btnDeleteTicketType, &QToolButton::clicked, this, [this, button] {
        if (button->DetailCount >= 1)
            btnDeleteTicketTypesClick(button);
    });
    ShowTicketTypeCount(button, face.DetailCount);
    if (face.Prio > 2)
        button->btnDeleteTicketType->hide();
}

void TFrameTicketTypes::ShowTicketTypeCount(TFrameTicketType *button, int detailCount)
{
    button->ShowCount(detailCount);
}

void TFrameTicketTypes::SelectLastTicketType()
{
    TFrameTicketType *selected = nullptr;
    for (TFrameTicketType *button : std::as_const(fTicketTypeList)) {
        if (button->Tag == fLastTicketTypeIdSelected && button->TagFloat == fLastPrioId)
            selected = button;
    }
    if (selected) {
        selected->btnAddTicketTypes->setChecked(true);
        selected->btnAddTicketTypes->setFocus();
    } else if (QAbstractButton *pressed = m_ticketTypeGroup->checkedButton()) {
        // As a rebuilt panel would: no type pressed.
        m_ticketTypeGroup->setExclusive(false);
        pressed->setChecked(false);
        m_ticketTypeGroup->setExclusive(true);
    }
}

void TFrameTicketTypes::TicketTypeClick(TFrameTicketType *button)
{
    fLastScrollPosition = ScrollBoxTicketTypes->verticalScrollBar()->value();
    fLastTicketTypeIdSelected = button->Tag;
    fLastPrioId = button->TagFloat;
    if (!dmMain || !dmMain->TableTicketTypes->isActive())
        return;
    if (dmMain->TableTicketTypes->locate({QStringLiteral("TicketTypeId"), QStringLiteral("Prio")},
                                        {fLastTicketTypeIdSelected, fLastPrioId})
        && OnAddTicketType)
        OnAddTicketType();
}

void TFrameTicketTypes::btnDeleteTicketTypesClick(TFrameTicketType *button)
{
    const int ticketTypeId = button->Tag;
    const bool isProduct = button->TagFloat == 2;
    if (ticketTypeId == 0 || !dmMain)
        return;
    const int orderItemId =
        OrderItemIdToDelete(*dmMain->TableOrderDetails, CurrentShowId, fCurrentRankId, ticketTypeId, isProduct);
    if (orderItemId != 0 && OnDeleteTicketType)
        OnDeleteTicketType(orderItemId);
}

// --------------------------------------------------------------- ranks and capacity groups

void TFrameTicketTypes::InitRankButton()
{
    if (!MemberHas("HasRanks")) {
        SetPickerVisible(btnRanks, false);
        return;
    }
    MemTable *ranks = dmMain->TableRanks;
    const int rows = ranks->isActive() ? ranks->recordCount() : 0;
    if (RankButtonVisible(true, rows)) {
        btnRanks->setText(ranks->asString(QStringLiteral("Name")));
        SetPickerVisible(btnRanks, true);
        fFrameRanks->Reset();
    } else {
        SetPickerVisible(btnRanks, false);
    }
}

void TFrameTicketTypes::RankSelected(int rankId)
{
    fCurrentRankId = rankId;
    if (rankId != 0 && dmMain && dmMain->TableRanks->locate(QStringLiteral("Id"), rankId))
        btnRanks->setText(dmMain->TableRanks->asString(QStringLiteral("Name")));
    PopupRanks->hide();
    if (dmMain)
        dmMain->TicketTypeSetFilter();
    DoBindTicketTypes();
}

void TFrameTicketTypes::InitCapacityGroupButton()
{
    MemTable *groups = dmMain ? dmMain->TableCapacityGroups : nullptr;
    const int rows = groups && groups->isActive() ? groups->recordCount() : 0;
    if (CapacityGroupButtonVisible(rows)) {
        fFrameCapacityGroups->Reset();
        SetPickerVisible(BtnCapacityGroup, true);
    } else {
        SetPickerVisible(BtnCapacityGroup, false);
    }
}

void TFrameTicketTypes::CapacityGroupSelected(int groupId)
{
    PopupCapacityGroups->hide();
    if (!dmMain)
        return;
    dmMain->HotCapacityGroupId = groupId;
    dmMain->TicketTypeSetFilter();
    DoBindTicketTypes();
}

// ----------------------------------------------------------------------------- categories

void TFrameTicketTypes::SetCategoryMode(TCategoryMode mode)
{
    if (!MemberHas("HasTicketCategories"))
        mode = TCategoryMode::TCatModeNone;
    fCategoryMode = mode;
    PlaceCategories(CategoryModeAtWidth(mode, TicketTypeRoom()));
}

void TFrameTicketTypes::PlaceCategories(TCategoryMode mode)
{
    fShownCategoryMode = mode;
    auto *body = static_cast<QHBoxLayout *>(m_body->layout());
    body->removeWidget(LayoutGridTicketTypeCategories);
    PopupCategory->Body()->removeWidget(LayoutGridTicketTypeCategories);
    switch (mode) {
    case TCategoryMode::TCatModeNone:
        LayoutGridTicketTypeCategories->setParent(this);
        LayoutGridTicketTypeCategories->hide();
        SetPickerVisible(BtnCategory, false);
        break;
    case TCategoryMode::TCatModeLeft:
        LayoutGridTicketTypeCategories->setParent(m_body);
        // A third of the panel, as a bound rather than a fixed width: a fixed width would keep
        // the panel from narrowing below the third of its former width.
        LayoutGridTicketTypeCategories->setMinimumWidth(0);
        LayoutGridTicketTypeCategories->setMaximumWidth(CategoryColumnWidth(width(), CategoriesNeed()));
        LayoutGridTicketTypeCategories->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        body->insertWidget(0, LayoutGridTicketTypeCategories);
        LayoutGridTicketTypeCategories->show();
        SetPickerVisible(BtnCategory, false);
        break;
    case TCategoryMode::TCatModePopUp:
        LayoutGridTicketTypeCategories->setParent(PopupCategory);
        LayoutGridTicketTypeCategories->setMinimumWidth(0);
        LayoutGridTicketTypeCategories->setMaximumWidth(QWIDGETSIZE_MAX);
        PopupCategory->Body()->addWidget(LayoutGridTicketTypeCategories);
        LayoutGridTicketTypeCategories->hide();
        SetPickerVisible(BtnCategory, true);
        break;
    }
    if (mode != TCategoryMode::TCatModeNone)
        PopupCategory->hide();
}

TTicketTypeRoom TFrameTicketTypes::TicketTypeRoom() const
{
    TTicketTypeRoom room;
    room.PanelWidth = width();
    // The list keeps room for its scroll bar, so a longer list does not change the decision.
    room.Beside = m_body->layout()->spacing() + 2 * ScrollBoxTicketTypes->frameWidth()
        + ScrollBoxTicketTypes->verticalScrollBar()->sizeHint().width();
    room.Chrome = ButtonChrome;
    // Without ticket types (yet) a usual price and name stand in, so that the panel does not
    // change its layout when the show's types arrive.
    const QFontMetrics metrics = fontMetrics();
    room.PriceNeeds = metrics.horizontalAdvance(Currency::fromCents(9999).toDisplayText());
    // A short name reads whole when it fits in the smallest size its button writes it in; a
    // long one when its two lines do.
    int nameNeeds = TFrameTicketType::SmallestTitleMetrics(this).horizontalAdvance(QStringLiteral("Volwassene"));
    for (const TFrameTicketType *button : fTicketTypeList) {
        // A long name reads whole over its two lines: their width, its longest word whole.
        const int width = button->NameWidthAtSmallest();
        nameNeeds = std::max(nameNeeds, width <= ShortTextWidth ? width : button->NameLeastWidthOverTwoLines());
        room.PriceNeeds =
            std::max(room.PriceNeeds, button->lblCurrency->fontMetrics().horizontalAdvance(button->lblCurrency->FullText()));
    }
    // The count badge stands on the delete button's corner and takes none of the name's room.
    room.NameNeeds = nameNeeds;
    room.CategoriesNeed = CategoriesNeed();
    return room;
}

int TFrameTicketTypes::CategoriesNeed() const
{
    // The names' column (the first holds the hidden id), within the grid's frame and beside
    // its scroll bar when the rows do not all show.
    const int column = GridTicketTypeCategories->ColumnCount() - 1;
    if (column < 0)
        return 0;
    const QScrollBar *bar = GridTicketTypeCategories->verticalScrollBar();
    return GridTicketTypeCategories->ColumnTextWidth(column) + 2 * GridTicketTypeCategories->frameWidth()
        + (bar->isVisible() ? bar->width() : 0);
}

void TFrameTicketTypes::FitCategoriesToWidth()
{
    const TCategoryMode shown = CategoryModeAtWidth(fCategoryMode, TicketTypeRoom());
    if (shown != fShownCategoryMode)
        PlaceCategories(shown);
    else if (shown == TCategoryMode::TCatModeLeft)
        LayoutGridTicketTypeCategories->setMaximumWidth(CategoryColumnWidth(width(), CategoriesNeed()));
}

void TFrameTicketTypes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitCategoriesToWidth();
}

void TFrameTicketTypes::ShowTicketsCategory()
{
    if (MemberHas("HasTicketCategories")) {
        fAmountBoxWidth = std::min(GridTicketTypeCategories->width(), 300);
        FitAmountBox();
    }
}

void TFrameTicketTypes::FitAmountBox()
{
    // The box is as wide as the categories grid (when the member has categories), but never so
    // wide that "-" and "+" beside it leave this column: it keeps room for three digits.
    const int leastWidth = spUserAmount->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 24;
    const QMargins margins = PopupCount->Body()->contentsMargins();
    const int room = width() - margins.left() - margins.right() - 2 * PopupCount->frameWidth()
                     - btnDown->minimumSizeHint().width() - btnUp->minimumSizeHint().width()
                     - 2 * std::max(0, PopupCount->Body()->spacing());
    spUserAmount->setMinimumWidth(std::max(leastWidth, std::min(fAmountBoxWidth, room)));
}

void TFrameTicketTypes::HideTicketsCategory()
{
    SetCategoryMode(TCategoryMode::TCatModeNone);
}

void TFrameTicketTypes::InitCategoryMode(bool isTickets)
{
    if (!MemberHas("HasTicketCategories")) {
        SetCategoryMode(TCategoryMode::TCatModeNone);
        return;
    }
    GridTicketTypeCategories->setFilterDropDown(false);
    const int setting = dmHelper && dmHelper->TableSettings->isActive()
                            ? dmHelper->TableSettings->asInteger(QStringLiteral("CategoryViewMode"))
                            : 0;
    SetCategoryMode(isTickets ? CategoryModeFromSetting(setting) : TCategoryMode::TCatModeNone);
    GridTicketTypeCategories->setSortingOn(false);
    TTLGridBindOptions options = AppSettingsBindOptions();
    options.MinColumnWidth = 50;
    options.StretchLastColumn = true;
    TTLGridField id;
    id.FieldName = QStringLiteral("Id");
    TTLGridField name;
    name.FieldName = QStringLiteral("Name");
    name.DisplayLabel = QStringLiteral("Categorie");
    options.Fields = {id, name};
    GridTicketTypeCategories->BindGrid(dmMain->TableTicketCategories, options);
    // The first column holds the category id that a click reads; the cashier needs no sight of it.
    GridTicketTypeCategories->SetFieldHidden(QStringLiteral("Id"), true);
}

void TFrameTicketTypes::GridTicketTypeCategoriesCellClick(int column, int row)
{
    if (!dmMain || !dmMain->TableTicketCategories->isActive() || dmMain->TableTicketCategories->isEmpty())
        return;
    const std::optional<int> categoryId = StrictInteger(GridTicketTypeCategories->CellText(0, row));
    if (!categoryId)
        return;
    CurrentCategoryId = *categoryId;
    dmMain->SetCurrentCategoryIdInTable();
    // As the rank and capacity-group popups do: once chosen, the popup makes way for the types.
    if (fShownCategoryMode == TCategoryMode::TCatModePopUp && PopupCategory->isVisible()) {
        PopupCategory->hide();
        LayoutGridTicketTypeCategories->hide();
    }
    if (OnCategoryClick)
        OnCategoryClick();
}

void TFrameTicketTypes::SetCategoryOfTicketTypeId(int TicketTypeId)
{
    if (!dmMain)
        return;
    MemTable *types = dmMain->TableTicketTypes;
    if (!types->isActive() || types->isEmpty() || !dmMain->TableTicketCategories->isActive())
        return;
    types->disableControls();
    const bool wasFiltered = types->filtered();
    types->setFiltered(false);
    int categoryId = 0;
    if (types->locate(QStringLiteral("TicketTypeId"), TicketTypeId))
        categoryId = FirstCategoryIdOf(types->asString(QStringLiteral("TicketTypeCategoryIds")));
    types->setFiltered(wasFiltered);
    types->enableControls();
    if (categoryId <= 0)
        return;
    CurrentCategoryId = categoryId;
    dmMain->SetCurrentCategoryIdInTable();
    if (OnCategoryClick)
        OnCategoryClick();
    for (int row = 0; row < GridTicketTypeCategories->RowCount(); ++row) {
        if (StrictInteger(GridTicketTypeCategories->CellText(0, row)) == categoryId) {
            GridTicketTypeCategories->SelectRow(row);
            break;
        }
    }
}
