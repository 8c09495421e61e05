// The certificate screen: the time from the certificate's arrival to the first frame that shows
// its card (the paper, its frames and glow, the column of texts and the buttons under it), at
// 1280x800 and 420x800. The first visit of a run also loads the screen's types; later visits
// push a fresh page each time. Prints medians, 95th percentiles, worst cases and their ratio to
// the 50 ms target. Never fails.
// Usage: vu_certificate_bench [runs] [window widths...]   (run under xvfb-run; default 20 runs,
//        widths 1280 and 420)

#include "app_state.h"
#include "bench_desktop.h"
#include "bench_stats.h"
#include "bench_wait.h"
#include "platform/credential_store.h"
#include "reminders/study_reminders.h"
#include "screens/certificate_sheet.h"
#include "scripted_server.h"
#include "store/preferences.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vu_CorePlugin)
Q_IMPORT_QML_PLUGIN(VuPlugin)

using namespace Qt::StringLiterals;

namespace {
constexpr double kTarget = 50;

void print(const char *what, const Stats &s) {
    std::printf("  %-34s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  (median %.2fx the %.0f ms target)\n",
                what, s.median, s.p95, s.worst, s.median / kTarget, kTarget);
}

void serve(ScriptedServer &server) {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    server.reply(
        "/api/v1/learning/certificate/5", 200,
        R"({"earned":true,"certificate":{"name":"Asha Verma","course":"Practical Vastu for Homes and Plots",
                     "store":"Tavrino","serial":"TAV-103-0C7B9CE4","verify_url":"/verify/TAV-103-0C7B9CE4",
                     "consultant":true,"tier_label":"Consultant","issued_at":"2026-11-28T09:30:00Z"}})");
}

// The app signed in on a fresh device.
struct App {
    explicit App(const QString &base) : api(client.get(), base) {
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

    QObject *stack() const { return window->findChild<QObject *>(u"pageStack"_s); }
    bool still() const { return stack() && !stack()->property("busy").toBool(); }
    void evaluate(const QString &code) { QQmlExpression(qmlContext(stack()), stack(), code).evaluate(); }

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

// Pushes the certificate screen and times from the moment its sheet takes the certificate to
// the swap of the first frame whose synchronisation began after it. -1 when it did not happen.
double certificateToFrame(App &app) {
    QElapsedTimer clock;
    std::atomic<bool> armed{false};
    std::atomic<bool> synced{false};
    std::atomic<qint64> ns{-1};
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
    // The page and its sheet are made by the push; the certificate comes later, over the
    // network, so watching after the push misses nothing.
    app.evaluate(u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/CertificateScreen.qml\"), {courseId: 5})"_s);
    auto *page = app.stack()->property("currentItem").value<QObject *>();
    auto *sheet = page ? page->findChild<CertificateSheet *>() : nullptr;
    QMetaObject::Connection taken;
    if (sheet) {
        taken = QObject::connect(sheet, &CertificateSheet::answerChanged, sheet, [&, sheet] {
            if (!armed && sheet->phase() == CertificateSheet::Phase::Earned) {
                armed = true;
                clock.start();
                app.window->update();
            }
        });
    }
    waitFor([&] { return ns >= 0; });
    QObject::disconnect(taken);
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    return ns < 0 ? -1 : double(ns) / 1e6;
}

void scene(const QString &base, int width, int runs) {
    std::printf("%d x 800\n", width);
    App app(base);
    if (!app.window || !QTest::qWaitForWindowExposed(app.window)) {
        std::printf("  the window did not show\n");
        return;
    }
    app.window->resize(width, 800);
    if (!waitFor([&] { return app.window->findChild<QQuickItem *>(u"coursesScreen"_s) && app.still(); })) {
        std::printf("  the courses screen did not show\n");
        return;
    }
    QTest::qWait(200);
    std::vector<double> later;
    double first = -1;
    for (int i = 0; i <= runs; ++i) {
        const double ms = certificateToFrame(app);
        if (ms < 0) {
            std::printf("  the certificate did not show\n");
            return;
        }
        if (i == 0) {
            first = ms;
        } else {
            later.push_back(ms);
        }
        waitFor([&] { return app.still(); });
        QTest::qWait(50);
        app.evaluate(u"pop(null, StackView.Immediate)"_s);
        waitFor([&] { return app.still(); });
        QTest::qWait(50);
    }
    std::printf("  %-34s %7.2f ms  (%.2fx the %.0f ms target)\n", "first visit (types loaded)", first,
                first / kTarget, kTarget);
    print("later visits", stats(later));
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 20;
    ScriptedServer server;
    serve(server);
    std::printf("certificate screen, certificate to first frame, under %s (16.7 ms is one frame at 60 Hz)\n",
                qPrintable(QGuiApplication::platformName()));
    for (const int width : widthsFrom(argc, argv, 2)) {
        scene(server.base(), width, runs);
    }
    return 0;
}
