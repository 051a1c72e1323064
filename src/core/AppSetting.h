#pragma once

#include <QString>

// One saved property of a grid column (its width, mostly), as the own grid stores it in
// `SettingApp.json` under the grid's id.
struct TAppSetting {
    QString Id;
    QString PropertyName;
    QString Value;
    friend bool operator==(const TAppSetting &, const TAppSetting &) = default;
};
