#pragma once

#include <QtGlobal> // defines Q_OS_WIN, tested below

#ifndef Q_OS_WIN

#include "local_notifications.h"

#include <QStringList>

// Each notification is a systemd user timer with its service: the timer fires at the
// notification's instant, written in Asia/Kolkata, and the service runs this program to show
// it, so it appears when the app is closed too. The units live in the user's unit folder and
// are enabled there, so they come back after the next login.
class SystemdTimerNotifications : public LocalNotifications {
public:
    // `unitFolder`: where the user's manager reads units; `program`: the executable that
    // shows a notification when run with kShowArgument, a title and a body.
    SystemdTimerNotifications(QString unitFolder, QString program);

    static constexpr const char16_t *kShowArgument = u"--show-reminder";
    // ~/.config/systemd/user, or the same under $XDG_CONFIG_HOME.
    static QString userUnitFolder();
    // The unit name of one notification, without its suffix.
    static QString unitName(int id);
    // The units' OnCalendar value for an instant: the wall-clock time in Asia/Kolkata.
    static QString calendar(const QDateTime &at);
    // One ExecStart argument, quoted so that the manager passes it through unchanged.
    static QString quoted(const QString &argument);

    QCoro::Task<bool> init() override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<> schedule(ScheduledNotification notification) override;
    QCoro::Task<> flush() override;

private:
    QString m_folder;
    QString m_program;
    QStringList m_toStart; // timers written since the last flush
    bool m_reload = false;
};

#endif
