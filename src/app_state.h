#pragma once

#include "family_page/vesk_family.h"
#include "help/vesk_help.h"
#include "open_work.h"
#include "sharing/links.h"
#include "sharing/sharing.h"
#include "store/learning.h"

#include <QObject>
#include <qqmlintegration.h>

class FileReveal;
class QQmlEngine;
class QJSEngine;
class SnackChannel;
class StudyReminders;
class UrlLauncher;

// What the interface reaches the desktop with, made by the app root: the launcher of addresses,
// the file reveal, and the channel that carries notices to the window that shows them.
struct AppDesktop {
    UrlLauncher *launcher;
    FileReveal *reveal;
    SnackChannel *snacks;
};

// The app root's state: the one learning store, the reminders, the open screens' unsaved work
// and the theme mode, with the links and the sharing, handed to QML.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Learning *learning READ learning CONSTANT)
    Q_PROPERTY(OpenWork *openWork READ openWork CONSTANT)
    // The family link and the help centre; null where the root made none (single views).
    Q_PROPERTY(VeskFamily *family READ family CONSTANT)
    Q_PROPERTY(VeskHelpClient *help READ help CONSTANT)
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)

public:
    enum ThemeMode { Light, Dark };
    Q_ENUM(ThemeMode)

    AppState(Learning *learning, StudyReminders *reminders, AppDesktop desktop, VeskFamily *family = nullptr,
             VeskHelpClient *help = nullptr, QObject *parent = nullptr);

    // Gives this state and the parts QML reaches as singletons to `engine`; before it loads the
    // interface.
    void provideTo(QQmlEngine &engine);
    static AppState *create(QQmlEngine *qml, QJSEngine *js);

    Learning *learning() const { return m_learning; }
    StudyReminders *reminders() const { return m_reminders; }
    VeskFamily *family() const { return m_family; }
    VeskHelpClient *help() const { return m_help; }
    Links *links() { return &m_links; }
    // What open screens hold unsaved; saved before the window closes or the app restarts.
    OpenWork *openWork() { return &m_openWork; }
    ThemeMode themeMode() const { return m_themeMode; }
    void setThemeMode(ThemeMode mode);

    // The root's start: the store's restore and the reminders' renewal, neither awaited.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void themeModeChanged();

private:
    Learning *m_learning;
    StudyReminders *m_reminders;
    VeskFamily *m_family;
    VeskHelpClient *m_help;
    SnackChannel *m_snacks;
    Links m_links;
    Sharing m_sharing;
    OpenWork m_openWork;
    ThemeMode m_themeMode = Dark; // every start begins dark
    bool m_started = false;
};
