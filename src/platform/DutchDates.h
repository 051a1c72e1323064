#pragma once

#include <QDateTime>
#include <QString>

// Date-time texts in Dutch with a QDateTime format ("ddd d-MMM H:mm"). The short month reads
// as the tills have always written it, without a full stop ("12-dec", "3 mrt"), where Qt's
// Dutch names carry one ("dec."). Quoted literals in the format are left alone.
QString dutchDateTimeText(const QDateTime &value, const QString &format);
