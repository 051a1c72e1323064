/*
 * Keeps the fake server's routes in a list, in the order they were added. add replaces a route in
 * place when it has the same method and path shape, so the replacement keeps the earlier route's
 * position. find scans every route for the most specific one that fits both the path and the
 * method.
 */
#include "RouteTable.h"

void RouteTable::add(const QString &method, const QString &pathPattern, FakeHandler handler, RouteRules rules)
{
    // Methods are stored upper-case, so "get" added after "GET" replaces it; find also compares
    // case-insensitively.
    const QString upperMethod = method.toUpper();
    RoutePattern pattern(pathPattern);
    for (Route &route : m_routes) {
        if (route.method == upperMethod && route.pattern.sameShape(pattern)) {
            route.pattern = pattern;
            route.handler = std::move(handler);
            route.rules = std::move(rules);
            return;
        }
    }
    m_routes.append({upperMethod, pattern, std::move(handler), std::move(rules)});
}

QList<RouteTable::Declared> RouteTable::declared() const
{
    QList<Declared> routes;
    for (const Route &route : m_routes)
        routes.append({route.method, route.pattern.text(), route.rules});
    return routes;
}

RouteTable::Match RouteTable::find(const QString &method, const QStringList &segments) const
{
    Match best;
    // Starts below zero so that a fitting pattern with no literal segments can still win. The
    // strict > below keeps the first-added route when literal counts tie.
    int bestLiterals = -1;
    for (const Route &route : m_routes) {
        auto parameters = route.pattern.match(segments);
        if (!parameters)
            continue;
        // Set before the method test, so the caller can tell a path served under another method
        // from an unknown path.
        best.pathKnown = true;
        if (route.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (route.pattern.literalCount() > bestLiterals) {
            bestLiterals = route.pattern.literalCount();
            best.handler = &route.handler;
            best.rules = &route.rules;
            best.pathParameters = *parameters;
        }
    }
    return best;
}
