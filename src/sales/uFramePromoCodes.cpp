/*
 * Shows the promo codes applied to the order in a grid, under a title and a close button. The
 * close button only calls CustomDoClose when one is set, so closing is left to the owner. The grid
 * is bound to the data module's promo-code table at construction and again each time the frame is
 * shown. Without a data module, binding is skipped and the grid stays empty.
 */
#include "sales/uFramePromoCodes.h"

#include "ui/TLGrids.h"
#include "core/uDmMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int TillRowHeight = 36;

// Builds a grid column for one field. An empty label, as the Code column uses, is passed through
// unchanged.
TTLGridField column(const QString &field, const QString &label)
{
    TTLGridField f;
    f.FieldName = field;
    f.DisplayLabel = label;
    return f;
}

} // namespace

TFramePromoCodes::TFramePromoCodes(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFramePromoCodes"));
    auto *root = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout();
    lblTitle = new QLabel(QStringLiteral("Geldige gevalideerde actiecode(s)"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    titleRow->addWidget(lblTitle, 1);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("X"));
    titleRow->addWidget(btnClose);
    root->addLayout(titleRow);
    GridPromoCodes = new TTLGrid(this);
    GridPromoCodes->setObjectName(QStringLiteral("GridPromoCodes"));
    GridPromoCodes->verticalHeader()->setDefaultSectionSize(TillRowHeight);
    root->addWidget(GridPromoCodes, 1);
    connect(btnClose, &QToolButton::clicked, this, [this] {
        if (CustomDoClose)
            CustomDoClose();
    });
    Bind();
}

void TFramePromoCodes::Bind()
{
    if (!dmMain)
        return;
    // Starts from the application's grid settings and limits the grid to these three fields, in
    // this order.
    TTLGridBindOptions options = AppSettingsBindOptions();
    options.Fields = {column(QStringLiteral("Name"), QStringLiteral("Naam")), column(QStringLiteral("Code"), QString()),
                      column(QStringLiteral("IsUnique"), QStringLiteral("Is uniek"))};
    GridPromoCodes->BindGrid(dmMain->TablePromoCodes, options);
}

void TFramePromoCodes::showEvent(QShowEvent *event)
{
    // The base show handling runs first, then the grid is bound again to pick up the current
    // table.
    QWidget::showEvent(event);
    Bind();
}
