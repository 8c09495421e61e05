#pragma once

#include "reminders/reminder_settings.h"
#include "reminders/study_reminders.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

// The reminder sheet's rules: the settings being edited, read from the reminders (nothing is
// stored until the learner saves), the time the picker opens at, how a chosen time is written,
// and the save: the desktop asked first when a reminder is on, then the settings stored and
// scheduled. A save asked for goes on if the sheet is dismissed meanwhile.
class ReminderChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudyReminders *reminders READ reminders WRITE setReminders NOTIFY remindersChanged)
    Q_PROPERTY(ReminderSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool asksPermission READ asksPermission NOTIFY settingsChanged)
    // The stored settings have been read into the choice.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // A save is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Which { Study, Practice };
    Q_ENUM(Which)

    using QObject::QObject;

    StudyReminders *reminders() const { return m_reminders; }
    void setReminders(StudyReminders *reminders);
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    const ReminderSettings &settings() const { return m_settings; }
    void setSettings(const ReminderSettings &settings);
    // Saving asks the desktop whether it can show notifications only when one is on.
    bool asksPermission() const { return m_settings.anyOn(); }

    Q_INVOKABLE void setOn(Which which, bool on);
    // The picker's starting hour and minute ({hour, minute}) for the reminder's time text:
    // the first piece as the hour, the last as the minute (7 and 0 when unreadable).
    Q_INVOKABLE QVariantMap pickerStart(Which which) const;
    // Stores a chosen time as "HH:MM".
    Q_INVOKABLE void pick(Which which, int hour, int minute);

    static QString written(int hour, int minute);

    // Reads the stored settings into the choice.
    Q_INVOKABLE void load();
    // Stores and schedules the choice; nothing while a save runs. Ends in saved(), or in
    // refused() with the notice to show when the desktop cannot show reminders.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void remindersChanged();
    void settingsChanged();
    void loadedChanged();
    void busyChanged();
    void saved();
    void refused(const QString &notice);

private:
    static QCoro::Task<> runLoad(QPointer<ReminderChoice> self, QPointer<StudyReminders> reminders);
    static QCoro::Task<> runSave(QPointer<ReminderChoice> self, QPointer<StudyReminders> reminders,
                                 ReminderSettings settings, bool ask);
    void setBusy(bool busy);

    QPointer<StudyReminders> m_reminders;
    ReminderSettings m_settings;
    bool m_loaded = false;
    bool m_busy = false;
};
