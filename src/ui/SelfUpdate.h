#pragma once

#include "core/Helpers.h"
#include "core/UpdateRestartGate.h"
#include "core/uCommon.h"
#include "core/updater.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// The update check the main window runs at every login (DoCheckForUpdate):
//  1. publishes TUpdateMessage "Controleren voor een nieuwe update" (the login dialog shows it);
//  2. runs CheckForUpdate on the setup folder (UpdateBaseUrl()), its lines going to the log;
//  3. when nothing was installed, publishes "Deze versie is actueel"; when a new version was
//     installed, hides the message and, as soon as the till is idle (no order with status 3),
//     tells the user through the platform message box and restarts the program.
//
// Wiring for the main window:
//   fSelfUpdate = new TSelfUpdate([] { return <current order status> == 3; }, this, this);
//   fSelfUpdate->DoCheckForUpdate();                  // in StartLogin
//   connect(<order ended>, fSelfUpdate->RestartGate(), &TUpdateRestartGate::TillBecameIdle);
class TSelfUpdate : public QObject {
    Q_OBJECT
public:
    TSelfUpdate(TUpdateRestartGate::TTillIsBusy tillIsBusy, QWidget *noticeParent, QObject *parent = nullptr);

    void DoCheckForUpdate();

    TUpdateRestartGate *RestartGate() const { return m_gate; }
    // The message as last published.
    const TUpdateMessage &UpdateMessage() const { return m_message; }

    // The setup folder's address; empty: UpdateBaseUrl().
    QString BaseUrl;
    // Where the check installs (tests point it at a temporary folder).
    TUpdateOptions Options;
    // Passed to RestartApplication (tests replace the process start and the quit).
    std::function<void()> Quit;
    TProcessStarter StartProcess;

    static QString RestartNoticeText();

private:
    void Finished(bool installed);
    void NoticeAndRestart();
    void Restart();

    TUpdateRestartGate *m_gate = nullptr;
    QPointer<QWidget> m_noticeParent;
    TUpdateMessage m_message;
};
