#pragma once

#include <cstddef>
#include <functional>
#include <typeindex>
#include <typeinfo>

class QObject;

// The message bus the frames and data modules talk through. A message is any plain struct
// (`struct TOrderIdMessage { int OrderId; };`); listeners subscribe by the message's type.
//
// Delivery rules, which callers may rely on:
// - Send delivers at once, on the sending thread, to every listener of the type in
//   subscription order; nothing is queued. A listener gets a const reference to the sent
//   object itself, valid only for the duration of its call.
// - A listener removed by Unsubscribe is never called after Unsubscribe returns, even when
//   that happens in the middle of a delivery of its type (it is then skipped for the rest of
//   the running delivery and of every delivery of the type that is still on the stack).
//   The bookkeeping is compacted once the outermost delivery of the type ends.
// - A listener subscribed during a delivery is not called by that delivery; a delivery that
//   starts after the subscription (a nested Send of the same type included) does call it.
// - Listeners may send messages of their own, of any type including the one being delivered.
//
// The bus is not thread-safe: it belongs to the main thread, like the widgets it serves.
// A call from another thread is reported with a warning (and is a bug to fix at the caller).
class TMsg {
public:
    TMsg() = delete;

    // Returns the subscription's id: > 0 and never reused during the run. An empty listener
    // is accepted (it gets an id and simply is not called).
    template<class T>
    static int Subscribe(std::function<void(const T &)> listener);

    // For listeners that want to know who published: the sender is nullptr when the message
    // was sent without one.
    template<class T>
    static int SubscribeWithSender(std::function<void(const QObject *sender, const T &)> listener);

    // Unknown ids, and ids that belong to another message type, are ignored.
    template<class T>
    static void Unsubscribe(int id);

    template<class T>
    static void Send(const T &value, const QObject *sender = nullptr);

    // Drops every subscription of every type; meant for tests that must start from a clean bus.
    static void UnsubscribeAll();
};

// The type-erased core the templates above forward to; not for direct use.
namespace tmsg_detail {

using ErasedListener = std::function<void(const QObject *sender, const void *value)>;

int subscribe(std::type_index type, ErasedListener listener);
void unsubscribe(std::type_index type, int id);
void send(std::type_index type, const void *value, const QObject *sender);
// Entries held for a type, removed ones not yet compacted included; lets tests see that
// removals made during a delivery are cleaned up afterwards.
std::size_t storedSubscriptionCount(std::type_index type);

} // namespace tmsg_detail

template<class T>
int TMsg::Subscribe(std::function<void(const T &)> listener)
{
    if (!listener)
        return tmsg_detail::subscribe(typeid(T), {});
    return tmsg_detail::subscribe(typeid(T), [listener = std::move(listener)](const QObject *, const void *value) {
        listener(*static_cast<const T *>(value));
    });
}

template<class T>
int TMsg::SubscribeWithSender(std::function<void(const QObject *sender, const T &)> listener)
{
    if (!listener)
        return tmsg_detail::subscribe(typeid(T), {});
    return tmsg_detail::subscribe(typeid(T), [listener = std::move(listener)](const QObject *sender, const void *value) {
        listener(sender, *static_cast<const T *>(value));
    });
}

template<class T>
void TMsg::Unsubscribe(int id)
{
    tmsg_detail::unsubscribe(typeid(T), id);
}

template<class T>
void TMsg::Send(const T &value, const QObject *sender)
{
    tmsg_detail::send(typeid(T), &value, sender);
}
