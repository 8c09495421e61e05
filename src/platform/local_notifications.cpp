#include "local_notifications.h"

#ifdef Q_OS_WIN
#include "toast_notifications.h"
#else
#include "session_notifications.h"
#include "systemd_timer_notifications.h"
#endif

#include <QCoreApplication>

QCoro::Task<> LocalNotifications::flush() {
    co_return;
}

QCoro::Task<std::unique_ptr<LocalNotifications>> LocalNotifications::forThisDesktop() {
#ifdef Q_OS_WIN
    std::unique_ptr<LocalNotifications> toasts = std::make_unique<ToastNotifications>();
    const bool ready = co_await toasts->init();
    co_return ready ? std::move(toasts) : nullptr;
#else
    // Timers of the user's service manager show reminders when the app is closed too; without
    // one, the app shows those that fall due while it runs.
    std::unique_ptr<LocalNotifications> timers = std::make_unique<SystemdTimerNotifications>(
        SystemdTimerNotifications::userUnitFolder(), QCoreApplication::applicationFilePath());
    const bool timersReady = co_await timers->init();
    if (timersReady) {
        co_return timers;
    }
    std::unique_ptr<LocalNotifications> session = std::make_unique<SessionNotifications>();
    const bool sessionReady = co_await session->init();
    co_return sessionReady ? std::move(session) : nullptr;
#endif
}
