// The lesson screen's rules without a window, against a real loopback server: where it starts,
// the navigation row, what each answer to a completion leads to (a late one included), the
// blocks a lesson shows, the failure faces, the practice log and the text size.

#include "device.h"
#include "screens/lesson_steps.h"
#include "screens/lesson_text.h"
#include "scripted_server.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QJsonObject json(const QByteArray &text) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in the test: %s", text.constData());
    }
    return object;
}

QByteArray lessonPath(int id) {
    return "/api/v1/learning/lesson/" + QByteArray::number(id);
}
QByteArray completePath(int id) {
    return lessonPath(id) + "/complete";
}

// Lessons 1 to `count`, each a short text lesson; `done` ones are finished.
void serveLessons(ScriptedServer &server, int count, QList<int> done = {}) {
    for (int id = 1; id <= count; ++id) {
        const QJsonObject lesson{{u"id"_s, id},
                                 {u"title"_s, u"Lesson number %1"_s.arg(id)},
                                 {u"text"_s, u"Read this."_s},
                                 {u"done"_s, done.contains(id)}};
        server.reply(lessonPath(id), 200, QJsonDocument(QJsonObject{{u"lesson"_s, lesson}}).toJson());
    }
}

// The steps of one lesson screen on a device that talks to `server`.
struct Screen {
    Screen(ScriptedServer &server, QList<int> ids, int index, int courseId = 7) : device(server.base()) {
        device.signIn();
        steps.setLearning(device.learning.get());
        steps.setCourseId(courseId);
        steps.setLessonIds(ids);
        steps.setIndex(index);
        steps.start();
    }
    bool settled() {
        return QTest::qWaitFor([this] { return steps.phase() != LessonSteps::Phase::Loading; }, 5000);
    }
    Device device;
    LessonSteps steps;
};

// Which blocks a lesson shows. Out of moc's sight: it takes the "//" of an address in a raw
// string for a comment and loses the class.
#ifndef Q_MOC_RUN
struct BlockCase {
    const char *name;
    const char *lesson;
    QString lang, picture, video, pdf;
    int paragraphs;
    QString practice;  // the item's id; empty for no card
    QString worksheet; // its aim; empty for no card
    bool noContent;
};
const BlockCase kBlockCases[] = {
    {"everything",
     R"({"id":1,"title":"All","minutes":9,"image":"/static/a.png","video":{"url":"https://v.example/1"},"pdf":"/static/a.pdf","text":"One.\r\n\r\nTwo.\n \t\nThree.","practice":{"id":"bolo","label":"Speak"},"worksheet":{"en":{"aim":"Aim EN","questions":[{}]}}})",
     u"en"_s, u"/static/a.png"_s, u"https://v.example/1"_s, u"/static/a.pdf"_s, 3, u"bolo"_s, u"Aim EN"_s,
     false},
    {"worksheet alone still says there is no content",
     R"({"id":1,"text":"\n\n  \n","worksheet":{"en":{"aim":"Aim EN"}}})", u"en"_s, QString(), QString(),
     QString(), 0, QString(), u"Aim EN"_s, true},
    {"a picture is content", R"({"id":1,"image":"/p.svg","practice":{"id":"t"}})", u"en"_s, u"/p.svg"_s,
     QString(), QString(), 0, u"t"_s, QString(), false},
    {"empty or ill-typed links show nothing",
     R"({"id":1,"image":"","pdf":null,"video":"https://v.example/1","practice":"bolo","text":"Just text."})",
     u"en"_s, QString(), QString(), QString(), 1, QString(), QString(), false},
    {"Hindi worksheet for Hindi",
     R"({"id":1,"text":"T","worksheet":{"en":{"aim":"Aim EN"},"hi":{"aim":"Aim HI"}}})", u"hi"_s, QString(),
     QString(), QString(), 1, QString(), u"Aim HI"_s, false},
    {"English worksheet for Marathi",
     R"({"id":1,"text":"T","worksheet":{"en":{"aim":"Aim EN"},"hi":{"aim":"Aim HI"}}})", u"mr"_s, QString(),
     QString(), QString(), 1, QString(), u"Aim EN"_s, false},
    {"no English worksheet", R"({"id":1,"text":"T","worksheet":{"hi":{"aim":"Aim HI"}}})", u"en"_s, QString(),
     QString(), QString(), 1, QString(), QString(), false},
};
#endif
} // namespace

class TestLessonSteps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The first lesson shown: `index` clamped to the sequence, and the title that says where.
    void startsAtTheClampedIndex_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("title");
        QTest::newRow("not in the sequence") << -1 << 5 << 0 << u"Lesson 1 / 5"_s;
        QTest::newRow("first") << 0 << 5 << 0 << u"Lesson 1 / 5"_s;
        QTest::newRow("middle") << 2 << 5 << 2 << u"Lesson 3 / 5"_s;
        QTest::newRow("last") << 4 << 5 << 4 << u"Lesson 5 / 5"_s;
        QTest::newRow("past the end") << 9 << 5 << 4 << u"Lesson 5 / 5"_s;
        QTest::newRow("only one") << -1 << 1 << 0 << u"Lesson 1 / 1"_s;
    }
    void startsAtTheClampedIndex() {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, title);
        ScriptedServer server;
        serveLessons(server, count);
        QList<int> ids;
        for (int id = 1; id <= count; ++id) {
            ids << id;
        }
        Screen screen(server, ids, index);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.position(), position);
        QCOMPARE(screen.steps.title(), title);
        QCOMPARE(screen.steps.lessonTitle(), u"Lesson number %1"_s.arg(position + 1));
        QCOMPARE(screen.steps.canPrevious(), position > 0);
        QCOMPARE(screen.steps.canNext(), position < count - 1);
        QCOMPARE(server.requests().first().path, lessonPath(position + 1));
    }

    // No lessons: nothing to load, nothing to press.
    void noLessons() {
        ScriptedServer server;
        Screen screen(server, {}, -1);
        QCOMPARE(screen.steps.phase(), LessonSteps::Phase::NoLessons);
        QVERIFY(!screen.steps.hasLessons());
        QVERIFY(!screen.steps.canPrevious());
        QVERIFY(!screen.steps.canNext());
        screen.steps.go(0);
        screen.steps.complete();
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    // The main button of the navigation row in each state.
    void mainButton_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        const QString mark = u"Mark complete"_s, next = u"Done — next lesson"_s,
                      back = u"Done — back to the course"_s;
        QTest::newRow("loading or failed")
            << false << false << false << false << u"complete"_s << mark << false;
        QTest::newRow("loaded") << true << false << false << false << u"complete"_s << mark << true;
        QTest::newRow("loaded, last") << true << false << true << false << u"complete"_s << mark << true;
        QTest::newRow("completing") << true << false << false << true << u"complete"_s << mark << false;
        QTest::newRow("finished") << true << true << false << false << u"next"_s << next << true;
        QTest::newRow("finished, last") << true << true << true << false << u"back"_s << back << true;
        // A completion still out for another lesson does not hold up leaving a finished one.
        QTest::newRow("finished, last, completing")
            << true << true << true << true << u"back"_s << back << true;
    }
    void mainButton() {
        QFETCH(bool, loaded);
        QFETCH(bool, finished);
        QFETCH(bool, last);
        QFETCH(bool, busy);
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QCOMPARE(LessonSteps::mainButton(loaded, finished, last, busy),
                 (LessonSteps::MainButton{action, label, enabled}));
    }

    // A lesson already done on the service, or in the device's queue, is finished on arrival.
    void doneLessonArrivesFinished() {
        ScriptedServer server;
        serveLessons(server, 3, {2, 3});
        Screen screen(server, {1, 2, 3}, 1);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.mainAction(), u"next"_s);
        screen.steps.go(2);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.mainAction(), u"back"_s);
        QCOMPARE(screen.steps.mainLabel(), u"Done — back to the course"_s);
        screen.steps.go(0);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.mainAction(), u"complete"_s);
        QVERIFY(screen.steps.mainEnabled());
    }

    // Each answer to "Mark complete": the snack bar, whether the lesson counts as finished here,
    // and whether the screen moves on.
    void completion_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("status"); // 0: the connection breaks off
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("positionAfter");
        QTest::addColumn<QString>("actionAfter");
        const QString offline = u"Saved on this device — it will be sent when you are back online."_s;
        QTest::newRow("saved, moves on")
            << 1 << 200 << QByteArray("{}") << u"Lesson complete."_s << 2 << u"complete"_s;
        QTest::newRow("saved, last stays")
            << 2 << 200 << QByteArray("{}") << u"Lesson complete."_s << 2 << u"back"_s;
        QTest::newRow("queued, moves on") << 0 << 0 << QByteArray() << offline << 1 << u"complete"_s;
        QTest::newRow("queued, last stays") << 2 << 0 << QByteArray() << offline << 2 << u"back"_s;
        QTest::newRow("locked") << 1 << 403 << QByteArray(R"({"error":"Upgrade first."})")
                                << u"This lesson is locked."_s << 1 << u"complete"_s;
        QTest::newRow("refused with a message")
            << 1 << 409 << QByteArray(R"({"error":"Finish the quiz first."})") << u"Finish the quiz first."_s
            << 1 << u"complete"_s;
        QTest::newRow("refused without one")
            << 1 << 400 << QByteArray(R"({"error":""})") << u"Something went wrong."_s << 1 << u"complete"_s;
    }
    void completion() {
        QFETCH(int, index);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(int, positionAfter);
        QFETCH(QString, actionAfter);
        ScriptedServer server;
        serveLessons(server, 3);
        const int id = index + 1;
        if (status == 0) {
            server.breakOff(completePath(id));
        } else {
            server.reply(completePath(id), status, body);
        }
        Screen screen(server, {1, 2, 3}, index);
        QVERIFY(screen.settled());
        QSignalSpy snacks(&screen.steps, &LessonSteps::snack);
        screen.steps.complete();
        QVERIFY(screen.steps.busy());
        QVERIFY(!screen.steps.mainEnabled());
        QVERIFY(snacks.wait(5000));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), snack);
        QVERIFY(!screen.steps.busy());
        QCOMPARE(screen.steps.position(), positionAfter);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.mainAction(), actionAfter);
        QCOMPARE(screen.steps.mainEnabled(), true);
    }

    // The learner moves on by hand while a completion is out: its answer shows its snack bar,
    // and neither marks the lesson now shown nor moves again. While it is out, Previous and
    // Next stay usable, and the lesson now shown can be completed: the wait is its lesson's.
    void lateCompletionBelongsToItsLesson() {
        ScriptedServer server;
        serveLessons(server, 4);
        server.reply(completePath(2), 200, "{}");
        server.delay(completePath(2), 600);
        Screen screen(server, {1, 2, 3, 4}, 1);
        QVERIFY(screen.settled());
        QSignalSpy snacks(&screen.steps, &LessonSteps::snack);
        screen.steps.complete();
        QVERIFY(screen.steps.canNext());
        QVERIFY(screen.steps.canPrevious());
        screen.steps.go(2);
        screen.steps.go(3);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.mainAction(), u"complete"_s);
        QVERIFY(screen.steps.mainEnabled());
        QVERIFY(!screen.steps.busy());
        QVERIFY(snacks.wait(5000));
        QCOMPARE(snacks.first().first().toString(), u"Lesson complete."_s);
        QCOMPARE(screen.steps.position(), 3);
        QVERIFY(!screen.steps.finishedHere());
        QCOMPARE(screen.steps.mainAction(), u"complete"_s);
        QVERIFY(screen.steps.mainEnabled());
        QTest::qWait(100);
        QCOMPARE(screen.steps.position(), 3);
    }

    // Two lessons' completions out at once: each holds only its own lesson's button, and the
    // first answer frees only its own lesson.
    void eachLessonHasItsOwnWait() {
        ScriptedServer server;
        serveLessons(server, 4);
        server.reply(completePath(2), 200, "{}");
        server.delay(completePath(2), 1200);
        server.reply(completePath(4), 200, "{}");
        server.delay(completePath(4), 100);
        Screen screen(server, {1, 2, 3, 4}, 1);
        QVERIFY(screen.settled());
        QSignalSpy snacks(&screen.steps, &LessonSteps::snack);
        screen.steps.complete(); // lesson 2, slow
        QVERIFY(screen.steps.busy());
        QVERIFY(!screen.steps.mainEnabled());
        screen.steps.go(3);
        QVERIFY(screen.settled());
        QVERIFY(!screen.steps.busy());
        QVERIFY(screen.steps.mainEnabled());
        screen.steps.complete(); // lesson 4, quick: its answer comes first
        QVERIFY(screen.steps.busy());
        QVERIFY(snacks.wait(5000));
        QCOMPARE(snacks.size(), 1);
        QVERIFY(!screen.steps.busy());
        screen.steps.go(1); // back to lesson 2: still waiting
        QVERIFY(screen.settled());
        QVERIFY(screen.steps.busy());
        QVERIFY(!screen.steps.mainEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(snacks.size(), 2, 5000);
        QVERIFY(!screen.steps.busy());
        int sent = 0;
        for (const ScriptedServer::Request &r : server.requests()) {
            sent += r.path.endsWith("/complete");
        }
        QCOMPARE(sent, 2);
    }

    // A screen closed while its completion is out is left alone when the answer comes.
    void completionAfterTheScreenClosed() {
        ScriptedServer server;
        serveLessons(server, 2);
        server.reply(completePath(1), 200, "{}");
        server.delay(completePath(1), 300);
        auto screen = std::make_unique<Screen>(server, QList<int>{1, 2}, 0);
        QVERIFY(screen->settled());
        screen->steps.complete();
        // Closed once the request is out and while its answer is held, however slow the build.
        QTRY_COMPARE(server.requests().last().path, completePath(1));
        screen.reset();
        QTest::qWait(500);
        QCOMPARE(server.requests().last().path, completePath(1));
    }

    // Which blocks a lesson shows.
    void blocks_data() {
        QTest::addColumn<QByteArray>("lesson");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<QString>("practice");  // the item's id; empty for no card
        QTest::addColumn<QString>("worksheet"); // its aim; empty for no card
        QTest::addColumn<bool>("noContent");
        for (const BlockCase &c : kBlockCases) {
            QTest::newRow(c.name) << QByteArray(c.lesson) << c.lang << c.picture << c.video << c.pdf
                                  << c.paragraphs << c.practice << c.worksheet << c.noContent;
        }
    }
    void blocks() {
        QFETCH(QByteArray, lesson);
        QFETCH(QString, lang);
        QFETCH(QString, picture);
        QFETCH(QString, video);
        QFETCH(QString, pdf);
        QFETCH(int, paragraphs);
        QFETCH(QString, practice);
        QFETCH(QString, worksheet);
        QFETCH(bool, noContent);
        const LessonSteps::Parts parts = LessonSteps::parts(fromJson<Lesson>(json(lesson)), lang);
        QCOMPARE(parts.picture, picture);
        QCOMPARE(parts.video, video);
        QCOMPARE(parts.pdf, pdf);
        QCOMPARE(parts.paragraphs.size(), paragraphs);
        QCOMPARE(parts.practice ? parts.practice->id : QString(), practice);
        QCOMPARE(parts.worksheet ? parts.worksheet->aim() : QString(), worksheet);
        QCOMPARE(parts.noContent, noContent);
    }

    // The screen hands out absolute addresses for the picture and the links.
    void addressesAreAbsolute() {
        ScriptedServer server;
        // Built, not written out: moc takes the "//" of an address in a raw string for a comment.
        const QJsonObject lesson{{u"id"_s, 1},
                                 {u"image"_s, u"/static/a.png"_s},
                                 {u"pdf"_s, u"/static/a.pdf"_s},
                                 {u"video"_s, QJsonObject{{u"url"_s, u"https://videos.example/v/1"_s}}}};
        server.reply(lessonPath(1), 200, QJsonDocument(QJsonObject{{u"lesson"_s, lesson}}).toJson());
        Screen screen(server, {1}, 0);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.pictureUrl(), server.base() + u"/static/a.png"_s);
        QCOMPARE(screen.steps.pdfUrl(), server.base() + u"/static/a.pdf"_s);
        QCOMPARE(screen.steps.videoUrl(), u"https://videos.example/v/1"_s);
    }

    // A lesson that cannot be loaded: the error text, no "Mark complete", and "Try again" loads
    // it again.
    void loadFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << 404 << QByteArray(R"({"error":"No such lesson."})")
                                 << u"No such lesson."_s;
        QTest::newRow("not a lesson")
            << 200 << QByteArray(R"({"lesson":"gone"})") << u"Something went wrong."_s;
    }
    void loadFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ScriptedServer server;
        server.reply(lessonPath(1), status, body);
        Screen screen(server, {1}, 0);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.phase(), LessonSteps::Phase::Error);
        QCOMPARE(screen.steps.errorText(), error);
        QVERIFY(!screen.steps.mainEnabled());
        screen.steps.complete();
        QVERIFY(!screen.steps.busy());

        serveLessons(server, 1);
        screen.steps.go(screen.steps.position());
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.phase(), LessonSteps::Phase::Lesson);
        QVERIFY(screen.steps.mainEnabled());
    }

    // Offline with nothing saved, the store's own message.
    void offlineWithNothingSaved() {
        ScriptedServer server;
        server.breakOff(lessonPath(1));
        Screen screen(server, {1}, 0);
        QVERIFY(screen.settled());
        QCOMPARE(screen.steps.phase(), LessonSteps::Phase::Error);
        QVERIFY(!screen.steps.errorText().isEmpty());
        QVERIFY(screen.steps.errorText() != u"Something went wrong."_s);
    }

    // Opening the practice tool logs it with the tool and the lesson, and says nothing, even
    // when the log cannot be sent.
    void practiceIsLogged() {
        ScriptedServer server;
        server.reply(lessonPath(4), 200,
                     R"({"lesson":{"id":4,"text":"T","practice":{"id":"bolo-drill","url":"/x"}}})");
        server.reply("/api/v1/learning/course/7/practice", 200, R"({"progress":{}})");
        Screen screen(server, {4}, 0);
        QVERIFY(screen.settled());
        QSignalSpy snacks(&screen.steps, &LessonSteps::snack);
        screen.steps.practiceOpened();
        QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 5000));
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent, json(R"({"minutes":0,"note":"","kind":"tool","tool":"bolo-drill","lesson_id":4})"));

        server.breakOff("/api/v1/learning/course/7/practice");
        screen.steps.practiceOpened();
        QVERIFY(
            QTest::qWaitFor([&] { return screen.device.learning->outbox().practice().size() == 1; }, 5000));
        QTest::qWait(50);
        QVERIFY(snacks.isEmpty());
    }

    // The text size: 0.8 to 1.8 in steps of 0.1, the same for every screen of the run.
    void textSizeBounds() {
        LessonText text{nullptr};
        QCOMPARE(text.textScale(), 1.0);
        QSignalSpy changes(&text, &LessonText::textScaleChanged);
        text.smaller();
        text.smaller();
        QCOMPARE(text.textScale(), 0.8);
        QVERIFY(!text.canShrink());
        text.smaller();
        QCOMPARE(text.textScale(), 0.8);
        QCOMPARE(changes.size(), 2);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(text.canGrow());
            text.larger();
        }
        QCOMPARE(text.textScale(), 1.8);
        QVERIFY(!text.canGrow());
        text.larger();
        QCOMPARE(text.tenths(), 18);
        QVERIFY(text.canShrink());
        text.reset();
    }
};

QTEST_GUILESS_MAIN(TestLessonSteps)
#include "tst_lesson_steps.moc"
