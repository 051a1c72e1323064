#include "core/UpdateRestartGate.h"

#include "platform/Log.h"

TUpdateRestartGate::TUpdateRestartGate(TTillIsBusy tillIsBusy, QObject *parent)
    : QObject(parent), m_tillIsBusy(std::move(tillIsBusy))
{
}

void TUpdateRestartGate::RequestRestart(std::function<void()> restart)
{
    if (!restart)
        return;
    if (!TillIsBusy()) {
        m_pending = {};
        restart();
        return;
    }
    Log::info(QStringLiteral("Update installed; the restart waits until the till is idle."));
    m_pending = std::move(restart);
}

void TUpdateRestartGate::TillBecameIdle()
{
    if (!m_pending || TillIsBusy())
        return;
    // Taken out first: the restart may lead to a new request (or end the program).
    std::function<void()> restart = std::exchange(m_pending, {});
    restart();
}
