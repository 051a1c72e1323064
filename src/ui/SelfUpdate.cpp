/*
 * Runs the update check and what follows it. DoCheckForUpdate publishes a checking message, starts
 * CheckForUpdate and receives the result in Finished. Finished either publishes a no-new-version
 * message, or hides the message and asks the restart gate for a restart. When the gate allows it,
 * NoticeAndRestart shows the notice. After the notice is dismissed the gate is asked again before
 * Restart quits and starts the program. QPointer guards keep late callbacks away from a destroyed
 * object, and nothing follows while the REST layer is terminating.
 */
#include "ui/SelfUpdate.h"

#include "core/MessageBoxService.h"
#include "core/VeltrixRest.h"
#include "core/uTranslatorHelp.h"
#include "platform/Log.h"
#include "platform/TMsg.h"

TSelfUpdate::TSelfUpdate(TUpdateRestartGate::TTillIsBusy tillIsBusy, QWidget *noticeParent, QObject *parent)
    : QObject(parent), m_gate(new TUpdateRestartGate(std::move(tillIsBusy), this)), m_noticeParent(noticeParent)
{
}

QString TSelfUpdate::RestartNoticeText()
{
    return QStringLiteral("Er is een nieuwe versie ge\u00efnstalleerd.") + QStringLiteral(" De Tillora wordt automatisch opnieuw opgestart.");
}

void TSelfUpdate::DoCheckForUpdate()
{
    m_message.Text = Translate(TLangRes::CheckUpdate);
    m_message.Visible = true;
    TMsg::Send(m_message, this);
    // The checking message is published even when termination stops the check here.
    if (TVXRestFDMemTable::IsTerminating())
        return;
    QPointer<TSelfUpdate> self(this);
    CheckForUpdate(
        BaseUrl.isEmpty() ? UpdateBaseUrl() : BaseUrl,
        [self](bool installed) {
            if (self)
                self->Finished(installed);
        },
        [](const QString &text, LogLevel level) { Log::write(level, text); }, Options);
}

void TSelfUpdate::Finished(bool installed)
{
    if (TVXRestFDMemTable::IsTerminating())
        return;
    if (!installed) {
        m_message.Text = Translate(TLangRes::NoNewVersion);
        m_message.Visible = true;
        TMsg::Send(m_message, this);
        return;
    }
    m_message.Visible = false;
    TMsg::Send(m_message, this);
    m_gate->RequestRestart([this] { NoticeAndRestart(); });
}

void TSelfUpdate::NoticeAndRestart()
{
    QPointer<TSelfUpdate> self(this);
    ShowPlatformMessage(m_noticeParent, TMessageBoxKind::Information, QStringLiteral("Tillora"), RestartNoticeText(),
                        [self] {
                            // The cashier may have started an order while the notice was up.
                            if (self)
                                self->m_gate->RequestRestart([self] {
                                    if (self)
                                        self->Restart();
                                });
                        });
}

void TSelfUpdate::Restart()
{
    // A failed restart is only logged; the installed version runs at the next start.
    if (!RestartApplication(Quit, StartProcess))
        Log::error(QStringLiteral("Restart after the update failed; the new version starts with the next start of the program."));
}
