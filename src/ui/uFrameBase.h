#pragma once

#include "ui/uFormBase.h"

#include <QWidget>

// Base of the frames that use their form's overlays and messages. A frame reaches the form it
// sits in (the nearest TFormBase among its parents); a frame outside any TFormBase has none,
// logs an error on every such call and does nothing; it never throws.
class TframeBase : public QWidget {
    Q_OBJECT
public:
    explicit TframeBase(QWidget *parent = nullptr);

    // The form that holds this frame, or null.
    TFormBase *FormBase() const;

    void ShowBusyMask(bool centered, const QString &text);
    void HideBusyMask();
    void ShowFormModalMask(TModalMaskOpacityMode mode);
    void HideFormModalMask();
    TSimpleTextDialog *ShowTextMessage(const QString &text, const QString &title = {},
                                       bool IsStrongText = false, bool IsAlert = false,
                                       bool ShowQuestionMark = false, std::function<void()> onOk = {},
                                       std::function<void()> onCancel = {}, const QString &OkButtonText = {});
    TSimpleTextDialog *ShowSimpleMessage(const QString &text);

private:
    TFormBase *RequireFormBase(const char *operation) const;
};
