#include "app_state.h"

#include "utils/reminders.h"

#include <QQmlEngine>

namespace {
AppState *s_instance = nullptr;
}

AppState::AppState(Learning *learning, VeskFamily *family, VeskHelpClient *help, QObject *parent)
    : QObject(parent), m_learning(learning), m_family(family), m_help(help) {}

void AppState::provide(AppState *state) {
    s_instance = state;
}

AppState *AppState::create(QQmlEngine *, QJSEngine *) {
    Q_ASSERT_X(s_instance, "AppState", "provide() must run before the interface loads");
    QQmlEngine::setObjectOwnership(s_instance, QQmlEngine::CppOwnership);
    return s_instance;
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
    m_learning->init();
    // Not awaited: fourteen days of reminders from now, in the language of this start.
    StudyReminders::setPreferences(m_learning->prefsSource());
    StudyReminders::renew(ReminderTexts::current());
}
