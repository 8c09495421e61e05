#pragma once

#include "reminder_settings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <qqmlintegration.h>

class LocalNotifications;
class Pending;
class Preferences;

// Daily study and practice reminders on this device: each switched-on reminder is fourteen
// single notifications, one a day at its time in Indian Standard Time, scheduled again at
// every start and every save. The settings live under "lr.reminders".
// Operations and state are static; QML reaches them through the singleton's ...Later forms.
class StudyReminders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kFirstId = 8000;
    static constexpr int kDays = 14;

    // The stored settings; the defaults when none are stored or they cannot be read.
    static QCoro::Task<ReminderSettings> load();
    // Stores the settings (a failure to store is ignored) and schedules them.
    static QCoro::Task<> save(ReminderSettings settings, ReminderTexts texts);
    // Schedules the stored reminders afresh from now; nothing at all when both are off.
    static QCoro::Task<> renew(ReminderTexts texts);
    // True when reminders can be shown on this device.
    static QCoro::Task<bool> requestPermission();
    static QCoro::Task<bool> _init();
    // Replaces every pending notification of the app by the settings' reminders.
    static QCoro::Task<> _apply(ReminderSettings settings, ReminderTexts texts);
    // The next instant, from now, of a time of day ("HH:MM") in Indian Standard Time.
    static QDateTime nextAt(const QString &time);

    // For tests: the notifications (kept by the caller; null goes back to the desktop's), the
    // preference store, the present instant, and a fresh start of the readiness.
    static void setNotifications(LocalNotifications *notifications);
    static void setPreferences(std::function<QCoro::Task<Preferences *>()> source);
    static void setClock(std::function<QDateTime()> clock);
    static void resetForTests();

    Q_INVOKABLE Pending *loadLater();
    // Saves with the app's reminder texts in the current language.
    Q_INVOKABLE Pending *saveLater(const ReminderSettings &settings);
    Q_INVOKABLE Pending *requestPermissionLater();
};
