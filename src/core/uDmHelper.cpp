/*
 * Keeps the till's settings and grid layouts in two memory tables mirrored to JSON files in the
 * settings folder, and serves the two style books, their style sheets and the SVG icons. The
 * settings table holds one record: LoadSettings fills it from Setting.json or with defaults and
 * decrypts the member password, while SaveSettings encrypts the password, writes every field and
 * reloads. Grid layouts are read into memory on first use, one row per layout id; each save
 * updates that row and rewrites the whole file. Icons are read once into a white set and a set
 * that is recoloured to the chosen style book.
 */
#include "core/uDmHelper.h"

#include "core/AppConfig.h"
#include "core/Helpers.h"
#include "core/SettingsFields.h"
#include "core/SvgIcon.h"
#include "core/uTranslatorHelp.h"
#include "platform/AtomicFile.h"
#include "platform/MemTable.h"
#include "platform/OrderedJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

// Points at the live helper. The constructor sets it, and the destructor clears it only while it
// still points at that instance, so a later helper's registration survives the earlier one's
// destruction.
TdmHelper *dmHelper = nullptr;

namespace {

const QString SettingsFile = QStringLiteral("Setting.json");
const QString AppSettingsFile = QStringLiteral("SettingApp.json");
const QString IconFolder = QStringLiteral(":/core/icons");
const QString MemberPasswordField = QStringLiteral("MemberPassword");

// Settings paths are built by appending a file name, so the folder needs its slash: "C:/till"
// becomes "C:/till/", and "C:/till/" stays as it is.
QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A null stored value becomes JSON null. Integer, boolean and float fields keep their JSON type,
// and every other field type is written as text.
OrderedJson settingValueToJson(const QVariant &value, FieldType type)
{
    if (storedIsNull(value))
        return nullptr;
    switch (type) {
    case FieldType::Integer: return value.toInt();
    case FieldType::Boolean: return value.toBool();
    case FieldType::Float: return value.toDouble();
    default: return toStd(value.toString());
    }
}

// Strings come back without quotes and null comes back as an empty string. Any other value is
// returned as its JSON text, so 120 gives "120" and true gives "true".
QString jsonText(const OrderedJson &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// One object per setting, in list order, each with the three members Id, PropertyName and Value as
// strings.
OrderedJson appSettingsToJson(const QList<TAppSetting> &list)
{
    OrderedJson array = OrderedJson::array();
    for (const TAppSetting &setting : list) {
        array.push_back(OrderedJson{{"Id", toStd(setting.Id)},
                                    {"PropertyName", toStd(setting.PropertyName)},
                                    {"Value", toStd(setting.Value)}});
    }
    return array;
}

} // namespace

TdmHelper::TdmHelper(const QString &settingsFolder, QObject *parent)
    : TdmBase(parent)
    , sbDarkDoradud{QStringLiteral("sbDarkDoradud"), 1, QStringLiteral("#FFFFFF"), QStringLiteral(":/core/styles/dark.qss")}
    , sbLightDoradud{QStringLiteral("sbLightDoradud"), 0, QStringLiteral("#3F9FFF"), QStringLiteral(":/core/styles/light.qss")}
    , CurrentIconColor(QStringLiteral("#FFFFFF"))
{
    // The style sheets and icons live in the core library's resources; a static library's
    // resources must be registered by hand once.
    Q_INIT_RESOURCE(core_resources);
    dmHelper = this;

    m_settingsFolder = withTrailingSlash(settingsFolder);
    // A folder that cannot be made is only logged. With no file to find, the settings then load
    // with defaults, and later writes fail and log their own error.
    if (!QDir().mkpath(m_settingsFolder))
        Log(QStringLiteral("Cannot create the settings folder %1").arg(m_settingsFolder), LogLevel::Warning);

    TableSettings = new MemTable(QStringLiteral("TableSettings"), this);
    DefineSettingsFields(*TableSettings);
    TableAppSettings = new MemTable(QStringLiteral("TableAppSettings"), this);
    TableAppSettings->addField(QStringLiteral("Id"), FieldType::String, 250);
    TableAppSettings->addField(QStringLiteral("Value"), FieldType::Memo);
    // Loaded closes both tables, so each is opened later by its own loader: TableSettings in
    // LoadSettings, TableAppSettings on the first layout access.
    Loaded();

    SetLanguage(TLanguage::Dutch);
    LoadIcons();
    LoadSettings();
}

TdmHelper::~TdmHelper()
{
    if (dmHelper == this)
        dmHelper = nullptr;
}

// ------------------------------------------------------------------------------- settings record

void TdmHelper::LoadSettings()
{
    TableSettings->close();
    TableSettings->open();
    fSettingsfilename = m_settingsFolder + SettingsFile;

    // No file means no stored record; the empty table gets a default record further down.
    if (QFileInfo::exists(fSettingsfilename)) {
        QFile file(fSettingsfilename);
        QJsonParseError parseError{};
        const QJsonDocument document = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll(), &parseError)
            : QJsonDocument();
        file.close();
        if (!document.isObject()) {
            // Picks the logged reason: the parser's message when the text is not JSON, "no
            // settings object" for a JSON array, and otherwise the file's error, which covers a
            // file that could not be opened.
            const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                : document.isArray()                                      ? QStringLiteral("no settings object")
                                                                          : file.errorString();
            Log(QStringLiteral("Setting.json cannot be read (%1); it is deleted and the defaults are used").arg(reason),
                LogLevel::Warning);
            // The unreadable file is removed, so later loads find no file and use the defaults
            // without repeating this warning.
            QFile::remove(fSettingsfilename);
        } else {
            // A member that is missing keeps its default, so a file of an older version still
            // reads; a member of the wrong type is dropped alone rather than the whole file.
            const QJsonObject stored = document.object();
            TableSettings->append();
            for (const TSettingField &field : SettingsFields()) {
                if (!stored.contains(field.Name))
                    continue;
                const QJsonValue value = stored.value(field.Name);
                // A JSON null is stored as a null value, which the next save writes back as null.
                if (!TableSettings->setValue(field.Name, value.isNull() ? QVariant() : value.toVariant()))
                    Log(QStringLiteral("Setting %1 in Setting.json is unreadable; its default is used").arg(field.Name),
                        LogLevel::Warning);
            }
            TableSettings->post();
        }
    }

    // Covers both a missing and a deleted file, so the steps below always find a record to edit.
    if (TableSettings->isEmpty()) {
        TableSettings->append();
        TableSettings->post();
    }

    TableSettings->first();
    TableSettings->edit();
    // In memory the member password is plain text; only the file holds it encrypted with the
    // configured passphrase.
    TableSettings->setValue(MemberPasswordField,
                            DecryptString(TableSettings->asString(MemberPasswordField), appConfig().SettingsPassphrase));
    TableSettings->post();
}

void TdmHelper::SaveSettings()
{
    // A save started while another is running does nothing. The flag is set below and cleared at
    // the end, on both the success and the failure path.
    if (fSavingSetting)
        return;
    if (!TableSettings->isActive() || TableSettings->isEmpty()) {
        // Without a record there is nothing to write; loading creates one, from the file or from
        // defaults.
        LoadSettings();
        return;
    }
    fSavingSetting = true;
    // Bound controls are held off while the record briefly carries the encrypted password.
    TableSettings->disableControls();

    TableSettings->edit();
    const QString plainPassword = TableSettings->asString(MemberPasswordField);
    TableSettings->setValue(MemberPasswordField, EncryptString(plainPassword, appConfig().SettingsPassphrase));
    TableSettings->post();

    OrderedJson json = OrderedJson::object();
    // Every field is written, defaults and nulls included.
    for (const TSettingField &field : SettingsFields())
        json[toStd(field.Name)] = settingValueToJson(TableSettings->value(field.Name), field.Type);
    QString error;
    const bool written = writeFileAtomically(fSettingsfilename, toFileText(json), &error);

    TableSettings->enableControls();
    if (written) {
        // The reload reads back what was just written and decrypts the password for use again.
        LoadSettings();
    } else {
        // Re-reading the old file would throw the cashier's change away; keep it in memory
        // (the password plain again) so the next save can still store it.
        Log(QStringLiteral("Setting.json could not be written: %1").arg(error), LogLevel::Error);
        TableSettings->edit();
        TableSettings->setValue(MemberPasswordField, plainPassword);
        TableSettings->post();
    }
    fSavingSetting = false;
}

// ------------------------------------------------------------------------------- grid layouts

QString TdmHelper::AppSettingsFileName() const
{
    return m_settingsFolder + AppSettingsFile;
}

void TdmHelper::EnsureAppSettingsLoaded()
{
    // An active table means the layouts are already in memory, so this load runs once per helper.
    // A missing file leaves the table open and empty.
    if (TableAppSettings->isActive())
        return;
    TableAppSettings->open();
    const QString path = AppSettingsFileName();
    if (!QFileInfo::exists(path))
        return;

    QFile file(path);
    // An open failure becomes a discarded value, which fails the object check just as unparsable
    // text does.
    const OrderedJson json = file.open(QIODevice::ReadOnly) ? parseJson(file.readAll()) : OrderedJson(OrderedJson::value_t::discarded);
    file.close();
    if (!json.is_object()) {
        Log(QStringLiteral("SettingApp.json cannot be read; it is deleted"), LogLevel::Warning);
        QFile::remove(path);
        return;
    }
    TableAppSettings->disableControls();
    // Each top-level member becomes one row keyed by layout id, with its array kept as JSON text.
    // A skipped member is absent from the table, and so also from the file that the next save
    // writes.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().is_array()) {
            Log(QStringLiteral("Grid layout %1 in SettingApp.json is unreadable; it is skipped")
                    .arg(QString::fromStdString(it.key())),
                LogLevel::Warning);
            continue;
        }
        TableAppSettings->appendRecord({QString::fromStdString(it.key()), QString::fromStdString(it.value().dump())});
    }
    TableAppSettings->enableControls();
}

QList<TAppSetting> TdmHelper::LoadAppSettings(const QString &id)
{
    EnsureAppSettingsLoaded();
    QList<TAppSetting> list;
    // An id that was never saved gives an empty list, as does a stored value that is not an array.
    if (!TableAppSettings->locate(QStringLiteral("Id"), id))
        return list;
    const OrderedJson array = parseJson(TableAppSettings->asString(QStringLiteral("Value")).toUtf8());
    if (!array.is_array())
        return list;
    for (const OrderedJson &element : array) {
        // Elements without an Id are skipped. A missing PropertyName or Value reads as an empty
        // string, so {"Id":"Col1","Value":120} gives Id "Col1", PropertyName "" and Value "120".
        if (!element.is_object() || !element.contains("Id"))
            continue;
        list.append({jsonText(element["Id"]), jsonText(element.value("PropertyName", OrderedJson())),
                     jsonText(element.value("Value", OrderedJson()))});
    }
    return list;
}

void TdmHelper::SaveAppSettings(const QString &id, const QList<TAppSetting> &list)
{
    EnsureAppSettingsLoaded();
    // The whole list for the id is replaced: an existing row is edited, and a new id gets a new
    // row.
    if (TableAppSettings->locate(QStringLiteral("Id"), id))
        TableAppSettings->edit();
    else
        TableAppSettings->append();
    TableAppSettings->setValue(QStringLiteral("Id"), id);
    TableAppSettings->setValue(QStringLiteral("Value"), QString::fromStdString(appSettingsToJson(list).dump()));
    TableAppSettings->post();
    // Every save rewrites the whole file from all rows, not only the changed layout.
    WriteAppSettingsFile();
}

bool TdmHelper::WriteAppSettingsFile()
{
    OrderedJson json = OrderedJson::object();
    for (int row = 0; row < TableAppSettings->recordCount(); ++row) {
        const OrderedJson value = parseJson(TableAppSettings->valueAt(row, QStringLiteral("Value")).toString().toUtf8());
        // A row whose text does not parse as an array is written as an empty array rather than
        // dropped.
        json[toStd(TableAppSettings->valueAt(row, QStringLiteral("Id")).toString())] =
            value.is_array() ? value : OrderedJson::array();
    }
    QString error;
    if (!writeFileAtomically(AppSettingsFileName(), toFileText(json), &error)) {
        Log(QStringLiteral("SettingApp.json could not be written: %1").arg(error), LogLevel::Error);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------- styles and icons

void TdmHelper::LoadIcons()
{
    QDirIterator it(IconFolder, {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray svg = file.readAll();
        // The key is the file name without its last suffix: "save.svg" becomes "save". Both sets
        // start with the same bytes, but only m_genericSvg is recoloured later, so WhiteIcon keeps
        // the original colour.
        m_whiteSvg.insert(info.completeBaseName(), svg);
        // The set is drawn in "#FFFFFF", the colour CurrentIconColor starts with.
        m_genericSvg.insert(info.completeBaseName(), svg);
    }
}

void TdmHelper::UpdateIconColors(const TStyleBook &styleBook)
{
    // The dark flag follows the style book even when the colour stays the same.
    IsDarkStyle = styleBook.Tag == 1;
    if (styleBook.TagString == CurrentIconColor)
        return;
    const QByteArray from = CurrentIconColor.toUtf8();
    const QByteArray to = styleBook.TagString.toUtf8();
    // Recolouring is a plain, case-sensitive text replacement of the current colour string.
    // Choosing the light book turns each "#FFFFFF" into "#3F9FFF", and choosing dark again turns
    // it back.
    if (!from.isEmpty()) {
        for (QByteArray &svg : m_genericSvg)
            svg.replace(from, to);
    }
    CurrentIconColor = styleBook.TagString;
    // Emitted only when the colour really changed, and only after the icons and CurrentIconColor
    // agree.
    Q_EMIT IconColorsChanged();
}

const TStyleBook *TdmHelper::StyleBookByName(const QString &name) const
{
    if (name == sbDarkDoradud.Name)
        return &sbDarkDoradud;
    if (name == sbLightDoradud.Name)
        return &sbLightDoradud;
    return nullptr;
}

const TStyleBook &TdmHelper::ChosenStyleBook() const
{
    const TStyleBook *chosen = StyleBookByName(TableSettings->asString(QStringLiteral("UserChosenTheme")));
    // A theme setting that names neither book falls back to the dark one.
    return chosen ? *chosen : sbDarkDoradud;
}

QString TdmHelper::StyleSheetText(const TStyleBook &styleBook) const
{
    QFile file(styleBook.ResourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing sheet is logged and yields an empty style sheet instead of an error.
        Log(QStringLiteral("Style sheet %1 is missing").arg(styleBook.ResourcePath), LogLevel::Error);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString TdmHelper::ActiveStyleSheet() const
{
    return StyleSheetText(ChosenStyleBook());
}

QIcon TdmHelper::Icon(const QString &name) const
{
    // Uses the recoloured set; an unknown name hands SvgIcon an empty array.
    return SvgIcon(m_genericSvg.value(name));
}

QIcon TdmHelper::WhiteIcon(const QString &name) const
{
    return SvgIcon(m_whiteSvg.value(name));
}

QByteArray TdmHelper::IconSvg(const QString &name) const
{
    return m_genericSvg.value(name);
}

QStringList TdmHelper::IconNames() const
{
    QStringList names = m_genericSvg.keys();
    names.sort();
    return names;
}
