#pragma once

#include "platform/Log.h"

#include <QObject>
#include <QString>

class MemTable;

// Base of the data modules that own server and memory tables. Tables are children of the
// module; a module starts with all of them closed.
class TdmBase : public QObject {
    Q_OBJECT
public:
    explicit TdmBase(QObject *parent = nullptr);

    // Closes every memory table the module owns (REST tables included).
    void CloseAllDataSets();
    void Log(const QString &text, LogLevel level = LogLevel::Info) const;

protected:
    // Called by subclasses at the end of their constructor: every table the module declared
    // starts closed.
    void Loaded();
};
