#include "ui/uSimpleTextDialog.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

QString BreakTagsToLines(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    result.replace(QStringLiteral("</br>"), QStringLiteral("\n"));
    return result;
}

TSimpleTextDialog::TSimpleTextDialog(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TSimpleTextDialog"));
    setMinimumHeight(300);

    auto *contentLayout = new QVBoxLayout(LayoutContent);
    contentLayout->setContentsMargins(10, 10, 10, 10);

    RectSignaling = new QFrame(LayoutContent);
    RectSignaling->setObjectName(QStringLiteral("RectSignaling"));
    contentLayout->addWidget(RectSignaling, 1);
    auto *row = new QHBoxLayout(RectSignaling);
    row->setContentsMargins(8, 8, 8, 8);

    SVG2LinkedImage1 = new QLabel(RectSignaling);
    SVG2LinkedImage1->setObjectName(QStringLiteral("SVG2LinkedImage1"));
    SVG2LinkedImage1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    SVG2LinkedImage1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(SVG2LinkedImage1, 0, Qt::AlignTop);

    ScrollBox1 = new QScrollArea(RectSignaling);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The memo wraps its lines, so only a long text needs a scroll bar, and only upright.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoText = new QTextEdit;
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setReadOnly(true);
    MemoText->setAcceptRichText(false);
    MemoText->setLineWrapMode(QTextEdit::WidgetWidth);
    MemoText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoText->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidget(MemoText);
    row->addWidget(ScrollBox1, 1);

    btnCopyToClipboard = new TTLButton(QStringLiteral("Copy"), TTLButtonType::btNormalButton, TLButtonBottomBar1);
    btnCopyToClipboard->setObjectName(QStringLiteral("btnCopyToClipboard"));
    TLButtonBottomBar1->ContentLayout()->insertWidget(0, btnCopyToClipboard);
    btnCopyToClipboard->setVisible(QGuiApplication::clipboard() != nullptr);
    connect(btnCopyToClipboard, &QAbstractButton::clicked, this, &TSimpleTextDialog::CopyToClipboard);

    // Only a question offers cancel.
    btnNo->hide();
    // A message is read and put away: Enter closes it wherever the focus is in it.
    EnterKeyClicksOk = true;
}

void TSimpleTextDialog::Setup(const QString &text, const QString &title, bool IsStrongText, bool IsAlert,
                              bool ShowQuestionMark, std::function<void()> onOk,
                              std::function<void()> onCancel, const QString &OkButtonText)
{
    if (onCancel) {
        btnNo->setText(QStringLiteral("Annuleren"));
        btnNo->show();
        OnCancel = std::move(onCancel);
    }
    if (onOk)
        OnOk = std::move(onOk);
    if (!OkButtonText.isEmpty()) {
        btnYes->setText(OkButtonText);
        // Polish first: a style sheet's sizes applied at the first show would undo the width.
        btnYes->ensurePolished();
        btnYes->setTLButtonType(TTLButtonType::btLargeButton);
        btnYes->setFixedWidth(btnYes->width() * 2);
    }
    MemoText->setPlainText(BreakTagsToLines(text));
    SetCaption(title);

    // Through a style sheet: the application's style sheet would reset a font set directly.
    MemoText->setStyleSheet(IsStrongText ? QStringLiteral("QTextEdit#MemoText { font-weight: bold; }") : QString());
    fAlert = IsAlert;
    RectSignaling->setFrameShape(IsAlert ? QFrame::Box : QFrame::NoFrame);
    RectSignaling->setLineWidth(IsAlert ? 2 : 0);
    RectSignaling->setProperty("alert", IsAlert);
    RectSignaling->setStyleSheet(
        IsAlert ? QStringLiteral("QFrame#RectSignaling { border: 2px solid %1; border-radius: 6px; }")
                      .arg(QColor::fromRgba(GetAlertColor()).name())
                : QString());
    // An alert is an error: it carries the error sign, not the question mark of a notice.
    SVG2LinkedImage1->setPixmap(
        style()->standardIcon(IsAlert ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    SVG2LinkedImage1->setVisible(ShowQuestionMark);
}

QString TSimpleTextDialog::Text() const
{
    return MemoText->toPlainText();
}

void TSimpleTextDialog::LoadData()
{
    // The memo is as high as its text, so the scroll box (not the memo) scrolls a long text.
    MemoText->document()->setTextWidth(qMax(100, ScrollBox1->viewport()->width()));
    MemoText->setMinimumHeight(int(MemoText->document()->size().height()) + 4);
    TDialogBase::LoadData();
}

void TSimpleTextDialog::CopyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QString selected = MemoText->textCursor().selectedText();
    // A selection carries paragraph separators where the text has line breaks.
    clipboard->setText(selected.isEmpty() ? Text() : QString(selected).replace(QChar::ParagraphSeparator, u'\n'));
}
