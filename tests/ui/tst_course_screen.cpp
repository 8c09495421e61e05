// The course screen in the real app: opened from a tile and left by the back button, Escape
// and Alt+Left (the catalogue reloads), "Continue" and taps on lessons (the lesson screen's
// sequence, the refusals), the offline copy, the track sheet, and the error faces.

#include "demo_service.h"
#include "screens/quiz_answers.h"
#include "scripted_server.h"
#include "sharing/links.h"
#include "ui_fixture.h"
#include "utils/dates.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;
const QString kMarketing = u"Digital Marketing for Small Business"_s;
// Course 101's lessons without a lock, in outline order.
const QVariantList kOpen101{1001, 1002, 1003, 1004, 1005, 1006, 1007, 1010};

// The search starts at the window's content item, so it is not limited to the top page. The list
// may be empty: first() and at() need a list known to hold enough items, while value(0) gives a
// null pointer instead.
QList<QQuickItem *> shown(UiApp &app, const QString &name) {
    return shownItems(app.window->contentItem(), name);
}

// 1 is the catalogue alone, 2 the catalogue with the course screen on it. A window whose page
// stack does not exist yet counts as 0, so a waiting check simply goes on waiting.
int depth(UiApp &app) {
    return app.pageStack() ? app.pageStack()->property("depth").toInt() : 0;
}
// Reads the object a screen keeps for its current load: "pending" on the catalogue, "_f" on the
// course screen. The tests compare the pointers: a different object means that a new load was
// started, the same one that nothing was asked again. A property that holds no object gives null.
QObject *pendingOf(QObject *screen, const char *name) {
    return screen->property(name).value<QObject *>();
}

// Escape with the mouse on the app bar's title, away from any tooltip (an open tooltip takes
// Escape first).
void escape(UiApp &app) {
    QTest::mouseMove(app.window, QPoint(app.window->width() / 2, 28));
    // Gives the move time to end the hover on the item the mouse was over before the key goes out.
    QTest::qWait(50);
    app.key(Qt::Key_Escape);
}

// Pops the top page as its own back action would.
void pop(UiApp &app) {
    // The expression runs with the page stack as its scope object, so the bare name pop finds the
    // stack's own method. The app must have its page stack by now.
    QQmlExpression expression(qmlContext(app.pageStack()), app.pageStack(), u"pop()"_s);
    expression.evaluate();
}

// A JavaScript array kept in a QML property can reach C++ as a QJSValue inside the QVariant. It is
// turned into a plain list first, so that it can be compared with a list such as kOpen101.
QVariantList listOf(const QVariant &value) {
    return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant().toList() : value.toList();
}

// The course screen on top, its outline shown, the stack at rest.
bool courseShown(UiApp &app) {
    // An outline that could not be loaded counts as shown too: either the header or the error view
    // will do. errorFaces relies on this, and a test that needs the lessons has to look for them
    // itself. Gives false when 15 seconds pass without all the conditions holding in the same
    // poll.
    return QTest::qWaitFor(
        [&] {
            // Read again in each poll, because the top page changes while the course is being
            // pushed.
            QObject *page = app.topPage();
            return page && page->objectName() == u"courseScreen" && app.pageStill() &&
                   app.find(u"courseList"_s) && (app.find(u"courseHeader"_s) || app.find(u"courseError"_s));
        },
        15000);
}

// Opens the course of that title from the catalogue.
bool openCourse(UiApp &app, const QString &title) {
    // When the tile cannot be clicked the second part is not run, so the failure comes without the
    // 15 seconds of waiting in courseShown.
    return app.clickCourseTile(title) && courseShown(app);
}

// The row of that lesson, scrolled into the middle of the list; the section it is in is
// unfolded first when `unfold` names it.
void scrollToEnd(UiApp &app) {
    QQuickItem *list = nullptr;
    // When this fails it leaves only this helper: the test is marked as failed, but the caller
    // goes on with its next statement.
    QTRY_VERIFY((list = app.find(u"courseList"_s)));
    wheelOver(app.window, list);
    // A list view makes its delegates only around the part in view. The quizzes and the
    // certificate may not exist as items until the view stands at the end, so callers look for
    // them after this call, with a wait.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
}

// Walks the list from its top in steps of half its height until a row with that lesson id turns
// up, then moves the row to the middle so that a click lands on it. Gives null when there is no
// course list or when the end is reached without a match. It changes the list's position and may
// leave a section unfolded.
QQuickItem *lessonRow(UiApp &app, int id, const QString &unfold = {}) {
    auto *list = app.find(u"courseList"_s);
    if (!list) {
        return nullptr;
    }
    const auto find = [&]() -> QQuickItem * {
        // Tried again at each step, since the block with that title may come into being only when
        // the list has moved near it. A block that is already unfolded is left alone.
        if (!unfold.isEmpty()) {
            for (QQuickItem *block : shownItems(list, u"sectionBlock"_s)) {
                if (block->property("title").toString() == unfold && !block->property("expanded").toBool()) {
                    block->setProperty("expanded", true);
                }
            }
        }
        // Rows are told apart by the lesson's id, not by the text they show.
        for (QQuickItem *row : shownItems(list, u"lessonRow"_s)) {
            if (row->property("lesson").value<LessonRef>().id() == id) {
                return row;
            }
        }
        return nullptr;
    };
    wheelOver(app.window, list);
    // The resting position at the top is originY less the top margin, not 0: with originY 0 and a
    // margin of 16 it is -16. Starting there matters because an earlier call may have left the
    // list further down, past the row now wanted.
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    QQuickItem *row = nullptr;
    // The search comes before the step, so the starting position is looked at as well, and so is
    // the end: atYEnd stops the loop only after a search there has found nothing. Eighty half
    // steps cover 40 heights of the list, which bounds the loop if the end is never reported.
    for (int step = 0; step < 80 && !(row = find()); ++step) {
        if (list->property("atYEnd").toBool()) {
            break;
        }
        list->setProperty("contentY", list->property("contentY").toReal() + list->height() / 2);
        QTest::qWait(20);
    }
    // Again until it stays there: the part above the sections may still be settling its height.
    for (int step = 0; row && step < 10; ++step) {
        // Both centres are taken in scene coordinates, so they can be subtracted although the row
        // lies deep inside a section block. The first pass moves the row without a check; later
        // ones stop once it is within a quarter of the list's height from the middle. In a list
        // 800 high, that is less than 200 away.
        const qreal middle = list->mapToScene({0, list->height() / 2}).y();
        const qreal at = row->mapToScene({0, row->height() / 2}).y();
        if (step > 0 && qAbs(at - middle) < list->height() / 4) {
            break;
        }
        // Raising contentY moves the rows up by as much. With the middle at 400 and the row at
        // 700, adding 300 brings the row to 400.
        list->setProperty("contentY", list->property("contentY").toReal() + at - middle);
        QTest::qWait(50);
    }
    return row;
}

// Text that does not parse, or that is not an object at its top, gives an empty object without any
// complaint. A slip in a scripted text then shows only as fields that are not there.
QJsonObject object(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// A scripted service with one course (id 5) whose outline `outline` gives.
void serveOneCourse(ScriptedServer &server, int pct = 0) {
    // Scripts the profile and the catalogue but not the outline: the test sets the answer of
    // /api/v1/learning/course/5 itself before it opens the tile.
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    // The title is what openCourse looks for on the tile, so the callers pass the same words.
    server.reply(
        "/api/v1/learning/courses", 200,
        QJsonDocument(QJsonObject{{u"courses"_s, QJsonArray{QJsonObject{{u"id"_s, 5},
                                                                        {u"title"_s, u"Shop marketing"_s},
                                                                        {u"pct"_s, pct},
                                                                        {u"tier_label"_s, u"Growth"_s}}}}})
            .toJson());
}
// The outline of course 5 in its two states: with needTrack the learner still has to choose
// between two tracks, and with a label the track is chosen. An empty label leaves the field out
// instead of sending it empty. Lesson 52 stays locked in both states, and nothing is done yet, so
// the resume button reads "Start learning".
QByteArray outline5(bool needTrack, const QString &trackLabel = {}) {
    QJsonObject course{{u"id"_s, 5},    {u"title"_s, u"Shop marketing"_s}, {u"pct"_s, 0}, {u"done"_s, 0},
                       {u"total"_s, 2}, {u"tier_label"_s, u"Growth"_s}};
    if (!trackLabel.isEmpty()) {
        course.insert(u"track_label"_s, trackLabel);
    }
    const QJsonObject outline{
        {u"course"_s, course},
        {u"need_track"_s, needTrack},
        {u"tracks"_s, QJsonArray{object(R"({"key":"shop","label":"Local shop and retail"})"),
                                 object(R"({"key":"services","label":"Home services"})")}},
        {u"sections"_s, QJsonArray{object(R"({"title":"Basics","lessons":[{"id":51,"title":"One"},
            {"id":52,"title":"Two","locked":"track"}]})")}}};
    return QJsonDocument(outline).toJson();
}
} // namespace

// Tests that use m_service share one running demo service, and what they change there lasts:
// quizzesAndCertificate raises a quiz's last score from 80% to 100%, so its first expectations
// hold once for each start of the service. Tests that need exact replies, delays or a count of
// requests script a server of their own.
class TestCourseScreen : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        // Sends the standard paths to Qt's test locations, so that saved copies and settings do
        // not mix with those of the user running the tests. It has to come before an app is made.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }

    // A tile pushes the course with its title; the back button, Escape and Alt+Left each pop
    // it, and the catalogue reloads every time.
    void openedFromATileAndLeftThreeWays() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        QObject *page = app.topPage();
        QCOMPARE(page->property("courseId").toInt(), 101);
        QCOMPARE(page->property("title").toString(), kSpokenEnglish);
        QCOMPARE(app.read(u"courseTitle"_s, "text").toString(), kSpokenEnglish);
        QCOMPARE(app.read(u"courseProgress"_s, "text").toString(), u"4 / 10 lessons · 40%"_s);
        QCOMPARE(app.read(u"resumeButton"_s, "text").toString(), u"Continue"_s);
        QCOMPARE(app.read(u"tierChip"_s, "text").toString(), u"Plus"_s);
        // This course asks for no track, so neither a chosen one nor the call to choose appears.
        // aTrackLockedLessonIsRefused opens a course where the panel is there.
        QVERIFY(!app.find(u"trackChip"_s));
        QVERIFY(!app.find(u"trackPanel"_s));
        QVERIFY(app.find(u"courseSupportPanel"_s));

        // The catalogue stays on the stack beneath the course, so this pointer holds through the
        // three rounds.
        QObject *courses = app.window->findChild<QObject *>(u"coursesScreen"_s);
        const std::function<void()> ways[] = {
            [&] { app.click(u"backButton"_s); },
            [&] { app.key(Qt::Key_Escape); },
            [&] { QTest::keyClick(app.window, Qt::Key_Left, Qt::AltModifier); },
        };
        for (int way = 0; way < 3; ++way) {
            // The first round leaves the course opened above. The later ones start at the
            // catalogue and have to open it again.
            if (depth(app) == 1) {
                QVERIFY(openCourse(app, kSpokenEnglish));
            }
            // Taken before leaving, while the old load is still the current one. A different
            // object afterwards shows that coming back started a new load.
            QObject *before = pendingOf(courses, "pending");
            // Away from the back button, whose tooltip would take Escape first.
            QTest::mouseMove(app.window, QPoint(app.window->width() / 2, 28));
            ways[way]();
            QTRY_VERIFY2(depth(app) == 1, qPrintable(QString::number(way)));
            QTRY_VERIFY(pendingOf(courses, "pending") != before);
            // The next round clicks a tile, so the reloaded catalogue must have its courses on
            // show first.
            QTRY_COMPARE(
                app.window->findChild<QQuickItem *>(u"coursesScreen"_s)->findChild<CourseShelf *>()->phase(),
                CourseShelf::Phase::Courses);
        }
    }

    // The quizzes and the certificate at the end of the outline.
    void quizzesAndCertificate() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        scrollToEnd(app);
        QTRY_VERIFY(app.find(u"certificateCard"_s));
        QStringList subtitles;
        for (QQuickItem *s : shown(app, u"quizSubtitle"_s)) {
            subtitles << s->property("text").toString();
        }
        // The second quiz has not been taken, so its line ends after the pass mark. The text says
        // nothing of a score instead of giving 0%.
        QCOMPARE(subtitles, QStringList({u"questions: 5 · pass mark 60% · last score 80%"_s,
                                         u"questions: 6 · pass mark 70%"_s}));
        QCOMPARE(app.read(u"certificateText"_s, "text").toString(),
                 u"Finish every lesson and pass every quiz in your plan to earn your certificate."_s);
        QCOMPARE(app.read(u"certificateButton"_s, "text").toString(), u"Check my certificate"_s);

        // A quiz row opens the quiz; taken and left, the outline shows its new last score.
        app.click(shown(app, u"quizRow"_s).first());
        QTRY_COMPARE_WITH_TIMEOUT(app.topPage()->objectName(), u"quizScreen"_s, 5000);
        QTRY_VERIFY(app.pageStill());
        // The answers go straight to the object behind the quiz screen, by method name and without
        // clicking the options. It must have reached the Questions phase before the first
        // choose().
        QObject *quiz = app.topPage()->findChild<QuizAnswers *>();
        QTRY_COMPARE_WITH_TIMEOUT(quiz->property("phase").value<QuizAnswers::Phase>(),
                                  QuizAnswers::Phase::Questions, 5000);
        // One choice for each of the five questions, which are numbered from 1: question 3 takes
        // right.at(2), which is 2. All five are correct, as the score of 100 below confirms; one
        // wrong entry would also break the last check on the outline.
        const QList<int> right{1, 2, 2, 1, 1};
        for (int question = 1; question <= 5; ++question) {
            QMetaObject::invokeMethod(quiz, "choose", Q_ARG(int, question),
                                      Q_ARG(int, right.at(question - 1)));
        }
        QMetaObject::invokeMethod(quiz, "submit");
        QTRY_COMPARE_WITH_TIMEOUT(quiz->property("phase").value<QuizAnswers::Phase>(),
                                  QuizAnswers::Phase::Result, 5000);
        QCOMPARE(quiz->property("score").toInt(), 100);
        app.click(shown(app, u"backToCourseButton"_s).value(0));
        QTRY_COMPARE(app.topPage()->objectName(), u"courseScreen"_s);
        QTRY_VERIFY(app.pageStill());
        scrollToEnd(app);
        // The rows from before the quiz may still be there while the outline is loaded again, with
        // 80% in them. So the text itself is polled, not just the presence of a row, and the list
        // is checked for being empty before first() is used.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(app, u"quizSubtitle"_s).isEmpty() &&
                                     shown(app, u"quizSubtitle"_s)
                                         .first()
                                         ->property("text")
                                         .toString()
                                         .endsWith(u"last score 100%"_s),
                                 10000);
    }

    // "Continue" and a tap open the lesson screen with the open lessons and the position;
    // coming back reloads the outline. Locked lessons say why and open nothing.
    void openingLessons() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        QObject *course = app.topPage();

        // index is the position among the open lessons, not in the whole outline: in kOpen101,
        // 1005 is at 4 and 1010 at 7, because the locked ones are left out. A refused lesson has
        // its message in snack, and its index of -1 is not read.
        struct Case {
            int lesson; // 0: "Continue"
            QString unfold;
            int index;
            QString snack;
        };
        // Lesson 1008 is the one case that names a section to unfold, since a folded section shows
        // no rows and lessonRow would reach the end without finding it.
        const Case cases[] = {
            {0, {}, 4, {}}, // 1005 is the first open lesson not done
            {1010, {}, 7, {}},
            {1008, u"Interviews and meetings"_s, -1,
             u"This lesson is not in your plan. Upgrade at the course store to open it."_s},
            {1011, {}, -1, u"This lesson opens on 10 Jan 2027."_s},
        };
        for (const Case &c : cases) {
            const QByteArray at = "lesson " + QByteArray::number(c.lesson);
            if (c.lesson == 0) {
                app.click(u"resumeButton"_s);
            } else {
                QQuickItem *row = lessonRow(app, c.lesson, c.unfold);
                QVERIFY2(row, at);
                app.click(row);
            }
            if (!c.snack.isEmpty()) {
                QTRY_COMPARE(app.snackText(), c.snack);
                // A message alone does not prove that the lesson stayed closed. The pause gives a
                // page pushed by mistake time to show in the depth, which must still be the
                // catalogue and the course.
                QTest::qWait(300);
                QCOMPARE(depth(app), 2);
                continue;
            }
            QTRY_VERIFY2(app.topPage() && app.topPage()->objectName() == u"lessonScreen", at);
            QObject *lesson = app.topPage();
            QCOMPARE(lesson->property("courseId").toInt(), 101);
            // The lesson screen gets the same sequence whichever way it was opened; only the index
            // differs. That lets it step between lessons without meeting a locked one.
            QCOMPARE(listOf(lesson->property("lessonIds")), kOpen101);
            QCOMPARE(lesson->property("index").toInt(), c.index);
            QTRY_VERIFY(app.pageStill());
            // The course screen stays on the stack under the lesson, so it can still be asked
            // here. The old load has to be noted before the pop, because coming back replaces it.
            QObject *before = pendingOf(course, "_f");
            pop(app);
            const bool back = courseShown(app);
            QVERIFY2(back, at);
            // Checked without a further wait: by the time the course is back on top and at rest,
            // its reload must already have been started.
            QVERIFY(pendingOf(course, "_f") != before);
            // The next tap goes to the reloaded list, not to rows its arrival moves.
            QTRY_VERIFY(!pendingOf(course, "_f")->property("loading").toBool());
            QVERIFY(app.frame());
        }
    }

    // A lesson behind another kind of lock (a track not chosen) is refused too.
    void aTrackLockedLessonIsRefused() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kMarketing));
        QVERIFY(app.find(u"trackPanel"_s));
        QQuickItem *row = lessonRow(app, 2007);
        QVERIFY(row);
        app.click(row);
        // Neither the plan nor a date explains this lock, so the general message appears and not
        // one of the two texts checked in openingLessons.
        QTRY_COMPARE(app.snackText(), u"This lesson is locked."_s);
        QTest::qWait(300);
        QCOMPARE(depth(app), 2);
    }

    // Saving shows the count, then the saved face with the pack's date; its menu updates or
    // removes the copy (removing says nothing); Escape closes the menu, not the page.
    void savingAndRemovingTheOfflineCopy() {
        // A service of its own, so that what other tests changed on m_service cannot show here.
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        // Set up before the first click, so that it counts from the first message: one after
        // saving, two after the update and still two after the removal. The message text is the
        // second argument of the signal.
        QSignalSpy snacks(&app.snacks, &SnackChannel::snack);
        app.click(u"saveOfflineButton"_s);
        QTRY_VERIFY(app.find(u"savedButton"_s));
        // Eight is the number of ids in kOpen101: the locked lessons are not counted as saved.
        QTRY_COMPARE(app.snackText(), u"8 lessons saved on this device."_s);
        // An empty result would mean that no copy is stored. The expected date is worked out from
        // the stored time, as the day on which the test runs is not fixed.
        const std::optional<QString> at = await(app.learning->library().savedAt(101));
        QVERIFY(at);
        QCOMPARE(app.read(u"savedButton"_s, "text").toString(), u"Saved for offline · "_s + istDate(*at));
        QVERIFY(!app.find(u"saveOfflineButton"_s));
        QCOMPARE(snacks.size(), 1);

        app.click(u"savedButton"_s);
        QObject *menu = app.window->findChild<QObject *>(u"savedMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        // The open menu has to use up this key. If the page took it as well, the depth would drop
        // to 1, and the pause below leaves time for that to show.
        escape(app);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QTest::qWait(300);
        QCOMPARE(depth(app), 2);

        app.click(u"savedButton"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_VERIFY(app.find(u"updateSavedItem"_s));
        app.click(u"updateSavedItem"_s);
        // The second message has the same words as the first, so waiting for the text would
        // succeed at once on the old one. The count tells them apart.
        QTRY_COMPARE(snacks.size(), 2);
        QCOMPARE(snacks.last().at(1).toString(), u"8 lessons saved on this device."_s);
        // The button must be back in its saved form and the menu closed; otherwise the next click
        // could fall on a menu that is still open.
        QTRY_VERIFY(app.find(u"savedButton"_s) &&
                    !app.topPage()->findChild<QObject *>(u"savedMenu"_s)->property("opened").toBool());

        app.click(u"savedButton"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_VERIFY(app.find(u"removeSavedItem"_s));
        app.click(u"removeSavedItem"_s);
        QTRY_VERIFY(app.find(u"saveOfflineButton"_s));
        QVERIFY(!await(app.learning->library().savedAt(101)));
        // Leaves time for a third message to arrive, so that the unchanged count means something.
        QTest::qWait(200);
        QCOMPARE(snacks.size(), 2);
    }

    // The track sheet: Back and Escape send nothing; a track is sent once and the outline
    // reloads without the call to choose.
    void choosingATrack() {
        ScriptedServer server;
        serveOneCourse(server);
        QList<QByteArray> sent;
        // The scripted service remembers the choice through `sent`: until a track has been posted
        // it answers with the call to choose, afterwards with the chosen label. The page can
        // therefore show the chip only if it loads the outline again after posting.
        server.handler("/api/v1/learning/course/5", [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{200, sent.isEmpty() ? outline5(true)
                                                             : outline5(false, u"Local shop and retail"_s)};
        });
        server.handler("/api/v1/learning/course/5/track", [&](const ScriptedServer::Request &r) {
            sent << r.body;
            return ScriptedServer::Reply{200, R"({"ok":true})"};
        });
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        QCOMPARE(app.read(u"resumeButton"_s, "text").toString(), u"Start learning"_s);
        QObject *page = app.topPage();
        QObject *sheet = page->findChild<QObject *>(u"trackSheet"_s);
        QVERIFY(sheet);
        // The load made when the course was opened. It must still be the current one after both
        // ways of closing the sheet, and must be replaced once a track is sent.
        QObject *first = pendingOf(page, "_f");

        const std::function<void()> closes[] = {
            [&] { app.click(u"trackBackRow"_s); },
            [&] { escape(app); },
        };
        for (const auto &close : closes) {
            app.click(u"chooseTrackButton"_s);
            QTRY_VERIFY(sheet->property("opened").toBool());
            // The two rows are the two tracks that outline5 lists.
            QTRY_COMPARE(shown(app, u"trackRow"_s).size(), 2);
            close();
            // In Qt's popups `opened` turns false when closing begins, while `visible` lasts until
            // the closing transition has ended. The sheet has to be gone entirely before the next
            // round clicks the button again.
            QTRY_VERIFY(!sheet->property("visible").toBool());
            QTest::qWait(200);
            QVERIFY(sent.isEmpty());
            QCOMPARE(depth(app), 2);
            QCOMPARE(pendingOf(page, "_f"), first);
        }

        app.click(u"chooseTrackButton"_s);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_COMPARE(shown(app, u"trackRow"_s).size(), 2);
        app.click(shown(app, u"trackRow"_s).first());
        QTRY_VERIFY(app.find(u"confirmTrackButton"_s));
        app.click(u"confirmTrackButton"_s);
        QTRY_COMPARE(sent.size(), 1);
        // The first row is the track with the key "shop", and the key is sent, not the label. Both
        // sides are parsed, so spacing does not matter, but an extra field would fail.
        QCOMPARE(object(sent.first()), object(R"({"track":"shop"})"));
        QTRY_VERIFY(pendingOf(page, "_f") != first);
        QTRY_VERIFY(app.find(u"trackChip"_s));
        QCOMPARE(app.read(u"trackChip"_s, "text").toString(), u"Local shop and retail"_s);
        QVERIFY(!app.find(u"trackPanel"_s));
        // The chip is already there. The pause is for a second request that might follow late.
        QTest::qWait(200);
        QCOMPARE(sent.size(), 1);
    }

    // The sheet says a track cannot be changed: a chosen track asks "Choose …?" first; Cancel
    // sends nothing. Confirmed by a double click and Enter twice, it is sent once, and "Choose"
    // shows that it works and stays closed until the outline comes back.
    void aTrackIsConfirmedAndSentOnce() {
        ScriptedServer server;
        serveOneCourse(server);
        int sent = 0;
        // As long as no choice has arrived, the outline asks for a track. After that it names the
        // second track, which is the one confirmed below.
        server.handler("/api/v1/learning/course/5", [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{200,
                                         sent == 0 ? outline5(true) : outline5(false, u"Home services"_s)};
        });
        server.handler("/api/v1/learning/course/5/track", [&](const ScriptedServer::Request &) {
            ++sent;
            return ScriptedServer::Reply{200, R"({"ok":true})"};
        });
        // Holds the answer to the choice back, because the checks on the busy button have to run
        // while it is still out. It also gives the repeated clicks and keys a time in which they
        // could send again.
        server.delay("/api/v1/learning/course/5/track", 800);
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        QObject *sheet = app.topPage()->findChild<QObject *>(u"trackSheet"_s);
        QObject *dialog = app.topPage()->findChild<QObject *>(u"trackConfirmDialog"_s);
        QVERIFY(dialog);

        // Goes from the outline to the open question: sheet, two rows, tap, dialog. The row is 0
        // for the shop and 1 for home services. The checks inside leave the lambda on failure, not
        // the test.
        const auto pick = [&](int row) {
            app.click(u"chooseTrackButton"_s);
            QTRY_VERIFY(sheet->property("opened").toBool());
            QTRY_COMPARE(shown(app, u"trackRow"_s).size(), 2);
            app.click(shown(app, u"trackRow"_s).at(row));
            QTRY_VERIFY(dialog->property("opened").toBool());
        };
        pick(0);
        QCOMPARE(dialog->property("title").toString(), u"Choose Local shop and retail?"_s);
        app.click(u"cancelTrackButton"_s);
        // Waits for the dialog to be gone entirely, since the next pick opens the sheet and the
        // dialog again.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTest::qWait(200);
        QCOMPARE(sent, 0);

        pick(1);
        QCOMPARE(dialog->property("title").toString(), u"Choose Home services?"_s);
        QQuickItem *confirm = app.find(u"confirmTrackButton"_s);
        // The focus is what makes Enter reach this button, so without it the two key presses below
        // would test nothing.
        QVERIFY(confirm && confirm->hasActiveFocus());
        // Worked out before the first click, while the button is still in place. The point is in
        // scene coordinates, which are what mouse events sent to the window use.
        const QPoint at = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint();
        // A double click and two presses of Enter, sent without waiting in between, give several
        // chances to confirm. One request has to come of them.
        QTest::mouseDClick(app.window, Qt::LeftButton, Qt::NoModifier, at);
        app.key(Qt::Key_Return);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(sent, 1);
        QQuickItem *choose = app.find(u"chooseTrackButton"_s);
        QVERIFY(choose);
        QVERIFY(choose->property("busy").toBool());
        QVERIFY(!choose->isEnabled());
        // A click on the disabled button must not bring the sheet back while the choice is under
        // way.
        app.click(choose);
        QTest::qWait(300);
        QVERIFY(!sheet->property("opened").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"trackChip"_s), 5000);
        QCOMPARE(app.read(u"trackChip"_s, "text").toString(), u"Home services"_s);
        QTest::qWait(300);
        QCOMPARE(sent, 1);
    }

    // "Update the saved copy" shows a spinner and is not offered again while it runs; Remove
    // during it waits for it, and the copy is gone afterwards.
    void removeDuringAnUpdate() {
        ScriptedServer server;
        serveOneCourse(server);
        server.reply("/api/v1/learning/course/5", 200, outline5(false));
        // The pack served both for the first save and for the update; its two lessons are those of
        // outline5.
        server.reply("/api/v1/learning/course/5/offline", 200,
                     R"({"saved_at":"2025-03-07T20:00:00Z","lessons":[{"id":51},{"id":52}]})");
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        app.click(u"saveOfflineButton"_s);
        QTRY_VERIFY(app.find(u"savedButton"_s));
        // Looked up anew on each call, and a spinner that does not exist counts as not running, so
        // the check also works when the item is made only for the time of an update.
        const auto updating = [&] {
            QObject *spinner = app.topPage()->findChild<QObject *>(u"updatingSpinner"_s);
            return spinner && spinner->property("active").toBool();
        };
        // The first save must be over before the update starts, or its spinner could be taken for
        // the update's.
        QTRY_VERIFY(!updating());
        QVERIFY(await(app.learning->library().savedAt(5)));

        // Set only now, so that the first save was quick and the update is slow. The menu has to
        // be opened a second time within this second.
        server.delay("/api/v1/learning/course/5/offline", 1000);
        QObject *menu = app.window->findChild<QObject *>(u"savedMenu"_s);
        app.click(u"savedButton"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_VERIFY(app.find(u"updateSavedItem"_s));
        app.click(u"updateSavedItem"_s);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(updating());

        app.click(u"savedButton"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_VERIFY(app.find(u"updateSavedItem"_s));
        // While the update runs its item is still in the menu but cannot be used, so a second
        // update cannot be started on top of the first.
        QVERIFY(!app.find(u"updateSavedItem"_s)->isEnabled());
        app.click(u"removeSavedItem"_s);
        // Removing waits for the update, whose answer is held back for a second, so the button to
        // save comes back only after that.
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"saveOfflineButton"_s), 5000);
        QTest::qWait(1500); // past the update's answer
        // An answer that stored its pack after the removal would bring the saved copy back. Both
        // the screen and the store are asked, as one could be right without the other.
        QVERIFY(app.find(u"saveOfflineButton"_s));
        QVERIFY(!await(app.learning->library().savedAt(5)));
        // Counts the requests for the pack. Each comparison adds 0 or 1, and the two expected are
        // the first save and the one update; the removal asks for none.
        int asked = 0;
        for (const ScriptedServer::Request &r : server.requests()) {
            asked += r.path.endsWith("/offline");
        }
        QCOMPARE(asked, 2);
    }

    // The service's texts (course, section and lesson titles) are shown as they are: a tag in
    // them turns on no markup and loads no picture from anywhere.
    void serviceTextsArePlain() {
        ScriptedServer pictures;
        // Answers any path, so a picture load would reach this server whatever address came of the
        // tag. Its list of requests must stay empty.
        pictures.fallback(ScriptedServer::Reply{200, QByteArray(), "image/png"});
        const QString tag = u"<b>Shop</b><img src=\"%1/p.png\">"_s.arg(pictures.base());
        // The tag is part of the title, and openCourse looks for the tile by this whole text: the
        // tile must hold the characters of the tag as they are.
        const QString title = tag + u" marketing"_s;
        ScriptedServer server;
        server.reply("/api/v1/learning/me", 200,
                     R"({"customer":{"name":"Asha"},"store":{"slug":"tavrino","name":"Tavrino"}})");
        server.reply("/api/v1/learning/courses", 200,
                     QJsonDocument(QJsonObject{{u"courses"_s, QJsonArray{QJsonObject{{u"id"_s, 5},
                                                                                     {u"title"_s, title},
                                                                                     {u"subtitle"_s, tag},
                                                                                     {u"pct"_s, 0}}}}})
                         .toJson());
        const QJsonObject outline{
            {u"course"_s,
             QJsonObject{{u"id"_s, 5}, {u"title"_s, title}, {u"subtitle"_s, tag}, {u"total"_s, 1}}},
            {u"sections"_s, QJsonArray{QJsonObject{
                                {u"title"_s, tag},
                                {u"lessons"_s, QJsonArray{QJsonObject{{u"id"_s, 51}, {u"title"_s, tag}}}}}}}};
        server.reply("/api/v1/learning/course/5", 200, QJsonDocument(outline).toJson());
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, title));
        // Besides finding the lesson this brings its row into view, so that its title is among the
        // texts checked below.
        QTRY_VERIFY(lessonRow(app, 51));
        QVERIFY(app.frame());
        // A picture would be fetched some time after its text is laid out, so an empty list is
        // worth checking only after a pause.
        QTest::qWait(300);
        QVERIFY2(pictures.requests().isEmpty(), "a picture named in a title was fetched");
        int shown = 0;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // A hidden item hides its children too, so the whole branch is passed over.
            if (!item->isVisible()) {
                return;
            }
            if (item->inherits("QQuickText") &&
                item->property("text").toString().contains(u"<b>Shop</b>"_s)) {
                ++shown;
                // 0 is Text.PlainText. Automatic detection would not do: it would find the tag and
                // turn the markup on.
                QVERIFY2(item->property("textFormat").toInt() == 0,
                         qPrintable(item->objectName() + u": "_s + item->property("text").toString()));
            }
            for (QQuickItem *child : item->childItems()) {
                walk(child);
            }
        };
        walk(app.window->contentItem());
        // Without a lower bound the walk would also pass when it had met no such text at all.
        // Course, section and lesson titles make at least three.
        QVERIFY(shown >= 3);
    }

    // A wide window keeps the outline at a readable width, centred; a narrow one uses it all
    // but the margins.
    void readableWidthOnWideWindows() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        app.resize(1920, 1080);
        QVERIFY(openCourse(app, kSpokenEnglish));
        // Opened at its top, however tall the window.
        QQuickItem *courseList = app.find(u"courseList"_s);
        QTest::qWait(1500);
        // The same resting position as in lessonRow, originY less the top margin. The long pause
        // before it lets the header and sections take their final heights, which could push the
        // list away from its top.
        QCOMPARE(courseList->property("contentY").toReal(),
                 courseList->property("originY").toReal() - courseList->property("topMargin").toReal());
        // The contents may be 1120 wide at most and otherwise leave 32 in all for the margins: at
        // 1920 and 1366 the limit is 1120, at 800 it is 768. Half a pixel is allowed for rounding.
        // The list itself always spans the window; only what is in it is narrowed.
        const auto check = [&](int width) {
            app.resize(width, 900);
            QTRY_COMPARE(app.window->width(), width);
            QTest::qWait(100);
            QQuickItem *list = app.find(u"courseList"_s);
            QCOMPARE(list->width(), qreal(width));
            for (const QString &name : {u"courseHeader"_s, u"sectionBlock"_s}) {
                QQuickItem *item = shown(app, name).value(0);
                QVERIFY2(item, qPrintable(name));
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                QVERIFY2(box.width() <= qMin(1120.0, width - 32.0) + 0.5,
                         qPrintable(name + u' ' + QString::number(box.width())));
                // Centred means equal gaps on both sides: at 1920 a box of 1120 leaves 400 left
                // and right.
                QVERIFY2(qAbs(box.left() - (width - box.right())) <= 1, qPrintable(name));
                QVERIFY(box.width() >= qMin(1120.0, width - 32.0) - 0.5);
            }
        };
        check(1920);
        check(1366);
        check(800);
    }

    // The error view with the service's message, the store's offline text or the general one;
    // "Try again" reads the outline again.
    void errorFaces_data() {
        // 0 is not a status that is sent: it marks the row where the server breaks the connection
        // off. The other rows answer with their status and reply.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 403 << QByteArray(R"({"error":"Your access has ended."})")
                                 << u"Your access has ended."_s;
        QTest::newRow("offline, nothing saved")
            << 0 << QByteArray() << u"You are offline and this has not been saved on this device yet."_s;
        // The request succeeds, but `course` is a text where an object belongs, so there is no
        // outline to show and no message from the service either.
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"course":"none","sections":[]})")
                                    << u"Something went wrong."_s;
    }
    void errorFaces() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        ScriptedServer server;
        serveOneCourse(server, 30);
        if (status == 0) {
            server.breakOff("/api/v1/learning/course/5");
        } else {
            server.reply("/api/v1/learning/course/5", status, reply);
        }
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        // This succeeds although the outline fails, because courseShown accepts the error view.
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        QTRY_VERIFY(app.find(u"courseError"_s));
        QCOMPARE(
            app.find(u"courseError"_s)->findChild<QQuickItem *>(u"emptyText"_s)->property("text").toString(),
            text);
        QVERIFY(!app.find(u"courseHeader"_s));
        // The banner belongs to the broken connection alone. A refusal and an unreadable reply
        // both come from a service that was reached.
        QCOMPARE(app.find(u"offlineBanner"_s) != nullptr, status == 0);

        // "Try again" asks again; a service that now answers shows the outline.
        const auto asked = [&] {
            // Counts by path, so the profile and the catalogue requests do not enter into it. The
            // number before the click is kept because opening the course has already asked.
            return std::count_if(
                server.requests().begin(), server.requests().end(),
                [](const ScriptedServer::Request &r) { return r.path == "/api/v1/learning/course/5"; });
        };
        const auto before = asked();
        server.reply("/api/v1/learning/course/5", 200, outline5(false));
        app.click(u"tryAgainButton"_s);
        // Holds for the broken connection as well: the attempt is counted even though it gets no
        // answer.
        QTRY_VERIFY(asked() > before);
        if (status != 0) { // the broken-off reply stays broken
            QTRY_VERIFY(app.find(u"courseHeader"_s));
            QVERIFY(!app.find(u"courseError"_s));
            QCOMPARE(app.read(u"courseTitle"_s, "text").toString(), u"Shop marketing"_s);
        }
    }
};

// Makes the program's main function, which runs the private slots in the order of their
// declaration. The moc file is included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestCourseScreen)
#include "tst_course_screen.moc"
