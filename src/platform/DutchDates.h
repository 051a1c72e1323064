#pragma once

#include <QDateTime>
#include <QString>

// Date-time texts in Dutch with a QDateTime format ("ddd d-MMM H:mm"). The short month reads
// as the tills have always written it, without a full stop ("12-dec", "3 mrt"), where Qt's
// Dutch names carry one ("dec."). The short day name ("ddd") comes from the same table of our
// own ("ma" .. "zo"), so no locale data can change it. Quoted literals are left alone.
QString dutchDateTimeText(const QDateTime &value, const QString &format);
