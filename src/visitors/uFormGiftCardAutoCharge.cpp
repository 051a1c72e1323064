#include "visitors/uFormGiftCardAutoCharge.h"

#include "ui/TLComponents.h"
#include "visitors/GiftCardChargeRunner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

std::function<void(bool)> OnAutoChargeDone;

TfrmGiftcardAutoCharge::TfrmGiftcardAutoCharge(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("frmGiftcardAutoCharge"));
    // The run decides how this dialog ends: no cancel, no close in the title bar.
    btnNo->hide();
    btnClose->hide();
    EscapeKeyCanClose = false;
    setMinimumSize(520, 420);

    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(LayoutContent);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(ScrollBox);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(25, 25, 25, 25);
    lblStatus = new QLabel(inner);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText);
    QFont font = lblStatus->font();
    font.setPointSize(16);
    lblStatus->setFont(font);
    innerLayout->addWidget(lblStatus);

    pnlUnknown = new QWidget(inner);
    pnlUnknown->setObjectName(QStringLiteral("pnlUnknown"));
    auto *unknownLayout = new QVBoxLayout(pnlUnknown);
    unknownLayout->setContentsMargins(0, 0, 0, 0);
    lblUnknown = new QLabel(pnlUnknown);
    lblUnknown->setObjectName(QStringLiteral("lblUnknown"));
    lblUnknown->setWordWrap(true);
    lblUnknown->setTextFormat(Qt::PlainText);
    unknownLayout->addWidget(lblUnknown);
    auto *buttons = new QHBoxLayout;
    btnWasCharged = new TTLButton(QStringLiteral("Ja, afgewaardeerd"), TTLButtonType::btNormalButton, pnlUnknown);
    btnWasCharged->setObjectName(QStringLiteral("btnWasCharged"));
    btnChargeNow = new TTLButton(QStringLiteral("Nee, nu afwaarderen"), TTLButtonType::btNormalButton, pnlUnknown);
    btnChargeNow->setObjectName(QStringLiteral("btnChargeNow"));
    buttons->addWidget(btnWasCharged);
    buttons->addWidget(btnChargeNow);
    unknownLayout->addLayout(buttons);
    pnlUnknown->hide();
    innerLayout->addWidget(pnlUnknown);
    innerLayout->addStretch(1);
    ScrollBox->setWidget(inner);
    layout->addWidget(ScrollBox);

    connect(btnWasCharged, &QAbstractButton::clicked, this, [this] { Resolve(true); });
    connect(btnChargeNow, &QAbstractButton::clicked, this, [this] { Resolve(false); });
    // Closed while the run waits for the cashier: the run ends there, nothing more is sent.
    OnBeforeClose = [this] {
        if (fRunner)
            fRunner->Abandon();
    };
}

void TfrmGiftcardAutoCharge::SetChargeTimeout(int ms)
{
    fTimeoutMs = ms;
    if (fRunner)
        fRunner->TimeoutMs = ms;
}

void TfrmGiftcardAutoCharge::CustomShow(int externalType, TGiftCardKind kind, const QString &caption)
{
    SetCaption(caption);
    fExternalType = externalType;
    fGiftCardKind = kind;
    DataLoadHideShow = false;
    show();
    // The dialog takes the keyboard while it stands: typing and a scan must not reach the
    // search box behind it while the cards are charged.
    setFocus(Qt::OtherFocusReason);
}

void TfrmGiftcardAutoCharge::keyPressEvent(QKeyEvent *event)
{
    // OK is the dialog's only way out, and Escape is that button: it waits, like OK, until the
    // run has ended or asks the cashier.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (btnYes->isVisible() && btnYes->isEnabled())
            btnYes->click();
        return;
    }
    TDialogBase::keyPressEvent(event);
}

void TfrmGiftcardAutoCharge::LoadData()
{
    if (fRunner)
        return;
    fRunner = new TGiftCardChargeRunner(fGiftCardKind, fExternalType, this);
    fRunner->TimeoutMs = fTimeoutMs;
    fRunner->OnCharged = [this](const QString &block) { lblStatus->setText(lblStatus->text() + block); };
    fRunner->OnError = [this](const QString &message) { ShowTextMessage(message); };
    fRunner->OnAskUnknown = [this](const QString &question) { AskUnknown(question); };
    fRunner->OnDone = [this](bool success) { RunEnded(success); };
    const bool chargesSomething = fGiftCardKind == TGiftCardKind::BioscoopBon
                                  || fGiftCardKind == TGiftCardKind::VeltrixWalletAsWallet
                                  || fGiftCardKind == TGiftCardKind::VeltrixWalletAsUnit;
    if (!chargesSomething) {
        RunEnded(true);
        return;
    }
    fRunner->Start();
}

void TfrmGiftcardAutoCharge::AskUnknown(const QString &question)
{
    lblUnknown->setText(question);
    pnlUnknown->show();
    // The cashier must be able to answer: the dialog leaves its loading state meanwhile.
    TDialogBase::LoadData();
    btnWasCharged->setFocus();
}

void TfrmGiftcardAutoCharge::Resolve(bool wasCharged)
{
    pnlUnknown->hide();
    btnYes->setEnabled(false);
    ShowBusyMask(false, QString());
    fRunner->ResolveUnknown(wasCharged);
}

void TfrmGiftcardAutoCharge::RunEnded(bool success)
{
    pnlUnknown->hide();
    TDialogBase::LoadData();
    // After the caller's step has returned (the commit runs its checks again from the top),
    // and whether or not the dialog is still open by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [success] {
            if (OnAutoChargeDone)
                OnAutoChargeDone(success);
        },
        Qt::QueuedConnection);
}
