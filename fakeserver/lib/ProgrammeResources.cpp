/*
 * Serves the programme list's side resources from the shared FakeState: packages and series are
 * read from seriesState, and the series counts and discounts look at the order lines that linesOf
 * gives for an order. registerProgrammeResources seeds the demo packages and series before the
 * routes are added, when the state holds none. A series discount lowers the sale price of the
 * matching order lines in place and records the (order, series) pair in discountsGranted, so
 * asking for it again leaves the prices as they are. Orders are found with findOrder, and the
 * answer lists the lines through orderDetailsJson.
 */
#include "ProgrammeResources.h"

#include "FakeServer.h"
#include "RequestReading.h"
#include "LoginResources.h"
#include "OrderResources.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace {

using fakeorders::findOrder;
using fakeorders::linesOf;

// The shows of the series that the order holds tickets for (products do not count).
int showsOfSerieInOrder(FakeState &state, int orderId, int serieId)
{
    // A set, so several tickets for one show count once: lines for shows 1001, 1001 and 1004 of
    // the same series give 2.
    QSet<int> shows;
    for (const FakeOrderLine *line : linesOf(state, orderId)) {
        const FakeShow *show = state.programme.show(line->showId);
        // A line whose show is not in the programme is skipped, not counted.
        if (show && !line->isProduct && show->serieId == serieId)
            shows.insert(show->id);
    }
    return int(shows.size());
}

FakeResponse packages(FakeState &state, const FakeRequest &)
{
    QJsonArray rows;
    // The show ids go out as the stored comma-separated text, under "description5".
    for (const FakePackage &package : std::as_const(state.seriesState.packages))
        rows.append(QJsonObject{{"id", package.id}, {"name1", package.name}, {"description5", package.showIds}});
    return FakeResponse::envelope(Notification::Information, {}, {{"packages", rows}});
}

FakeResponse seriePossibilities(FakeState &state, const FakeRequest &request)
{
    // A header that is no integer is refused; an id of zero or less is accepted and gives every
    // series a count of 0 without reading any lines.
    const std::optional<int> orderId = integerHeader(request, QStringLiteral("orderId"));
    if (!orderId)
        return refused(QStringLiteral("Het ordernummer is ongeldig."));
    QJsonArray rows;
    for (const FakeSerie &serie : std::as_const(state.seriesState.series)) {
        rows.append(QJsonObject{
            {"Name", serie.name},
            {"Id", serie.id},
            {"MinimalCount", serie.minimalCount},
            {"CurrentCount", *orderId > 0 ? showsOfSerieInOrder(state, *orderId, serie.id) : 0},
            {"DiscountPerc", serie.discountPercent},
            {"SortOrder", serie.sortOrder},
        });
    }
    // The server's own spelling of the root element.
    return FakeResponse::envelope(Notification::Information, {}, {{"seriePosibilties", rows}});
}

FakeResponse updateSeriesDiscount(FakeState &state, const FakeRequest &request)
{
    const std::optional<int> orderId = integerHeader(request, QStringLiteral("orderId"));
    const std::optional<int> serialId = integerHeader(request, QStringLiteral("serialId"));
    if (!orderId || !serialId)
        return refused(QStringLiteral("De seriekorting is onvolledig."));
    // Refused both for an id of zero or less and for an id with no order in the state.
    if (*orderId <= 0 || !findOrder(state, *orderId))
        return refused(QStringLiteral("Er is geen open order."));
    const auto serie = std::find_if(state.seriesState.series.cbegin(), state.seriesState.series.cend(),
                                    [&](const FakeSerie &s) { return s.id == *serialId; });
    if (serie == state.seriesState.series.cend())
        return refused(QStringLiteral("De serie is niet gevonden."));
    // The same distinct-show count that GetSeriePossibilities reports decides: with minimalCount
    // 3, an order holding two shows of the series is refused.
    if (showsOfSerieInOrder(state, *orderId, serie->id) < serie->minimalCount)
        return refused(QStringLiteral("De order bevat te weinig voorstellingen van deze serie."));
    const QPair<int, int> grant(*orderId, serie->id);
    // The pair check keeps the discount from being applied twice to one order and series; a repeat
    // request answers with the unchanged lines.
    if (!state.seriesState.discountsGranted.contains(grant)) {
        state.seriesState.discountsGranted.append(grant);
        for (FakeOrderLine *line : linesOf(state, *orderId)) {
            const FakeShow *show = state.programme.show(line->showId);
            if (!show || line->isProduct || show->serieId != serie->id)
                continue;
            // Whole cents, halves away from zero, as the server rounds amounts.
            const int discounted = line->salePriceCents * (100 - serie->discountPercent);
            // Example: 1995 cents at 15% gives 1995 × 85 = 169575, plus 50 is 169625, divided by
            // 100 is 1696 cents.
            line->salePriceCents = (discounted + 50) / 100;
        }
    }
    return FakeResponse::envelope(Notification::Information, QStringLiteral("De seriekorting is toegepast."),
                                  {{"orderDetails", orderDetailsJson(state, *orderId)}});
}

} // namespace

void seedDemoPackagesAndSeries(FakeState &state)
{
    QStringList afternoons;
    QStringList drama;
    for (const FakeShow &show : std::as_const(state.programme.shows)) {
        // Only genres 5 and 1 are collected, into packages 1 and 2; shows of any other genre are
        // in no package.
        if (show.genreId == 5)
            afternoons.append(QString::number(show.id));
        else if (show.genreId == 1)
            drama.append(QString::number(show.id));
    }
    state.seriesState.packages = {
        {1, QStringLiteral("Familiemiddagen"), afternoons.join(QLatin1Char(','))},
        {2, QStringLiteral("Toneelroute"), drama.join(QLatin1Char(','))},
    };
    // Fields in declaration order are id, name, minimalCount, discountPercent and sortOrder, so
    // series 1 needs two shows for 10%.
    state.seriesState.series = {
        {1, QStringLiteral("Theaterabonnement"), 2, 10, 1},
        {2, QStringLiteral("Jazz op zondag"), 3, 15, 2},
    };
}

void registerProgrammeResources(FakeServer &server)
{
    // Seeds only when both lists are empty, so packages or series put in the state beforehand are
    // kept.
    if (server.state().seriesState.packages.isEmpty() && server.state().seriesState.series.isEmpty())
        seedDemoPackagesAndSeries(server.state());
    using namespace routerules;
    server.route(QStringLiteral("GET"), QStringLiteral("Package"), memberOnly(server, packages));
    // The header rules declare orderId, and for the update also serialId, as integers.
    server.route(QStringLiteral("GET"), QStringLiteral("GetSeriePossibilities"), memberOnly(server, seriePossibilities),
                 {{integer("orderId")}});
    server.route(QStringLiteral("GET"), QStringLiteral("UpdateSeriesDiscount"), memberOnly(server, updateSeriesDiscount),
                 {{integer("orderId"), integer("serialId")}});
}
