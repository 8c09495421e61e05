// Frame time of the signed-in frame (and of the sign-in screen) while the window is resized
// on every frame, and while it stands still. Prints median, 95th percentile and worst
// frame, and how often the backdrop was drawn anew. Never fails.
// Usage: vu_frame_bench [frames]   (run under xvfb-run)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "i18n/i18n.h"
#include "platform/credential_store.h"
#include "reminders/study_reminders.h"
#include "store/preferences.h"
#include "views/hud/hud_backdrop.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

// Measures frames of three windows in one process: a bare Material window, then the app signed in
// and signed out. reference and scene each bring a window to exposure and hand it to report, which
// runs measure twice, first at a fixed size and then sweeping through sizes. measure returns one
// time in milliseconds per frame, stats condenses them, and the backdrop's running repaint counter
// is read around each pass. Waiting is done by running the event loop on the window's thread, so
// the application object has to exist first.
Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

namespace {
// For each frame: the time from a change (`step`) to the swap of the first frame drawn after
// the window has taken that change.
std::vector<double> measure(QQuickWindow *window, int frames, const std::function<QSize(int)> &step) {
    std::vector<double> times;
    int swaps = 0;
    // Queued, so the count rises on the window's thread while events are processed, even if a
    // render thread emits the signal; a plain int is enough.
    auto c = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { ++swaps; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    for (int i = 0; i < frames; ++i) {
        // Started before step, so the cost of asking for the resize is part of the frame's time.
        clock.start();
        const QSize target = step(i);
        // Asks for a frame even when the size stays the same; otherwise the still pass could wait
        // for a swap that never comes.
        window->update();
        // One limit of 5 s covers both waits below. A frame that never arrives is recorded as
        // about 5000 ms instead of hanging the run.
        QDeadlineTimer deadline(5000);
        while (window->size() != target && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // Read only after the new size is taken, so swaps counted during the resize do not end the
        // second wait.
        const int seen = swaps;
        while (swaps == seen && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(c);
    return times;
}

void report(const char *name, QQuickWindow *window, int frames, HudBackdrop *backdrop) {
    window->resize(1280, 800);
    // Lets the frames caused by the resize to 1280x800 pass before the repaint baseline is read.
    QTest::qWait(300);
    const int repaintsBefore = backdrop ? backdrop->repaints() : 0;
    const Stats still = stats(measure(window, frames, [window](int) { return window->size(); }));
    const int repaintsStill = backdrop ? backdrop->repaints() - repaintsBefore : 0;
    const Stats resizing = stats(measure(window, frames, [window](int i) {
        // Sweep between 900x600 and 1400x900 and back.
        const int phase = i % 100;
        // A triangle wave: phase 0 gives 900x600, 25 gives 1150x750, 50 gives 1400x900 and 75 is
        // back at 1150x750. The default 300 frames make three full sweeps, while 10 frames only
        // start the first.
        const double t = phase < 50 ? phase / 50.0 : (100 - phase) / 50.0;
        const QSize size(int(900 + 500 * t), int(600 + 300 * t));
        window->resize(size);
        return size;
    }));
    // The counter is cumulative: with 10 before, 2 during the still pass and 40 now, the sweep
    // drew 28.
    const int repaintsResizing = backdrop ? backdrop->repaints() - repaintsBefore - repaintsStill : 0;
    std::printf("%s\n", name);
    std::printf("  still     median %6.2f ms  p95 %6.2f ms  worst %6.2f ms", still.median, still.p95,
                still.worst);
    // Without a backdrop the format has no conversion, and printf ignores the surplus argument.
    std::printf(backdrop ? "  backdrop drawn %d times\n" : "\n", repaintsStill);
    std::printf("  resizing  median %6.2f ms  p95 %6.2f ms  worst %6.2f ms", resizing.median, resizing.p95,
                resizing.worst);
    std::printf(backdrop ? "  backdrop drawn %d times\n" : "\n", repaintsResizing);
}

// The same measure on a minimal Material window, for scale.
void reference(int frames) {
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 1280; height: 800; visible: true
            Material.theme: Material.Dark
            Column { anchors.centerIn: parent; Label { text: "Hello" } Button { text: "Press" } }
        })");
    // value(0) gives null when the QML did not load, and the reference is then left out of the
    // output.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (window && QTest::qWaitForWindowExposed(window)) {
        report("minimal Material window (reference)", window, frames, nullptr);
    }
}

void scene(const char *name, bool signedIn, int frames) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(u"prefs.sqlite"_s));
    // Port 0 picks a free port. It has to be read before close, after which requests to it are
    // refused at once rather than waiting on a real service.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString base = u"http://127.0.0.1:"_s + QString::number(closed.serverPort());
    closed.close();
    auto client = makeClient();
    Api api(client.get(), base);
    MemoryCredentialStore credentials;
    if (signedIn) {
        credentials.secrets.insert(u"lr.token"_s, u"token"_s);
        prefs.writeString(u"lr.customer"_s,
                          u"{\"name\":\"Asha Verma\"}"_s); // a token is restored next to its learner
    }
    Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    StudyReminders reminders(learning.session().prefsSource());
    BenchDesktop desktop;
    AppState state(&learning, &reminders, desktop.parts());
    // Declared after the state and desktop it is given, so the QML objects are destroyed before
    // them.
    QQmlApplicationEngine engine;
    state.provideTo(engine);
    desktop.give(engine);
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Vu/LearningApp.qml"_s));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::printf("%s: the window did not show\n", name);
        return;
    }
    // An exposed window may not have built its screen yet, so the object name of an item
    // particular to each screen is polled for.
    const QString marker = signedIn ? u"signedInFrame"_s : u"loginField"_s;
    if (!QTest::qWaitFor([&] { return window->findChild<QQuickItem *>(marker) != nullptr; }, 5000)) {
        std::printf("%s: the screen did not show\n", name);
        return;
    }
    report(name, window, frames, window->findChild<HudBackdrop *>());
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    // atoi gives 0 for text that is not a number, so both "abc" and "5" end up as 10 frames.
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    std::printf("frame times under %s, %d frames each (16.7 ms is one frame at 60 Hz)\n",
                qPrintable(QGuiApplication::platformName()), frames);
    reference(frames);
    scene("signed-in frame", true, frames);
    scene("sign-in screen", false, frames);
    return 0;
}
