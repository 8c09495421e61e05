// The courses screen with 200 courses: the time from the catalogue's arrival to the first frame
// that shows its tiles (a fresh app each run, and a reload in a running one), and the frame
// times while the tile grid scrolls, at 1280x800 (three columns) and 420x800 (one column).
// Prints medians, 95th percentiles and worst cases. Never fails.
// Usage: vu_courses_bench [runs] [frames] [window widths...]   (run under xvfb-run;
//        default 10 runs, 300 frames, widths 1280 and 420)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "bench_wait.h"
#include "platform/credential_store.h"
#include "reminders/study_reminders.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "views/pictures/pictures.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

namespace {
constexpr int kCourses = 200;

void print(const char *what, const Stats &s) {
    std::printf("  %-34s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms\n", what, s.median, s.p95, s.worst);
}

// A service with the demo's three covers and a catalogue of 200 courses that use them.
void serve(ScriptedServer &server) {
    const QString covers = QStringLiteral(VU_SOURCE_DIR) + u"/demo/data/static/covers/"_s;
    const char *files[] = {"spoken-english.png", "digital-marketing.svg", "vastu-homes.png"};
    QJsonArray courses;
    for (const char *file : files) {
        QFile picture(covers + QString::fromLatin1(file));
        picture.open(QIODevice::ReadOnly);
        const bool svg = QByteArray(file).endsWith(".svg");
        server.reply("/static/covers/" + QByteArray(file),
                     ScriptedServer::Reply{200, picture.readAll(), svg ? "image/svg+xml" : "image/png"});
    }
    for (int i = 0; i < kCourses; ++i) {
        const int pct = (i * 37) % 101;
        QJsonObject course{
            {u"id"_s, 1000 + i},
            {u"title"_s, u"Course %1: a practical course with a title long enough to wrap"_s.arg(i + 1)},
            {u"cover"_s, QString(u"/static/covers/"_s + QString::fromLatin1(files[i % 3]))},
            {u"pct"_s, pct},
            {u"done"_s, pct / 10},
            {u"total"_s, 10},
            {u"tier_label"_s, u"Plus"_s}};
        if (i % 4 == 0) {
            course.insert(u"track_label"_s, u"Homes and flats"_s);
        }
        if (pct == 100) {
            course.insert(u"certificate"_s, u"VU-%1"_s.arg(i));
        }
        courses.append(course);
    }
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200,
                 QJsonDocument(QJsonObject{{u"courses"_s, courses}}).toJson());
}

// The app signed in on a fresh device, with pictures in that device's store.
struct App {
    explicit App(const QString &base) : api(client.get(), base) {
        credentials.secrets.insert(u"lr.token"_s, u"token"_s);
        prefs.writeString(u"lr.customer"_s,
                          u"{\"name\":\"Asha Verma\"}"_s); // a token is restored next to its learner
        learning = std::make_unique<Learning>(&api, &credentials,
                                              [this]() -> QCoro::Task<Preferences *> { co_return &prefs; });
        reminders = std::make_unique<StudyReminders>(learning->session().prefsSource());
        state = std::make_unique<AppState>(learning.get(), reminders.get(), desktop.parts());
        state->provideTo(engine);
        desktop.give(engine);
        Pictures::forgetMemory();
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    }

    QQuickItem *screen() const { return window->findChild<QQuickItem *>(u"coursesScreen"_s); }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(u"prefs.sqlite"_s)};
    std::unique_ptr<HttpClient> client = makeClient();
    Api api;
    MemoryCredentialStore credentials;
    std::unique_ptr<Learning> learning;
    BenchDesktop desktop;
    std::unique_ptr<StudyReminders> reminders;
    std::unique_ptr<AppState> state;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};

// Starts a clock when a QML signal of the screen fires (a functor cannot be connected to a
// signal declared in QML, a slot can).
class Stamp : public QObject {
    Q_OBJECT
public:
    Stamp(QObject *screen, QQuickWindow *window) : m_screen(screen), m_window(window) {}
    QElapsedTimer clock;
    bool armed = false;
public Q_SLOTS:
    void mark() {
        if (!armed && m_screen->property("cards").toList().size() == kCourses) {
            armed = true;
            clock.start();
            // A catalogue equal to the one shown changes nothing on screen; draw a frame anyway.
            m_window->update();
        }
    }

private:
    QObject *m_screen;
    QQuickWindow *m_window;
};

// From the moment the screen takes the catalogue (its `cards` change) to the swap of the first
// frame whose synchronisation began after it: making the visible tiles, laying them out and
// drawing them. The covers load after that and are not counted. -1 when it did not happen.
double dataToFrame(App &app, const std::function<void()> &start) {
    QObject *screen = app.screen();
    Stamp stamp(screen, app.window);
    const QMetaObject *meta = screen->metaObject();
    auto taken = QObject::connect(screen, meta->method(meta->indexOfSignal("cardsChanged()")), &stamp,
                                  stamp.metaObject()->method(stamp.metaObject()->indexOfSlot("mark()")));
    // Both run on the render thread while the GUI thread waits or draws the next frame.
    std::atomic<bool> synced{false};
    std::atomic<qint64> ns{-1};
    auto sync = QObject::connect(
        app.window, &QQuickWindow::beforeSynchronizing, app.window,
        [&] {
            if (stamp.armed) {
                synced = true;
            }
        },
        Qt::DirectConnection);
    auto swapped = QObject::connect(
        app.window, &QQuickWindow::frameSwapped, app.window,
        [&] {
            if (synced && ns < 0) {
                ns = stamp.clock.nsecsElapsed();
            }
        },
        Qt::DirectConnection);
    start();
    waitFor([&] { return ns >= 0; });
    QObject::disconnect(taken);
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    return ns < 0 ? -1 : double(ns) / 1e6;
}

// Frame times while the list scrolls `step` points per frame, down to the end and back up.
Stats scroll(App &app, int frames, int step) {
    auto *list = app.window->findChild<QQuickItem *>(u"coursesList"_s);
    std::vector<double> times;
    int swaps = 0;
    auto c = QObject::connect(app.window, &QQuickWindow::frameSwapped, app.window, [&] { ++swaps; });
    const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
    qreal y = top;
    int direction = 1;
    QElapsedTimer clock;
    for (int i = 0; i < frames; ++i) {
        const qreal bottom = list->property("originY").toReal() + list->property("contentHeight").toReal() +
                             list->property("bottomMargin").toReal() - list->height();
        y += direction * step;
        if (y >= bottom || y <= top) {
            y = std::clamp(y, top, bottom);
            direction = -direction;
        }
        clock.start();
        const int seen = swaps;
        list->setProperty("contentY", y);
        app.window->update();
        waitFor([&] { return swaps != seen; }, 5000);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(c);
    return stats(times);
}

// The same screen with no courses, for scale: the backdrop, the greeting and the empty face.
void reference(const QString &empty, int width, int frames) {
    App app(empty);
    if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
        return;
    }
    app.window->resize(width, 800);
    waitFor([&] { return app.screen() && app.screen()->property("phase").toString() == u"empty"; });
    QTest::qWait(300);
    print("standing still, no courses", scroll(app, frames / 2, 0));
}

void scene(const QString &base, const QString &empty, int width, int runs, int frames) {
    std::printf("%d x 800 (%s)\n", width, width >= 1132 ? "three columns" : "one column");
    reference(empty, width, frames);
    std::vector<double> cold;
    for (int i = 0; i < runs; ++i) {
        App app(base);
        if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
            std::printf("  the window did not show\n");
            return;
        }
        app.window->resize(width, 800);
        if (!waitFor([&] { return app.screen() != nullptr; }, 5000)) {
            std::printf("  the courses screen did not show\n");
            return;
        }
        // The screen asks for the catalogue when it is made, after the store has restored.
        cold.push_back(dataToFrame(app, [] {}));
    }
    print("data to first frame, new app", stats(cold));

    App app(base);
    if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
        return;
    }
    app.window->resize(width, 800);
    waitFor([&] { return app.screen() && app.screen()->property("cards").toList().size() == kCourses; });
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        warm.push_back(dataToFrame(app, [&] { QMetaObject::invokeMethod(app.screen(), "reload"); }));
    }
    print("data to first frame, reload", stats(warm));
    // Covers in memory first, as they are once seen.
    QTest::qWait(1500);
    print("standing still", scroll(app, frames / 2, 0));
    print("scrolling, 24 points a frame", scroll(app, frames, 24));
    print("scrolling, 96 points a frame", scroll(app, frames, 96));
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 10;
    const int frames = argc > 2 ? std::max(30, atoi(argv[2])) : 300;
    ScriptedServer server;
    serve(server);
    ScriptedServer empty;
    empty.reply("/api/v1/learning/me", 200,
                R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    empty.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    std::printf("courses screen, %d courses, under %s (16.7 ms is one frame at 60 Hz)\n", kCourses,
                qPrintable(QGuiApplication::platformName()));
    for (const int width : widthsFrom(argc, argv, 3)) {
        scene(server.base(), empty.base(), width, runs, frames);
    }
    return 0;
}

#include "courses_bench.moc"
