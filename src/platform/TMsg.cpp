#include "platform/TMsg.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>

namespace tmsg_detail {
namespace {

struct Subscription {
    int id = 0;
    ErasedListener listener;
    bool removed = false;
};

// The listeners of one message type. Entries are only ever appended or flagged while a
// delivery runs; erasing waits until no delivery of the type is on the stack, so the
// index-based loop in send() never sees an element move away under it.
struct Channel {
    // unique_ptr keeps a Subscription at a fixed address when a listener subscribing during
    // a delivery makes the vector grow.
    std::vector<std::unique_ptr<Subscription>> subscriptions;
    int deliveryDepth = 0;
    bool hasRemoved = false;

    void compactIfIdle()
    {
        if (deliveryDepth > 0 || !hasRemoved)
            return;
        std::erase_if(subscriptions, [](const std::unique_ptr<Subscription> &s) { return s->removed; });
        hasRemoved = false;
    }
};

// Channels are never erased: std::unordered_map keeps references to its elements valid
// across inserts, so a delivery may hold its Channel& while listeners subscribe to new types.
struct Registry {
    std::unordered_map<std::type_index, Channel> channels;
    int lastId = 0;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

void warnIfOffMainThread(const char *operation)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        qWarning("TMsg::%s called off the main thread; the message bus is not thread-safe", operation);
}

// Keeps the depth right when a listener throws, so the channel is not left "delivering".
class DeliveryScope {
public:
    explicit DeliveryScope(Channel &channel) : m_channel(channel) { ++m_channel.deliveryDepth; }
    ~DeliveryScope()
    {
        --m_channel.deliveryDepth;
        m_channel.compactIfIdle();
    }
    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

private:
    Channel &m_channel;
};

} // namespace

int subscribe(std::type_index type, ErasedListener listener)
{
    warnIfOffMainThread("Subscribe");
    Registry &r = registry();
    auto subscription = std::make_unique<Subscription>();
    subscription->id = ++r.lastId;
    subscription->listener = std::move(listener);
    const int id = subscription->id;
    r.channels[type].subscriptions.push_back(std::move(subscription));
    return id;
}

void unsubscribe(std::type_index type, int id)
{
    warnIfOffMainThread("Unsubscribe");
    const auto found = registry().channels.find(type);
    if (found == registry().channels.end())
        return;
    Channel &channel = found->second;
    for (const auto &subscription : channel.subscriptions) {
        if (subscription->id == id && !subscription->removed) {
            subscription->removed = true;
            channel.hasRemoved = true;
            break;
        }
    }
    channel.compactIfIdle();
}

void send(std::type_index type, const void *value, const QObject *sender)
{
    warnIfOffMainThread("Send");
    const auto found = registry().channels.find(type);
    if (found == registry().channels.end())
        return;
    Channel &channel = found->second;
    DeliveryScope scope(channel);
    // Listeners added by this delivery's own listeners sit past this count and are left out.
    const std::size_t count = channel.subscriptions.size();
    for (std::size_t i = 0; i < count; ++i) {
        Subscription *subscription = channel.subscriptions[i].get();
        if (subscription->removed || !subscription->listener)
            continue;
        subscription->listener(sender, value);
    }
}

std::size_t storedSubscriptionCount(std::type_index type)
{
    const auto found = registry().channels.find(type);
    return found == registry().channels.end() ? 0 : found->second.subscriptions.size();
}

} // namespace tmsg_detail

void TMsg::UnsubscribeAll()
{
    tmsg_detail::warnIfOffMainThread("UnsubscribeAll");
    for (auto &[type, channel] : tmsg_detail::registry().channels) {
        for (const auto &subscription : channel.subscriptions)
            subscription->removed = true;
        channel.hasRemoved = !channel.subscriptions.empty();
        channel.compactIfIdle();
    }
}
