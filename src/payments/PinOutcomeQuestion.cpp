/*
 * A hidden panel holding the question, an optional detail line and two answer buttons. Ask stores
 * a one-shot callback and shows the panel. Either button goes through Answer, which hides the
 * panel and passes true or false to the callback. FitButtons keeps both buttons at their caption
 * width on Ask, on each show, and on font or style changes.
 */
#include "payments/PinOutcomeQuestion.h"

#include "payments/PinPaymentRow.h"
#include "ui/TLComponents.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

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
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setAlignment(Qt::AlignCenter);
    lblDetail->setWordWrap(true);
    lblDetail->hide();
    column->addWidget(lblDetail);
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

void TPinOutcomeQuestion::Ask(std::function<void(bool paid)> answered, const QString &detail)
{
    fAnswered = std::move(answered);
    lblDetail->setText(detail);
    lblDetail->setVisible(!detail.isEmpty());
    // Neither answer is the default: a stray Enter must not decide about money.
    show();
    // Calling show() on an already visible panel sends no show event, so the widths are fitted
    // here as well.
    FitButtons();
}

void TPinOutcomeQuestion::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitButtons();
}

void TPinOutcomeQuestion::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitButtons();
}

void TPinOutcomeQuestion::FitButtons()
{
    for (TTLButton *button : {btnWasPaid, btnPayAgain}) {
        // Guards against a button pointer that is still null.
        if (!button)
            continue;
        button->ensurePolished();
        // Takes the larger of the width the button's type prescribes and the width its caption
        // needs, so the caption is never cut.
        const int typeWidth = TTLButton::SizeForType(button->TLButtonType(), button->size()).width();
        const int width = std::max(typeWidth, button->CaptionFitWidth());
        // The width is set only when it differs or the button is not yet fixed, so repeated calls
        // cause no extra layout work.
        if (button->width() != width || button->minimumWidth() != button->maximumWidth())
            button->setFixedWidth(width);
    }
}

void TPinOutcomeQuestion::Answer(bool paid)
{
    // Once: a double click must never record the payment twice or send two transactions.
    std::function<void(bool)> answered = std::move(fAnswered);
    // The callback is cleared before it runs, so a callback that calls Ask again keeps its new
    // callback.
    fAnswered = nullptr;
    hide();
    if (answered)
        answered(paid);
}
