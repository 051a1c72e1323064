#pragma once

#include "ui/uFormDialogBase.h"

class QFrame;
class QLabel;
class QScrollArea;
class QTextEdit;

// "<br>" and "</br>" become line breaks, as message texts from anywhere in the till use them.
QString BreakTagsToLines(const QString &text);

// The till's message and question dialog (opened by TFormBase::ShowTextMessage): a read-only
// text, an optional question mark, a frame that marks an alert, and a button that copies the
// text.
class TSimpleTextDialog : public TDialogBase {
    Q_OBJECT
public:
    explicit TSimpleTextDialog(QWidget *parent = nullptr);

    QFrame *RectSignaling = nullptr;     // solid stroke for an alert
    QLabel *SVG2LinkedImage1 = nullptr;  // the question mark; the error sign for an alert
    QScrollArea *ScrollBox1 = nullptr;
    QTextEdit *MemoText = nullptr;
    TTLButton *btnCopyToClipboard = nullptr; // "Copy"

    // Fills the dialog as ShowTextMessage describes; the caller shows it.
    void Setup(const QString &text, const QString &title, bool IsStrongText, bool IsAlert,
               bool ShowQuestionMark, std::function<void()> onOk, std::function<void()> onCancel,
               const QString &OkButtonText);

    // The memo's whole text, line breaks as "\n".
    QString Text() const;
    bool IsAlertShown() const { return fAlert; }

    void LoadData() override;

private:
    void CopyToClipboard();

    bool fAlert = false;
};
