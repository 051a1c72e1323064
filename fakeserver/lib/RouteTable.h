#pragma once

#include "FakeRequest.h"
#include "FakeResponse.h"
#include "RoutePattern.h"
#include "RouteRules.h"

#include <functional>

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

// The resources the fake server knows, by method and path pattern.
class RouteTable
{
public:
    // A second route with the same method and the same shape of path replaces the first,
    // so a test can override one resource of the demo venue.
    void add(const QString &method, const QString &pathPattern, FakeHandler handler, RouteRules rules = {});

    struct Match
    {
        const FakeHandler *handler = nullptr;  // null when nothing fits the method
        const RouteRules *rules = nullptr;     // with the handler: how the route reads a request
        QHash<QString, QString> pathParameters;
        bool pathKnown = false;                // some route has this path, perhaps for another method
    };
    // The most specific route for the method and path; among equally specific ones, the first added.
    Match find(const QString &method, const QStringList &segments) const;

    bool isEmpty() const { return m_routes.isEmpty(); }

    // The routes with the rules they declare, in the order added.
    struct Declared
    {
        QString method;
        QString pathPattern;
        RouteRules rules;
    };
    QList<Declared> declared() const;

private:
    struct Route
    {
        QString method;
        RoutePattern pattern;
        FakeHandler handler;
        RouteRules rules;
    };
    QList<Route> m_routes;
};
