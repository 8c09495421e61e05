#include "app_state.h"

#include "qml_parts.h"
#include "reminders/study_reminders.h"

AppState::AppState(Learning *learning, StudyReminders *reminders, VeskFamily *family, VeskHelpClient *help,
                   QObject *parent)
    : QObject(parent), m_learning(learning), m_reminders(reminders), m_family(family), m_help(help) {}

void AppState::provideTo(QQmlEngine &engine) {
    QmlParts::give(engine, this);
    QmlParts::give(engine, m_reminders);
}

AppState *AppState::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<AppState>(qml);
}

void AppState::setThemeMode(ThemeMode mode) {
    if (mode != m_themeMode) {
        m_themeMode = mode;
        Q_EMIT themeModeChanged();
    }
}

void AppState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_learning->session().init();
    // Not awaited: fourteen days of reminders from now, in the language of this start.
    m_reminders->renew(ReminderTexts::current());
}
