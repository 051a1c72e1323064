/*
 * Builds the payment legend: a fixed block of seat-state swatches, then a scrollable column of
 * payment-type swatches, each row a coloured box beside a name. The constructor only lays out
 * empty containers. The rows are added on the first showEvent, guarded by fFilled, so dmMain's
 * payment types and colours are read when the dialog first appears and a later show adds no
 * duplicates.
 */
#include "sales/uFormLegend.h"

#include "ui/TLComponents.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "sales/Seatmap.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmLegend::TfrmLegend(QWidget *parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmLegend"));
    SetCaption(QStringLiteral("Legenda betaalwijzen"));
    resize(380, 560);
    btnNo->hide();
    auto *column = new QVBoxLayout(LayoutContent);
    LayoutStandard = new QWidget(LayoutContent);
    LayoutStandard->setObjectName(QStringLiteral("LayoutStandard"));
    // The layout is attached here and reached later through LayoutStandard->layout() in showEvent.
    new QVBoxLayout(LayoutStandard);
    column->addWidget(LayoutStandard);
    auto *caption = new QLabel(QStringLiteral("Betaalwijzen"), LayoutContent);
    caption->setObjectName(QStringLiteral("lblPaymentTypes"));
    column->addWidget(caption);
    auto *scroll = new QScrollArea(LayoutContent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    VertScrollBoxPaymentTypes = new QWidget(scroll);
    VertScrollBoxPaymentTypes->setObjectName(QStringLiteral("VertScrollBoxPaymentTypes"));
    auto *rows = new QVBoxLayout(VertScrollBoxPaymentTypes);
    rows->setContentsMargins(0, 0, 0, 0);
    // A trailing stretch keeps the rows packed at the top; showEvent inserts each row before it.
    rows->addStretch(1);
    scroll->setWidget(VertScrollBoxPaymentTypes);
    column->addWidget(scroll, 1);
}

QList<TfrmLegend::TSwatch> TfrmLegend::StandardSwatches()
{
    return {{QStringLiteral("Zelf gelocked"), SeatColors::OwnLock},
            {QStringLiteral("Zelfde transactie"), SeatColors::SameOrder},
            {QStringLiteral("Geblokkeerd"), SeatColors::Blocked},
            {QStringLiteral("Geselecteerd"), SeatColors::Selected},
            {QStringLiteral("Bezet"), SeatColors::Sold},
            {QStringLiteral("Ander gelocked"), SeatColors::OtherLock},
            {QStringLiteral("Gescand"), SeatColors::Scanned}};
}

// Empty without dmMain. Types come in the table's row order, and a type with no colour in
// PaymentColors gets 0. The several-payments swatch is added only when its key has a colour.
QList<TfrmLegend::TSwatch> TfrmLegend::PaymentTypeSwatches()
{
    QList<TSwatch> swatches;
    if (!dmMain)
        return swatches;
    MemTable *types = dmMain->TablePaymentTypes;
    if (types && types->isActive()) {
        for (int row = 0; row < types->recordCount(); ++row) {
            const int id = types->valueAt(row, QStringLiteral("id")).toInt();
            swatches.append({types->valueAt(row, QStringLiteral("name")).toString(), dmMain->PaymentColors.value(id, 0)});
        }
    }
    // Seats of orders paid in parts have a colour of their own; without this row the cashier
    // could not read it.
    if (dmMain->PaymentColors.contains(SeveralPaymentTypesKey))
        swatches.append({QStringLiteral("Meerdere betaalwijzen"), dmMain->PaymentColors.value(SeveralPaymentTypesKey)});
    return swatches;
}

QWidget *TfrmLegend::SwatchRow(const TSwatch &swatch, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("LayoutTemplate"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(2, 2, 2, 2);
    auto *color = new QFrame(row);
    color->setObjectName(QStringLiteral("rectTemplateColor"));
    color->setFixedSize(22, 16);
    // Color is read as ARGB, so 0xFF00FF00 becomes rgba(0, 255, 0, 255), and the default 0 becomes
    // a fully transparent box.
    const QColor c = QColor::fromRgba(swatch.Color);
    color->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4); border: 1px solid #808080;")
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue())
                             .arg(c.alpha()));
    auto *name = new QLabel(swatch.Name, row);
    name->setObjectName(QStringLiteral("LblTemplateName"));
    line->addWidget(color);
    line->addWidget(name, 1);
    return row;
}

void TfrmLegend::showEvent(QShowEvent *event)
{
    if (!fFilled) {
        fFilled = true;
        for (const TSwatch &swatch : StandardSwatches())
            LayoutStandard->layout()->addWidget(SwatchRow(swatch, LayoutStandard));
        // The constructor gave this widget a QVBoxLayout, which the cast relies on.
        auto *rows = static_cast<QVBoxLayout *>(VertScrollBoxPaymentTypes->layout());
        for (const TSwatch &swatch : PaymentTypeSwatches()) {
            QWidget *row = SwatchRow(swatch, VertScrollBoxPaymentTypes);
            // count() - 1 is the stretch's position, so each new row lands after the previous ones
            // and above the stretch.
            rows->insertWidget(rows->count() - 1, row);
            // Keeps the payment rows in display order.
            fPaymenTypeList.append(row);
        }
    }
    // The base showEvent runs after the rows exist.
    TDialogBase::showEvent(event);
}
