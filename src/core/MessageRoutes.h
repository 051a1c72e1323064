#pragma once

// Who publishes each message of the bus and who listens to it: the one list to consult (and
// update) when a module starts publishing or subscribing. It is documentation the tests can
// check, not the wiring itself: listeners subscribe with TMsg where they are built.

#include <QString>
#include <QStringList>

#include <typeindex>
#include <vector>

// A module that publishes or listens. Built is true once the code that sends or subscribes
// exists; a module still to be written keeps false until its work lands.
struct TMessageEndpoint {
    QString Name;  // the class or function that sends or subscribes
    bool Built = false;
};

struct TMessageRoute {
    std::type_index Type;
    QString Message;  // the type's name, e.g. "TOrderIdMessage"
    std::vector<TMessageEndpoint> PublishedBy;  // empty: nobody publishes it
    std::vector<TMessageEndpoint> HeardBy;      // empty: nobody listens
    QString Note;

    // Every listener has subscribed.
    bool Wired() const;
};

// Every message the bus carries (records, plus TServerResult, TRestLog and TOrderItem), in
// the order of the routes table. All are published and delivered on the main thread.
const std::vector<TMessageRoute> &MessageRoutes();

const TMessageRoute *FindMessageRoute(std::type_index type);
const TMessageRoute *FindMessageRoute(const QString &message);

template<class T>
const TMessageRoute *MessageRouteOf()
{
    return FindMessageRoute(std::type_index(typeid(T)));
}
