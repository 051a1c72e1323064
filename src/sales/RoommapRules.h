#pragma once

// The room map's decisions that need no widget: the texts of the seat under the mouse, the
// checks of the block action, the zoom setting and the rank the combo names.

#include <QList>
#include <QString>
#include <QVariant>

class TSeat;

// "Vak: ... / Rang: ... / Rij: ... / Stoel: ..." of the seat; the rank only when the show has
// ranks (rankName is then the rank's name, possibly empty).
QString RoommapSeatText(const TSeat &seat, bool showHasRanks, const QString &rankName);
// "Transactie: ... / Org: ... / Naam: ..." plus the lock's account, BAS and time in brackets.
QString RoommapOrderInfoText(const TSeat &seat);
// The lock moment as the till shows it: the date, and the time unless it is midnight.
QString RoommapLockTimeText(const QDateTime &moment);

// What "(De)blokkeer" sends, or why it sends nothing.
struct TBlockSeatsRequest {
    QString Refusal;           // empty: send
    int RankId = 0;
    QString SeatingBlockingMode;  // "1": give blocked seats back, "0": block free seats
    QString Seats;             // the hot seat ids, comma-separated
};
TBlockSeatsRequest RoommapBlockSeatsRequest(bool capacityGroupChosen, const QList<const TSeat *> &hotSeats);

// The rank combo's value as the "rankId" header: -1 when it is not an integer.
int RoommapRankIdFromValue(const QVariant &value);

inline constexpr double RoommapMinScale = 0.05;
inline constexpr double RoommapMaxScale = 2.0;
// The saved zoom as the slider takes it: a zero, negative or unreadable setting is the
// start value 1; anything else is kept within the slider's range.
double RoommapScaleFromSetting(double saved);
