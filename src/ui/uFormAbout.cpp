/*
 * An about dialog with only its OK button: three word-wrapping labels, filled in LoadData with the
 * heading, the version text and a notice with the current year, and two buttons that each hand a
 * support-site address to OpenUrl. The addresses are built from the fixed site and package names
 * below. OpenUrl starts out opening them through TUrlOpen and can be replaced; a cleared OpenUrl
 * leaves both buttons doing nothing.
 */
#include "ui/uFormAbout.h"

#include "core/Helpers.h"
#include "ui/TLComponents.h"
#include "core/Utils.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The maker's support site and the package code of its remote-support tool.
const QString SupportSite = QStringLiteral("https://support.veltrix.nl");
const QString RemoteSupportPackage = QStringLiteral("tillora");

// Adds a word-wrapping label with the given object name to the end of the column and returns it
// for the caller to keep.
QLabel *addLabel(QVBoxLayout *layout, QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Fixed texts of our own, but never let a version comment be read as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TfrmAbout"));
    SetCaption(QStringLiteral("Over Veltrix"));
    btnNo->hide();

    auto *layout = new QVBoxLayout(LayoutContent);
    layout->setContentsMargins(20, 20, 20, 20);
    lblHeading = addLabel(layout, LayoutContent, "lblHeading");
    lblVersion = addLabel(layout, LayoutContent, "lblVersion");
    lblNotice = addLabel(layout, LayoutContent, "lblNotice");
    // The stretch after the three labels pushes the row of link buttons to the bottom of the
    // content.
    layout->addStretch(1);

    auto *links = new QHBoxLayout;
    btnReleaseNotes = new TTLButton(QStringLiteral("Release notes"), TTLButtonType::btNormalButton, LayoutContent);
    btnReleaseNotes->setObjectName(QStringLiteral("btnReleaseNotes"));
    btnRemoteSupport = new TTLButton(QStringLiteral("Afstandsbediening"), TTLButtonType::btNormalButton, LayoutContent);
    btnRemoteSupport->setObjectName(QStringLiteral("btnRemoteSupport"));
    links->addWidget(btnReleaseNotes);
    links->addWidget(btnRemoteSupport);
    links->addStretch(1);
    layout->addLayout(links);

    // Set after the buttons exist but read only when one is clicked, so a replacement set later is
    // the one used.
    OpenUrl = [](const QString &url) { return TUrlOpen::Open(url); };
    connect(btnReleaseNotes, &QAbstractButton::clicked, this, [this] {
        if (OpenUrl)
            OpenUrl(ReleaseNotesUrl());
    });
    connect(btnRemoteSupport, &QAbstractButton::clicked, this, [this] {
        if (OpenUrl)
            OpenUrl(RemoteSupportUrl());
    });
}

QString TfrmAbout::ReleaseNotesUrl()
{
    return SupportSite + QStringLiteral("/article/217-2021-kassa-updates");
}

QString TfrmAbout::RemoteSupportUrl()
{
    return SupportSite + QStringLiteral("/sos/packages/download/") + RemoteSupportPackage;
}

QString TfrmAbout::NoticeText(int year)
{
    return QStringLiteral("\u00a9 %1 Veltrix. Alle rechten voorbehouden.").arg(year);
}

void TfrmAbout::LoadData()
{
    lblHeading->setText(QStringLiteral("Veltrix, het kassasysteem ontworpen voor gemak, snelheid,en veiligheid."));
    lblVersion->setText(QStringLiteral("Versie: ") + GetAppVersionText());
    // The year is taken from Clock::today at every load, so the notice follows the till's clock.
    lblNotice->setText(NoticeText(Clock::today().year()));
    TDialogBase::LoadData();
}
