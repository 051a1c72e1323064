#pragma once

#include "core/uFormBase.h"

class QLabel;

// The program's window until the main window takes its place: it carries the login dialog
// and, once a user is logged in, tells as whom (member, till and user).
class TfrmStartHost : public TFormBase {
    Q_OBJECT
public:
    explicit TfrmStartHost(QWidget *parent = nullptr);
    ~TfrmStartHost() override;

    QLabel *lblLoggedInAs = nullptr;

    // Opens the login dialog over this window.
    void StartLogin();

private:
    void ShowLoggedInAs();

    int fLoginSubscription = 0;
};
