// The worksheet screen with 60 questions of every type (text, long, number, scale, choice, check,
// list), half of them answered, pushed on the signed-in frame's page stack: from the push to the
// swap of the first frame that shows the page (and until the questions past the first screen are
// built), and the frame times while a learner types into a one-line field, a long field and a
// list entry, at 1280x800 and 420x800, with a frame of the page standing still and one of the app
// beneath it for scale. Prints medians, 95th percentiles, worst cases and their ratio to the
// targets (100 ms to the first frame, 16 ms a frame). Never fails.
// Usage: vu_worksheet_bench [runs] [keys per field] [questions]   (run under xvfb-run; default 10, 40
//        and 60)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "bench_wait.h"
#include "device.h"
#include "reminders/study_reminders.h"
#include "scripted_server.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

namespace {
constexpr double kFirstFrameTarget = 100;
constexpr double kFrameTarget = 16;

// Pushes the worksheet screen on the signed-in frame's page stack, as the lesson's card does.
const char *kOpener = R"(
import QtQuick
QtObject {
    property var stack
    function open(props) {
        stack.push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/WorksheetScreen.qml"), props)
    }
})";

void print(const char *what, const Stats &s, double target) {
    std::printf("  %-34s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  (median %.2fx the %.0f ms target)\n",
                what, s.median, s.p95, s.worst, s.median / target, target);
}

// 60 questions, the seven types in turn, with options and scale ends as a real worksheet has
// them; every other question answered.
void bigWorksheet(int count, Worksheet &sheet, QVariantMap &answers) {
    static const QStringList types{u"text"_s,   u"long"_s,  u"number"_s, u"scale"_s,
                                   u"choice"_s, u"check"_s, u"list"_s};
    QJsonArray questions;
    for (int i = 0; i < count; ++i) {
        const QString type = types.at(i % types.size());
        QJsonObject q{
            {u"i"_s, i},
            {u"q"_s, u"Question %1: what did you notice when you spoke to a client this week?"_s.arg(i + 1)},
            {u"type"_s, type}};
        if (type == u"choice" || type == u"check") {
            q.insert(u"opts"_s, QJsonArray{u"At the start of the call"_s, u"While they explained"_s,
                                           u"When I answered"_s, u"At the goodbye"_s});
        } else if (type == u"scale") {
            q.insert(u"low"_s, u"Not at all"_s);
            q.insert(u"high"_s, u"Very much"_s);
        } else if (type == u"list") {
            q.insert(u"n"_s, 3);
        }
        questions.append(q);
        if (i % 2 == 1) {
            continue;
        }
        const QString key = QString::number(i);
        if (type == u"text" || type == u"long") {
            answers.insert(key, u"I noticed that I paused before every answer, then spoke too fast."_s);
        } else if (type == u"number") {
            answers.insert(key, 12);
        } else if (type == u"scale" || type == u"choice") {
            answers.insert(key, 2);
        } else if (type == u"check") {
            answers.insert(key, QVariantList{0, 3});
        } else {
            answers.insert(key, QVariantList{u"Greet"_s, u"Ask"_s});
        }
    }
    sheet = fromJson<Worksheet>(QJsonObject{{u"num"_s, u"9"_s},
                                            {u"aim"_s, u"Look back on a week of client calls."_s},
                                            {u"questions"_s, questions}});
}

// The app signed in, on its courses screen.
struct App {
    explicit App(const QString &base) : device(base) {
        device.signIn();
        reminders = std::make_unique<StudyReminders>(device.learning->session().prefsSource());
        state = std::make_unique<AppState>(device.learning.get(), reminders.get(), desktop.parts());
        state->provideTo(engine);
        desktop.give(engine);
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            return;
        }
        QQmlComponent component(&engine);
        component.setData(kOpener, QUrl(u"qrc:/bench/Opener.qml"_s));
        opener.reset(component.create());
    }
    // The frame's page stack, once the signed-in frame is there.
    QQuickItem *pages() const { return window->findChild<QQuickItem *>(u"pageStack"_s); }
    void open(const QVariantMap &props) {
        opener->setProperty("stack", QVariant::fromValue<QObject *>(stack));
        QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, props));
    }
    QQuickItem *screen() const { return stack->property("currentItem").value<QQuickItem *>(); }
    // The first visible item of that name on the worksheet page, in item-tree order (items made
    // by loaders and repeaters are not the page's QObject children).
    QQuickItem *first(const QString &name, QQuickItem *under = nullptr) const {
        for (QQuickItem *item : (under ? under : screen())->childItems()) {
            if (!item->isVisible()) {
                continue;
            }
            if (item->objectName() == name) {
                return item;
            }
            if (QQuickItem *found = first(name, item)) {
                return found;
            }
        }
        return nullptr;
    }

    Device device;
    BenchDesktop desktop;
    std::unique_ptr<StudyReminders> reminders;
    std::unique_ptr<AppState> state;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    std::unique_ptr<QObject> opener;
    QQuickItem *stack = nullptr;
};

// From the moment `start` runs to the swap of the first frame whose synchronisation began after
// it. -1 when it did not happen.
double toFrame(QQuickWindow *window, const std::function<void()> &start) {
    QElapsedTimer clock;
    std::atomic<bool> armed{false};
    std::atomic<bool> synced{false};
    std::atomic<qint64> ns{-1};
    auto sync = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (armed) {
                synced = true;
            }
        },
        Qt::DirectConnection);
    auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (synced && ns < 0) {
                ns = clock.nsecsElapsed();
            }
        },
        Qt::DirectConnection);
    clock.start();
    start();
    armed = true;
    window->update();
    waitFor([&] { return ns >= 0; }, 5000);
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    return ns < 0 ? -1 : double(ns) / 1e6;
}

// Waits until the window has drawn no frame for 250 ms; how long the frames went on, in ms.
double untilQuiet(QQuickWindow *window) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { last = clock.elapsed(); });
    waitFor([&] { return clock.elapsed() - last >= 250; }, 10000);
    QObject::disconnect(c);
    return double(last);
}

// Key press to frame, `keys` letters typed into `field` after it takes the focus.
void typeInto(App &app, QQuickItem *field, int keys, std::vector<double> &times) {
    if (!field) {
        std::printf("  a field to type into is missing\n");
        return;
    }
    field->forceActiveFocus();
    QTest::qWait(50);
    for (int i = 0; i < keys; ++i) {
        const char letter = char('a' + i % 26);
        const double ms = toFrame(app.window, [&] { QTest::keyClick(app.window, letter); });
        if (ms >= 0) {
            times.push_back(ms);
        }
    }
}

void scene(const QString &base, int width, int runs, int keys, int count) {
    std::printf("%d x 800\n", width);
    Worksheet sheet;
    QVariantMap answers;
    bigWorksheet(count, sheet, answers);
    const QVariantMap props{{u"lessonId"_s, 1},
                            {u"title"_s, u"Client calls: a week in review"_s},
                            {u"worksheet"_s, QVariant::fromValue(sheet)},
                            {u"answers"_s, answers},
                            {u"done"_s, false}};
    std::vector<double> open;
    std::vector<double> typing;
    std::vector<double> idle;
    std::vector<double> built;
    std::vector<double> beneath;
    for (int run = 0; run < runs; ++run) {
        App app(base);
        if (!app.window || !app.opener || !QTest::qWaitForWindowExposed(app.window)) {
            std::printf("  the window did not show\n");
            return;
        }
        app.window->resize(width, 800);
        app.window->requestActivate();
        if (!QTest::qWaitForWindowActive(app.window)) {
            std::printf("  the window is not active: keys go elsewhere\n");
        }
        if (!waitFor([&] { return (app.stack = app.pages()) && !app.stack->property("busy").toBool(); })) {
            std::printf("  the signed-in frame did not show\n");
            return;
        }
        QTest::qWait(200);
        if (run == 0) {
            // For scale: a frame of the app under it (the courses screen on the frame's backdrop).
            for (int i = 0; i < 30; ++i) {
                beneath.push_back(toFrame(app.window, [] {}));
            }
        }
        // A fresh app each run: the push also loads the screen's code, as the first worksheet
        // of a session does.
        const double ms = toFrame(app.window, [&] { app.open(props); });
        if (ms < 0) {
            std::printf("  the worksheet did not show\n");
            return;
        }
        open.push_back(ms);
        // The questions past the first screen are made over the next frames: from the push to
        // the last of those frames (the one after which none comes for 250 ms).
        built.push_back(untilQuiet(app.window) + ms);
        if (run == 0) {
            // For scale: a frame that draws the page as it is, nothing new.
            for (int i = 0; i < 30; ++i) {
                idle.push_back(toFrame(app.window, [] {}));
            }
            typeInto(app, app.first(u"textAnswer"_s), keys, typing);
            typeInto(app, app.first(u"longText"_s), keys, typing);
            typeInto(app, app.first(u"listEntry"_s), keys, typing);
        }
    }
    print("push to first frame", stats(open), kFirstFrameTarget);
    std::printf("  %-34s median %7.2f ms  p95 %7.2f ms\n", "push to every question built",
                stats(built).median, stats(built).p95);
    print("key press to frame, typing", stats(typing), kFrameTarget);
    print("a frame of the page standing still", stats(idle), kFrameTarget);
    print("a frame of the app beneath, for scale", stats(beneath), kFrameTarget);
    std::printf("  %zu pages opened, %zu keys typed\n", open.size(), typing.size());
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 10;
    const int keys = argc > 2 ? std::max(5, atoi(argv[2])) : 40;
    const int count = argc > 3 ? std::max(7, atoi(argv[3])) : 60;
    ScriptedServer server;
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"id":1,"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    std::printf("worksheet screen, %d questions of every type, under %s (16.7 ms is one frame at 60 Hz)\n",
                count, qPrintable(QGuiApplication::platformName()));
    for (int width : {1280, 420}) {
        scene(server.base(), width, runs, keys, count);
    }
    return 0;
}
