#pragma once

#include "ui/uFormDialogBase.h"

#include <functional>

class QLabel;

// "Over Veltrix": the heading, the program's version, a notice with the current year, and two
// buttons that open the maker's release notes and the remote-support download in the
// system's browser. Only an OK button. The main window creates it with
// TFormBase::CreateModalSubForm<TfrmAbout>(this) and shows it.
class TfrmAbout : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *lblHeading = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblNotice = nullptr;
    TTLButton *btnReleaseNotes = nullptr;     // "Release notes"
    TTLButton *btnRemoteSupport = nullptr;    // "Afstandsbediening"

    // Opens an address in the system's browser; tests replace it.
    std::function<bool(const QString &url)> OpenUrl;

    static QString ReleaseNotesUrl();
    static QString RemoteSupportUrl();
    // The notice for a year: "© <year> Veltrix. Alle rechten voorbehouden."
    static QString NoticeText(int year);

    void LoadData() override;
};
