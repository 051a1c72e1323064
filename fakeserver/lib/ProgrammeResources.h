#pragma once

// The programme list's side resources: "Package" (packages of shows), "GetSeriePossibilities"
// (the series with how many of their shows the open order holds) and "UpdateSeriesDiscount"
// (grants a series' discount on the order's tickets of that series).

#include <QList>
#include <QPair>
#include <QString>

class FakeServer;
struct FakeState;

struct FakePackage
{
    int id = 0;
    QString name;
    QString showIds;          // "1001,1004": the package's shows, as the server sends them
};

struct FakeSerie
{
    int id = 0;
    QString name;
    int minimalCount = 0;     // shows of the series the order must hold for the discount
    int discountPercent = 0;
    int sortOrder = 0;
};

// Packages, series and the discounts granted so far (order id, series id).
struct FakeSeriesState
{
    QList<FakePackage> packages;
    QList<FakeSerie> series;
    QList<QPair<int, int>> discountsGranted;
};

// Registers the three resources; when the state holds no packages and series yet, the demo
// ones are made from the programme's shows.
void registerProgrammeResources(FakeServer &server);
// The demo's packages (the children's afternoons, the drama evenings) and series
// ("Theaterabonnement" from two shows at 10%, "Jazz op zondag" from three at 15%).
void seedDemoPackagesAndSeries(FakeState &state);
