#include "session_notifications.h"

#ifndef Q_OS_WIN

#include "freedesktop_notifier.h"

#include <algorithm>

namespace {
// The timer is re-armed at least this often, so a suspended machine or a changed clock is
// noticed soon after.
constexpr qint64 kLookAgainMs = 60 * 1000;
// A notification found this late (the machine slept through its time) is dropped, as a
// service manager's timer would drop it.
constexpr qint64 kTooLateMs = 10 * 60 * 1000;
} // namespace

SessionNotifications::SessionNotifications() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { showDue(); });
}

QCoro::Task<bool> SessionNotifications::init() {
    co_return co_await FreedesktopNotifier::reachable();
}

QCoro::Task<> SessionNotifications::cancelAll() {
    m_pending.clear();
    m_timer.stop();
    co_return;
}

QCoro::Task<> SessionNotifications::schedule(ScheduledNotification notification) {
    m_pending.removeIf([&](const ScheduledNotification &n) { return n.id == notification.id; });
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), notification,
                                     [](const auto &a, const auto &b) { return a.at < b.at; });
    m_pending.insert(at, std::move(notification));
    arm();
    co_return;
}

void SessionNotifications::arm() {
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(m_pending.first().at);
    m_timer.start(int(std::clamp<qint64>(wait, 0, kLookAgainMs)));
}

void SessionNotifications::showDue() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (!m_pending.isEmpty() && m_pending.first().at <= now) {
        const ScheduledNotification due = m_pending.takeFirst();
        if (due.at.msecsTo(now) <= kTooLateMs) {
            // Not awaited: a slow notification service must not hold back the next one.
            FreedesktopNotifier::show(due.title, due.body);
        }
    }
    arm();
}

#endif
