#include "hospitality/uFrameHorecaRetailCell.h"

#include "platform/Currency.h"
#include "platform/MemTable.h"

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
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(6, 4, 6, 4);
    lblShopProductTitle = new QLabel(texts);
    lblShopProductTitle->setWordWrap(true);
    lblShopProductTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblShopProductTitle->setMinimumHeight(40);
    column->addWidget(lblShopProductTitle, 1);
    auto *bottom = new QHBoxLayout();
    lblShopProductCapacity = new QLabel(texts);
    lblMatrixShopProductPrice = new QLabel(texts);
    lblMatrixShopProductPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addSpacing(40);
    bottom->addWidget(lblShopProductCapacity);
    bottom->addStretch();
    bottom->addWidget(lblMatrixShopProductPrice);
    column->addLayout(bottom);
    grid->addWidget(texts, 0, 0);

    PanelPrice = new QFrame(this);
    PanelPrice->setObjectName(QStringLiteral("PanelPrice"));
    PanelPrice->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *badge = new QHBoxLayout(PanelPrice);
    badge->setContentsMargins(6, 2, 6, 2);
    lblCount = new QLabel(PanelPrice);
    badge->addWidget(lblCount);
    grid->addWidget(PanelPrice, 0, 0, Qt::AlignRight | Qt::AlignTop);

    btnMinus = new QPushButton(QStringLiteral("−"), this);
    btnMinus->setObjectName(QStringLiteral("btnMinus"));
    btnMinus->setFixedSize(40, 40);
    grid->addWidget(btnMinus, 0, 0, Qt::AlignLeft | Qt::AlignBottom);

    setStyleSheet(QStringLiteral("QLabel { color: whitesmoke; } #PanelPrice { background: #303030; border-radius: 8px; }"));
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
    setStyleSheet(QStringLiteral("#rectBackGround { background: %1; border-radius: 3px; } QLabel { color: whitesmoke; } "
                                 "#PanelPrice { background: #303030; border-radius: 8px; }")
                      .arg(QLatin1String(fAvailable ? AvailableFill : SoldOutFill)));
    TicketTypeId = totals.asInteger(QStringLiteral("TicketTypeId"));
}
