#pragma once

// The real interface in a real window: one learner's device (service client, credential
// store, preference file, learning store, app state) and the app root loaded from the QML
// module, with small helpers to find, press and type.

#include "api/models.h"
#include "app_state.h"
#include "device.h"
#include "family/vesk_content.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "family_page/vesk_family.h"
#include "help/vesk_help.h"
#include "i18n/i18n.h"
#include "platform/credential_store.h"
#include "platform/file_reveal.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "recording_notifications.h"
#include "reminders/study_reminders.h"
#include "screens/course_shelf.h"
#include "screens/lesson_text.h"
#include "store/learning.h"
#include "store/preferences.h"
#include "store/saved_language.h"
#include "updates/vesk_updater.h"
#include "updates/vesk_updates.h"
#include "utils/snack_channel.h"
#include "wait.h"
#include "window_driver.h"

#include <QCoroTimer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

// Records every address it is asked to open; answers with `accept`.
class RecordingLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url.toString());
        if (answerAfter.count() > 0) {
            co_await QCoro::sleepFor(answerAfter);
        }
        co_return accept;
    }
    QStringList opened;
    bool accept = true;
    std::chrono::milliseconds answerAfter{0};
};

// Records every file it is asked to show; answers with `accept`.
class RecordingReveal : public FileReveal {
public:
    QCoro::Task<bool> reveal(QString path) override {
        revealed.append(path);
        co_return accept;
    }
    QStringList revealed;
    bool accept = true;
};

// How the fixture makes the family link, as main() does: the service its registry and help
// centre use, the program an update would install over (by default
// one in a folder that does not exist, so that nothing is ever installed over the tests' own
// folder), what ending the app after an install does, whether the family pages share the
// signed-in learner's name and number, and whether the content files are refreshed.
struct UiFamily {
    // The build's service unless named.
    std::optional<QString> service{};
    std::optional<QString> exe{};
    std::function<void()> exit = [] {};
    bool shareLearner = false;
    // The content files brought up to date once the registry's stored copy is applied, as in the app.
    bool refreshContent = false;
    // The publisher's key the updates are checked with; the build's unless given.
    std::optional<QByteArray> publicKey{};
};

struct UiApp : Device {
    // The packaged translation catalogue is loaded with the first app of the process, as
    // main() does; a test that brings its own catalogue turns this off first.
    static inline bool loadCatalogue = true;

    // `token`: a saved sign-in, so the app starts signed in. `keyring`: the credential store the
    // store signs in with in place of the device's scripted one (the system's own, say).
    // `desktopNotifications`: the reminders go to this desktop's backend, not to `notifications`.
    explicit UiApp(const QString &base, std::optional<QString> token = std::nullopt,
                   std::function<void(Preferences &)> seed = {}, CredentialStore *keyring = nullptr,
                   UiFamily link = {}, bool desktopNotifications = false)
        : Device(base) {
        parkPointer();
        if (loadCatalogue) {
            loadCatalogue = false;
            await(initI18n(prefs.get()));
        }
        if (seed) {
            seed(*prefs);
        }
        if (token) {
            saveSignIn(*token);
        }
        if (keyring) {
            learning = std::make_unique<Learning>(
                &api, keyring, [this]() -> QCoro::Task<Preferences *> { co_return prefs.get(); });
        }
        const QString service = link.service.value_or(QStringLiteral(VU_SERVICE_URL));
        const PrefsSource source = learning->session().prefsSource();
        registry = std::make_unique<VeskRegistry>(client.get(), service, source);
        updater = std::make_unique<VeskUpdater>(
            client.get(), registry.get(),
            VeskUpdater::Settings{.prefs = source,
                                  .snacks = &snacks,
                                  .publicKey = link.publicKey.value_or(VeskUpdater::publisherKey()),
                                  .exe = link.exe.value_or(dir.filePath(u"not-installed/vu_viduraze"_s)),
                                  .exit = link.exit});
        updates = std::make_unique<VeskUpdates>(updater.get(), &snacks);
        std::function<VeskProfile()> own;
        if (link.refreshContent) {
            content = std::make_unique<VeskContentRefresher>(client.get(), service, source);
            QObject::connect(registry.get(), &VeskRegistry::storedApplied, content.get(),
                             [this] { content->refreshOnce(); });
        }
        if (link.shareLearner) {
            own = [this] { return veskLearnerProfile(*learning); };
        }
        family = std::make_unique<VeskFamily>(registry.get(), updates.get(), &launcher, own);
        help = std::make_unique<VeskHelpClient>(client.get(), service, source);
        reminders = std::make_unique<StudyReminders>(
            learning->session().prefsSource(), desktopNotifications ? nullptr : &notifications,
            [this] { return now ? now() : QDateTime::currentDateTimeUtc(); });
        state = std::make_unique<AppState>(learning.get(), reminders.get(),
                                           AppDesktop{&launcher, &reveal, &snacks}, family.get(), help.get());
        state->provideTo(engine);
        QmlParts::give(engine, &lessonText);
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
        window = engine.rootObjects().isEmpty() ? nullptr
                                                : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    }
    bool shown() { return window && QTest::qWaitForWindowExposed(window); }

    // The item (or other object) of that name; null when there is none, or more than one visible.
    template <typename T = QQuickItem> T *find(const QString &name) const {
        T *found = nullptr;
        for (T *candidate : window->findChildren<T *>(name)) {
            auto *item = qobject_cast<QQuickItem *>(candidate);
            if (!item || item->isVisible()) {
                if (found) {
                    return nullptr;
                }
                found = candidate;
            }
        }
        return found;
    }
    QVariant read(const QString &name, const char *property) const {
        QObject *o = find<QObject>(name);
        return o ? o->property(property) : QVariant();
    }

    // After a frame: a face that has just been made is laid out only by its first polish,
    // and a click computed before that lands where the item is not.
    void click(QQuickItem *item) {
        frame();
        clickCentre(window, item);
    }
    void click(const QString &name) { click(find(name)); }
    void type(const QString &name, const QString &text) {
        QQuickItem *item = find(name);
        QVERIFY(item);
        item->forceActiveFocus();
        for (QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    void key(Qt::Key key) { QTest::keyClick(window, key); }
    void resize(int w, int h) {
        window->resize(w, h);
        QTest::qWait(50);
    }
    // Waits until the next frame is on screen.
    bool frame() { return nextFrame(window); }

    // The signed-in frame's page stack, its top page, and whether no push or pop is under way.
    QObject *pageStack() const { return window->findChild<QObject *>(u"pageStack"_s); }
    bool pageStill() const { return pageStack() && !pageStack()->property("busy").toBool(); }
    QObject *topPage() const {
        return pageStack() ? pageStack()->property("currentItem").value<QObject *>() : nullptr;
    }

    // The snack bar's text while it is open, empty otherwise.
    QString snackText() const {
        QObject *snack = window->findChild<QObject *>(u"snackBar"_s);
        return snack && snack->property("opened").toBool() ? snack->property("text").toString() : QString();
    }

    // The catalogue shown, the stack at rest and every cover picture done loading; false when
    // that took more than 15 s.
    bool coursesSettled() {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *screen = find(u"coursesScreen"_s);
                const CourseShelf *shelf = screen ? screen->findChild<CourseShelf *>() : nullptr;
                if (!shelf || shelf->phase() == CourseShelf::Phase::Loading || !pageStill()) {
                    return false;
                }
                const QList<QQuickItem *> covers = window->findChildren<QQuickItem *>(u"coverPicture"_s);
                return std::none_of(covers.begin(), covers.end(), [](QQuickItem *p) {
                    return p->property("phase").toString() == u"loading";
                });
            },
            15000);
    }

    // Clicks the catalogue's tile of that course once it shows and the stack is at rest; false
    // when none did within 15 s. What the click should bring is for the caller to wait for.
    bool clickCourseTile(const QString &title) {
        QQuickItem *tile = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QQuickItem *t : shownItems(window->contentItem(), u"courseTile"_s)) {
                    if (t->property("card").value<CourseCard>().title() == title) {
                        tile = t;
                    }
                }
                return tile != nullptr && pageStill();
            },
            15000);
        if (!tile) {
            return false;
        }
        click(tile);
        return true;
    }

    // What the app opens and shows in the file manager, the notices it shows, and the lesson
    // text size of its run.
    RecordingLauncher launcher;
    RecordingReveal reveal;
    SnackChannel snacks{nullptr};
    LessonText lessonText{nullptr};
    // What the reminders schedule, and their clock (the system's when empty).
    RecordingNotifications notifications;
    std::function<QDateTime()> now;
    std::unique_ptr<StudyReminders> reminders;
    std::unique_ptr<VeskRegistry> registry;
    std::unique_ptr<VeskContentRefresher> content;
    std::unique_ptr<VeskUpdater> updater;
    std::unique_ptr<VeskUpdates> updates;
    std::unique_ptr<VeskFamily> family;
    std::unique_ptr<VeskHelpClient> help;
    std::unique_ptr<AppState> state;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};
