#pragma once

#include "platform/MemTableField.h"

#include <QList>
#include <QString>
#include <QVariant>

class MemTable;

// One field of the settings record: its stored type and the value a new record gets (null
// where a setting starts empty).
struct TSettingField {
    QString Name;
    FieldType Type = FieldType::String;
    int Size = 0;
    QVariant Default;
};

// Every field of the settings record, in the order they are stored.
const QList<TSettingField> &SettingsFields();

// Gives the table the settings fields and their defaults (the table is closed first).
void DefineSettingsFields(MemTable &table);
