// The course screen with a 2,000-lesson outline (50 sections of 40): the time from the outline's
// arrival to the first frame that shows it (the page pushed in a fresh app, and a reload in a
// running one), and the frame times while the list scrolls through every section and back, at
// 1280x800 and 420x800. Prints medians, 95th percentiles, worst cases and their ratio to the
// targets (100 ms to the first frame, 16 ms a frame). Never fails.
// Usage: vu_course_bench [runs] [points per frame] [window widths...]   (run under xvfb-run;
//        default 10 runs, 96 points a frame, widths 1280 and 420)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "bench_wait.h"
#include "platform/credential_store.h"
#include "reminders/study_reminders.h"
#include "screens/course_plan.h"
#include "scripted_server.h"
#include "store/preferences.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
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
constexpr double kFirstFrameTarget = 100;
constexpr double kFrameTarget = 16;

void print(const char *what, const Stats &s, double target) {
    std::printf("  %-36s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  (median %.2fx the %.0f ms target)\n",
                what, s.median, s.p95, s.worst, s.median / target, target);
}

// 50 sections of 40 lessons: some done, every fiftieth drip-locked, every fifth with a
// worksheet, so that every section starts unfolded with all its rows.
QByteArray bigOutline() {
    QJsonArray sections;
    int id = 1;
    for (int s = 0; s < 50; ++s) {
        QJsonArray lessons;
        for (int l = 0; l < 40; ++l, ++id) {
            QJsonObject lesson{{u"id"_s, id},
                               {u"title"_s, u"Lesson %1: speaking with confidence at work"_s.arg(id)},
                               {u"type"_s, l % 4 == 0 ? u"video"_s : u"text"_s},
                               {u"minutes"_s, 5 + l % 7},
                               {u"done"_s, id % 3 == 0},
                               {u"has_worksheet"_s, id % 5 == 0}};
            if (id % 50 == 0) {
                lesson.insert(u"locked"_s, u"drip"_s);
                lesson.insert(u"unlock_on"_s, u"2027-01-10"_s);
            }
            lessons.append(lesson);
        }
        sections.append(QJsonObject{{u"title"_s, u"Section %1: everyday conversations"_s.arg(s + 1)},
                                    {u"track"_s, u"core"_s},
                                    {u"lessons"_s, lessons}});
    }
    QJsonArray quizzes;
    for (int q = 0; q < 5; ++q) {
        quizzes.append(QJsonObject{{u"id"_s, q + 1},
                                   {u"title"_s, u"Quiz %1"_s.arg(q + 1)},
                                   {u"count"_s, 10},
                                   {u"pass_pct"_s, 70},
                                   {u"passed"_s, q % 2 == 0}});
    }
    const QJsonObject outline{
        {u"course"_s, QJsonObject{{u"id"_s, 1},
                                  {u"title"_s, u"A very long course"_s},
                                  {u"pct"_s, 33},
                                  {u"done"_s, 666},
                                  {u"total"_s, 2000},
                                  {u"tier_label"_s, u"Plus"_s}}},
        {u"sections"_s, sections},
        {u"quizzes"_s, quizzes},
        {u"support"_s,
         QJsonDocument::fromJson(R"({"practise":[{"label":"Speaking practice","app_name":"Vesk Bolo",
            "emoji":"🎙️","url":"/static/apps/bolo/"}]})")
             .object()}};
    return QJsonDocument(outline).toJson(QJsonDocument::Compact);
}

void serve(ScriptedServer &server) {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200,
                 R"({"courses":[{"id":1,"title":"A very long course","pct":33,"done":666,"total":2000,
                     "tier_label":"Plus"}]})");
    server.reply("/api/v1/learning/course/1", 200, bigOutline());
}

// The app signed in on a fresh device.
struct App {
    explicit App(const QString &base) : api(client.get(), base) {
        // A saved sign-in: the token next to its learner's record.
        credentials.secrets.insert(u"lr.token"_s, u"token"_s);
        prefs.writeString(u"lr.customer"_s, uR"({"id":1,"name":"Asha Verma"})"_s);
        learning = std::make_unique<Learning>(&api, &credentials,
                                              [this]() -> QCoro::Task<Preferences *> { co_return &prefs; });
        reminders = std::make_unique<StudyReminders>(learning->session().prefsSource());
        state = std::make_unique<AppState>(learning.get(), reminders.get(), desktop.parts());
        state->provideTo(engine);
        desktop.give(engine);
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    }

    QQuickItem *find(const QString &name) const { return window->findChild<QQuickItem *>(name); }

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

CoursePlan *planOf(App &app) {
    QQuickItem *screen = app.find(u"courseScreen"_s);
    return screen ? screen->findChild<CoursePlan *>() : nullptr;
}

// From the moment the screen's plan takes the outline to the swap of the first frame whose
// synchronisation began after it: making the visible sections and rows, laying them out and
// drawing them. `start` makes the outline come (pushing the page, or a reload). -1 when it did
// not happen.
double outlineToFrame(App &app, const std::function<void()> &start) {
    QElapsedTimer clock;
    std::atomic<bool> armed{false};
    std::atomic<bool> synced{false};
    std::atomic<qint64> ns{-1};
    QMetaObject::Connection taken;
    const auto watch = [&](CoursePlan *plan) {
        taken = QObject::connect(plan, &CoursePlan::outlineChanged, plan, [&, plan] {
            if (!armed && plan->phase() == CoursePlan::Phase::Content) {
                armed = true;
                clock.start();
                app.window->update();
            }
        });
    };
    auto sync = QObject::connect(
        app.window, &QQuickWindow::beforeSynchronizing, app.window,
        [&] {
            if (armed) {
                synced = true;
            }
        },
        Qt::DirectConnection);
    auto swapped = QObject::connect(
        app.window, &QQuickWindow::frameSwapped, app.window,
        [&] {
            if (synced && ns < 0) {
                ns = clock.nsecsElapsed();
            }
        },
        Qt::DirectConnection);
    // The page and its plan are made by the push itself; the outline comes later, over the
    // network, so watching after start() misses nothing.
    start();
    if (CoursePlan *plan = planOf(app)) {
        watch(plan);
    }
    waitFor([&] { return ns >= 0; });
    QObject::disconnect(taken);
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    return ns < 0 ? -1 : double(ns) / 1e6;
}

// Pushes the course screen from the catalogue.
void openCourse(App &app) {
    QQuickItem *courses = app.find(u"coursesScreen"_s);
    const QVariant card = courses->property("cards").toList().value(0);
    QMetaObject::invokeMethod(courses, "_open", Q_ARG(QVariant, card));
}

// Frame times while the list scrolls `step` points a frame down to its end and back to the top.
Stats scroll(App &app, int step, int *framesOut = nullptr) {
    auto *list = app.find(u"courseList"_s);
    std::vector<double> times;
    int swaps = 0;
    auto c = QObject::connect(app.window, &QQuickWindow::frameSwapped, app.window, [&] { ++swaps; });
    const auto top = [&] {
        return list->property("originY").toReal() - list->property("topMargin").toReal();
    };
    const auto frame = [&](qreal y) {
        QElapsedTimer clock;
        clock.start();
        const int seen = swaps;
        list->setProperty("contentY", y);
        app.window->update();
        waitFor([&] { return swaps != seen; }, 5000);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    if (step == 0) {
        for (int i = 0; i < 100; ++i) {
            frame(list->property("contentY").toReal());
        }
    } else {
        // Down: the list's height estimate grows as sections are made, so the end is where it
        // says it is at the end.
        for (int i = 0; i < 20000 && !list->property("atYEnd").toBool(); ++i) {
            frame(list->property("contentY").toReal() + step);
        }
        for (int i = 0; i < 20000 && list->property("contentY").toReal() > top(); ++i) {
            frame(std::max(top(), list->property("contentY").toReal() - step));
        }
    }
    QObject::disconnect(c);
    if (framesOut) {
        *framesOut = int(times.size());
    }
    return stats(times);
}

void scene(const QString &base, int width, int runs, int step) {
    std::printf("%d x 800\n", width);
    std::vector<double> cold;
    for (int i = 0; i < runs; ++i) {
        App app(base);
        if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
            std::printf("  the window did not show\n");
            return;
        }
        app.window->resize(width, 800);
        if (!waitFor([&] {
                QQuickItem *courses = app.find(u"coursesScreen"_s);
                return courses && courses->property("cards").toList().size() == 1;
            })) {
            QQuickItem *courses = app.find(u"coursesScreen"_s);
            std::printf("  the catalogue did not show (%s)\n",
                        courses ? qPrintable(courses->property("phase").toString()) : "no screen");
            return;
        }
        QTest::qWait(100);
        cold.push_back(outlineToFrame(app, [&] { openCourse(app); }));
    }
    print("outline to first frame, page pushed", stats(cold), kFirstFrameTarget);

    App app(base);
    if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
        return;
    }
    app.window->resize(width, 800);
    waitFor([&] {
        QQuickItem *courses = app.find(u"coursesScreen"_s);
        return courses && courses->property("cards").toList().size() == 1;
    });
    openCourse(app);
    waitFor([&] { return planOf(app) && planOf(app)->phase() == CoursePlan::Phase::Content; });
    QTest::qWait(500);
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        warm.push_back(
            outlineToFrame(app, [&] { QMetaObject::invokeMethod(app.find(u"courseScreen"_s), "_reload"); }));
        QTest::qWait(100);
    }
    print("outline to first frame, reload", stats(warm), kFirstFrameTarget);

    const Stats still = scroll(app, 0);
    print("standing still", still, kFrameTarget);
    int frames = 0;
    const Stats moving = scroll(app, step, &frames);
    const QByteArray what = "scrolling, " + QByteArray::number(step) + " points a frame";
    print(what.constData(), moving, kFrameTarget);
    std::printf("  %d frames through every section and back; scrolling median %.2fx standing still\n", frames,
                still.median > 0 ? moving.median / still.median : 0.0);
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 10;
    const int step = argc > 2 ? std::max(8, atoi(argv[2])) : 96;
    ScriptedServer server;
    serve(server);
    std::printf("course screen, 50 sections of 40 lessons, under %s (16.7 ms is one frame at 60 Hz)\n",
                qPrintable(QGuiApplication::platformName()));
    for (const int width : widthsFrom(argc, argv, 3)) {
        scene(server.base(), width, runs, step);
    }
    return 0;
}
