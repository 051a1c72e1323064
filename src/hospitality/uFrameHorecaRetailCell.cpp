#include "hospitality/uFrameHorecaRetailCell.h"

#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "ui/WidgetHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *AvailableFill = "#2BB910";
constexpr const char *SoldOutFill = "#FF2D2D";

} // namespace

TframeHorecaRetailCell::TframeHorecaRetailCell(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("rectBackGround"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    // The whole cell is one button; the texts lie on it and let the touches through.
    btnShopProductTemplate = new QPushButton(this);
    btnShopProductTemplate->setObjectName(QStringLiteral("btnShopProductTemplate"));
    btnShopProductTemplate->setFlat(true);
    btnShopProductTemplate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(btnShopProductTemplate, 0, 0);

    auto *texts = new QWidget(this);
    texts->setObjectName(QStringLiteral("cellTexts"));
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    lblShopProductTitle = new QLabel(texts);
    lblShopProductTitle->setWordWrap(true);
    lblShopProductTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblShopProductTitle->setMinimumHeight(40);
    column->addWidget(lblShopProductTitle, 1);
    // Stock over price at the right of the bottom line, beside the room the minus button takes
    // while the product is in the order. The room is kept whether or not the minus shows, and
    // the cell is never narrower than the room and the figures whole: a product put in the order
    // moves nothing, and a row of cells wider than the window scrolls sideways.
    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(0);
    fMinusRoom = new QWidget(texts);
    fMinusRoom->setObjectName(QStringLiteral("minusRoom"));
    fMinusRoom->setFixedWidth(MinusButtonSize);
    bottom->addWidget(fMinusRoom);
    auto *figures = new QVBoxLayout();
    figures->setSpacing(0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblShopProductCapacity = new TElidedLabel(texts);
    lblShopProductCapacity->setFont(small);
    lblShopProductCapacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMatrixShopProductPrice = new TElidedLabel(texts);
    lblMatrixShopProductPrice->setFont(small);
    lblMatrixShopProductPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (TElidedLabel *figure : {lblShopProductCapacity, lblMatrixShopProductPrice})
        figure->SetWholeUpTo(ShortTextWidth);
    figures->addWidget(lblShopProductCapacity);
    figures->addWidget(lblMatrixShopProductPrice);
    bottom->addLayout(figures, 1);
    column->addLayout(bottom);
    grid->addWidget(texts, 0, 0);

    // The count stands over the minus button, beside the figures and below the name, so it
    // never covers a text of the cell.
    auto *badgeHolder = new QWidget(this);
    badgeHolder->setObjectName(QStringLiteral("badgeHolder"));
    badgeHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *holder = new QVBoxLayout(badgeHolder);
    holder->setContentsMargins(4, 0, 0, MinusButtonSize + 2);
    PanelPrice = new QFrame(badgeHolder);
    PanelPrice->setObjectName(QStringLiteral("PanelPrice"));
    auto *badge = new QHBoxLayout(PanelPrice);
    badge->setContentsMargins(6, 2, 6, 2);
    lblCount = new QLabel(PanelPrice);
    badge->addWidget(lblCount);
    holder->addWidget(PanelPrice);
    grid->addWidget(badgeHolder, 0, 0, Qt::AlignLeft | Qt::AlignBottom);

    btnMinus = new QPushButton(QStringLiteral("−"), this);
    btnMinus->setObjectName(QStringLiteral("btnMinus"));
    btnMinus->setFixedSize(MinusButtonSize, MinusButtonSize);
    grid->addWidget(btnMinus, 0, 0, Qt::AlignLeft | Qt::AlignBottom);

    ApplyStyle();
    connect(btnShopProductTemplate, &QPushButton::clicked, this, [this] {
        if (OnProductClick)
            OnProductClick(TicketTypeId);
    });
    connect(btnMinus, &QPushButton::clicked, this, [this] {
        if (OnMinusClick)
            OnMinusClick(TicketTypeId);
    });
    SetCount(0);
}

void TframeHorecaRetailCell::SetCount(int count)
{
    PanelPrice->setVisible(count > 0);
    lblCount->setText(QString::number(count));
    btnMinus->setVisible(count > 0);
}

void TframeHorecaRetailCell::Bind(const MemTable &totals)
{
    SetCount(totals.asInteger(QStringLiteral("DetailCount")));
    lblShopProductTitle->setText(totals.asString(QStringLiteral("Name")).trimmed());
    lblShopProductCapacity->setText(totals.asString(QStringLiteral("FormattedCapacity")));
    lblMatrixShopProductPrice->setText(totals.asCurrency(QStringLiteral("SalePrice")).toDisplayText());
    fAvailable = totals.asInteger(QStringLiteral("Capacity")) > 0 || totals.asBoolean(QStringLiteral("CapacityIsUnlimited"));
    ApplyStyle();
    TicketTypeId = totals.asInteger(QStringLiteral("TicketTypeId"));
}

void TframeHorecaRetailCell::ApplyStyle()
{
    // The product button lies over the whole cell: it must not paint over the cell's colour,
    // which tells the bartender whether the product can be sold.
    // The style of the window paints every plain widget: the layers over the cell stay clear.
    setStyleSheet(QStringLiteral("#rectBackGround { background: %1; border-radius: 3px; } "
                                 "QLabel { color: whitesmoke; background: transparent; } "
                                 "#cellTexts, #minusRoom, #badgeHolder { background: transparent; } "
                                 "#btnShopProductTemplate { background: transparent; border: none; } "
                                 "#btnShopProductTemplate:pressed { background: rgba(0, 0, 0, 60); } "
                                 "#btnMinus { padding: 0; min-width: 40px; max-width: 40px; min-height: 40px; max-height: 40px; } "
                                 "#PanelPrice { background: #303030; border-radius: 8px; }")
                      .arg(QLatin1String(fAvailable ? AvailableFill : SoldOutFill)));
}
