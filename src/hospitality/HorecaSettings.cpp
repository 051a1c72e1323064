/*
 * Reads and writes named fields of the helper module's settings record, and does nothing without a
 * helper module or with an empty record. A write that can start an edit is posted and saved at
 * once.
 */
#include "hospitality/HorecaSettings.h"

#include "core/Helpers.h"
#include "core/uDmHelper.h"
#include "platform/MemTable.h"

QVariant HorecaSetting(const QString &name)
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings))
        return {};
    return dmHelper->TableSettings->value(name);
}

void StoreHorecaSetting(const QString &name, const QVariant &value)
{
    if (!dmHelper || DataSetIsEmpty(dmHelper->TableSettings) || !dmHelper->TableSettings->edit())
        return;
    dmHelper->TableSettings->setValue(name, value);
    dmHelper->TableSettings->post();
    dmHelper->SaveSettings();
}
