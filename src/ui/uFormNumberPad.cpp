#include "ui/uFormNumberPad.h"

#include "core/MessageBoxService.h"
#include "ui/TLComponents.h"
#include "ui/uSimpleTextDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

TTLButton *KeypadButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new TTLButton(text, TTLButtonType::tlPlainType, parent);
    button->setObjectName(name);
    button->setMinimumSize(80, 56);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The box keeps the focus, and with it its selection, while keys are pressed.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TfrmEditNumber::TfrmEditNumber(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TfrmEditNumber"));
    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(10, 10, 10, 10);

    lblProductName = new QLabel(LayoutContent);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    // The product's name comes from the server: shown as written, never as markup.
    lblProductName->setTextFormat(Qt::PlainText);
    layout->addWidget(lblProductName);

    auto *boxRow = new QHBoxLayout;
    lblCurrencySymbol = new QLabel(QStringLiteral("\u20AC"), LayoutContent);
    lblCurrencySymbol->setObjectName(QStringLiteral("lblCurrencySymbol"));
    boxRow->addWidget(lblCurrencySymbol);
    EditNumber = new QLineEdit(LayoutContent);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    EditNumber->setAlignment(Qt::AlignRight);
    // Read-only hides the caret and keeps every change on the pad's own rules; typing is
    // taken by the event filter below.
    EditNumber->setReadOnly(true);
    EditNumber->installEventFilter(this);
    boxRow->addWidget(EditNumber, 1);
    layout->addLayout(boxRow);

    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    for (int digit = 0; digit <= 9; ++digit) {
        btnKeypad[digit] = KeypadButton(QString::number(digit), QStringLiteral("btnKeypad%1").arg(digit), LayoutContent);
        connect(btnKeypad[digit], &QAbstractButton::clicked, this,
                [this, digit] { Apply([digit](TNumberPadInput &in) { in.Digit(digit); }); });
    }
    btnKeypadClear = KeypadButton(QStringLiteral("C"), QStringLiteral("btnKeypadClear"), LayoutContent);
    btnBackspace = KeypadButton(QStringLiteral("\u232B"), QStringLiteral("btnBackspace"), LayoutContent);
    btnPlusMin = KeypadButton(QStringLiteral("+/-"), QStringLiteral("btnPlusMin"), LayoutContent);
    btnKeypadFull = KeypadButton(QStringLiteral("Alles"), QStringLiteral("btnKeypadFull"), LayoutContent);
    btnKeypadCommaSep = KeypadButton(QString(TNumberPadInput::DecimalSep), QStringLiteral("btnKeypadCommaSep"), LayoutContent);
    btnKeypadOK = KeypadButton(QStringLiteral("OK"), QStringLiteral("btnKeypadOK"), LayoutContent);

    grid->addWidget(btnKeypad[7], 0, 0);
    grid->addWidget(btnKeypad[8], 0, 1);
    grid->addWidget(btnKeypad[9], 0, 2);
    grid->addWidget(btnKeypadClear, 0, 3);
    grid->addWidget(btnKeypad[4], 1, 0);
    grid->addWidget(btnKeypad[5], 1, 1);
    grid->addWidget(btnKeypad[6], 1, 2);
    grid->addWidget(btnBackspace, 1, 3);
    grid->addWidget(btnKeypad[1], 2, 0);
    grid->addWidget(btnKeypad[2], 2, 1);
    grid->addWidget(btnKeypad[3], 2, 2);
    grid->addWidget(btnPlusMin, 2, 3);
    grid->addWidget(btnKeypadFull, 3, 0);
    grid->addWidget(btnKeypad[0], 3, 1);
    grid->addWidget(btnKeypadCommaSep, 3, 2);
    grid->addWidget(btnKeypadOK, 3, 3);
    layout->addLayout(grid, 1);

    connect(btnKeypadClear, &QAbstractButton::clicked, this, [this] { Apply([](TNumberPadInput &in) { in.Clear(); }); });
    connect(btnBackspace, &QAbstractButton::clicked, this, [this] { Apply([](TNumberPadInput &in) { in.Backspace(); }); });
    connect(btnPlusMin, &QAbstractButton::clicked, this, [this] { Apply([](TNumberPadInput &in) { in.PlusMin(); }); });
    connect(btnKeypadFull, &QAbstractButton::clicked, this, [this] { Apply([](TNumberPadInput &in) { in.Full(); }); });
    connect(btnKeypadCommaSep, &QAbstractButton::clicked, this,
            [this] { Apply([](TNumberPadInput &in) { in.Separator(); }); });
    // The pad's OK is the dialog's OK, so OnOk and the busy rules are the same for both.
    connect(btnKeypadOK, &QAbstractButton::clicked, btnYes, &QAbstractButton::click);

    SetEditType(TEditType::enCurrency);
}

void TfrmEditNumber::SetEditType(TEditType type)
{
    fInput.SetEditType(type);
    const bool currency = type == TEditType::enCurrency;
    lblCurrencySymbol->setVisible(currency);
    btnKeypadCommaSep->setEnabled(currency);
    btnPlusMin->setEnabled(currency);
    btnKeypadFull->setEnabled(currency);
}

void TfrmEditNumber::InitCurrencyInput(const QString &name, Currency initAmount)
{
    lblProductName->setText(name);
    SetEditType(TEditType::enCurrency);
    fInput.InitCurrencyInput(initAmount);
    ShowInput();
}

void TfrmEditNumber::LoadData()
{
    TDialogBase::LoadData();
    TakeKeyboard();
}

void TfrmEditNumber::TakeKeyboard()
{
    // Only a shown pad can hold the focus: one focused before it shows (over another dialog)
    // would lose it to the OK button, and its selection with it, as the dialog appears. The
    // selection is the input's, so the next digit replaces the amount as the cashier expects.
    if (!isVisible() || IsClosing())
        return;
    EditNumber->setFocus(Qt::OtherFocusReason);
    ShowInput();
}

QString TfrmEditNumber::NumberText() const
{
    return EditNumber->text();
}

void TfrmEditNumber::Apply(const std::function<void(TNumberPadInput &)> &change)
{
    // The cashier may have changed the selection with the mouse.
    fInput.SetText(EditNumber->text());
    fInput.SetSelected(EditNumber->hasSelectedText());
    change(fInput);
    ShowInput();
    // A key of the pad leaves the keyboard with the box, wherever the focus went meanwhile.
    if (!EditNumber->hasFocus())
        TakeKeyboard();
}

void TfrmEditNumber::ShowInput()
{
    EditNumber->setText(fInput.Text());
    if (fInput.IsSelected())
        EditNumber->selectAll();
    else
        EditNumber->end(false);
}

bool TfrmEditNumber::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditNumber && event->type() == QEvent::KeyPress)
        return TypeKey(static_cast<QKeyEvent *>(event));
    return TDialogBase::eventFilter(watched, event);
}

void TfrmEditNumber::keyPressEvent(QKeyEvent *event)
{
    // A key typed while another control of the pad has the focus (the cashier clicked the
    // title bar) still goes into the amount; Enter and Escape keep their dialog meaning. Not
    // while a message stands over the pad: what is typed there is not the amount.
    const bool enterOrEscape = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                               || event->key() == Qt::Key_Escape;
    if (!enterOrEscape && !IsLoadDataBusy() && !IsClosing() && !IsFormModalMaskShown() && TypeKey(event)) {
        event->accept();
        return;
    }
    TDialogBase::keyPressEvent(event);
}

bool TfrmEditNumber::TypeKey(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnYes->click();
        return true;
    case Qt::Key_Backspace:
        Apply([](TNumberPadInput &in) { in.Backspace(); });
        return true;
    case Qt::Key_Escape:
        return false; // the dialog's Escape
    default:
        break;
    }
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint()) {
        const QChar ch = text[0];
        Apply([ch](TNumberPadInput &in) { in.Type(ch); });
        return true;
    }
    return false;
}

void TfrmEditNumber::DoOk()
{
    if (fInput.EditType() == TEditType::enNumber) {
        TDialogBase::DoOk();
        return;
    }
    CommitCurrency();
}

void TfrmEditNumber::CommitCurrency()
{
    fInput.SetText(EditNumber->text());
    const TNumberPadInput::TCommit commit = fInput.CommitCurrency();
    ShowInput();
    switch (commit.Kind) {
    case TNumberPadInput::TCommitKind::Refused: {
        TSimpleTextDialog *message = ShowTextMessage(commit.Refusal, QStringLiteral("Invoer fout."), false, true, true);
        // The text stays as typed; however the message is closed, the keyboard is back in the
        // box with the text selected, so the cashier types the amount anew or mends it.
        QPointer<TfrmEditNumber> self(this);
        message->OnBeforeClose = [self] {
            if (!self)
                return;
            self->fInput.SetSelected(true);
            self->TakeKeyboard();
        };
        return;
    }
    case TNumberPadInput::TCommitKind::Commit:
        if (OnCommitAmount)
            OnCommitAmount(commit.Amount);
        close();
        return;
    case TNumberPadInput::TCommitKind::ConfirmZero: {
        const QString question = QStringLiteral("Er is het bedrag 0") + TNumberPadInput::DecimalSep
                                 + QStringLiteral("00 ingevuld. Weet u dit zeker?");
        QPointer<TfrmEditNumber> self(this);
        AskPlatformQuestion(this, QStringLiteral("Bevestigen"), question, [self](bool yes) {
            if (!self || !yes || self->IsClosing())
                return;
            if (self->OnCommitAmount)
                self->OnCommitAmount(Currency());
            self->close();
        });
        return;
    }
    }
}
