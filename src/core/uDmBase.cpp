/*
 * Base of the data modules: closes the memory tables that are its direct children and hands log
 * lines to the program's log writer.
 */
#include "core/uDmBase.h"

#include "platform/MemTable.h"

TdmBase::TdmBase(QObject *parent)
    : QObject(parent)
{
}

void TdmBase::CloseAllDataSets()
{
    for (MemTable *table : findChildren<MemTable *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (table->isActive())
            table->close();
    }
}

void TdmBase::Log(const QString &text, LogLevel level) const
{
    ::Log::write(level, text);
}

void TdmBase::Loaded()
{
    CloseAllDataSets();
}
