/*
 * Holds the one message-box service the program uses and builds it on first use:
 * messageBoxService() returns the installed service, or creates it from the registered platform
 * factory or, without a factory, the logging fallback. SetPlatformMessageBoxFactory swaps the
 * factory and drops the current service, and setMessageBoxService swaps the service directly.
 * AskPlatformQuestion and ShowPlatformMessage wrap Show.
 */
#include "core/MessageBoxService.h"

#include "platform/Log.h"

namespace {

// Without screens (a tool, an engine test) a notice is logged and answered at once: a
// question counts as No, so nothing irreversible follows an unseen question.
class TLoggedMessageBoxService final : public TMessageBoxService {
public:
    // The parent is ignored and `done` runs before Show returns, so the caller's follow-up code
    // executes inside this call.
    void Show(QWidget *, const TMessageBoxRequest &request, TMessageBoxDone done) override
    {
        Log::info(QStringLiteral("Melding zonder scherm: %1: %2").arg(request.Title, request.Text));
        if (done)
            done(request.Kind == TMessageBoxKind::Question ? TMessageBoxAnswer::No : TMessageBoxAnswer::Ok);
    }
};

TMessageBoxServiceFactory &platformFactory()
{
    static TMessageBoxServiceFactory factory;
    return factory;
}

std::unique_ptr<TMessageBoxService> &installedService()
{
    static std::unique_ptr<TMessageBoxService> service;
    return service;
}

} // namespace

void SetPlatformMessageBoxFactory(TMessageBoxServiceFactory factory)
{
    platformFactory() = std::move(factory);
    // Dropping the built service makes the next lookup build from the new factory; it also
    // discards any service a test installed.
    installedService().reset();
}

TMessageBoxService &messageBoxService()
{
    std::unique_ptr<TMessageBoxService> &service = installedService();
    if (!service) {
        if (platformFactory())
            service = platformFactory()();
        else
            service = std::make_unique<TLoggedMessageBoxService>();
    }
    return *service;
}

std::unique_ptr<TMessageBoxService> setMessageBoxService(std::unique_ptr<TMessageBoxService> service)
{
    // The returned pointer is null when nothing was built or installed yet; installing null
    // empties the slot, so the next lookup rebuilds.
    std::unique_ptr<TMessageBoxService> previous = std::move(installedService());
    installedService() = std::move(service);
    return previous;
}

void AskPlatformQuestion(QWidget *parent, const QString &title, const QString &text,
                         std::function<void(bool yes)> answer)
{
    messageBoxService().Show(parent, {TMessageBoxKind::Question, title, text},
                             [answer = std::move(answer)](TMessageBoxAnswer a) {
                                 if (answer)
                                     answer(a == TMessageBoxAnswer::Yes);
                             });
}

void ShowPlatformMessage(QWidget *parent, TMessageBoxKind kind, const QString &title,
                         const QString &text, std::function<void()> closed)
{
    messageBoxService().Show(parent, {kind, title, text}, [closed = std::move(closed)](TMessageBoxAnswer) {
        if (closed)
            closed();
    });
}
