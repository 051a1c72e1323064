#pragma once

#include "ui/uFormDialogBase.h"

#include <QVariant>

#include <functional>

class QButtonGroup;
class QSpinBox;
struct TStyleBook;

// "Wijzig hier uw voorkeuren": the cashier's preferences on this computer, each a field of
// the settings record, saved at once on every change (dmHelper->SaveSettings):
//  - theme "Doradud Light" / "Doradud donker" (`UserChosenTheme`): restyles the program at once;
//  - "Kaartsoort categorie selectie": "Links" (1) / "Als button" (2) (`CategoryViewMode`),
//    only for a member with ticket categories; then OnProfileChange runs;
//  - "Tonen bezoeker samenvatting": "Groot" / "Klein" (`VisitorLoadShowSummaryUndocked`);
//  - "Programmalijst uren in het verleden": 0 to 24 (`ShowListHoursInPast`).
// OK reads "Sluiten"; there is no cancel, as every change is saved when made.
//
// The main window creates it over itself (CreateModalSubForm<TfrmProfile>), sets
// OnBeforeClose and OnProfileChange, and shows it.
class TfrmProfile : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmProfile(QWidget *parent = nullptr);

    TTLButton *btnThemeLight = nullptr;       // "Doradud Light": sbLightDoradud
    TTLButton *btnThemeDark = nullptr;        // "Doradud donker": sbDarkDoradud
    QWidget *LayoutCategory = nullptr;        // the category row, disabled without categories
    TTLButton *btnCategoryLeft = nullptr;     // "Links"
    TTLButton *btnCategoryButton = nullptr;   // "Als button"
    TTLButton *btnSummaryLarge = nullptr;     // "Groot"
    TTLButton *btnSummarySmall = nullptr;     // "Klein"
    QSpinBox *nbHoursInPast = nullptr;        // 0 to 24

    // Called after the category mode changed.
    std::function<void()> OnProfileChange;
    // For the host's own use; the dialog restyles through the settings module itself.
    std::function<void(const TStyleBook &)> OnStyleChange;

private:
    void ReadSettings();
    void ThemeChosen(const QString &styleBookName);
    void SaveSetting(const QString &field, const QVariant &value);

    QButtonGroup *fThemeGroup = nullptr;
    QButtonGroup *fCategoryGroup = nullptr;
    QButtonGroup *fSummaryGroup = nullptr;
};
