/*
 * A dialog in which the cashier scans or types a card barcode. Enter released in the box and the
 * OK button both run HandBarcodeOn, which takes the wallet prefix off through BarcodeForCardKind,
 * shows the bare code in the box and hands it to OnGetBarcode. GiftCardKind has to be set before
 * the scan for the prefix rule to apply, and the dialog stays open afterwards.
 */
#include "ui/uFormBarcode.h"

#include "ui/TLComponents.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QString BarcodeForCardKind(const QString &scanned, TGiftCardKind kind)
{
    const bool wallet = kind == TGiftCardKind::VeltrixWalletAsUnit || kind == TGiftCardKind::VeltrixWalletAsWallet;
    // Only the two wallet kinds lose the prefix, and only an upper-case one: "VX12345" gives
    // "12345" for a wallet card, while "vx12345", or any code of another kind, stays as scanned.
    if (wallet && scanned.startsWith(QStringLiteral("VX"), Qt::CaseSensitive))
        return scanned.mid(2);
    return scanned;
}

TformGetBarcode::TformGetBarcode(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TformGetBarcode"));
    SetCaption(QStringLiteral("Scan barcode"));

    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(20, 20, 20, 20);
    lblScanText = new QLabel(QStringLiteral("Scan uw barcode"), LayoutContent);
    lblScanText->setObjectName(QStringLiteral("lblScanText"));
    layout->addWidget(lblScanText);
    EditBarcode = new QLineEdit(LayoutContent);
    EditBarcode->setObjectName(QStringLiteral("EditBarcode"));
    EditBarcode->setPlaceholderText(QStringLiteral("Barcode"));
    // The dialog watches the box so that the Enter a scanner ends with hands the code on at once.
    EditBarcode->installEventFilter(this);
    layout->addWidget(EditBarcode);
    lblMessage = new QLabel(LayoutContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    layout->addWidget(lblMessage);
    layout->addStretch(1);
}

void TformGetBarcode::SetTitle(const QString &cardname)
{
    SetCaption(Caption() + QStringLiteral(": ") + cardname);
}

void TformGetBarcode::LoadData()
{
    // Each load starts with the message hidden.
    lblMessage->hide();
    TDialogBase::LoadData();
    // A scanner types at once: the box, not OK, must have the focus.
    EditBarcode->setFocus();
}

void TformGetBarcode::DoOk()
{
    HandBarcodeOn();
}

void TformGetBarcode::HandBarcodeOn()
{
    // The same rule for Enter and OK: a wallet code typed by hand with its prefix is the same card.
    const QString barcode = BarcodeForCardKind(EditBarcode->text(), GiftCardKind);
    // The box is rewritten only when the prefix came off, so a second Enter or OK finds the bare
    // code already there.
    if (barcode != EditBarcode->text())
        EditBarcode->setText(barcode);
    if (OnGetBarcode)
        OnGetBarcode(barcode);
}

bool TformGetBarcode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBarcode) {
        // Acting on the release, and never on a held key's repeats, hands the code on once per
        // Enter; returning true keeps that release from the box.
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                HandBarcodeOn();
                return true;
            }
        }
    }
    return TDialogBase::eventFilter(watched, event);
}
