/*
 * Forwards a frame's mask and message calls to the nearest TFormBase above it. Each forwarder
 * finds the form through RequireFormBase, which logs when there is none. The Show methods then
 * return null.
 */
#include "ui/uFrameBase.h"

#include "platform/Log.h"

TframeBase::TframeBase(QWidget *parent)
    : QWidget(parent)
{
}

TFormBase *TframeBase::FormBase() const
{
    // The search starts at the parent, so the frame itself is never taken as the form. The nearest
    // form up the chain wins, and a top-level frame gets null.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<TFormBase *>(w))
            return form;
    }
    return nullptr;
}

TFormBase *TframeBase::RequireFormBase(const char *operation) const
{
    TFormBase *form = FormBase();
    if (!form)
        Log::error(QStringLiteral("Frame %1: %2 without a TFormBase around it")
                       .arg(metaObject()->className(), QLatin1String(operation)));
    return form;
}

void TframeBase::ShowBusyMask(bool centered, const QString &text)
{
    if (TFormBase *form = RequireFormBase("ShowBusyMask"))
        form->ShowBusyMask(centered, text);
}

void TframeBase::HideBusyMask()
{
    if (TFormBase *form = RequireFormBase("HideBusyMask"))
        form->HideBusyMask();
}

void TframeBase::ShowFormModalMask(TModalMaskOpacityMode mode)
{
    if (TFormBase *form = RequireFormBase("ShowFormModalMask"))
        form->ShowFormModalMask(mode);
}

void TframeBase::HideFormModalMask()
{
    if (TFormBase *form = RequireFormBase("HideFormModalMask"))
        form->HideFormModalMask();
}

TSimpleTextDialog *TframeBase::ShowTextMessage(const QString &text, const QString &title, bool IsStrongText,
                                               bool IsAlert, bool ShowQuestionMark, std::function<void()> onOk,
                                               std::function<void()> onCancel, const QString &OkButtonText)
{
    if (TFormBase *form = RequireFormBase("ShowTextMessage"))
        return form->ShowTextMessage(text, title, IsStrongText, IsAlert, ShowQuestionMark, std::move(onOk),
                                     std::move(onCancel), OkButtonText);
    return nullptr;
}

TSimpleTextDialog *TframeBase::ShowSimpleMessage(const QString &text)
{
    if (TFormBase *form = RequireFormBase("ShowSimpleMessage"))
        return form->ShowSimpleMessage(text);
    return nullptr;
}
