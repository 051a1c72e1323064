#include "payments/PinOutcomeQuestion.h"

#include "payments/PinPaymentRow.h"
#include "ui/TLComponents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TPinOutcomeQuestion::TPinOutcomeQuestion(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PinOutcomeQuestion"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    lblQuestion = new QLabel(PinOutcomeQuestionText(), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setAlignment(Qt::AlignCenter);
    lblQuestion->setWordWrap(true);
    column->addWidget(lblQuestion);
    btnWasPaid = new TTLButton(PinOutcomePaidText(), TTLButtonType::btNormalButton, this);
    btnWasPaid->setObjectName(QStringLiteral("btnWasPaid"));
    btnPayAgain = new TTLButton(PinOutcomePayAgainText(), TTLButtonType::btNormalButton, this);
    btnPayAgain->setObjectName(QStringLiteral("btnPayAgain"));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnWasPaid);
    buttons->addWidget(btnPayAgain);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(btnWasPaid, &QAbstractButton::clicked, this, [this] { Answer(true); });
    connect(btnPayAgain, &QAbstractButton::clicked, this, [this] { Answer(false); });
    hide();
}

void TPinOutcomeQuestion::Ask(std::function<void(bool paid)> answered)
{
    fAnswered = std::move(answered);
    // Neither answer is the default: a stray Enter must not decide about money.
    show();
}

void TPinOutcomeQuestion::Answer(bool paid)
{
    // Once: a double click must never record the payment twice or send two transactions.
    std::function<void(bool)> answered = std::move(fAnswered);
    fAnswered = nullptr;
    hide();
    if (answered)
        answered(paid);
}
