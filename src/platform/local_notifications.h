#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <stdexcept>

// One notification to show at an absolute instant.
struct ScheduledNotification {
    int id = 0;
    QString title;
    QString body;
    QDateTime at;
};

class NotificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's local notifications for this app: shown at their instant, also when the app
// is not running where the desktop allows it. Operations other than init throw
// NotificationError when the desktop refuses them.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // True when notifications can be shown on this desktop now.
    virtual QCoro::Task<bool> init() = 0;
    // Every pending notification of this app, whatever its id.
    virtual QCoro::Task<> cancelAll() = 0;
    virtual QCoro::Task<> schedule(ScheduledNotification notification) = 0;
    // Makes the cancellations and schedulings so far take effect, for backends that gather
    // them (one reload of a service manager instead of one per notification).
    virtual QCoro::Task<> flush();

    // This desktop's backend whose init succeeded; null when none can show notifications.
    static QCoro::Task<std::unique_ptr<LocalNotifications>> forThisDesktop();
};
