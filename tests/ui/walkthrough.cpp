// Walks the demo service's learner through a course with the network going away and coming
// back, and renders each step to PNG, dark and light, at 1280x800 and 420x800:
//   01 the catalogue, 02 the marketing course's track sheet, 03 the track chosen, 04 the course
//   saved for offline, 05 the service stopped and a lesson finished (kept on the device, moved
//   on), 06 the last lesson finished ("Done — back to the course"), 07 back on the course with
//   both lessons done and counted on the banner, 08 the app restarted still offline with both
//   still queued, 09 the service back and the catalogue pulled: the queue sent by itself, banner
//   gone, catalogue counts updated.
// Run under xvfb-run.
// Usage: vu_walkthrough [output folder]   (default: ./walkthrough)

#include "api/models.h"
#include "demo_service.h"
#include "screens/course_plan.h"
#include "screens/lesson_steps.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>

namespace {
const QString kDemoToken = u"tvr_asha_5c1e9b27d4a84f03"_s;
const int kCourse = 102;

struct Walk {
    const QDir &out;
    QString suffix;
    DemoService &service;

    void shot(UiApp &app, const QString &step) const {
        QTest::qWait(400); // the theme fade and enter transitions end
        app.frame();
        const QString path = out.filePath(u"walk-%1-%2.png"_s.arg(step, suffix));
        app.window->grabWindow().save(path);
        qInfo("%s", qPrintable(path));
    }
};

bool fail(const char *what) {
    qWarning("%s", what);
    return false;
}

bool courseSettled(UiApp &app) {
    return QTest::qWaitFor(
        [&] {
            return app.find(u"courseScreen"_s) && app.pageStill() && !app.find(u"courseLoading"_s) &&
                   app.find(u"courseHeader"_s);
        },
        15000);
}

bool lessonSettled(UiApp &app) {
    return QTest::qWaitFor(
        [&] {
            QQuickItem *screen = app.find(u"lessonScreen"_s);
            QObject *steps = screen ? screen->property("steps").value<QObject *>() : nullptr;
            return steps && app.pageStill() &&
                   steps->property("phase").value<LessonSteps::Phase>() != LessonSteps::Phase::Loading;
        },
        15000);
}

// What a restart finds: every key the first run left, copied into the next run's store.
void copyPreferences(Preferences &from, Preferences &to) {
    for (const QString &key : from.allKeys()) {
        try {
            to.writeString(key, from.readString(key).value_or(QString()));
            continue;
        } catch (const std::exception &) {
        }
        try {
            to.writeInt(key, from.readInt(key).value_or(0));
            continue;
        } catch (const std::exception &) {
        }
        to.writeStringList(key, from.readStringList(key).value_or(QStringList()));
    }
}

bool walk(const Walk &w, int width, bool dark) {
    auto app = std::make_unique<UiApp>(w.service.base(), kDemoToken);
    Pictures::forgetMemory();
    if (!app->shown()) {
        return fail("the window did not show");
    }
    app->resize(width, 800);
    app->state->setThemeMode(dark ? AppState::Dark : AppState::Light);
    if (!app->coursesSettled()) {
        return fail("the catalogue did not settle");
    }
    w.shot(*app, u"01-courses"_s);

    QVariant card;
    for (const QVariant &c : app->find(u"coursesScreen"_s)->property("cards").toList()) {
        if (c.value<CourseCard>().id() == kCourse) {
            card = c;
        }
    }
    QMetaObject::invokeMethod(app->find(u"coursesScreen"_s), "_open", Q_ARG(QVariant, card));
    if (!courseSettled(*app)) {
        return fail("the course did not settle");
    }
    app->click(u"chooseTrackButton"_s);
    QObject *sheet = app->window->findChild<QObject *>(u"trackSheet"_s);
    if (!QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000)) {
        return fail("the track sheet did not open");
    }
    w.shot(*app, u"02-track-sheet"_s);
    if (!QTest::qWaitFor([&] { return !shownItems(app->window->contentItem(), u"trackRow"_s).isEmpty(); },
                         5000)) {
        return fail("the sheet shows no track");
    }
    app->click(shownItems(app->window->contentItem(), u"trackRow"_s).first());
    if (!QTest::qWaitFor([&] { return app->find(u"trackChip"_s) && courseSettled(*app); }, 10000)) {
        return fail("the track was not chosen");
    }
    w.shot(*app, u"03-track-chosen"_s);

    QTest::qWait(4500); // the track's snack bar goes
    app->click(u"saveOfflineButton"_s);
    if (!QTest::qWaitFor([&] { return app->find(u"savedButton"_s) != nullptr; }, 15000)) {
        return fail("the course was not saved");
    }
    w.shot(*app, u"04-saved"_s);

    w.service.stop();
    QVariant first;
    // The last two lessons of the course, from the outline rather than its rows: a row out of
    // view has no item.
    auto *plan = app->find(u"courseScreen"_s)->findChild<CoursePlan *>();
    const QList<int> sequence = CoursePlan::sequence(plan->property("outline").value<Outline>());
    for (const QVariant &section : plan->sections()) {
        for (const QVariant &lesson : section.value<Section>().lessonList()) {
            if (sequence.size() >= 2 && lesson.value<LessonRef>().id() == sequence.at(sequence.size() - 2)) {
                first = lesson;
            }
        }
    }
    if (!first.isValid()) {
        return fail("the track's first lesson is not on the outline");
    }
    QMetaObject::invokeMethod(app->find(u"courseScreen"_s), "_openLesson", Q_ARG(QVariant, first));
    if (!lessonSettled(*app)) {
        return fail("the lesson did not open");
    }
    QObject *steps = app->find(u"lessonScreen"_s)->property("steps").value<QObject *>();
    const int position = steps->property("position").toInt();
    QMetaObject::invokeMethod(steps, "complete");
    if (!QTest::qWaitFor(
            [&] { return steps->property("position").toInt() == position + 1 && lessonSettled(*app); },
            10000)) {
        w.shot(*app, u"failed"_s);
        qWarning("position %d, phase %s", steps->property("position").toInt(),
                 qPrintable(steps->property("phase").toString()));
        return fail("the first completion did not move on");
    }
    w.shot(*app, u"05-first-done-offline"_s);
    QTest::qWait(4500);
    QMetaObject::invokeMethod(steps, "complete");
    if (!QTest::qWaitFor([&] { return app->find(u"doneButton"_s) != nullptr; }, 10000)) {
        return fail("the last lesson did not finish");
    }
    w.shot(*app, u"06-last-done"_s);
    QTest::qWait(4500);
    app->click(u"doneButton"_s);
    if (!courseSettled(*app) || app->learning->outbox().doneCount() != 2) {
        return fail("the course did not show the two queued lessons");
    }
    w.shot(*app, u"07-course-queued"_s);

    // A restart, still offline.
    app->drain();
    auto previous = std::move(app);
    app = std::make_unique<UiApp>(w.service.base(), kDemoToken, [&previous](Preferences &prefs) {
        copyPreferences(*previous->prefs, prefs);
    });
    previous.reset();
    if (!app->shown()) {
        return fail("the window did not show again");
    }
    app->resize(width, 800);
    app->state->setThemeMode(dark ? AppState::Dark : AppState::Light);
    if (!app->coursesSettled() || !app->learning->offline() || app->learning->outbox().doneCount() != 2) {
        return fail("the restart did not find the queue");
    }
    w.shot(*app, u"08-restarted-offline"_s);

    // The service is back: the first read that reaches it sends the queue by itself ("Send now"
    // is offered only online with a queue, which this leaves empty at once).
    if (!w.service.start()) {
        return fail("the demo service did not start again");
    }
    QMetaObject::invokeMethod(app->find(u"coursesScreen"_s), "_pull");
    if (!QTest::qWaitFor(
            [&] { return app->learning->outbox().doneCount() == 0 && !app->learning->offline(); }, 15000)) {
        return fail("coming back did not send the queue");
    }
    // Read again once the sync is through, for the catalogue's new counts.
    QMetaObject::invokeMethod(app->find(u"coursesScreen"_s), "_pull");
    if (!app->coursesSettled()) {
        return fail("the catalogue did not reload");
    }
    w.shot(*app, u"09-sent"_s);
    app->drain();
    return true;
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    if (qEnvironmentVariableIsEmpty("VU_DEMO_SERVICE")) {
        qputenv("VU_DEMO_SERVICE", VU_DEMO_SERVICE_PATH);
    }
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"walkthrough"_s);
    out.mkpath(u"."_s);
    bool ok = true;
    for (const int width : {1280, 420}) {
        for (const bool dark : {true, false}) {
            // Each walk starts from the sample learner, kept in a state file across the outage.
            QTemporaryDir state;
            DemoService service;
            service.setStateFile(state.filePath(u"demo-state.json"_s));
            if (!service.start()) {
                return 1;
            }
            const Walk w{out, u"%1-%2x800"_s.arg(dark ? u"dark"_s : u"light"_s).arg(width), service};
            ok = walk(w, width, dark) && ok;
        }
    }
    return ok ? 0 : 1;
}
