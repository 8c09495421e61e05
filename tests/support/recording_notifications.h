#pragma once

#include "platform/local_notifications.h"

#include <QCoroTimer>
#include <QStringList>

using namespace Qt::StringLiterals;

// Notifications kept in a list of calls, in order; `failAt` makes that scheduling call throw,
// `ready` answers init (after `initAfter`), and each call yields to the event loop as a real backend would.
class RecordingNotifications : public LocalNotifications {
public:
    QStringList calls;
    QList<ScheduledNotification> scheduled;
    bool ready = true;
    int failAt = -1;
    // How long the desktop takes to answer whether it shows notifications.
    std::chrono::milliseconds initAfter{0};

    QCoro::Task<bool> init() override {
        calls << u"init"_s;
        if (initAfter.count() > 0) {
            co_await QCoro::sleepFor(initAfter);
        }
        co_return ready;
    }
    QCoro::Task<> cancelAll() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        calls << u"cancel"_s;
        scheduled.clear();
    }
    QCoro::Task<> schedule(ScheduledNotification n) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (scheduled.size() == failAt) {
            throw NotificationError("refused");
        }
        calls << u"schedule %1"_s.arg(n.id);
        scheduled << n;
    }
    QCoro::Task<> flush() override {
        calls << u"flush"_s;
        co_return;
    }
};
