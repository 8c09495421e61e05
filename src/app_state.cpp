/*
 * Holds the app root's state and hands its parts to the QML engine. `provideTo` gives this object
 * and its parts to an engine, and `create` later takes the same object from that engine, so
 * `provideTo` has to run first. `start` sets off the session and reminder work a single time.
 */
#include "app_state.h"

#include "qml_parts.h"
#include "reminders/study_reminders.h"
#include "utils/snack_channel.h"

AppState::AppState(Learning *learning, StudyReminders *reminders, AppDesktop desktop, VeskFamily *family,
                   VeskHelpClient *help, QObject *parent)
    : QObject(parent), m_learning(learning), m_reminders(reminders), m_family(family), m_help(help),
      m_snacks(desktop.snacks), m_links(desktop.launcher, desktop.snacks),
      m_sharing(desktop.launcher, desktop.reveal, desktop.snacks) {}

void AppState::provideTo(QQmlEngine &engine) {
    QmlParts::give(engine, this);
    QmlParts::give(engine, m_reminders);
    QmlParts::give(engine, m_snacks);
    QmlParts::give(engine, &m_links);
    QmlParts::give(engine, &m_sharing);
    if (m_family && m_family->updates()) {
        QmlParts::give(engine, m_family->updates());
    }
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
    // A second call, which QML can make too, does nothing, so the session is not initialised
    // twice.
    if (m_started) {
        return;
    }
    m_started = true;
    m_learning->session().init();
    // Not awaited: fourteen days of reminders from now, in the language of this start.
    m_reminders->renew(ReminderTexts::current());
}
