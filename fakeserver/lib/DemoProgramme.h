#pragma once

#include "FakeProgramme.h"

#include <QDate>

// Ids the demo programme uses, shared with the reference tables of "PreLoad" (genres,
// locations, time slots, series, capacity groups) so the till's lists agree.
namespace DemoIds {
inline constexpr int GrandHall = 1;      // "Grote Zaal": ranks, sections, ticket categories
inline constexpr int SmallHall = 2;      // "Kleine Zaal": free seating, one rank
inline constexpr int Foyer = 3;
inline constexpr int RankFirst = 1;
inline constexpr int RankSecond = 2;
inline constexpr int RankFree = 5;
inline constexpr int GroupStalls = 1;     // "Parterre"
inline constexpr int GroupBalcony = 2;    // "Balkon"
inline constexpr int GroupWheelchair = 3; // "Rolstoelplaatsen"
inline constexpr int CategoryRegular = 1;
inline constexpr int CategoryDiscount = 2;
inline constexpr int CategoryPackage = 3;
inline constexpr int DemoOrderId = 9001;
} // namespace DemoIds

// A week of shows around `today`: from the day before up to five days ahead, every evening in
// the grand hall (ranks, sections, capacity groups, ticket categories), afternoons in the
// small hall (free seating, no categories) and now and then a concert in the foyer. Show ids
// count up from 1001 in start order. One open demo order (DemoIds::DemoOrderId) holds two
// lines of today's evening show. The grand-hall evenings also have two ticket types offered
// only with a promo code's characteristic ("Voorjaarsactie" with VOORJAAR, the VIP evening
// with VIPAVOND).
FakeProgramme demoProgramme(const QDate &today);
