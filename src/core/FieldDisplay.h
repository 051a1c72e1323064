#pragma once

#include <QString>

// How a grid shows one field of a data module's table: its column caption and display format
// as a QDateTime format text ("HH:mm"), empty for the default.
struct TFieldDisplay {
    QString FieldName;
    QString Label;
    QString DisplayFormat;
};
