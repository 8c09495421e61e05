// The lesson screen moving to the next lesson from the device's copy: the demo service is
// stopped once every lesson of a course has been seen, so each read tries the network, fails
// and falls back to the saved lesson. Measured from the key press (Alt+Right) to the swap of the
// first frame that shows the new lesson, at 1280x800 and 420x800. Prints the median, the 95th
// percentile and the worst case against a target of 30 ms. Never fails.
// Usage: vu_lesson_bench [rounds]   (run under xvfb-run; default 5 rounds of 9 moves each)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "bench_wait.h"
#include "demo_service.h"
#include "device.h"
#include "reminders/study_reminders.h"
#include "screens/lesson_steps.h"
#include "views/pictures/pictures.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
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
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
// The open lessons of the demo's Vastu course, in outline order (pictures, videos, worksheets).
const QVariantList kLessons = {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3011, 3012};

const char *kStack = R"(
import QtQuick
import QtQuick.Controls
StackView {
    initialItem: Item {}
    function open(lessonIds) {
        push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/LessonScreen.qml"), { courseId: 103, lessonIds: lessonIds, index: 0 })
    }
})";

// The app signed in to the demo service, with the lesson screen pushed over it.
struct App {
    explicit App(const QString &base) : device(base) {
        // The demo learner's own record, so that confirming the sign-in keeps the saved copies.
        device.seed(u"lr.customer"_s, uR"({"id":4417,"name":"Asha Verma"})"_s);
        device.signIn(kToken);
        reminders = std::make_unique<StudyReminders>(device.learning->session().prefsSource());
        state = std::make_unique<AppState>(device.learning.get(), reminders.get(), desktop.parts());
        state->provideTo(engine);
        desktop.give(engine);
        Pictures::forgetMemory();
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            return;
        }
        QQmlComponent component(&engine);
        component.setData(kStack, QUrl(u"qrc:/bench/Stack.qml"_s));
        stack = qobject_cast<QQuickItem *>(component.create());
        if (stack) {
            stack->setParent(window);
            stack->setParentItem(window->contentItem());
            stack->setZ(1000);
            stack->setSize(window->contentItem()->size());
        }
    }

    QObject *steps() const {
        auto *screen = stack->property("currentItem").value<QQuickItem *>();
        return screen ? screen->property("steps").value<QObject *>() : nullptr;
    }
    bool showing(int position) const {
        QObject *s = steps();
        return s && s->property("position").toInt() == position &&
               s->property("phase").toString() == u"lesson"_s;
    }

    Device device;
    BenchDesktop desktop;
    std::unique_ptr<StudyReminders> reminders;
    std::unique_ptr<AppState> state;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;
};

// From the key press to the swap of the first frame whose synchronisation began once the next
// lesson was on the screen's state. -1 when it did not happen.
double nextLesson(App &app, int to, double *toState = nullptr) {
    std::atomic<bool> shown{false};
    std::atomic<bool> synced{false};
    std::atomic<qint64> ns{-1};
    QElapsedTimer clock;
    auto sync = QObject::connect(
        app.window, &QQuickWindow::beforeSynchronizing, app.window,
        [&] {
            if (shown) {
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
    auto *steps = qobject_cast<LessonSteps *>(app.steps());
    auto taken = QObject::connect(steps, &LessonSteps::lessonChanged, app.window, [&] {
        if (!shown && app.showing(to)) {
            if (toState) {
                *toState = double(clock.nsecsElapsed()) / 1e6;
            }
            shown = true;
            app.window->update();
        }
    });
    clock.start();
    QTest::keyClick(app.window, Qt::Key_Right, Qt::AltModifier);
    waitFor([&] { return ns >= 0; });
    QObject::disconnect(taken);
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    return ns < 0 ? -1 : double(ns) / 1e6;
}

void scene(DemoService &service, int width, int rounds) {
    std::printf("%d x 800\n", width);
    if (!service.running() && !service.start()) {
        std::printf("  the demo service did not start\n");
        return;
    }
    App app(service.base());
    if (!app.window || !app.stack || !QTest::qWaitForWindowExposed(app.window)) {
        std::printf("  the window did not show\n");
        return;
    }
    app.window->resize(width, 800);
    app.stack->setSize(QSizeF(width, 800));
    // The keys reach the screen's shortcuts only in the active window.
    app.window->requestActivate();
    QTest::qWaitForWindowActive(app.window);
    waitFor([&] { return app.device.learning->ready(); });
    QMetaObject::invokeMethod(app.stack, "open", Q_ARG(QVariant, QVariant(kLessons)));
    // Every lesson seen once online, so the device has its copy; pictures are in memory.
    for (int i = 0; i < kLessons.size(); ++i) {
        if (i > 0) {
            QMetaObject::invokeMethod(app.steps(), "go", Q_ARG(int, i));
        }
        if (!waitFor([&] { return app.showing(i); })) {
            std::printf("  lesson %d did not load\n", i + 1);
            return;
        }
        QTest::qWait(300);
    }
    service.stop();
    std::vector<double> times;
    std::vector<double> states;
    for (int round = 0; round < rounds; ++round) {
        QMetaObject::invokeMethod(app.steps(), "go", Q_ARG(int, 0));
        waitFor([&] { return app.showing(0); });
        QTest::qWait(100);
        for (int i = 1; i < kLessons.size(); ++i) {
            double state = -1;
            const double ms = nextLesson(app, i, &state);
            if (ms < 0) {
                std::printf("  lesson %d did not show\n", i + 1);
                return;
            }
            times.push_back(ms);
            states.push_back(state);
            QTest::qWait(50);
        }
    }
    // For scale: a frame that draws the lesson already shown, nothing new.
    std::vector<double> idle;
    for (int i = 0; i < 30; ++i) {
        int swaps = 0;
        auto c = QObject::connect(app.window, &QQuickWindow::frameSwapped, app.window, [&] { ++swaps; });
        QElapsedTimer frame;
        frame.start();
        app.window->update();
        waitFor([&] { return swaps > 0; }, 5000);
        idle.push_back(double(frame.nsecsElapsed()) / 1e6);
        QObject::disconnect(c);
    }
    const Stats fr = stats(idle);
    std::printf("  a frame with nothing new, for scale:                      median %6.2f ms  p95 %6.2f ms"
                "  worst %6.2f ms\n",
                fr.median, fr.p95, fr.worst);
    const Stats st = stats(states);
    std::printf("  of which the lesson read from the device (%zu moves):    median %6.2f ms  p95 %6.2f ms"
                "  worst %6.2f ms\n",
                states.size(), st.median, st.p95, st.worst);
    const Stats s = stats(times);
    std::printf("  next lesson, offline from the device's copy (%zu moves): median %6.2f ms  p95 %6.2f ms"
                "  worst %6.2f ms  (target under 30 ms: %s)\n",
                times.size(), s.median, s.p95, s.worst, s.median < 30 ? "met" : "missed");
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("VU_DEMO_SERVICE")) {
        qputenv("VU_DEMO_SERVICE", VU_DEMO_SERVICE_PATH);
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("lesson screen, next lesson from the device, under %s (16.7 ms is one frame at 60 Hz)\n",
                qPrintable(QGuiApplication::platformName()));
    DemoService service;
    for (int width : {1280, 420}) {
        scene(service, width, rounds);
    }
    return 0;
}
