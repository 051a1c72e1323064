#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The few notices that use the platform's own message box (the restart notice after an error
// report, the notice after a self-update, the number pad's zero-amount question, a failed
// cash book save, an unreachable network printer, a failed printer test, the camera
// permission messages) all go through this one service. The platform box is shown without a
// nested event loop and answers through a callback, so the caller's code runs on after the
// answer exactly as written, and tests install a scripted answerer instead.

enum class TMessageBoxKind { Information, Warning, Critical, Question };

// Question boxes offer Yes and No; the others only OK.
enum class TMessageBoxAnswer { Ok, Yes, No };

struct TMessageBoxRequest {
    TMessageBoxKind Kind = TMessageBoxKind::Information;
    QString Title;
    QString Text;
};

using TMessageBoxDone = std::function<void(TMessageBoxAnswer)>;

class TMessageBoxService {
public:
    virtual ~TMessageBoxService() = default;
    // Shows the box over `parent` (may be null) and calls `done` once with the answer. Closing
    // a question box without choosing counts as No, any other box as OK.
    virtual void Show(QWidget *parent, const TMessageBoxRequest &request, TMessageBoxDone done) = 0;
};

using TMessageBoxServiceFactory = std::function<std::unique_ptr<TMessageBoxService>()>;

// The screens register the platform's box here (the engine links no widgets); until they
// do, notices are logged and answered at once (a question as No).
void SetPlatformMessageBoxFactory(TMessageBoxServiceFactory factory);

// The service in use: the platform's, unless a test replaced it.
TMessageBoxService &messageBoxService();
// Installs a service and returns the one it replaces; null restores the platform's.
std::unique_ptr<TMessageBoxService> setMessageBoxService(std::unique_ptr<TMessageBoxService> service);

// A Yes/No question; `answer` receives true for Yes.
void AskPlatformQuestion(QWidget *parent, const QString &title, const QString &text,
                         std::function<void(bool yes)> answer);
// A notice with an OK button; `closed` (may be empty) runs when it is dismissed.
void ShowPlatformMessage(QWidget *parent, TMessageBoxKind kind, const QString &title,
                         const QString &text, std::function<void()> closed = {});
