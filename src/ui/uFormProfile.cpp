/*
 * Builds the preferences dialog as a grid of rows, each a caption beside checkable buttons or a
 * spin box, and ties every row to one field of the settings record. The constructor lays out the
 * rows, puts each button pair in an exclusive group, fills everything from the settings through
 * ReadSettings, and only then connects the click and value signals. Each signal writes its field
 * through SaveSetting, which edits, posts and persists the record at once. A theme click goes
 * through ThemeChosen, which applies the style book before saving its name.
 */
#include "ui/uFormProfile.h"

#include "ui/StyleBooks.h"
#include "ui/TLComponents.h"
#include "core/uDmHelper.h"
#include "core/uDmMain.h"
#include "core/VeltrixRest.h"
#include "platform/MemTable.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that ties each theme button to its style book name. ReadSettings
// matches the stored theme against it, and a click passes it to ThemeChosen.
const QString ThemeProperty = QStringLiteral("styleBookName");

TTLButton *choiceButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new TTLButton(text, TTLButtonType::btNormalButton, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    return button;
}

// A row of the grid: the caption at the left, its controls at the right.
QWidget *addRow(QGridLayout *grid, const QString &caption, const QList<QWidget *> &controls, QWidget *parent)
{
    // rowCount() is the next free row, so each call appends below the rows added before it, in
    // call order.
    const int row = grid->rowCount();
    auto *label = new QLabel(caption, parent);
    grid->addWidget(label, row, 0);
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        layout->addWidget(control);
    // The stretch keeps the controls at their natural width, packed to the left of the cell.
    layout->addStretch(1);
    grid->addWidget(holder, row, 1);
    // The holder is returned so a caller can enable or disable all of a row's controls at once, as
    // LayoutCategory does.
    return holder;
}

// The group is parented to the dialog, which deletes it. A QButtonGroup is exclusive by default,
// so a click on one button unpresses the other.
QButtonGroup *exclusiveGroup(QObject *parent, const QList<QAbstractButton *> &buttons)
{
    auto *group = new QButtonGroup(parent);
    for (QAbstractButton *button : buttons)
        group->addButton(button);
    return group;
}

// Presses one button of an exclusive group, or none.
void pressOnly(QButtonGroup *group, QAbstractButton *pressed)
{
    // An exclusive group refuses to uncheck its last checked button, so exclusivity is lifted
    // while the states are set. With pressed null, every button ends unchecked.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(button == pressed);
    group->setExclusive(true);
}

// False without the main data module, with an inactive or empty member table, or when
// HasTicketCategories is false.
bool memberHasTicketCategories()
{
    const MemTable *member = dmMain ? dmMain->TableMember : nullptr;
    return member && member->isActive() && !member->isEmpty()
        && member->asBoolean(QStringLiteral("HasTicketCategories"));
}

} // namespace

TfrmProfile::TfrmProfile(QWidget *parent)
    : TDialogBase(parent)
{
    setObjectName(QStringLiteral("TfrmProfile"));
    SetCaption(QStringLiteral("Wijzig hier uw voorkeuren"));
    btnYes->setText(QStringLiteral("Sluiten"));
    btnNo->hide();

    auto *grid = new QGridLayout(LayoutContent);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setVerticalSpacing(12);

    btnThemeLight = choiceButton(QStringLiteral("Doradud Light"), "btnThemeLight", LayoutContent);
    btnThemeLight->setProperty(ThemeProperty.toLatin1(), QStringLiteral("sbLightDoradud"));
    btnThemeDark = choiceButton(QStringLiteral("Doradud donker"), "btnThemeDark", LayoutContent);
    btnThemeDark->setProperty(ThemeProperty.toLatin1(), QStringLiteral("sbDarkDoradud"));
    addRow(grid, QStringLiteral("Thema"), {btnThemeLight, btnThemeDark}, LayoutContent);

    btnCategoryLeft = choiceButton(QStringLiteral("Links"), "btnCategoryLeft", LayoutContent);
    btnCategoryButton = choiceButton(QStringLiteral("Als button"), "btnCategoryButton", LayoutContent);
    LayoutCategory = addRow(grid, QStringLiteral("Kaartsoort categorie selectie"), {btnCategoryLeft, btnCategoryButton},
                            LayoutContent);
    LayoutCategory->setObjectName(QStringLiteral("LayoutCategory"));

    btnSummaryLarge = choiceButton(QStringLiteral("Groot"), "btnSummaryLarge", LayoutContent);
    btnSummarySmall = choiceButton(QStringLiteral("Klein"), "btnSummarySmall", LayoutContent);
    addRow(grid, QStringLiteral("Tonen bezoeker samenvatting"), {btnSummaryLarge, btnSummarySmall}, LayoutContent);

    nbHoursInPast = new QSpinBox(LayoutContent);
    nbHoursInPast->setObjectName(QStringLiteral("nbHoursInPast"));
    nbHoursInPast->setRange(0, 24);
    nbHoursInPast->setSingleStep(1);
    addRow(grid, QStringLiteral("Programmalijst uren in het verleden"), {nbHoursInPast}, LayoutContent);
    // An empty stretching row below the last one keeps the rows at the top when the dialog is
    // taller than they need.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(1, 1);

    fThemeGroup = exclusiveGroup(this, {btnThemeLight, btnThemeDark});
    fCategoryGroup = exclusiveGroup(this, {btnCategoryLeft, btnCategoryButton});
    fSummaryGroup = exclusiveGroup(this, {btnSummaryLarge, btnSummarySmall});

    // Read before connecting, so showing the stored values saves nothing.
    ReadSettings();

    // `clicked` (not `toggled`): only the cashier's own choice is saved.
    connect(fThemeGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        // The property carries the style book name, for example sbDarkDoradud for the dark button.
        ThemeChosen(button->property(ThemeProperty.toLatin1()).toString());
    });
    connect(fCategoryGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        // Stores 1 for Links and 2 for Als button. Only this row runs OnProfileChange.
        SaveSetting(QStringLiteral("CategoryViewMode"), button == btnCategoryLeft ? 1 : 2);
        if (OnProfileChange)
            OnProfileChange();
    });
    connect(fSummaryGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        SaveSetting(QStringLiteral("VisitorLoadShowSummaryUndocked"), button == btnSummaryLarge);
    });
    // valueChanged fires on every step, so each value the spin box passes through is saved.
    connect(nbHoursInPast, &QSpinBox::valueChanged, this,
            [this](int hours) { SaveSetting(QStringLiteral("ShowListHoursInPast"), hours); });
}

void TfrmProfile::ReadSettings()
{
    const MemTable *settings = dmHelper ? dmHelper->TableSettings : nullptr;
    const bool haveSettings = settings && settings->isActive() && !settings->isEmpty();
    // Without an active, non-empty settings record, every text reads empty and every number reads
    // 0, so the dialog still opens.
    auto text = [&](const char *name) { return haveSettings ? settings->asString(QLatin1String(name)) : QString(); };
    auto number = [&](const char *name) { return haveSettings ? settings->asInteger(QLatin1String(name)) : 0; };

    // A stored name that is neither style book presses neither button.
    const QString theme = text("UserChosenTheme");
    // When no button carries the stored name, themeButton stays null and pressOnly unpresses both
    // buttons.
    QAbstractButton *themeButton = nullptr;
    for (QAbstractButton *button : fThemeGroup->buttons())
        if (button->property(ThemeProperty.toLatin1()).toString() == theme)
            themeButton = button;
    pressOnly(fThemeGroup, themeButton);

    if (memberHasTicketCategories()) {
        LayoutCategory->setEnabled(true);
        // Only a stored 1 presses Links; 0, 2 or any other value presses Als button.
        pressOnly(fCategoryGroup, number("CategoryViewMode") == 1 ? btnCategoryLeft : btnCategoryButton);
    } else {
        LayoutCategory->setEnabled(false);
        // Without ticket categories the row is disabled and neither button is pressed. The stored
        // mode is left untouched.
        pressOnly(fCategoryGroup, nullptr);
    }

    const bool undocked = haveSettings && settings->asBoolean(QStringLiteral("VisitorLoadShowSummaryUndocked"));
    pressOnly(fSummaryGroup, undocked ? btnSummaryLarge : btnSummarySmall);

    // QSpinBox clamps to 0 to 24, so a stored 30 shows as 24. Nothing is saved here, because the
    // signal is connected later.
    nbHoursInPast->setValue(number("ShowListHoursInPast"));
}

void TfrmProfile::ThemeChosen(const QString &styleBookName)
{
    // Without the helper, or for a name that matches no style book, nothing is applied or saved.
    if (!dmHelper)
        return;
    const TStyleBook *styleBook = dmHelper->StyleBookByName(styleBookName);
    if (!styleBook)
        return;
    // The application's style sheet restyles the main window and this dialog at once.
    ApplyStyleBook(*styleBook);
    // The style book's own Name is stored, so the next ReadSettings can match it against the
    // buttons' property.
    SaveSetting(QStringLiteral("UserChosenTheme"), styleBook->Name);
}

void TfrmProfile::SaveSetting(const QString &field, const QVariant &value)
{
    // Nothing is written when the helper is missing, the settings table is inactive, or edit()
    // fails.
    if (!dmHelper || !dmHelper->TableSettings->isActive())
        return;
    MemTable *settings = dmHelper->TableSettings;
    if (!settings->edit())
        return;
    // The value goes into the record between edit() and post(). SaveSettings then persists the
    // posted record.
    settings->setValue(field, value);
    settings->post();
    dmHelper->SaveSettings();
}
