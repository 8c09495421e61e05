#pragma once

#include <QtGlobal> // defines Q_OS_WIN, tested below

#ifndef Q_OS_WIN

#include "local_notifications.h"

#include <QDateTime>
#include <QList>
#include <QTimer>

// Where no service manager can start a program at an instant, the app shows the
// notifications that fall due while it runs, through the desktop's notification service.
class SessionNotifications : public LocalNotifications {
public:
    SessionNotifications();

    QCoro::Task<bool> init() override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<> schedule(ScheduledNotification notification) override;

    qsizetype pending() const { return m_pending.size(); }

private:
    void arm();
    void showDue();

    QList<ScheduledNotification> m_pending; // in order of their instants
    QTimer m_timer;
};

#endif
