#include "app_state.h"
#include "family/vesk_content.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "family_page/vesk_family.h"
#include "first_frame_report.h"
#include "help/vesk_help.h"
#include "platform/file_reveal.h"
#include "platform/keychain_credential_store.h"
#include "platform/single_instance.h"
#include "platform/system_reachability.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "reminders/study_reminders.h"
#include "screens/lesson_text.h"
#include "store/preference_file.h"
#include "store/preferences.h"
#include "store/saved_language.h"
#include "updates/update_installer.h"
#include "updates/vesk_updater.h"
#include "updates/vesk_updates.h"
#include "utils/snack_channel.h"
#include "window_placement.h"
#ifndef Q_OS_WIN
#include "platform/freedesktop_notifier.h"
#include "platform/systemd_timer_notifications.h"
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

#ifndef Q_OS_WIN
namespace {
// Run by a reminder's timer while the app may be closed: shows the notification and ends,
// without a window.
int showReminder(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool shown = QCoro::waitFor(FreedesktopNotifier::show(arguments.value(2), arguments.value(3)));
    return shown ? 0 : 1;
}
} // namespace
#endif

int main(int argc, char *argv[]) {
    // The install of an update and its probe run this executable without a window.
    if (const std::optional<int> code = UpdateInstaller::runIfAsked(argc, argv)) {
        return *code;
    }
#ifndef Q_OS_WIN
    if (argc == 4 &&
        QString::fromLocal8Bit(argv[1]) == QString::fromUtf16(SystemdTimerNotifications::kShowArgument)) {
        return showReminder(argc, argv);
    }
#endif
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"Vu Viduraze"_s);
    QGuiApplication::setOrganizationName(u"Vesk"_s);
    // The desktop groups the window and the notifications under the installed entry and its icon.
    QGuiApplication::setDesktopFileName(u"vu-viduraze"_s);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(u"vu-viduraze"_s, QIcon(u":/icons/vu-viduraze.svg"_s)));
    QQuickStyle::setStyle(u"Material"_s);
    // One copy per account: a second start brings the first to the front and ends, so two
    // processes never write the same preference file.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.lead()) {
        return 0;
    }
    // The one preference store of the run: everything that keeps something there is handed it.
    PreferenceFile prefsFile(Preferences::defaultPath());
    const PrefsSource prefs = prefsFile.source();
    // What the app tells the learner goes through this to the window that shows it.
    SnackChannel snacks{nullptr};
    DesktopUrlLauncher launcher;
    const std::unique_ptr<FileReveal> reveal = makeDesktopFileReveal(&launcher);
    // Every request of the run goes through this client, the family link's included.
    auto client = makeClient();
    VeskRegistry registry(client.get(), QStringLiteral(VU_SERVICE_URL), prefs);
    VeskUpdater updater(
        client.get(), &registry,
        VeskUpdater::Settings{.prefs = prefs, .snacks = &snacks, .publicKey = VeskUpdater::publisherKey()});
    // An install or download cut short last time is finished or cleared before anything runs.
    updater.tidy();

    SavedLanguage language(prefs);
    QCoro::waitFor(language.restore());
    // Loading the family registry once a run also brings the content files up to date.
    VeskContentRefresher content(client.get(), registry.serviceUrl(), prefs);
    QObject::connect(&registry, &VeskRegistry::storedApplied, &content,
                     [&content] { content.refreshOnce(); });

    Api api(client.get(), QStringLiteral(VU_SERVICE_URL));
    KeychainCredentialStore credentials(u"Vu Viduraze"_s);
    Learning learning(&api, &credentials, prefs);
    SystemReachability reachability;
    learning.online().setReachability(&reachability);
    StudyReminders reminders(prefs);
    VeskUpdates updates(&updater, &snacks);
    // The family apps page shares what this app knows of the learner.
    VeskFamily family(&registry, &updates, &launcher, [&learning] { return veskLearnerProfile(learning); });
    VeskHelpClient help(client.get(), registry.serviceUrl(), prefs);
    AppState state(&learning, &reminders, AppDesktop{&launcher, reveal.get(), &snacks}, &family, &help);
    // The lesson text size, one for every lesson screen of the run.
    LessonText lessonText{nullptr};

    // Read before the window exists, so that it is placed before it first shows.
    WindowPlacement placement(prefs);
    QCoro::waitFor(placement.load());

    QQmlApplicationEngine engine;
    state.provideTo(engine);
    QmlParts::give(engine, &lessonText);
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    placement.apply(window, QSize(1280, 800));
    // Closing the window saves the open work first (the window waits for it); a quit that does
    // not pass the window, and the end of the desktop session, save it here.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&state] { QCoro::waitFor(state.openWork()->saveAll()); });
    QObject::connect(&app, &QGuiApplication::aboutToQuit, &app, [&state, &placement] {
        QCoro::waitFor(placement.save());
        if (!state.openWork()->isEmpty()) {
            QCoro::waitFor(state.openWork()->saveAll());
        }
    });
    if (FirstFrameReport::asked()) {
        FirstFrameReport::watch(window, [window] {
            auto *field = window->findChild<QQuickItem *>(u"loginField"_s);
            return field && field->isVisible();
        });
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
    return QGuiApplication::exec();
}
