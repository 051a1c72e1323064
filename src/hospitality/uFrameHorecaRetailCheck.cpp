/*
 * Builds the card of one running check as a single button holding a three-row grid of labels that
 * cut long texts, fills it from one row of a checks table, and passes the stored transaction id to
 * the owner's GotoOrder callback when touched. Bind copies every text out of the table, so
 * TransactionId is the only state the click needs. A click before Bind sends the default 0, and a
 * card with no GotoOrder set ignores the touch.
 */
#include "hospitality/uFrameHorecaRetailCheck.h"

#include "hospitality/HorecaRetailRules.h"
#include "platform/MemTable.h"
#include "ui/WidgetHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain labels keep the normal text style; Figure labels get the "cardfigure" role property, which
// the style sheet can select on.
enum class CardText { Plain, Figure };

// The card's texts are cut with "…" where the card is narrow; the whole text is the hint. The
// table name and the amount are the card's large figures (their size is the style book's).
TElidedLabel *cardLabel(QWidget *parent, const char *name, CardText kind = CardText::Plain,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new TElidedLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Every label passes touches through, so a touch anywhere on the card, text included, reaches
    // the button underneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(align);
    if (kind == CardText::Figure)
        label->setProperty("role", QStringLiteral("cardfigure"));
    return label;
}

} // namespace

TFrameHorecaRetailCheck::TFrameHorecaRetailCheck(QWidget *parent) : TframeBase(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    btnGotoOrder = new QPushButton(this);
    btnGotoOrder->setObjectName(QStringLiteral("btnGotoOrder"));
    outer->addWidget(btnGotoOrder);

    // The card is as high as its three rows of texts: the layout's minimum holds over the
    // style book's minimum height of plain buttons.
    auto *grid = new QGridLayout(btnGotoOrder);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setContentsMargins(10, 10, 10, 10);
    lblTable = cardLabel(btnGotoOrder, "lblTable");
    lblTableName = cardLabel(btnGotoOrder, "lblTableName", CardText::Figure);
    lblTotalAmount = cardLabel(btnGotoOrder, "lblTotalAmount", CardText::Figure, Qt::AlignRight | Qt::AlignVCenter);
    lblName = cardLabel(btnGotoOrder, "lblName", CardText::Plain, Qt::AlignCenter);
    lblOrg = cardLabel(btnGotoOrder, "lblOrg", CardText::Plain, Qt::AlignCenter);
    lblOrg->setProperty("style", QStringLiteral("_labelSignalStyle"));
    lblDateTime = cardLabel(btnGotoOrder, "lblDateTime", CardText::Plain, Qt::AlignCenter);
    lblTransaction = cardLabel(btnGotoOrder, "lblTransaction");
    lblAccount = cardLabel(btnGotoOrder, "lblAccount", CardText::Plain, Qt::AlignRight | Qt::AlignVCenter);
    // The three centre labels are fixed at 150, and column 1 gets the same minimum. Columns 0 and
    // 2 share the rest equally by stretch: a card 550 wide, less the 10 + 10 margins, leaves 380,
    // about 190 for each side column before spacing.
    for (TElidedLabel *centre : {lblName, lblOrg, lblDateTime})
        centre->setFixedWidth(150);
    grid->addWidget(lblTable, 0, 0);
    grid->addWidget(lblName, 0, 1);
    grid->addWidget(lblAccount, 0, 2);
    grid->addWidget(lblTableName, 1, 0);
    grid->addWidget(lblOrg, 1, 1);
    grid->addWidget(lblTotalAmount, 1, 2);
    // Row 0 holds area, guest and account; row 1 holds table name, organisation and amount; row 2
    // holds transaction and time, and its right cell stays empty.
    grid->addWidget(lblTransaction, 2, 0);
    grid->addWidget(lblDateTime, 2, 1);
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    connect(btnGotoOrder, &QPushButton::clicked, this, [this] { btnGotoOrderClick(); });
}

void TFrameHorecaRetailCheck::Bind(const MemTable &checks, int row)
{
    // Reads one field of the given row as a string; the row index is used as given, with no range
    // check here.
    auto text = [&](const char *field) { return checks.valueAt(row, QString::fromLatin1(field)).toString(); };
    // A missing or non-numeric id converts to 0, so the card then shows and sends 0.
    TransactionId = checks.valueAt(row, QStringLiteral("TransactionId")).toInt();
    lblTransaction->SetFullText(QString::number(TransactionId));
    lblTableName->SetFullText(text("TableName"));
    // Date formatting and joining the name parts are left to the shared rule helpers.
    lblDateTime->SetFullText(CheckCardDateTime(checks.valueAt(row, QStringLiteral("OrderTimeDateStamp")).toDateTime()));
    lblAccount->SetFullText(text("AccountName"));
    lblTotalAmount->SetFullText(checks.valueAt(row, QStringLiteral("TotalAmount")).value<Currency>().toDisplayText());
    lblTable->SetFullText(text("AreaName"));
    // Only the organisation is trimmed; the other texts are shown exactly as stored.
    lblOrg->SetFullText(text("Organisation").trimmed());
    lblName->SetFullText(CheckCardGuestName(text("FirstName"), text("Infix"), text("LastName")));
}

void TFrameHorecaRetailCheck::btnGotoOrderClick()
{
    // With no callback set, the touch does nothing.
    if (GotoOrder)
        GotoOrder(TransactionId);
}
