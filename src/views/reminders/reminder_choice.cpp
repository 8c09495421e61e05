/*
 * Holds a working copy of the reminder settings and moves it to and from StudyReminders. Edits
 * change a copy and hand it to setSettings(), which signals when the value differs. load() and
 * save() start static coroutines that hold guarded pointers, since the sheet or the reminders may
 * be destroyed while they wait.
 */
#include "reminder_choice.h"

#include "i18n/i18n.h"

#include <QStringList>
#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

void ReminderChoice::setSettings(const ReminderSettings &settings) {
    if (!(settings == m_settings)) {
        m_settings = settings;
        Q_EMIT settingsChanged();
    }
}

void ReminderChoice::setOn(Which which, bool on) {
    // Changing m_settings in place would leave setSettings() nothing to compare, and no signal
    // would be sent.
    ReminderSettings next = m_settings;
    (which == Study ? next.study : next.practice) = on;
    setSettings(next);
}

QVariantMap ReminderChoice::pickerStart(Which which) const {
    const QStringList pieces = (which == Study ? m_settings.studyAt : m_settings.practiceAt).split(u':');
    // A stored time out of range opens the picker at the nearest time it can show.
    const int hour = std::clamp(timePiece(pieces.first(), 7), 0, 23);
    const int minute = std::clamp(timePiece(pieces.last(), 0), 0, 59);
    return {{u"hour"_s, hour}, {u"minute"_s, minute}};
}

void ReminderChoice::pick(Which which, int hour, int minute) {
    ReminderSettings next = m_settings;
    (which == Study ? next.studyAt : next.practiceAt) = written(hour, minute);
    setSettings(next);
}

QString ReminderChoice::written(int hour, int minute) {
    // Pads both numbers to two digits, so 7 and 5 give "07:05". The range is not checked here.
    return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

void ReminderChoice::setReminders(StudyReminders *reminders) {
    if (m_reminders != reminders) {
        m_reminders = reminders;
        Q_EMIT remindersChanged();
    }
}

void ReminderChoice::load() {
    if (m_reminders) {
        runLoad(this, m_reminders);
    }
}

QCoro::Task<> ReminderChoice::runLoad(QPointer<ReminderChoice> self, QPointer<StudyReminders> reminders) {
    QCoro::Task<ReminderSettings> reading = reminders->load();
    const ReminderSettings settings = co_await std::move(reading);
    if (self) {
        self->setSettings(settings);
        // Set after the settings, so a handler of loadedChanged() already sees the stored values.
        self->m_loaded = true;
        Q_EMIT self->loadedChanged();
    }
}

void ReminderChoice::save() {
    if (m_busy || !m_reminders) {
        return;
    }
    // Must come before runSave(), which may finish without suspending and clear the flag itself.
    setBusy(true);
    // The settings and the permission answer are passed by value: edits made during the save do
    // not change what is stored.
    runSave(this, m_reminders, m_settings, asksPermission());
}

QCoro::Task<> ReminderChoice::runSave(QPointer<ReminderChoice> self, QPointer<StudyReminders> reminders,
                                      ReminderSettings settings, bool ask) {
    if (ask) {
        QCoro::Task<bool> asking = reminders->requestPermission();
        const bool ready = co_await std::move(asking);
        if (!ready) {
            if (self) {
                // Cleared before the signal, so a handler of refused() can call save() again.
                self->setBusy(false);
                Q_EMIT self->refused(t(u"Allow notifications for Vu Viduraze to get reminders."_s));
            }
            co_return;
        }
    }
    if (!reminders) {
        co_return; // the app is closing
    }
    QCoro::Task<> saving = reminders->save(std::move(settings), ReminderTexts::current());
    co_await std::move(saving);
    if (self) {
        self->setBusy(false);
        Q_EMIT self->saved();
    }
}

void ReminderChoice::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}
