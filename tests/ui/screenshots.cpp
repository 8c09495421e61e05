// Renders the sign-in screen (empty, with an error, busy), the signed-in frame and the courses
// screen (signed in against the demo service, offline with the saved catalogue, offline with
// nothing saved), the lesson screen (every block, a completion's snack bar, a lesson offline
// with nothing saved), the course screen (online, at its end, saved and offline, the error view,
// the track sheet), the certificate screen (earned, its share sheet, not earned, the error view),
// the help centre (a question answered, the contact dialog, offline in Hindi), dark and light, at 1366x768
// and 1920x1080, to PNG files for review. Run under xvfb-run. Usage: vu_screenshots [output folder] [scene
// prefix]   (default: ./screenshots, every scene)

#include "api/models.h"
#include "demo_service.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "i18n/lang.h"
#include "screens/lesson_steps.h"
#include "screens/quiz_answers.h"
#include "scripted_server.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QStandardPaths>
#include <csignal>

namespace {
// The width and height given to UiApp::resize, and the last part of each picture's file name:
// {1366, 768} ends it with 1366x768.
struct Size {
    int w;
    int h;
};
// The commonest laptop screen of the learners, and a wide one.
const Size kSizes[] = {{1366, 768}, {1920, 1080}};

// Only the scenes whose name starts with this are shot.
QString &scenePrefix() {
    // A function-local static is built on the first call, so the prefix is ready whenever it is
    // asked for. The reference lets main assign it from the second argument; that has to happen
    // before the first scene, because wanted() reads it as each scene begins.
    static QString prefix;
    return prefix;
}
// An empty prefix matches every name, which is how a run without a second argument shoots
// everything. The test is on the scene's name and not on the file name: "quiz" takes
// quiz-questions and quiz-passed, while "quiz-passed-dark" takes nothing, since theme and size are
// added later. Each shoot function asks this first, so an unwanted scene costs no app and no
// server.
bool wanted(const QString &state) {
    return state.startsWith(scenePrefix());
}

// QTest::qWait keeps the event loop running for the 400 ms, so animations, timers and network
// replies go on meanwhile; a plain sleep would freeze them. The callers here use it for the wait
// and ignore the returned value.
bool settle(UiApp &app) {
    // Let the theme fade and any enter transitions end.
    QTest::qWait(400);
    return app.frame();
}

// The last step of a scene. It settles once more because the scene has usually just clicked or
// scrolled something, then grabs the window's current content. A file of the same name from an
// earlier run is overwritten, and the path is printed so that the log lists the pictures in the
// order they were made.
void save(UiApp &app, const QDir &out, const QString &name) {
    settle(app);
    const QImage image = app.window->grabWindow();
    const QString path = out.filePath(name + u".png"_s);
    image.save(path);
    qInfo("%s", qPrintable(path));
}

// Settles after the change, so the steps that follow start from a finished theme fade. Scenes call
// it before they open pages or dialogs.
void setDark(UiApp &app, bool dark) {
    app.state->setThemeMode(dark ? AppState::Dark : AppState::Light);
    settle(app);
}

// A scene per state; each theme and size of it.
template <typename Prepare>
void shoot(const QDir &out, const QString &base, bool signedIn, const QString &state, Prepare prepare) {
    // A scene left out by the prefix simply returns. The bool versions below return true in the
    // same case, so that a skipped scene does not count as a failure in main's chains.
    if (!wanted(state)) {
        return;
    }
    // Two sizes by two themes give four pictures for a state, with a new UiApp for each, so that
    // text typed or pages opened by prepare do not carry over to the next picture.
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            // With signedIn the app gets a token and starts past the sign-in screen; with nullopt
            // it starts on it.
            UiApp app(base, signedIn ? std::optional(u"token"_s) : std::nullopt);
            if (!app.shown()) {
                // qFatal ends the whole program. That is acceptable in this function because main
                // calls it before the demo service exists, so no child process is left running.
                qFatal("the window did not show");
            }
            app.resize(size.w, size.h);
            // The wait comes before setDark and prepare, so that a scene never clicks or types
            // while the store is still restoring. It ends as soon as ready() is true; the 5000 ms
            // are only the limit.
            if (!QTest::qWaitFor([&] { return app.learning->ready(); }, 5000)) {
                qFatal("the store did not restore");
            }
            setDark(app, dark);
            // The scene's own steps run with the size and theme already in place. They need no
            // wait of their own at the end, because save() settles before it grabs the window.
            prepare(app);
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
}
// The demo learner's fixed token: the app starts signed in without the sign-in screen.
const QString kDemoToken = u"tvr_asha_5c1e9b27d4a84f03"_s;

// Looked up again at each use and not kept, because each pass of the loops has its own app and
// therefore its own screen. The courses scenes call its "_pull" and the course scenes read its
// "cards" and call its "_open".
QQuickItem *screenItem(UiApp &app) {
    return app.find(u"coursesScreen"_s);
}

// The courses screen in each theme and size. OfflineSaved: the service stops once the list and
// its covers are shown, and the list is pulled again; OfflineNothing: nothing was saved before.
// Returns false, with a message, when a state is not reached (the demo service must not be
// left running, so no qFatal here).
enum class Net { Online, OfflineSaved, OfflineNothing };
// One service is shared by the passes, while each pass has its own app. A pass may end with the
// service stopped, so the next one starts it again before it builds its app.
bool shootCourses(const QDir &out, DemoService &service, const QString &state, Net net) {
    const auto fail = [](const char *what) {
        qWarning("%s", what);
        return false;
    };
    if (!wanted(state)) {
        return true;
    }
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            // The service is started for OfflineNothing as well, and stopped again just below. The
            // first test keeps a service that still runs, so only the first pass and those after a
            // stop pay for a start.
            if (!service.running() && !service.start()) {
                return fail("the demo service did not start");
            }
            // The stop comes before the app is built, so this app never reaches the service and
            // has no list to fall back on. OfflineSaved stops it only after the list has settled;
            // that difference in order is what separates the two offline pictures.
            if (net == Net::OfflineNothing) {
                service.stop();
            }
            UiApp app(service.base(), kDemoToken);
            Pictures::forgetMemory();
            if (!app.shown()) {
                return fail("the window did not show");
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            if (!app.coursesSettled()) {
                return fail("the courses screen did not settle");
            }
            // The order matters here: coursesSettled() has passed with the service up, so the list
            // has been fetched. Only then does the service stop, and the second pull has to fail
            // for the app to turn offline.
            if (net == Net::OfflineSaved) {
                service.stop();
                QMetaObject::invokeMethod(screenItem(app), "_pull");
                // Both conditions are needed. The list was already settled before the pull, so
                // coursesSettled() alone could pass at once with the online view still showing;
                // offline() proves that the failed pull has been noticed.
                if (!QTest::qWaitFor([&] { return app.learning->offline() && app.coursesSettled(); },
                                     15000)) {
                    return fail("the offline list did not settle");
                }
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    return true;
}

// The course screen pushed from the catalogue of the demo service: the spoken English course
// online (its top, and scrolled to the quizzes and the certificate) and saved for offline with
// the service gone; the marketing course with the service gone and nothing saved (the error
// view), and online with its track sheet open.
enum class CourseScene {
    Online,
    End,
    OfflineSaved,
    Error,
    TrackSheet,
    // The three practice scenes share the scroll to the progress panel. Practice stops there; the
    // other two open the dialog and differ only in the minutes typed, "25" or "25 min".
    Practice,
    PracticeDialog,
    PracticeWrongMinutes,
    Reminders,
    TimePicker,
    // Goes one step further than TrackSheet: it opens the same sheet, picks the first track row
    // and waits for the button that confirms the choice.
    TrackConfirm,
    // The saved copy's menu while an update of it is still on its way. It is the one scene that
    // freezes the service instead of stopping it, and that takes its picture in its own branch.
    Updating
};

// Holds or frees the demo service (this process's child) so that a request stays out while
// a busy face is shot.
void holdDemoService(bool hold) {
    // The child is found through Linux's /proc. A stat line reads "4242 (vu_demo_service) S 4100
    // ...", that is pid, name in brackets, state, parent pid. Only a process with this name and
    // this program as its parent is signalled, so the service of another run on the same machine
    // is left alone.
    const QString me = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        // Entries of /proc that are not numbers, such as "self", give 0 and are skipped. A process
        // may also end between the listing and the open; then the open fails and the loop goes on.
        if (!pid.toInt() || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLatin1(stat.readAll());
        // A process name may itself hold spaces or brackets, so the fields are counted from the
        // last closing bracket. Adding 2 steps over the bracket and the space: in the example
        // above "S 4100 ..." remains, with the state at 0 and the parent's pid at 1. value(1)
        // gives an empty string on a short line, where at(1) would assert.
        const QStringList rest = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        // Linux keeps only the first 15 characters of a process name in stat. "vu_demo_service" is
        // exactly 15 long, so it matches whole; a longer name for the program would be cut there
        // and this test would no longer find it.
        if (line.contains(u"(vu_demo_service)"_s) && rest.value(1) == me) {
            ::kill(pid.toInt(), hold ? SIGSTOP : SIGCONT);
        }
    }
}
// Each pass signs in, waits for the catalogue, opens one course from its card and then takes the
// steps of its scene. The blocks below are independent tests on the scene, and the shared save()
// at the end takes the picture, except for Updating, which takes its own and moves on.
bool shootCourse(const QDir &out, DemoService &service, const QString &state, CourseScene scene) {
    if (!wanted(state)) {
        return true;
    }
    // A new scene has to be added to this list to use course 101. One that is left out opens
    // course 102, as Error, TrackSheet and TrackConfirm do.
    const bool english = scene == CourseScene::Online || scene == CourseScene::End ||
                         scene == CourseScene::OfflineSaved || scene == CourseScene::Practice ||
                         scene == CourseScene::PracticeDialog || scene == CourseScene::PracticeWrongMinutes ||
                         scene == CourseScene::Reminders || scene == CourseScene::TimePicker ||
                         scene == CourseScene::Updating;
    const int courseId = english ? 101 : 102;
    // The language comes from the end of the scene's name: course-top-hi runs in Hindi and
    // course-top in English, with the same scene value. It is set before an app is built and
    // belongs to the whole process, so it stays in force through the four passes until it is put
    // back at the end.
    Lang().setLang(state.endsWith(u"-hi"_s) ? u"hi"_s : u"en"_s);
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            if (!service.running() && !service.start()) {
                qWarning("the demo service did not start");
                return false;
            }
            UiApp app(service.base(), kDemoToken);
            Pictures::forgetMemory();
            const auto fail = [](const char *what) {
                qWarning("%s", what);
                return false;
            };
            if (!app.shown()) {
                return fail("the window did not show");
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            if (!app.coursesSettled()) {
                return fail("the courses screen did not settle");
            }
            // The stop falls between the catalogue and the course: the card to open is already
            // there, but the course behind it can no longer be fetched.
            if (scene == CourseScene::Error) {
                service.stop();
            }
            // The card is taken from the screen's own list and handed back to its "_open", so the
            // course is opened with the same data as from a click on its tile. If no card has the
            // id, an invalid QVariant is passed on.
            QVariant card;
            for (const QVariant &c : screenItem(app)->property("cards").toList()) {
                if (c.value<CourseCard>().id() == courseId) {
                    card = c;
                }
            }
            QMetaObject::invokeMethod(screenItem(app), "_open", Q_ARG(QVariant, card));
            // A function and not a stored pointer, because the screen does not exist until the
            // push has created it; settled() and the later steps then ask for it afresh.
            const auto course = [&] { return app.find(u"courseScreen"_s); };
            // Settled means that the screen is there, the stack's push transition is over and the
            // loading view is gone. The course itself is not asked for, so the error view passes
            // too, which the Error scene relies on.
            const auto settled = [&] {
                QObject *stack = app.pageStack();
                QObject *plan = course() ? course()->findChild<QObject *>() : nullptr;
                return course() && stack && !stack->property("busy").toBool() &&
                       !app.find(u"courseLoading"_s) && plan;
            };
            if (!QTest::qWaitFor(settled, 15000)) {
                return fail("the course screen did not settle");
            }
            if (scene == CourseScene::OfflineSaved) {
                // The button changes its identity once the copy is written: the appearance of
                // savedButton is the sign that the save is complete. Stopping the service before
                // that could cut the save short.
                app.click(u"saveOfflineButton"_s);
                if (!QTest::qWaitFor([&] { return app.find(u"savedButton"_s) != nullptr; }, 15000)) {
                    return fail("the course was not saved");
                }
                QTest::qWait(4500); // the snack bar of the save goes
                service.stop();
                QMetaObject::invokeMethod(course(), "_pull");
                // settled() alone would also accept the error view, or the online screen before
                // the pull has failed. The offline flag rules out the second, and the header asks
                // for the course itself.
                if (!QTest::qWaitFor(
                        [&] { return app.learning->offline() && settled() && app.find(u"courseHeader"_s); },
                        15000)) {
                    return fail("the saved course did not show offline");
                }
            }
            if (scene == CourseScene::TrackConfirm) {
                app.click(u"chooseTrackButton"_s);
                // A popup of Qt Quick Controls is a QObject and not an Item, so it is looked up
                // with findChild on the window and not with app.find(), which gives items. Its
                // "opened" turns true only when the enter transition has ended, so the rows are in
                // place by then.
                QObject *sheet = app.window->findChild<QObject *>(u"trackSheet"_s);
                if (!sheet || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000)) {
                    return fail("the track sheet did not open");
                }
                QTest::qWait(300);
                // value(0) gives a null pointer when no row is shown, where first() would assert
                // on the empty list.
                app.click(shownItems(app.window->contentItem(), u"trackRow"_s).value(0));
                if (!QTest::qWaitFor([&] { return app.find(u"confirmTrackButton"_s) != nullptr; }, 5000)) {
                    return fail("the track confirmation did not open");
                }
            }
            if (scene == CourseScene::Updating) {
                app.click(u"saveOfflineButton"_s);
                if (!QTest::qWaitFor([&] { return app.find(u"savedButton"_s) != nullptr; }, 15000)) {
                    return fail("the course was not saved");
                }
                QTest::qWait(4500); // the snack bar of the save goes
                // Freezing comes after the copy is saved and before the update is asked for. A
                // stopped service would refuse the connection and the update would fail at once; a
                // frozen one leaves the request unanswered, so the busy face lasts until the
                // picture is taken.
                holdDemoService(true);
                app.click(u"savedButton"_s);
                if (!QTest::qWaitFor([&] { return app.find(u"updateSavedItem"_s) != nullptr; }, 5000)) {
                    // The service has to be freed on this way out too: a process held by SIGSTOP
                    // stays frozen, and acts on an ordinary request to end only once it is
                    // continued.
                    holdDemoService(false);
                    return fail("the saved copy's menu did not open");
                }
                QTest::qWait(300);
                app.click(u"updateSavedItem"_s);
                QTest::qWait(400);
                app.click(u"savedButton"_s); // the menu again: "Update" is not offered twice
                QTest::qWait(400);
                save(app, out,
                     u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
                // Freed right after the picture, because the next pass finds the service still
                // running and uses it again; held, it would never answer that app's first
                // requests. Escape then closes the menu before the app is taken down.
                holdDemoService(false);
                app.key(Qt::Key_Escape);
                QTest::qWait(300);
                // Skips the shared save() below, which would write a second picture, with the menu
                // closed, over the one just taken under the same name.
                continue;
            }
            if (scene == CourseScene::TrackSheet) {
                app.click(u"chooseTrackButton"_s);
                QObject *sheet = app.window->findChild<QObject *>(u"trackSheet"_s);
                if (!sheet || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000)) {
                    return fail("the track sheet did not open");
                }
            }
            // The three scenes scroll to the panel first, so that the dialog of the last two
            // stands over the same part of the course.
            if (scene == CourseScene::Practice || scene == CourseScene::PracticeDialog ||
                scene == CourseScene::PracticeWrongMinutes) {
                // The progress panel at the top of the list; the dialog with minutes and a note.
                QQuickItem *list = app.find(u"courseList"_s);
                QQuickItem *panel = app.find(u"progressPanel"_s);
                if (!list || !panel) {
                    return fail("the progress panel did not show");
                }
                auto *content = list->property("contentItem").value<QQuickItem *>();
                wheelOver(app.window, list);
                // The panel's top left corner is expressed in the coordinates of the list's
                // content, and that y becomes the scroll position. A panel that starts 900 pixels
                // down the content gives contentY 900, which puts its top at the top of the view.
                list->setProperty("contentY", panel->mapToItem(content, QPointF(0, 0)).y());
                if (scene != CourseScene::Practice) {
                    app.click(u"logPracticeButton"_s);
                    if (!QTest::qWaitFor([&] { return app.find(u"noteField"_s) != nullptr; }, 5000)) {
                        return fail("the practice dialog did not open");
                    }
                    // "25" is a plain number of minutes, while "25 min" has letters after the
                    // digits and brings out the dialog's answer to a wrong entry. The note is the
                    // same in both, so the two pictures differ only in the minutes.
                    app.type(u"minutesField"_s, scene == CourseScene::PracticeDialog ? u"25"_s : u"25 min"_s);
                    app.type(u"noteField"_s, u"Role play: ordering at a cafe"_s);
                    // Typing the note left the focus in the note field; it goes back to the
                    // minutes so that this field is the active one in the picture.
                    app.find(u"minutesField"_s)->forceActiveFocus();
                }
            }
            if (scene == CourseScene::Reminders || scene == CourseScene::TimePicker) {
                // The bell's sheet with the study reminder on; the picker open on it.
                app.click(u"remindersButton"_s);
                if (!QTest::qWaitFor([&] { return app.find(u"studyReminderSwitch"_s) != nullptr; }, 5000)) {
                    return fail("the reminder sheet did not open");
                }
                QTest::qWait(400);
                app.click(u"studyReminderSwitch"_s);
                // The switch has already been turned on above, so the picker opens on a reminder
                // that is in force. Keyboard focus on the hour wheel is taken as the sign that the
                // picker is open and ready.
                if (scene == CourseScene::TimePicker) {
                    app.click(u"studyReminderClock"_s);
                    if (!QTest::qWaitFor([&] { return app.read(u"hourWheel"_s, "activeFocus").toBool(); },
                                         5000)) {
                        return fail("the time picker did not open");
                    }
                }
            }
            if (scene == CourseScene::End) {
                QQuickItem *list = app.find(u"courseList"_s);
                wheelOver(app.window, list);
                // Called twice on purpose. A ListView builds only the rows near the view and
                // estimates the height of the others, so the first jump may land short of the true
                // end. The 200 ms let the rows there be built and measured, and the second call
                // goes to the end as it then stands.
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                QTest::qWait(200);
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    // The language outlives the apps, so a Hindi scene would otherwise pass it on to whichever
    // scene main runs next.
    Lang().setLang(u"en"_s);
    return true;
}
// The course views that the courses screen does not show (section blocks, lesson cards, the
// app-support panel, link panel, section card, empty state), over the app, with a banner for
// three unsent lessons.
const char *kGallery = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core
Rectangle {
    id: gallery
    property var sections: []
    property var lesson
    property var worksheet
    property var practice
    property var support
    color: Hud.theme.page
    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 32
        Column {
            id: column
            x: 16; y: 16
            width: gallery.width - 32
            spacing: 16
            OfflineBanner { width: column.width }
            Repeater {
                model: gallery.sections
                SectionBlock { required property var modelData; section: modelData; width: column.width }
            }
            WorksheetCard { lesson: gallery.lesson; worksheet: gallery.worksheet; width: column.width }
            PracticeCard { item: gallery.practice; width: column.width }
            CourseSupportPanel { support: gallery.support; width: column.width }
            LinkPanel {
                width: column.width
                icon: Qt.resolvedUrl("qrc:/qt/qml/Vu/views/icons/ondemand_video.svg")
                text: "Watch the lesson video"
                label: "Open video"
            }
            SectionCard {
                width: column.width
                title: "Your progress"
                icon: Qt.resolvedUrl("qrc:/qt/qml/Vu/views/icons/school.svg")
                ProgressRow { value: 0.6; barHeight: 10; Layout.fillWidth: true }
                Row {
                    spacing: 6
                    TagChip { text: "Plus"; tint: Hud.theme.orange }
                    TagChip { text: "Homes and flats"; tint: Hud.theme.lime }
                    TagChip { text: "Passed"; tint: Hud.theme.mint }
                    TagChip { text: "Locked"; tint: Hud.theme.amber }
                }
            }
            EmptyState {
                width: column.width
                icon: Qt.resolvedUrl("qrc:/qt/qml/Vu/views/icons/book.svg")
                text: "You are not enrolled in any course yet."
            }
        }
    }
})";

QJsonObject object(const char *text) {
    // Text that does not parse gives an empty object and no message, so a slip in one of the JSON
    // samples shows up as missing content in a picture and not as an error.
    return QJsonDocument::fromJson(text).object();
}

// Shows the views with sample data written here, without asking a server for it. It has a single
// state with a fixed name and its own two sizes, a wide one and a narrow one, in place of kSizes.
bool shootGallery(const QDir &out, const QString &base) {
    if (!wanted(u"course-views"_s)) {
        return true;
    }
    // The three sections differ so that the block shows its variants: a core section with lessons
    // done and not done, with and without a worksheet; a section with its own track label and a
    // lesson locked until a date; and one with an upgrade line and a lesson locked by the plan.
    const QVariantList sections{
        QVariant::fromValue(
            fromJson<Section>(object(R"({"title":"Getting started: think in English","track":"core",
            "lessons":[{"id":1,"title":"Why we translate in our heads","type":"video","minutes":8,"done":true,
                        "has_worksheet":true,"worksheet":"done"},
                       {"id":2,"title":"Word of the day routine","type":"pdf","done":true},
                       {"id":3,"title":"Your first self-introduction","minutes":6,"has_worksheet":true}]})"))),
        QVariant::fromValue(fromJson<Section>(object(R"({"title":"Running a practice","track":"business",
            "track_label":"Business track","lessons":[{"id":4,"title":"Pricing a consultation","type":"image","minutes":4},
                       {"id":5,"title":"Your first client","locked":"drip","unlock_on":"2026-12-20"}]})"))),
        QVariant::fromValue(fromJson<Section>(object(R"({"title":"Interviews and meetings","upgrade":
            "Part of the Pro plan. Upgrade at the Tavrino store.","lessons":[{"id":6,"title":"Mock interview","locked":"plan"}]})"))),
    };
    // Used twice below, as the item of the practice card and as the first entry of the support
    // panel's "practise" list, so both views show the same app.
    const QJsonObject bolo =
        object(R"({"kind":"app","app":"bolo","label":"Practise speaking","app_name":"Vesk Bolo",
        "emoji":"🗣️","url":"/static/apps/bolo/"})");
    // Tall enough to show every view without scrolling.
    for (const Size &size : {Size{1280, 1500}, Size{420, 2400}}) {
        for (bool dark : {true, false}) {
            // The callback writes into the app's preferences. Three ids under this key are what
            // the banner at the top of the gallery has to report.
            UiApp app(base, u"token"_s, [](Preferences &prefs) {
                prefs.writeStringList(u"lr.pending"_s, {u"1005"_s, u"1006"_s, u"1007"_s});
            });
            if (!app.shown()) {
                qWarning("the window did not show");
                return false;
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            QQmlComponent component(&app.engine);
            // The component is compiled from the string. The address only names it, for error
            // messages and for relative addresses inside it; no file is read from there.
            component.setData(kGallery, QUrl(u"qrc:/screenshots/Gallery.qml"_s));
            const QVariantMap properties{
                {u"sections"_s, sections},
                {u"lesson"_s,
                 QVariant::fromValue(fromJson<Lesson>(object(R"({"id":1004,"title":"Introduce yourself",
                    "worksheet_answers":{"0":"Hello","2":4},"worksheet_done":false})")))},
                {u"worksheet"_s, QVariant::fromValue(fromJson<Worksheet>(object(R"({"num":"4","aim":
                    "Introduce yourself clearly in under a minute.","questions":[{},{},{},{},{}]})")))},
                {u"practice"_s, QVariant::fromValue(SupportItem(bolo))},
                {u"support"_s,
                 QVariant::fromValue(fromJson<CourseSupport>(QJsonObject{
                     {u"practise"_s,
                      QJsonArray{bolo, object(R"({"kind":"link","label":"Make a poster","app_name":"Poster",
                        "emoji":"🖼️","url":"/static/apps/poster/"})")}},
                     {u"business"_s, QJsonArray{object(R"({"app":"khata","label":"Keep your accounts",
                        "app_name":"Vesk Khata","emoji":"📒","url":"/static/apps/khata/"})")}}}))},
            };
            // The properties are set while the object is being created, so its bindings start with
            // the sample data and not with undefined values. A mistake in the QML text gives a
            // null object, and the component's errors say where it is.
            auto *gallery = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
            if (!gallery) {
                qWarning() << component.errors();
                return false;
            }
            // Without a visual parent the item would never be drawn. The high z puts it over the
            // app's own screens, and the size is set by hand because the root has no anchors of
            // its own.
            gallery->setParentItem(app.window->contentItem());
            gallery->setZ(1000);
            gallery->setSize(app.window->contentItem()->size());
            save(app, out,
                 u"course-views-%1-%2x%3"_s.arg(dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
            // setParentItem() only places the item in the scene and does not take ownership, so it
            // is deleted here, while the component, the window and the engine it was made with
            // still exist.
            delete gallery;
        }
    }
    return true;
}

// The lesson screen pushed over the signed-in app: lesson 1 with every block (the demo's phone
// call lesson with a video, a PDF, the practice tool and a worksheet added), at its top and
// scrolled to its end; the snack bar of its completion, the screen moved on to lesson 2; lesson 3
// offline with nothing saved.
enum class LessonScene { Content, ContentEnd, Completed, Offline };
// Uses no demo service: two lessons are read from the demo's files, altered, and served by a
// scripted server in this process. Its replies are set up once and serve the four passes, each
// with its own app.
bool shootLesson(const QDir &out, const QString &state, LessonScene scene) {
    if (!wanted(state)) {
        return true;
    }
    // The path is built from a folder fixed at compile time, so the program needs the source tree
    // to be there when it runs.
    const QString demo = QStringLiteral(VU_SOURCE_DIR) + u"/demo/data/"_s;
    QFile lessons(demo + u"lessons/101.json"_s);
    QFile picture(demo + u"static/lessons/phone-call-steps.svg"_s);
    if (!lessons.open(QIODevice::ReadOnly) || !picture.open(QIODevice::ReadOnly)) {
        qWarning("the demo's lessons are missing");
        return false;
    }
    QJsonObject phone, routine;
    for (const QJsonValue v : QJsonDocument::fromJson(lessons.readAll()).array()) {
        // The two lessons are picked by their ids in the demo's data and renumbered 1 and 2
        // further down, to match the lessonIds the screen is opened with and the addresses
        // scripted below. Lesson 3 is only an address whose connection breaks off.
        const int id = v.toObject().value(u"id"_s).toInt();
        if (id == 1007) {
            phone = v.toObject();
        } else if (id == 1003) {
            routine = v.toObject();
        }
    }
    phone.insert(u"id"_s, 1);
    phone.insert(u"video"_s, QJsonObject{{u"url"_s, u"/static/video/phone-calls.mp4"_s}});
    phone.insert(u"pdf"_s, u"/static/pdf/phone-call-phrases.pdf"_s);
    phone.insert(u"practice"_s, object(R"({"id":"speaking-coach","app":"bolo","label":"Speaking practice",
        "app_name":"Vesk Bolo","emoji":"🎙️","url":"/static/apps/bolo/"})"));
    phone.insert(u"worksheet"_s,
                 object(R"({"en":{"num":"7","aim":"Plan a short work call from hello to goodbye.",
        "questions":[{},{},{},{},{}]}})"));
    // Two of the five questions are answered, so that the lesson shows a worksheet which has been
    // started but not finished.
    phone.insert(u"worksheet_answers"_s, object(R"({"0":"Hello, this is Asha from Shree Textiles.","1":2})"));
    phone.insert(u"image"_s, u"/static/lessons/phone-call-steps.svg"_s);
    routine.insert(u"id"_s, 2);
    ScriptedServer server;
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"id":1,"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    server.reply("/api/v1/learning/lesson/2", 200,
                 QJsonDocument(QJsonObject{{u"lesson"_s, routine}}).toJson());
    server.reply("/api/v1/learning/lesson/1/complete", 200, "{}");
    // The connection is broken instead of answered with an error status, so that the app sees a
    // lost network and not a server that replies.
    server.breakOff("/api/v1/learning/lesson/3");
    server.reply("/static/lessons/phone-call-steps.svg",
                 ScriptedServer::Reply{200, picture.readAll(), "image/svg+xml"});
    server.reply("/api/v1/learning/lesson/1", 200, QJsonDocument(QJsonObject{{u"lesson"_s, phone}}).toJson());
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            UiApp app(server.base(), u"token"_s);
            Pictures::forgetMemory();
            if (!app.shown()) {
                qWarning("the window did not show");
                return false;
            }
            app.resize(size.w, size.h);
            if (!QTest::qWaitFor([&] { return app.learning->ready(); }, 5000)) {
                qWarning("the store was not ready: the lesson shot shows it restoring");
            }
            setDark(app, dark);
            QQmlComponent component(&app.engine);
            // A stack of its own, laid over the app. Its empty first item lets the lesson be
            // pushed as a page on top, and open() hands over the place in the list of lessons,
            // counted from 0, not the lesson's id.
            component.setData(R"(import QtQuick
                import QtQuick.Controls
                StackView {
                    initialItem: Item {}
                    function open(index) {
                        push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/LessonScreen.qml"),
                             { courseId: 101, lessonIds: [1, 2, 3], index: index })
                    }
                })",
                              QUrl(u"qrc:/screenshots/Stack.qml"_s));
            auto *stack = qobject_cast<QQuickItem *>(component.create());
            // The window becomes the owner, so the stack goes away with it and is not deleted by
            // hand as the gallery is. The visual parent on the next line is a separate matter and
            // is what gets it drawn.
            stack->setParent(app.window);
            stack->setParentItem(app.window->contentItem());
            stack->setZ(1000);
            stack->setSize(app.window->contentItem()->size());
            // Index 2 is lesson 3, the one whose connection breaks; index 0 is lesson 1 with its
            // blocks. The argument goes as a QVariant because that is the type Qt gives the
            // untyped parameters of a QML function.
            QMetaObject::invokeMethod(stack, "open", Q_ARG(QVariant, scene == LessonScene::Offline ? 2 : 0));
            // Read from the current page each time, since there is no lesson page before the push.
            // Until then the empty first item has no "steps" and the result is null, which
            // settled() treats as not ready.
            const auto steps = [&] {
                auto *screen = stack->property("currentItem").value<QQuickItem *>();
                return screen ? screen->property("steps").value<QObject *>() : nullptr;
            };
            // Leaving the Loading phase is enough, whether for the content or for the failure, so
            // the Offline scene uses the same test. Pictures that are not visible are passed over,
            // as they might never finish loading, and a lesson without pictures passes because
            // none_of is true for an empty list.
            const auto settled = [&] {
                QObject *s = steps();
                const QList<QQuickItem *> pictures =
                    app.window->findChildren<QQuickItem *>(u"lessonPicture"_s);
                return s && !stack->property("busy").toBool() &&
                       s->property("phase").value<LessonSteps::Phase>() != LessonSteps::Phase::Loading &&
                       std::none_of(pictures.begin(), pictures.end(), [](QQuickItem *p) {
                           return p->isVisible() && p->property("phase").toString() == u"loading";
                       });
            };
            if (!QTest::qWaitFor(settled, 10000)) {
                qWarning("the lesson screen did not settle");
                return false;
            }
            if (scene == LessonScene::Completed) {
                QMetaObject::invokeMethod(steps(), "complete");
                // The position goes from 0 to 1 when the screen moves on to lesson 2, which then
                // has to load, hence settled() again. Waiting on settled() alone could pass at
                // once, while lesson 1 still shows.
                if (!QTest::qWaitFor([&] { return steps()->property("position").toInt() == 1 && settled(); },
                                     10000)) {
                    qWarning("the completion did not move on");
                    return false;
                }
            }
            if (scene == LessonScene::ContentEnd) {
                QQuickItem *content = app.window->findChild<QQuickItem *>(u"lessonContent"_s);
                // The largest scroll position is the content's height less the view's: 2000 pixels
                // of content in a 700 pixel view give 1300, where the last line stands at the
                // bottom edge.
                content->setProperty("contentY",
                                     content->property("contentHeight").toReal() - content->height());
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    return true;
}

// The certificate screen pushed over the signed-in app of the demo service: the sample
// learner's earned Vastu certificate and its share sheet, a course still to finish, and the
// service gone with nothing saved.
enum class CertificateScene { Earned, ShareSheet, NotEarned, Error };
// Goes through the same opening steps as shootCourse, but pushes the certificate page straight
// onto the app's page stack instead of going by way of a course.
bool shootCertificate(const QDir &out, DemoService &service, const QString &state, CertificateScene scene) {
    if (!wanted(state)) {
        return true;
    }
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            if (!service.running() && !service.start()) {
                qWarning("the demo service did not start");
                return false;
            }
            UiApp app(service.base(), kDemoToken);
            Pictures::forgetMemory();
            const auto fail = [](const char *what) {
                qWarning("%s", what);
                return false;
            };
            if (!app.shown()) {
                return fail("the window did not show");
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            if (!app.coursesSettled()) {
                return fail("the courses screen did not settle");
            }
            // The sign-in and the catalogue have already succeeded at this point; only the
            // certificate, asked for next, meets a service that is gone.
            if (scene == CertificateScene::Error) {
                service.stop();
            }
            QObject *stack = app.pageStack();
            // The expression runs with the stack as its scope object, so the bare push() is the
            // stack's own. %1 becomes the course id: 101, still to finish, for NotEarned, and 103
            // for the other three scenes.
            QQmlExpression(
                qmlContext(stack), stack,
                u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/CertificateScreen.qml\"), {courseId: %1})"_s
                    .arg(scene == CertificateScene::NotEarned ? 101 : 103))
                .evaluate();
            // The loading view has to be gone, but nothing is asked about the certificate itself,
            // so the earned, the unfinished and the error view all pass here.
            if (!QTest::qWaitFor(
                    [&] {
                        return app.find(u"certificateScreen"_s) && !stack->property("busy").toBool() &&
                               !app.find(u"certificateLoading"_s);
                    },
                    15000)) {
                return fail("the certificate screen did not settle");
            }
            if (scene == CertificateScene::ShareSheet) {
                app.click(u"shareButton"_s);
                QObject *sheet = app.window->findChild<QObject *>(u"shareSheet"_s);
                if (!sheet || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000)) {
                    return fail("the share sheet did not open");
                }
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    return true;
}

// The quiz screen over the demo service's first spoken-English quiz (pass mark 60): three of
// five answered, the question about the two left, and the result passed (all right) and not
// passed (two right).
enum class QuizScene { Questions, Confirm, Passed, NotPassed };
bool shootQuiz(const QDir &out, DemoService &service, const QString &state, QuizScene scene) {
    if (!wanted(state)) {
        return true;
    }
    // The right option for each of the five questions, in their order. None of them is option 0,
    // which is what lets the loop below use 0 as a wrong answer to any question.
    const QList<int> right{1, 2, 2, 1, 1};
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            if (!service.running() && !service.start()) {
                qWarning("the demo service did not start");
                return false;
            }
            UiApp app(service.base(), kDemoToken);
            if (!app.shown() || !app.coursesSettled()) {
                qWarning("the courses screen did not settle");
                return false;
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            QObject *stack = app.pageStack();
            // StackView.push takes script arguments only.
            QQmlExpression push(qmlContext(stack), stack,
                                u"push(\"qrc:/qt/qml/Vu/screens/QuizScreen.qml\", "
                                u"{ quizId: 7101, title: \"Everyday grammar check\" })"_s);
            push.evaluate();
            QObject *quiz = nullptr;
            // The lambda also fills in quiz, which the rest of the pass uses; after a successful
            // wait it is not null. The Questions phase shows that the quiz has arrived, and the
            // stack must have finished its transition.
            if (!QTest::qWaitFor(
                    [&] {
                        QQuickItem *screen = app.find(u"quizScreen"_s);
                        quiz = screen ? screen->findChild<QuizAnswers *>() : nullptr;
                        return quiz &&
                               quiz->property("phase").value<QuizAnswers::Phase>() ==
                                   QuizAnswers::Phase::Questions &&
                               !stack->property("busy").toBool();
                    },
                    10000)) {
                qWarning("the quiz did not load");
                return false;
            }
            // The two result scenes answer all five questions. Questions and Confirm stop at
            // three, which leaves two open for the dialog to ask about.
            const int answered = scene == QuizScene::Passed || scene == QuizScene::NotPassed ? 5 : 3;
            for (int i = 0; i < answered; ++i) {
                // For NotPassed the first two answers are right and the other three are option 0:
                // two of five is 40 per cent, under the pass mark of 60. Passed takes the list as
                // it is, five of five.
                const int option = scene == QuizScene::NotPassed && i >= 2 ? 0 : right.at(i);
                QMetaObject::invokeMethod(quiz, "choose", Q_ARG(int, i + 1), Q_ARG(int, option));
            }
            if (scene == QuizScene::Confirm) {
                // Goes through the screen, which asks before it hands in a quiz with open
                // questions. The result scenes call submit on the quiz object itself, so no dialog
                // comes between the answers and the marking.
                QMetaObject::invokeMethod(app.find(u"quizScreen"_s), "_submit");
            }
            if (scene == QuizScene::Passed || scene == QuizScene::NotPassed) {
                QMetaObject::invokeMethod(quiz, "submit");
                if (!QTest::qWaitFor(
                        [&] {
                            return quiz->property("phase").value<QuizAnswers::Phase>() ==
                                   QuizAnswers::Phase::Result;
                        },
                        10000)) {
                    qWarning("the quiz was not marked");
                    return false;
                }
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    return true;
}

// The worksheet screen pushed over the signed-in app, a question of every type: empty, filled
// in (at its top and at its end), and finished with its snack bar.
enum class WorksheetScene { Empty, Filled, FilledEnd, Finished, WrongNumber };
// Serves an almost empty account from a scripted server: the worksheet and its answers are handed
// to the page directly, and the only worksheet request scripted is the save that the Finished
// scene makes.
bool shootWorksheet(const QDir &out, const QString &state, WorksheetScene scene) {
    if (!wanted(state)) {
        return true;
    }
    // The same rule as for the course scenes, with Tamil: worksheet-wrong-number-ta and
    // worksheet-wrong-number run the same steps in two languages.
    Lang().setLang(state.endsWith(u"-ta"_s) ? u"ta"_s : u"en"_s);
    const Worksheet sheet =
        fromJson<Worksheet>(object(R"({"num":"7","aim":"Plan a short work call from hello to goodbye.",
        "questions":[
        {"i":0,"q":"Who will you call, and why?","type":"text"},
        {"i":1,"q":"How many work calls do you make in a day?","type":"number"},
        {"i":2,"q":"Write the first three sentences you will say.","type":"long"},
        {"i":3,"q":"How confident do you feel on the phone?","type":"scale","low":"Not at all","high":"Very confident"},
        {"i":4,"q":"When is the best time to call a client?","type":"choice","opts":["Early morning","After lunch","Late evening"]},
        {"i":5,"q":"Which phrases will you use?","type":"check","opts":["May I speak to…","Is this a good time?","Could you repeat that?","Thank you for your time"]},
        {"i":6,"q":"Three ways to close the call politely","type":"list","n":3}]})"));
    // The keys are the questions' "i" numbers written as text, and the shape of each value follows
    // the question's type: text, a number, or a list. The last question asks for three lines and
    // gets two, so one line stays empty in the picture.
    const QVariantMap filled{
        {u"0"_s, u"Mr Mehta at Shree Textiles, to confirm the delivery date."_s},
        {u"1"_s, 12},
        {u"2"_s,
         u"Good morning, this is Asha from Tavrino Traders. Is this a good time to talk? I am calling about "
         u"the order we sent last week."_s},
        {u"3"_s, 4},
        {u"4"_s, 1},
        {u"5"_s, QVariantList{1, 3}},
        {u"6"_s, QVariantList{u"Thank you for your time."_s, u"I will send you an e-mail today."_s}}};
    ScriptedServer server;
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"id":1,"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    server.reply("/api/v1/learning/lesson/1/worksheet", 200, R"({"ok":true})");
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            UiApp app(server.base(), u"token"_s);
            if (!app.shown()) {
                qWarning("the window did not show");
                return false;
            }
            app.resize(size.w, size.h);
            if (!QTest::qWaitFor([&] { return app.learning->ready(); }, 5000)) {
                qWarning("the store did not restore");
                return false;
            }
            setDark(app, dark);
            // On the frame's page stack: the page is transparent over the frame's backdrop.
            QQmlComponent component(&app.engine);
            component.setData(R"(import QtQuick
                QtObject {
                    property var stack
                    function open(props) { stack.push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/WorksheetScreen.qml"), props) }
                })",
                              QUrl(u"qrc:/screenshots/WorksheetOpener.qml"_s));
            // The unique_ptr takes the opener down at the end of the pass. It is declared after
            // the app and the component, so it goes before them.
            std::unique_ptr<QObject> opener(component.create());
            QObject *stack = nullptr;
            // The page stack belongs to the signed-in frame, which may not be there yet, so it is
            // looked up inside the wait. The lambda leaves the pointer it found in stack for the
            // steps below.
            if (!opener || !QTest::qWaitFor(
                               [&] {
                                   stack = app.pageStack();
                                   return stack && !stack->property("busy").toBool();
                               },
                               10000)) {
                qWarning("the signed-in frame did not show");
                return false;
            }
            opener->setProperty("stack", QVariant::fromValue(stack));
            // Every scene but Empty starts with the answers filled in. WrongNumber depends on it
            // too: it adds letters after the 12 already in the number field.
            const QVariantMap props{{u"lessonId"_s, 1},
                                    {u"title"_s, u"Phone calls at work: from hello to goodbye"_s},
                                    {u"worksheet"_s, QVariant::fromValue(sheet)},
                                    {u"answers"_s, scene == WorksheetScene::Empty ? QVariantMap() : filled},
                                    {u"done"_s, false}};
            QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, props));
            // Depth 2 is the frame's first page with the worksheet on top. The stack may not be
            // busy before the push has begun, so the depth is what shows that the page was really
            // added.
            if (!QTest::qWaitFor(
                    [&] {
                        return !stack->property("busy").toBool() && stack->property("depth").toInt() == 2;
                    },
                    10000)) {
                qWarning("the worksheet screen did not show");
                return false;
            }
            auto *screen = stack->property("currentItem").value<QQuickItem *>();
            if (scene == WorksheetScene::Finished) {
                QObject *rules = screen->property("rules").value<QObject *>();
                // The save goes through the page's own rules object with true, and the wait is for
                // done with nothing still under way, so the server's answer is in before the
                // picture is taken.
                QMetaObject::invokeMethod(rules, "save", Q_ARG(bool, true));
                if (!QTest::qWaitFor(
                        [&] { return rules->property("done").toBool() && !rules->property("busy").toBool(); },
                        10000)) {
                    qWarning("the worksheet was not finished");
                    return false;
                }
            }
            if (scene == WorksheetScene::WrongNumber) {
                // "12 calls" in the number field: the line under it, the saves held back.
                QQuickItem *number = shownItems(screen, u"numberAnswer"_s).value(0);
                if (!number) {
                    qWarning("no number field");
                    return false;
                }
                number->forceActiveFocus();
                // The End key puts the cursor behind the 12, so that the typed letters give "12
                // calls" wherever the cursor stood when the field took the focus.
                QTest::keyClick(app.window, Qt::Key_End);
                for (QChar c : u" calls"_s) {
                    QTest::keyClick(app.window, c.toLatin1());
                }
            }
            if (scene == WorksheetScene::FilledEnd) {
                auto *content = screen->findChild<QQuickItem *>(u"worksheetContent"_s);
                // The scroll position is computed once from the content's height, so the page has
                // to be laid out first; a height read too early would leave the view short of the
                // end.
                settle(app);
                content->setProperty("contentY",
                                     content->property("contentHeight").toReal() - content->height());
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
    Lang().setLang(u"en"_s);
    return true;
}
// The help centre over the demo service: online with a question answered, and with its first
// source opened; the contact dialog; in Hindi with the service gone and nothing saved (the built-in
// topics and the offline line).
enum class HelpScene { Asked, Source, Contact, OfflineHindi };
// The help page is opened by its button in the app's bar, as a learner would, once the courses
// screen has settled behind it.
bool shootHelp(const QDir &out, DemoService &service, const QString &state, HelpScene scene) {
    if (!wanted(state)) {
        return true;
    }
    // Qt's test mode sends the standard writable folders to separate places, so what the app
    // stores there does not mix with the files of the person running this. It holds for the rest
    // of the process.
    QStandardPaths::setTestModeEnabled(true);
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            if (!service.running() && !service.start()) {
                qWarning("the demo service did not start");
                return false;
            }
            UiApp app(service.base(), kDemoToken, {}, nullptr, {.service = service.base()});
            if (!app.shown()) {
                qWarning("the window did not show");
                return false;
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            if (!app.coursesSettled()) {
                qWarning("the courses screen did not settle");
                return false;
            }
            if (scene == HelpScene::OfflineHindi) {
                // The app has signed in and shown its courses before the service goes, but the
                // help centre has not been opened yet, so it has nothing saved to show.
                service.stop();
                Lang().setLang(u"hi"_s);
            }
            app.click(u"veskHelpButton"_s);
            QObject *stack = app.pageStack();
            // Waits in two stages with their own limits: first for the page to slide in, then, for
            // up to 15 seconds, for the page to report that its content is settled. The second
            // also has to pass when the service is gone.
            if (!QTest::qWaitFor(
                    [&] { return app.find(u"veskHelpPage"_s) && !stack->property("busy").toBool(); }, 5000) ||
                !QTest::qWaitFor([&] { return app.read(u"veskHelpPage"_s, "_settled").toBool(); }, 15000)) {
                qWarning("the help centre did not settle");
                Lang().setLang(u"en"_s);
                return false;
            }
            if (scene == HelpScene::Asked || scene == HelpScene::Source) {
                app.type(u"vesk-help-ask"_s, u"How do I get my certificate?"_s);
                app.click(u"veskHelpAskButton"_s);
                // Looked up afresh for each check, because the sources are created only when the
                // answer arrives. One source on show is taken as the sign that the question was
                // answered.
                const auto sources = [&] {
                    return shownItems(app.window->contentItem(), u"veskHelpSource"_s);
                };
                if (!QTest::qWaitFor([&] { return !sources().isEmpty(); }, 15000)) {
                    qWarning("the question was not answered");
                    return false;
                }
                if (scene == HelpScene::Source) {
                    app.click(sources().first());
                }
            }
            if (scene == HelpScene::Contact) {
                QQuickItem *list = app.find(u"veskHelpList"_s);
                // The list is scrolled to its end first, because the contact button is clicked
                // where it stands and so has to be in view.
                list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
                app.click(u"veskContactButton"_s);
                QObject *dialog = app.window->findChild<QObject *>(u"veskContactDialog"_s);
                if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000)) {
                    qWarning("the contact dialog did not open");
                    return false;
                }
                app.type(u"veskContactName"_s, u"Asha Verma"_s);
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
            // Put back within the loop, because OfflineHindi switches to Hindi in the middle of a
            // pass; the next pass signs in and loads its courses in English again.
            Lang().setLang(u"en"_s);
        }
    }
    return true;
}

// The family apps page over the demo service (the learner's name to share, this app's newer
// build offered, the siblings), at its top and scrolled to its end. `ready`: in Hindi, with a
// download waiting for the app's exit, the home page's bar with its badge shot first, then the
// page with its line.
bool shootApps(const QDir &out, DemoService &service, const QString &state, bool end, bool ready = false) {
    // `end` and `ready` are separate switches: main uses neither for the top of the page, `end`
    // for its lower part, and `ready` for the Hindi scene, which writes two pictures in each pass.
    if (!wanted(state)) {
        return true;
    }
    QStandardPaths::setTestModeEnabled(true);
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            if (!service.running() && !service.start()) {
                qWarning("the demo service did not start");
                return false;
            }
            // A copy this app may update once its folder is there (for `ready`), so that its row
            // offers "Update" as a download would. The start-up check may download the demo
            // build: unverified, it is never offered here.
            QTemporaryDir installRoot;
            // The temporary folder is declared before the app, so it is removed only after the app
            // has gone. The install folder named in .exe does not exist yet at this point; the
            // `ready` steps create it later.
            UiApp app(service.base(), kDemoToken, {}, nullptr,
                      UiFamily{.service = service.base(),
                               .exe = installRoot.filePath(u"install/vu_viduraze"_s),
                               .shareLearner = true,
                               .publicKey = QByteArray()});
            if (!app.shown()) {
                qWarning("the window did not show");
                return false;
            }
            app.resize(size.w, size.h);
            setDark(app, dark);
            // Waits for the learner's name as well as for the courses: the name comes with its own
            // data, and the page shows it as what would be shared.
            if (!app.coursesSettled() ||
                !QTest::qWaitFor([&] { return !app.learning->name().isEmpty(); }, 15000)) {
                qWarning("the courses screen did not settle");
                return false;
            }
            if (ready) {
                Lang().setLang(u"hi"_s);
                VeskUpdate offer;
                offer.app = *app.registry->appById(u"learning"_s);
                // The offer has to be a higher build than the running one to count as an update,
                // and adding to appBuild keeps it higher as the app's own number grows.
                offer.build = appBuild + 95;
                app.updates->announceReady(offer);
                // The pointer on the button: its tooltip says what the badge means.
                QQuickItem *button = app.find(u"veskAppsButton"_s);
                // The middle of the button is turned into window coordinates, which
                // QTest::mouseMove expects; the 800 ms after it cover the tooltip's delay.
                QTest::mouseMove(
                    app.window,
                    button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
                QTest::qWait(800);
                // The extra "-home-" keeps this picture apart from the page's own:
                // apps-ready-hi-home-dark-1366x768 next to apps-ready-hi-dark-1366x768.
                save(app, out,
                     u"%1-home-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
                // Created after the home picture and before the page is opened, so that the folder
                // is there when the page builds its rows.
                QDir(installRoot.path()).mkpath(u"install"_s);
            }
            app.click(u"veskAppsButton"_s);
            if (ready) {
                // The pointer moves on from the bar, as a learner's would.
                QTest::mouseMove(app.window, QPoint(4, app.window->height() - 4));
            }
            // First the page has to be in place and still. The button to check again then shows
            // that the look for newer builds has come to an end, so the rows have their final
            // state.
            if (!QTest::qWaitFor([&] { return app.find(u"veskAppsPage"_s) && app.pageStill(); }, 5000) ||
                !QTest::qWaitFor([&] { return app.find(u"veskCheckAgain"_s) != nullptr; }, 15000)) {
                qWarning("the family apps page did not settle");
                return false;
            }
            if (end) {
                QQuickItem *list = app.find(u"veskAppsList"_s);
                list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
            }
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
            if (ready) {
                Lang().setLang(u"en"_s);
            }
        }
    }
    return true;
}

// Coming back online, on the course screen of the spoken English course: a lesson, worksheet
// answers and practice queued while the service is away (the banner counts them), and the snack
// bar of what was sent once it returns; at the learners' common laptop size and a wide screen,
// in English and Bengali.
bool shootComingOnline(const QDir &out, const QString &state, bool sent) {
    if (!wanted(state)) {
        return true;
    }
    const Size sizes[] = {{1366, 768}, {1920, 1080}};
    for (const QString &lang : {u"en"_s, u"bn"_s}) {
        for (const Size &size : sizes) {
            for (bool dark : {true, false}) {
                // Bengali is shot at the laptop size only. A state therefore gives six pictures:
                // four in English and two in Bengali.
                if (lang != u"en" && size.w != 1366) {
                    continue;
                }
                // Each pass has a service of its own, unlike the other scenes. The work sent in
                // one pass changes what the service holds, and a shared one would already know the
                // lesson and the practice in the next pass.
                DemoService service;
                if (!service.start()) {
                    qWarning("the demo service did not start");
                    return false;
                }
                UiApp app(service.base(), kDemoToken);
                // Short delays between the checks for the service, so that the app notices its
                // return well within the 10 seconds allowed below.
                app.learning->online().setCheckDelays(std::chrono::milliseconds(300),
                                                      std::chrono::seconds(1));
                // The service's pinned day, so that the practice queued today counts there too.
                app.learning->outbox().setClock(
                    [] { return QDateTime(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC); });
                if (!app.shown()) {
                    qWarning("the window did not show");
                    return false;
                }
                app.resize(size.w, size.h);
                setDark(app, dark);
                Lang().setLang(lang);
                // The tile is found by the course's English title in both languages, since the
                // title is the service's data and not a text of the app.
                if (!app.clickCourseTile(u"Spoken English for Everyday Confidence"_s) ||
                    !QTest::qWaitFor([&] { return app.find(u"courseHeader"_s) && app.pageStill(); }, 15000)) {
                    Lang().setLang(u"en"_s);
                    qWarning("the course did not show");
                    return false;
                }
                // The service has to be gone before the three pieces of work are done; with it
                // running they would be sent at once and the banner would have nothing to count.
                // Each await finishes one piece before the next begins.
                service.stop();
                await(app.learning->work().complete(1005));
                await(app.learning->work().saveWorksheet(1002, QJsonObject{{u"1"_s, u"Yes"_s}}, false));
                await(
                    app.learning->work().logPractice(101, {15, {}, u"manual"_s, std::nullopt, std::nullopt}));
                // The course is pulled again so that the screen itself meets the missing service,
                // and the 1500 ms give that attempt time to fail and the banner time to show.
                QMetaObject::invokeMethod(app.find(u"courseScreen"_s), "_pull");
                QTest::qWait(1500);
                if (sent) {
                    // The app was given the service's address when it was built, so it finds the
                    // restarted service only at that same address. Nothing is clicked here: the
                    // app's own checks notice the return and send the queue. Without a snack bar
                    // there is a warning, and the picture is still taken.
                    service.start();
                    if (!QTest::qWaitFor([&] { return !app.snackText().isEmpty(); }, 10000)) {
                        qWarning("no snack bar after the service returned");
                    }
                }
                // The language is part of the name here, as one state covers both:
                // online-waiting-bn-dark-1366x768.
                save(app, out,
                     u"%1-%2-%3-%4x%5"_s.arg(state, lang, dark ? u"dark"_s : u"light"_s)
                         .arg(size.w)
                         .arg(size.h));
                Lang().setLang(u"en"_s);
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, so it comes
    // ahead of the first UiApp.
    QQuickStyle::setStyle(u"Material"_s);
    // A path already set in the environment wins, so another build of the service can be tried;
    // otherwise the one fixed at compile time is used.
    if (qEnvironmentVariableIsEmpty("VU_DEMO_SERVICE")) {
        qputenv("VU_DEMO_SERVICE", VU_DEMO_SERVICE_PATH);
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"screenshots"_s;
    scenePrefix() = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir out(folder);
    // Creates the output folder with any missing parents, and is content if it is already there.
    out.mkpath(u"."_s);

    // A service that takes the request and never answers keeps the sign-in busy.
    SilentServer silent;
    // The sign-in scenes, the signed-in frame and the gallery share this address. The server lives
    // on the stack of main, so it stays up until the program ends.
    const QString base = silent.base();

    shoot(out, base, false, u"signin-empty"_s, [](UiApp &) {});
    // Presses the button with both fields empty, so the error comes from the form itself; this
    // server never sends an answer that could cause one.
    shoot(out, base, false, u"signin-error"_s, [](UiApp &a) { a.click(u"signInButton"_s); });
    shoot(out, base, false, u"signin-busy"_s, [](UiApp &a) {
        a.type(u"loginField"_s, u"asha@tavrino.in"_s);
        a.type(u"passwordField"_s, u"tavrino123"_s);
        a.click(u"signInButton"_s);
    });
    shoot(out, base, true, u"signed-in"_s, [](UiApp &) {});
    shoot(out, base, false, u"signin-store-hi"_s, [](UiApp &a) {
        a.click(u"storeSwitch"_s);
        // The language is changed with the screen already showing, so its texts have to follow at
        // once. It stays Hindi through the remaining passes of this scene and is put back after
        // the call.
        Lang().setLang(u"hi"_s);
    });
    Lang().setLang(u"en"_s);

    if (!shootGallery(out, base)) {
        return 1;
    }
    // The first failure ends the chain and the program. The demo service has not been created yet,
    // so nothing has to be stopped.
    if (!shootLesson(out, u"lesson-top"_s, LessonScene::Content) ||
        !shootLesson(out, u"lesson-end"_s, LessonScene::ContentEnd) ||
        !shootLesson(out, u"lesson-completed"_s, LessonScene::Completed) ||
        !shootLesson(out, u"lesson-offline-error"_s, LessonScene::Offline)) {
        return 1;
    }
    if (!shootWorksheet(out, u"worksheet-empty"_s, WorksheetScene::Empty) ||
        !shootWorksheet(out, u"worksheet-filled"_s, WorksheetScene::Filled) ||
        !shootWorksheet(out, u"worksheet-filled-end"_s, WorksheetScene::FilledEnd) ||
        !shootWorksheet(out, u"worksheet-finished"_s, WorksheetScene::Finished) ||
        !shootWorksheet(out, u"worksheet-wrong-number"_s, WorksheetScene::WrongNumber) ||
        !shootWorksheet(out, u"worksheet-wrong-number-ta"_s, WorksheetScene::WrongNumber)) {
        return 1;
    }

    // One service for the groups that follow. The scenes start it when they need it, so a prefix
    // that matches none of theirs never starts it.
    DemoService service;
    // Within a chain the first failure skips the scenes after it. The groups are kept in separate
    // values so that a failed course scene does not stop the certificate, help, apps and online
    // pictures from being made.
    const bool ok =
        shootCourses(out, service, u"courses"_s, Net::Online) &&
        shootCourses(out, service, u"courses-offline"_s, Net::OfflineSaved) &&
        shootCourses(out, service, u"courses-offline-nothing-saved"_s, Net::OfflineNothing) &&
        shootCourse(out, service, u"course-top"_s, CourseScene::Online) &&
        shootCourse(out, service, u"course-end"_s, CourseScene::End) &&
        shootCourse(out, service, u"course-offline-saved"_s, CourseScene::OfflineSaved) &&
        shootCourse(out, service, u"course-offline-error"_s, CourseScene::Error) &&
        shootCourse(out, service, u"course-track-sheet"_s, CourseScene::TrackSheet) &&
        shootCourse(out, service, u"course-track-confirm"_s, CourseScene::TrackConfirm) &&
        shootCourse(out, service, u"course-track-confirm-hi"_s, CourseScene::TrackConfirm) &&
        shootCourse(out, service, u"course-updating"_s, CourseScene::Updating) &&
        shootCourse(out, service, u"course-updating-hi"_s, CourseScene::Updating) &&
        shootCourse(out, service, u"course-top-hi"_s, CourseScene::Online) &&
        shootCourse(out, service, u"progress-panel"_s, CourseScene::Practice) &&
        shootCourse(out, service, u"progress-practice-dialog"_s, CourseScene::PracticeDialog) &&
        shootCourse(out, service, u"progress-practice-wrong-minutes"_s, CourseScene::PracticeWrongMinutes) &&
        shootCourse(out, service, u"progress-practice-wrong-minutes-hi"_s,
                    CourseScene::PracticeWrongMinutes) &&
        shootCourse(out, service, u"reminder-sheet"_s, CourseScene::Reminders) &&
        shootCourse(out, service, u"reminder-time-picker"_s, CourseScene::TimePicker) &&
        shootQuiz(out, service, u"quiz-questions"_s, QuizScene::Questions) &&
        shootQuiz(out, service, u"quiz-confirm"_s, QuizScene::Confirm) &&
        shootQuiz(out, service, u"quiz-passed"_s, QuizScene::Passed) &&
        shootQuiz(out, service, u"quiz-not-passed"_s, QuizScene::NotPassed);
    const bool certificate =
        shootCertificate(out, service, u"certificate-earned"_s, CertificateScene::Earned) &&
        shootCertificate(out, service, u"certificate-share-sheet"_s, CertificateScene::ShareSheet) &&
        shootCertificate(out, service, u"certificate-not-earned"_s, CertificateScene::NotEarned) &&
        shootCertificate(out, service, u"certificate-error"_s, CertificateScene::Error);
    const bool help = shootHelp(out, service, u"help-asked"_s, HelpScene::Asked) &&
                      shootHelp(out, service, u"help-source"_s, HelpScene::Source) &&
                      shootHelp(out, service, u"help-contact"_s, HelpScene::Contact) &&
                      shootHelp(out, service, u"help-offline-hi"_s, HelpScene::OfflineHindi);
    const bool apps = shootApps(out, service, u"apps-page"_s, false) &&
                      shootApps(out, service, u"apps-page-end"_s, true) &&
                      shootApps(out, service, u"apps-ready-hi"_s, false, true);
    // These scenes take no service from here, as each pass starts its own; the shared one may
    // still be running beside it.
    const bool online =
        shootComingOnline(out, u"online-waiting"_s, false) && shootComingOnline(out, u"online-sent"_s, true);
    // The conditions bind before the question mark, so the exit code is 0 only when the five
    // groups succeeded, scenes skipped by the prefix included.
    return ok && certificate && help && apps && online ? 0 : 1;
}
