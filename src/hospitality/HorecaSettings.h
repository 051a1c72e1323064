#pragma once

#include <QString>
#include <QVariant>

// The table plan's and the open bills' own settings (last area, sorting, user filter): read
// from and written to the local settings record, which is saved at once.
QVariant HorecaSetting(const QString &name);
void StoreHorecaSetting(const QString &name, const QVariant &value);
