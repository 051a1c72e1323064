#include "ui/TLGrids.h"

#include "core/uDmHelper.h"

// Apart from the grid itself so that a grid used without the settings module (tests, tools)
// does not pull it in.
TTLGridBindOptions AppSettingsBindOptions(const QString &keyFields)
{
    TTLGridBindOptions options;
    options.LoadAppSettings = [](const QString &gridId) {
        return dmHelper ? dmHelper->LoadAppSettings(gridId) : QList<TAppSetting>();
    };
    options.SaveAppSettings = [](const QString &gridId, const QList<TAppSetting> &list) {
        if (dmHelper)
            dmHelper->SaveAppSettings(gridId, list);
    };
    options.KeyFields = keyFields;
    return options;
}
