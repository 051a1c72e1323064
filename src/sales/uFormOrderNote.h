#pragma once

// The order note dialog ("Memo bij deze transactie"): edits the Note of the order row and
// saves it on the server with "SetNoteOrder".

#include "ui/uFormDialogBase.h"

class QPlainTextEdit;
class TVXRestFDMemTable;

class TfrmOrderNote : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmOrderNote(QWidget *parent = nullptr);

    QPlainTextEdit *MemoNote = nullptr;
    TVXRestFDMemTable *TableSetOrderNote = nullptr;

    // Saves the note; the dialog closes once the server accepted it. A refused or failed save
    // keeps the dialog open with the typed text, and the order row keeps the note last saved.
    void DoOk() override;
    void DoCancel() override;

    // The note as it travels in the request header: line breaks become blanks and other
    // control characters are dropped, since a header value must stay on one line.
    static QString NoteForHeader(const QString &note);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WriteMemoToOrder();
    void RestoreSavedNote();
    QString fSavedNote;
};
