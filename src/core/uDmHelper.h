#pragma once

#include "core/AppSetting.h"
#include "core/Utils.h"
#include "core/uDmBase.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MemTable;

// A style of the till: a Qt style sheet plus the colour its icons are drawn in. `Tag` 1 marks
// the dark style (IsDarkStyle follows it), `TagString` is the icon colour text.
struct TStyleBook {
    QString Name;          // "sbDarkDoradud" / "sbLightDoradud", what `UserChosenTheme` holds
    int Tag = 0;
    QString TagString;     // "#FFFFFF" / "#3F9FFF"
    QString ResourcePath;  // the style sheet in the core resources
};

// The settings data module, created first at start: the local settings record
// (`Setting.json`), the grids' column layouts (`SettingApp.json`), the style books and the
// recoloured icon set.
//
// Other modules read a setting as `dmHelper->TableSettings->asString("MemberName")` and change
// one with edit / setValue / post followed by `dmHelper->SaveSettings()`. The record is
// re-read from the file after every save, so it always shows what is stored; the member
// password is plain in memory and enciphered in the file.
class TdmHelper : public TdmBase {
    Q_OBJECT
public:
    // The settings folder is where both files live; tests pass a temporary folder.
    explicit TdmHelper(const QString &settingsFolder = GetSettingsFolder(), QObject *parent = nullptr);
    ~TdmHelper() override;

    MemTable *TableSettings = nullptr;     // one record: the settings (fields in SettingsFields.h)
    MemTable *TableAppSettings = nullptr;  // grid layouts: Id (grid id), Value (JSON array text)

    // The style books; `sbDarkDoradud` is the one an empty `UserChosenTheme` means.
    const TStyleBook sbDarkDoradud;
    const TStyleBook sbLightDoradud;
    // The icon colour text the generic icons carry now ("#FFFFFF" at start).
    QString CurrentIconColor;

    void LoadSettings();
    void SaveSettings();

    // The saved column properties of one grid, in saved order (empty when none are saved).
    QList<TAppSetting> LoadAppSettings(const QString &id);
    // Replaces the grid's saved properties and writes the file.
    void SaveAppSettings(const QString &id, const QList<TAppSetting> &list);

    // Sets IsDarkStyle from the style book and recolours the generic icons to its colour.
    void UpdateIconColors(const TStyleBook &styleBook);

    // The style book named by `UserChosenTheme` (empty or unknown: the dark one).
    const TStyleBook &ChosenStyleBook() const;
    // Null when no style book has that name.
    const TStyleBook *StyleBookByName(const QString &name) const;
    // The style sheet text of a style book.
    QString StyleSheetText(const TStyleBook &styleBook) const;
    // The style sheet of the chosen style book.
    QString ActiveStyleSheet() const;

    // Icons by name ("login", "printer", ...; see IconNames). `Icon` is drawn in
    // `CurrentIconColor`, `WhiteIcon` always in white. An unknown name gives a null icon.
    QIcon Icon(const QString &name) const;
    QIcon WhiteIcon(const QString &name) const;
    // The SVG text of a generic icon as it stands now (recoloured); empty for an unknown name.
    QByteArray IconSvg(const QString &name) const;
    QStringList IconNames() const;

    QString SettingsFolder() const { return m_settingsFolder; }
    QString SettingsFileName() const { return fSettingsfilename; }
    QString AppSettingsFileName() const;

Q_SIGNALS:
    // The generic icons changed colour: holders of icons from `Icon` fetch them again.
    void IconColorsChanged();

private:
    void LoadIcons();
    void EnsureAppSettingsLoaded();
    bool WriteAppSettingsFile();

    QString m_settingsFolder;
    QString fSettingsfilename;
    bool fSavingSetting = false;
    QHash<QString, QByteArray> m_genericSvg;  // SVG2ImageListGeneric: recoloured sources
    QHash<QString, QByteArray> m_whiteSvg;    // SVG2ImageListWhiteColor: as drawn
};

// The settings module of the run; set by TdmHelper's constructor, cleared by its destructor.
extern TdmHelper *dmHelper;

// Result of a picture download: `ok` false means nothing usable arrived (`bytes` then holds
// whatever came, possibly nothing). Always called on the main thread.
using TLoadFromUrlResult = std::function<void(bool ok, const QByteArray &bytes)>;

// How long a picture download may take and how large the picture may be.
struct TLoadFromUrlLimits {
    int TimeoutMs = 30000;              // the whole download, not only a silence
    qint64 MaxBytes = 5 * 1024 * 1024;
};

// Downloads an https address with a network client of its own and hands the bytes to
// `result` on the main thread, once. TLS verification stays on; `tls` (for instance the main
// REST client's configuration) decides which authorities are trusted; when absent, the main REST
// client's configuration (the system's authorities plus the configured certificate file), or
// the system's when there is no main client.
// Any other scheme (plain http included: an address from a server answer must not send the
// till onto an unprotected connection) fails without a request. A download that takes longer
// than the limits' time-out, or that announces or delivers more than their bytes, is broken
// off and fails.
void LoadFromUrl(const QString &url, TLoadFromUrlResult result,
                 const std::optional<QSslConfiguration> &tls = std::nullopt, const TLoadFromUrlLimits &limits = {});
