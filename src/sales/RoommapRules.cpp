/*
 * Builds texts and requests for the room map: the seat hover text, the order info and the block
 * action, plus converters for the rank combo value and the saved zoom. Each function reads only
 * its arguments and the seats passed in. The shared addPart helper drops any part whose value is
 * blank, so a caption never stands alone without its value.
 */
#include "sales/RoommapRules.h"

#include "sales/Seatmap.h"

#include <QStringList>

#include <cmath>

namespace {

void addPart(QStringList &parts, const QString &caption, const QString &value)
{
    if (!value.trimmed().isEmpty())
        parts.append(caption + value);
}

} // namespace

QString RoommapSeatText(const TSeat &seat, bool showHasRanks, const QString &rankName)
{
    QStringList parts;
    addPart(parts, QStringLiteral("Vak: "), seat.SectionName);
    if (showHasRanks)
        addPart(parts, QStringLiteral("Rang: "), rankName);
    addPart(parts, QStringLiteral("Rij: "), seat.RowLabel);
    addPart(parts, QStringLiteral("Stoel: "), seat.ColumnLabel);
    return parts.join(QStringLiteral(" / "));
}

QString RoommapLockTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // A moment of exactly 00:00:00 shows only d-M-yyyy; one second later the full time is shown.
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("d-M-yyyy"));
    return moment.toString(QStringLiteral("d-M-yyyy HH:mm:ss"));
}

QString RoommapOrderInfoText(const TSeat &seat)
{
    QStringList parts;
    if (seat.OrderId > 0)
        parts.append(QStringLiteral("Transactie: ") + QString::number(seat.OrderId));
    addPart(parts, QStringLiteral("Org: "), seat.Organisation);
    addPart(parts, QStringLiteral("Naam: "), seat.LastName);
    QString text = parts.join(QStringLiteral(" / "));
    // The bracket part is added only when there is an order id, so a seat without one gets no
    // brackets. A blank account name is shown as "Web".
    if (seat.OrderId > 0) {
        const QString account = seat.AccountName.trimmed().isEmpty() ? QStringLiteral("Web") : seat.AccountName;
        const QString bas = seat.BasResult == -10 ? QStringLiteral(", geen BAS") : QStringLiteral(", via Bas");
        text += QStringLiteral(" [") + account + bas + QStringLiteral(", ") + RoommapLockTimeText(seat.DateTimeLocked)
              + QStringLiteral("]");
    }
    return text;
}

TBlockSeatsRequest RoommapBlockSeatsRequest(bool capacityGroupChosen, const QList<const TSeat *> &hotSeats)
{
    TBlockSeatsRequest request;
    if (!capacityGroupChosen) {
        request.Refusal = QStringLiteral("U dient een geldige capaciteitsgroep te kiezen.");
        return request;
    }
    if (hotSeats.isEmpty()) {
        request.Refusal = QStringLiteral("U dient plaatsen in de zaalplattegrond te selecteren.");
        return request;
    }
    bool hasFree = false;
    bool hasBlocked = false;
    QStringList ids;
    for (const TSeat *seat : hotSeats) {
        // Every seat is compared with the first, so one seat of another rank anywhere in the list
        // refuses the whole request.
        if (seat->RankId != hotSeats.first()->RankId) {
            request.Refusal = QStringLiteral("U kunt maximaal 1 rang per keer (de)blokkeren.");
            return request;
        }
        // Statuses other than "0" and "B" set neither flag, so a selection made only of such seats
        // is sent in mode "0".
        hasFree = hasFree || seat->Status == QLatin1String("0");
        hasBlocked = hasBlocked || seat->Status == QLatin1String("B");
        ids.append(QString::number(seat->id));
    }
    if (hasFree && hasBlocked) {
        request.Refusal = QStringLiteral("Selecteer alleen vrije stoelen of alleen geblokkeerde stoelen.");
        return request;
    }
    request.RankId = hotSeats.first()->RankId;
    // Three selected seats, all with status "B", give mode "1" and a Seats text of their ids in
    // selection order, such as "4,5,9".
    request.SeatingBlockingMode = hasBlocked ? QStringLiteral("1") : QStringLiteral("0");
    request.Seats = ids.join(u',');
    return request;
}

int RoommapRankIdFromValue(const QVariant &value)
{
    bool ok = false;
    // Going through toString accepts both an int and a numeric string. An empty or null variant
    // gives -1.
    const int id = value.toString().toInt(&ok);
    return ok ? id : -1;
}

double RoommapScaleFromSetting(double saved)
{
    // NaN and the infinities fail isfinite and fall back to 1.0. Other values are clamped, so 3.0
    // becomes 2.0 and 0.01 becomes 0.05.
    if (!std::isfinite(saved) || saved <= 0)
        return 1.0;
    return qBound(RoommapMinScale, saved, RoommapMaxScale);
}
