#include "reminder_choice.h"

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
    return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}
