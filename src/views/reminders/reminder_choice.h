#pragma once

#include "reminders/reminder_settings.h"

#include <QObject>
#include <qqmlintegration.h>

// The reminder sheet's rules: the settings being edited (nothing is stored until the learner
// saves), the time the picker opens at, how a chosen time is written, and whether saving
// asks the desktop first.
class ReminderChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReminderSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool asksPermission READ asksPermission NOTIFY settingsChanged)

public:
    enum Which { Study, Practice };
    Q_ENUM(Which)

    using QObject::QObject;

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

Q_SIGNALS:
    void settingsChanged();

private:
    ReminderSettings m_settings;
};
