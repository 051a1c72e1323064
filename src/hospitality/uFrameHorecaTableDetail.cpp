/*
 * Builds a read-only card of labelled values for one check and fills it from one row of a checks
 * table. The constructor lays out the captions, a fixed-height read-only memo and the "Open
 * transactie" button. Bind copies the row's fields into them and keeps only the transaction id.
 * The button's click uses that id to send an order-load message, unless a locked order blocks it,
 * and then closes the form that holds the card.
 */
#include "hospitality/uFrameHorecaTableDetail.h"

#include "core/uDmMain.h"
#include "hospitality/HorecaRetailRules.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Long values wrap, and the user can select them with the mouse to copy them but cannot edit them.
QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TframeHorecaTableDetail::TframeHorecaTableDetail(QWidget *parent) : TframeBase(parent)
{
    setProperty("style", QStringLiteral("toolbarstyle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *rows = new QFormLayout();
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    rows->setVerticalSpacing(6);
    // Each row gets a caption label parented to the card with a minimum width, so every caption is
    // at least that wide. Rows appear in the order of the calls below, not in the order of the
    // header's members.
    auto row = [&](const char *caption, QWidget *value) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setMinimumWidth(97);
        rows->addRow(label, value);
    };
    row("Transactie", lblTransactionId = valueLabel(this));
    row("Datum/tijd", lblTimeDate = valueLabel(this));
    row("Bedrag", lblTotalAmount = valueLabel(this));
    row("Gebruiker", lblAccount = valueLabel(this));
    row("Voornaam", lblFirstName = valueLabel(this));
    row("Tussenvoegsel", lblInfix = valueLabel(this));
    row("Achternaam", lblName = valueLabel(this));
    row("Organisatie", lblOrg = valueLabel(this));
    row("Aantal gasten", lblSeatCount = valueLabel(this));
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFixedHeight(123);
    row("Memo", Memo);
    layout->addLayout(rows);
    btnGotoOrder = new QPushButton(QStringLiteral("Open transactie"), this);
    btnGotoOrder->setObjectName(QStringLiteral("btnGotoOrder"));
    btnGotoOrder->setMinimumHeight(57);
    layout->addSpacing(10);
    layout->addWidget(btnGotoOrder);
    layout->addSpacing(10);
    connect(btnGotoOrder, &QPushButton::clicked, this, [this] { btnGotoOrderClick(); });
}

void TframeHorecaTableDetail::Bind(const MemTable &checks, int row)
{
    auto text = [&](const char *field) { return checks.valueAt(row, QString::fromLatin1(field)).toString(); };
    // The id is the one value kept past Bind; btnGotoOrderClick sends it, and the button's "tag"
    // property carries it too.
    fOrderId = checks.valueAt(row, QStringLiteral("TransactionId")).toInt();
    lblTransactionId->setText(QString::number(fOrderId));
    lblAccount->setText(text("AccountName"));
    lblName->setText(text("LastName"));
    lblFirstName->setText(text("FirstName"));
    lblInfix->setText(text("Infix"));
    lblTimeDate->setText(DetailCardDateTime(checks.valueAt(row, QStringLiteral("OrderTimeDateStamp")).toDateTime()));
    lblTotalAmount->setText(checks.valueAt(row, QStringLiteral("TotalAmount")).value<Currency>().toDisplayText());
    lblOrg->setText(text("Organisation"));
    Memo->setPlainText(text("Memo"));
    lblSeatCount->setText(GuestCountText(checks.valueAt(row, QStringLiteral("SeatCount")).toInt()));
    btnGotoOrder->setProperty("tag", fOrderId);
    // Resizes the card to the new texts, whose wrapped lines may change its height.
    adjustSize();
}

void TframeHorecaTableDetail::btnGotoOrderClick()
{
    // With no data module the lock check is skipped and the order is sent; when the check blocks,
    // the card shows the reason and stays open.
    if (dmMain && dmMain->LockedOrderBlocksLoadOf(fOrderId)) {
        ShowSimpleMessage(TdmMain::LockedOrderBlocksLoadText());
        return;
    }
    // The message goes out before the host form closes; with no host form the card stays open
    // after sending.
    TMsg::Send(TOrderIdMessage{fOrderId});
    if (TFormBase *form = FormBase())
        form->close();
}
