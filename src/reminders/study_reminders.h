#pragma once

#include "reminder_settings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <qqmlintegration.h>

class LocalNotifications;
class Pending;
class Preferences;
class QJSEngine;
class QQmlEngine;

// Daily study and practice reminders on this device: each switched-on reminder is fourteen
// single notifications, one a day at its time in Indian Standard Time, scheduled again at
// every start and every save. The settings live under "lr.reminders". One is made by the app
// root; QML reaches it as a singleton, through its ...Later forms.
class StudyReminders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kFirstId = 8000;
    static constexpr int kDays = 14;
    using PrefsSource = std::function<QCoro::Task<Preferences *>()>;
    using Clock = std::function<QDateTime()>;

    // `notifications`: kept by the caller; none stands for the desktop's, made on first use.
    // `clock`: the present instant; none stands for the system's.
    explicit StudyReminders(PrefsSource prefs, LocalNotifications *notifications = nullptr, Clock clock = {},
                            QObject *parent = nullptr);
    ~StudyReminders() override;
    // The app root's, for the QML engine that asks.
    static StudyReminders *create(QQmlEngine *qml, QJSEngine *js);

    // The stored settings; the defaults when none are stored or they cannot be read.
    QCoro::Task<ReminderSettings> load();
    // Stores the settings (a failure to store is ignored) and schedules them.
    QCoro::Task<> save(ReminderSettings settings, ReminderTexts texts);
    // Schedules the stored reminders afresh from now; nothing at all when both are off.
    QCoro::Task<> renew(ReminderTexts texts);
    // True when reminders can be shown on this device.
    QCoro::Task<bool> requestPermission();
    // The next instant, from now, of a time of day ("HH:MM") in Indian Standard Time.
    QDateTime nextAt(const QString &time) const;

    Q_INVOKABLE Pending *loadLater();
    // Saves with the app's reminder texts in the current language.
    Q_INVOKABLE Pending *saveLater(const ReminderSettings &settings);
    Q_INVOKABLE Pending *requestPermissionLater();

private:
    QCoro::Task<Preferences *> preferences();
    // True once the notifications are ready; asks the desktop's service once.
    QCoro::Task<bool> ready();
    // Replaces every pending notification of the app by the settings' reminders.
    QCoro::Task<> apply(ReminderSettings settings, ReminderTexts texts);

    PrefsSource m_prefs;
    Clock m_clock;
    std::unique_ptr<LocalNotifications> m_own; // the desktop's, made on first use
    LocalNotifications *m_notifications;       // the one in use
    bool m_ready = false;
    // The last apply started: the next one waits until it has ended, so that a save made while
    // the start's renewal runs cannot interleave its cancels and schedules with it.
    QPointer<QObject> m_lastApply;
};
