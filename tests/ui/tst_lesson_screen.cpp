// The lesson screen in the real app, pushed on a page stack over the signed-in frame, against
// the demo service and scripted servers: where it starts, stepping through the lessons, marking
// complete online, offline and refused, a completion that answers after the learner moved on,
// the blocks of a lesson in order, the text size, and the keys.

#include "demo_service.h"
#include "screens/lesson_steps.h"
#include "screens/lesson_text.h"
#include "scripted_server.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kOffline = u"Saved on this device — it will be sent when you are back online."_s;

// A page stack over the app, as the signed-in frame's: a stand-in for the course screen, and
// open() to push the lesson screen by address.
const char *kStack = R"(
import QtQuick
import QtQuick.Controls
StackView {
    objectName: "stack"
    initialItem: Item {}
    focus: true
    // As the signed-in frame does: the page pushed takes the keyboard focus.
    function open(courseId, lessonIds, index) {
        push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/LessonScreen.qml"),
             { courseId: courseId, lessonIds: lessonIds, index: index })
        currentItem.forceActiveFocus()
    }
})";

// The app signed in, with a page stack on top of it.
struct LessonApp : UiApp {
    explicit LessonApp(const QString &base) : UiApp(base, kToken) {
        QQmlComponent component(&engine);
        component.setData(kStack, QUrl(u"qrc:/test/Stack.qml"_s));
        stack = qobject_cast<QQuickItem *>(component.create());
        if (!stack) {
            qWarning() << component.errors();
            return;
        }
        stack->setParent(window);
        stack->setParentItem(window->contentItem());
        stack->setZ(1000);
    }
    void resize(int w, int h) {
        UiApp::resize(w, h);
        stack->setSize(QSizeF(w, h));
    }
    // Shown and active (shortcuts go to the active window), with the store restored.
    bool ready() {
        if (!stack || !shown()) {
            return false;
        }
        stack->setSize(window->contentItem()->size());
        window->requestActivate();
        return QTest::qWaitForWindowActive(window) &&
               QTest::qWaitFor([this] { return learning->ready(); }, 5000);
    }

    // Pushes the lesson screen and waits until its first lesson has settled.
    bool open(QList<int> ids, int index, int courseId = 101) {
        QVariantList list;
        for (int id : ids) {
            list << id;
        }
        QMetaObject::invokeMethod(stack, "open", Q_ARG(QVariant, courseId), Q_ARG(QVariant, list),
                                  Q_ARG(QVariant, index));
        return settled();
    }
    QQuickItem *screen() const { return stack->property("currentItem").value<QQuickItem *>(); }
    QObject *steps() const { return screen()->property("steps").value<QObject *>(); }
    LessonSteps::Phase phase() const { return steps()->property("phase").value<LessonSteps::Phase>(); }
    bool settled() {
        return QTest::qWaitFor(
                   [this] {
                       return screen() && !stack->property("busy").toBool() &&
                              phase() != LessonSteps::Phase::Loading;
                   },
                   10000) &&
               frame();
    }
    int depth() const { return stack->property("depth").toInt(); }

    QQuickItem *item(const QString &name) const {
        const QList<QQuickItem *> found = shownItems(screen(), name);
        return found.size() == 1 ? found.first() : nullptr;
    }
    QString text(const QString &name) const {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : u"<none: %1>"_s.arg(name);
    }
    bool enabled(const QString &name) const {
        QQuickItem *i = item(name);
        return i && i->isEnabled();
    }
    void press(const QString &name) { click(item(name)); }
    QString title() const { return text(u"lessonBarTitle"_s); }
    // The main button's text, whichever of its two faces shows.
    QString mainButton() const {
        QQuickItem *i = item(u"completeButton"_s);
        return i ? i->property("text").toString() : text(u"doneButton"_s);
    }
    // The snack bar's text while it is open.
    QString snack() const {
        QObject *bar = window->findChild<QObject *>(u"lessonSnackBar"_s);
        return bar && bar->property("opened").toBool() ? bar->property("text").toString() : QString();
    }
    qreal paragraphSize() const {
        const QList<QQuickItem *> found = shownItems(screen(), u"paragraph"_s);
        return found.isEmpty() ? -1 : found.first()->property("font").value<QFont>().pixelSize();
    }
    void keys(QKeyCombination combination) {
        QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
    }

    QQuickItem *stack = nullptr;
};

QByteArray lessonReply(int id, const QByteArray &fields = {}) {
    return R"({"lesson":{"id":)" + QByteArray::number(id) + R"(,"title":"Lesson number )" +
           QByteArray::number(id) + R"(","text":"Read this.\n\nThen this.")" + fields + "}}";
}

// A service with lessons 1 to `count` and the learner's record.
void serve(ScriptedServer &server, int count) {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    for (int id = 1; id <= count; ++id) {
        server.reply("/api/v1/learning/lesson/" + QByteArray::number(id), 200, lessonReply(id));
    }
}
} // namespace

class TestLessonScreen : public QObject {
    Q_OBJECT

    DemoService m_service; // for the tests that change nothing on it

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }

    // Opened with -1, the first lesson, then on through the sequence: Previous and Next as far
    // as they go, and back down again.
    void stepsThroughTheSequence() {
        LessonApp app(m_service.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1005, 1006, 1007}, -1));
        QCOMPARE(app.title(), u"Lesson 1 / 3"_s);
        QCOMPARE(app.text(u"lessonTitle"_s), u"Small talk at work: weather, cricket and weekend plans"_s);
        QVERIFY(!app.enabled(u"previousButton"_s));
        QVERIFY(app.enabled(u"nextButton"_s));
        QCOMPARE(app.mainButton(), u"Mark complete"_s);

        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 2 / 3"_s);
        QVERIFY(app.enabled(u"previousButton"_s));
        QVERIFY(app.enabled(u"nextButton"_s));
        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 3 / 3"_s);
        QVERIFY(app.enabled(u"previousButton"_s));
        QVERIFY(!app.enabled(u"nextButton"_s));
        app.press(u"previousButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 2 / 3"_s);
        QCOMPARE(app.text(u"lessonTitle"_s), u"Polite requests: could, would and may"_s);
    }

    // Lesson 2 of 5 marked complete online: "Lesson complete." and on to lesson 3, whose
    // "Mark complete" is ready again. The content is back at its top.
    void markCompleteOnlineMovesOn() {
        DemoService service;
        QVERIFY(service.start());
        LessonApp app(service.base());
        QVERIFY(app.ready());
        app.resize(420, 500);
        QVERIFY(app.open({1004, 1005, 1006, 1007, 1010}, 1));
        QCOMPARE(app.title(), u"Lesson 2 / 5"_s);
        QQuickItem *content = app.item(u"lessonContent"_s);
        QVERIFY(content);
        content->setProperty("contentY", 200);
        app.press(u"completeButton"_s);
        QTRY_COMPARE(app.snack(), u"Lesson complete."_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 3 / 5"_s);
        QCOMPARE(app.mainButton(), u"Mark complete"_s);
        QVERIFY(app.enabled(u"completeButton"_s));
        QCOMPARE(content->property("contentY").toReal(), 0.0);
        // The service has it: back on lesson 2, it is done.
        app.press(u"previousButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.mainButton(), u"Done — next lesson"_s);
    }

    // The last lesson, without a connection: the offline snack bar, no move, the banner counts
    // it, and "Done — back to the course" closes the screen.
    void offlineOnTheLastLessonStays() {
        DemoService service;
        QVERIFY(service.start());
        LessonApp app(service.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1005, 1006, 1007}, 2));
        service.stop();
        app.press(u"completeButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app.snack(), kOffline, 10000);
        QCOMPARE(app.title(), u"Lesson 3 / 3"_s);
        QCOMPARE(app.mainButton(), u"Done — back to the course"_s);
        QCOMPARE(app.learning->outbox().done(), QList<int>{1007});
        QTRY_VERIFY(app.text(u"offlineMessage"_s).contains(u"1 lesson will be sent"_s));
        QCOMPARE(app.depth(), 2);
        app.press(u"doneButton"_s);
        QTRY_COMPARE(app.depth(), 1);
    }

    // Lessons the learner finished before: "Done — next lesson", and on the last one "Done —
    // back to the course".
    void doneLessonsOfferTheWayOn() {
        LessonApp app(m_service.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1003, 1004}, 0));
        QCOMPARE(app.mainButton(), u"Done — next lesson"_s);
        QVERIFY(!app.item(u"completeButton"_s));
        app.press(u"doneButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 2 / 2"_s);
        QCOMPARE(app.mainButton(), u"Done — back to the course"_s);
    }

    // Refused as locked: the snack bar says so, and "Mark complete" stays.
    void lockedCompletionStays() {
        ScriptedServer server;
        serve(server, 2);
        server.reply("/api/v1/learning/lesson/1/complete", 403,
                     R"({"error":"Upgrade to open this lesson."})");
        LessonApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1, 2}, 0));
        app.press(u"completeButton"_s);
        QTRY_COMPARE(app.snack(), u"This lesson is locked."_s);
        QTRY_VERIFY(app.enabled(u"completeButton"_s));
        QCOMPARE(app.mainButton(), u"Mark complete"_s);
        QCOMPARE(app.title(), u"Lesson 1 / 2"_s);
    }

    // A completion still out when the learner presses Next twice: its snack bar shows, but
    // lesson 3 is neither marked nor left.
    void lateCompletionStaysWithItsLesson() {
        ScriptedServer server;
        serve(server, 4);
        server.reply("/api/v1/learning/lesson/1/complete", 200, "{}");
        server.delay("/api/v1/learning/lesson/1/complete", 1000);
        LessonApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1, 2, 3, 4}, 0));
        app.press(u"completeButton"_s);
        QTRY_VERIFY(app.item(u"completeButton"_s)->property("busy").toBool());
        QVERIFY(app.enabled(u"nextButton"_s));
        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 3 / 4"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app.snack(), u"Lesson complete."_s, 5000);
        QCOMPARE(app.title(), u"Lesson 3 / 4"_s);
        QCOMPARE(app.mainButton(), u"Mark complete"_s);
        QTRY_VERIFY(app.enabled(u"completeButton"_s));
    }

    // A lesson's blocks, in order; the links open their absolute addresses; the practice tool
    // logs practice; the picture zooms. A lesson with a worksheet and nothing else says it has
    // no content yet.
    void blocksInOrder() {
        ScriptedServer server;
        serve(server, 0);
        server.reply("/api/v1/learning/lesson/1", 200,
                     lessonReply(1, R"(,"minutes":9,"image":"/static/p.svg","video":{"url":"/static/v.mp4"},
                         "pdf":"/static/a.pdf","practice":{"id":"drill","label":"Speak","url":"/static/apps/bolo/"},
                         "worksheet":{"en":{"aim":"Say it well.","questions":[{},{}]}})"));
        server.reply(
            "/api/v1/learning/lesson/2", 200,
            R"({"lesson":{"id":2,"title":"Only a worksheet","worksheet":{"en":{"aim":"A","questions":[{}]}}}})");
        server.reply(
            "/static/p.svg",
            ScriptedServer::Reply{
                200,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#B6F23D"/></svg>)",
                "image/svg+xml"});
        server.reply("/api/v1/learning/course/101/practice", 200, R"({"progress":{}})");
        LessonApp app(server.base());
        Pictures::forgetMemory();
        QVERIFY(app.ready());
        app.resize(1280, 1600);
        QVERIFY(app.open({1, 2}, 0));
        QTRY_COMPARE(app.item(u"lessonPicture"_s)->property("phase").toString(), u"ready"_s);
        QCOMPARE(app.text(u"lessonMinutes"_s), u"9 min"_s);
        const QStringList order = {u"lessonTitle"_s,  u"lessonMinutes"_s, u"pictureViewer"_s,
                                   u"videoPanel"_s,   u"pdfPanel"_s,      u"paragraph"_s,
                                   u"practiceCard"_s, u"worksheetCard"_s};
        qreal above = -1;
        for (const QString &name : order) {
            const QList<QQuickItem *> items = shownItems(app.screen(), name);
            QVERIFY2(!items.isEmpty(), qPrintable(name));
            const qreal y = items.first()->mapToScene({0, 0}).y();
            QVERIFY2(y > above, qPrintable(name));
            above = items.last()->mapToScene({0, 0}).y();
        }
        QStringList paragraphs;
        for (QQuickItem *p : shownItems(app.screen(), u"paragraph"_s)) {
            paragraphs << p->property("plain").toString();
        }
        QCOMPARE(paragraphs, QStringList({u"Read this."_s, u"Then this."_s}));
        QVERIFY(!app.item(u"noContent"_s));
        // No more than 820 wide, centred.
        QQuickItem *title = app.item(u"lessonTitle"_s);
        QCOMPARE(title->width(), 820.0);
        QCOMPARE(title->mapToScene({0, 0}).x(), (1280 - 820) / 2.0);

        app.click(shownItems(app.item(u"videoPanel"_s), u"linkButton"_s).value(0));
        app.click(shownItems(app.item(u"pdfPanel"_s), u"linkButton"_s).value(0));
        app.press(u"practiceButton"_s);
        QTRY_COMPARE(app.launcher.opened,
                     QStringList({server.base() + u"/static/v.mp4"_s, server.base() + u"/static/a.pdf"_s,
                                  server.base() + u"/static/apps/bolo/"_s}));
        QTRY_VERIFY(std::any_of(server.requests().begin(), server.requests().end(), [](const auto &r) {
            return r.path == "/api/v1/learning/course/101/practice" &&
                   QJsonDocument::fromJson(r.body).object().value(u"tool"_s).toString() == u"drill"_s;
        }));

        // The picture: Ctrl and the wheel zoom it around the pointer (the plain wheel is the
        // page's), a double click shows it whole, and the keys do the same.
        QQuickItem *viewer = app.item(u"pictureViewer"_s);
        const QPointF centre = viewer->mapToScene({viewer->width() / 2, viewer->height() / 2});
        const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(centre, app.window->mapToGlobal(centre), {}, {0, 240}, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(app.window, &event);
        };
        wheel(Qt::NoModifier);
        QCOMPARE(viewer->property("zoom").toReal(), 1.0);
        wheel(Qt::ControlModifier);
        QTRY_VERIFY(viewer->property("zoom").toReal() > 1.3);
        QVERIFY(viewer->property("panX").toReal() < 0); // it grew around the pointer, not the corner
        QTest::mouseDClick(app.window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(viewer->property("zoom").toReal(), 1.0);
        viewer->forceActiveFocus();
        app.key(Qt::Key_Plus);
        QCOMPARE(viewer->property("zoom").toReal(), 1.25);
        app.key(Qt::Key_0);
        QCOMPARE(viewer->property("zoom").toReal(), 1.0);

        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        QQuickItem *card = app.item(u"worksheetCard"_s);
        QQuickItem *empty = app.item(u"noContent"_s);
        QVERIFY(card && empty);
        QVERIFY(empty->mapToScene({0, 0}).y() > card->mapToScene({0, 0}).y());
        QCOMPARE(app.text(u"emptyText"_s), u"No content added to this lesson yet."_s);
        QVERIFY(!app.item(u"paragraph"_s));
        QVERIFY(!app.item(u"pictureViewer"_s));
    }

    // A lesson that cannot be loaded shows why, with "Try again"; "Mark complete" waits.
    void failedLoadTriesAgain() {
        ScriptedServer server;
        serve(server, 0);
        server.reply("/api/v1/learning/lesson/1", 404, R"({"error":"This lesson was removed."})");
        LessonApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1}, 0));
        QCOMPARE(app.text(u"emptyText"_s), u"This lesson was removed."_s);
        QVERIFY(!app.enabled(u"completeButton"_s));
        server.reply("/api/v1/learning/lesson/1", 200, lessonReply(1));
        app.press(u"tryAgainButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.text(u"lessonTitle"_s), u"Lesson number 1"_s);
        QVERIFY(app.enabled(u"completeButton"_s));
    }

    // Smaller text down to 0.8, larger up to 1.8, each button disabled at its end; the size
    // stays for the next lesson and for the next lesson screen.
    void textSizeBoundsAndPersistence() {
        LessonApp app(m_service.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1005, 1006}, 0));
        QCOMPARE(app.paragraphSize(), 16.0);
        int presses = 0;
        while (app.enabled(u"smallerButton"_s) && presses < 30) {
            app.press(u"smallerButton"_s);
            ++presses;
        }
        QCOMPARE(presses, 2);
        QCOMPARE(app.paragraphSize(), 13.0); // 16 × 0.8, rounded
        presses = 0;
        while (app.enabled(u"largerButton"_s) && presses < 30) {
            app.press(u"largerButton"_s);
            ++presses;
        }
        QCOMPARE(presses, 10);
        QVERIFY(app.enabled(u"smallerButton"_s));
        QCOMPARE(app.paragraphSize(), 29.0); // 16 × 1.8, rounded
        QCOMPARE(app.item(u"lessonTitle"_s)->property("font").value<QFont>().pixelSize(), 38); // 21 × 1.8

        app.press(u"nextButton"_s);
        QVERIFY(app.settled());
        QCOMPARE(app.paragraphSize(), 29.0);
        app.press(u"backButton"_s);
        QTRY_COMPARE(app.depth(), 1);
        QVERIFY(app.open({1006}, 0));
        QCOMPARE(app.paragraphSize(), 29.0);
        QVERIFY(!app.enabled(u"largerButton"_s));
    }

    // The keys: Alt+Right / Alt+Left step, Ctrl+Plus / Ctrl+Minus size the text, Escape
    // leaves, Ctrl+Enter marks complete.
    void keys() {
        ScriptedServer server;
        serve(server, 3);
        server.reply("/api/v1/learning/lesson/2/complete", 200, "{}");
        LessonApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({1, 2, 3}, 0));
        app.keys(Qt::AltModifier | Qt::Key_Right);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 2 / 3"_s);
        app.keys(Qt::AltModifier | Qt::Key_Left);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 1 / 3"_s);
        // Nothing before the first: Alt+Left leaves, as Back does.
        app.keys(Qt::AltModifier | Qt::Key_Left);
        QTRY_COMPARE(app.depth(), 1);
        QVERIFY(app.open({1, 2, 3}, 1));

        app.keys(Qt::ControlModifier | Qt::Key_Plus);
        QCOMPARE(app.lessonText.tenths(), 11);
        app.keys(Qt::ControlModifier | Qt::Key_Minus);
        app.keys(Qt::ControlModifier | Qt::Key_Minus);
        QCOMPARE(app.lessonText.tenths(), 9);
        QCOMPARE(app.paragraphSize(), 14.0);

        app.keys(QKeyCombination(Qt::Key_Escape));
        QTRY_COMPARE(app.depth(), 1);

        QVERIFY(app.open({1, 2, 3}, 1));
        // The shortcut is on once the button is (the lesson read, the page active).
        QTRY_VERIFY(app.enabled(u"completeButton"_s));
        // Shortcuts go to the active window; a test running beside this one may have taken it.
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.keys(Qt::ControlModifier | Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.snack(), u"Lesson complete."_s, 10000);
        QVERIFY(app.settled());
        QCOMPARE(app.title(), u"Lesson 3 / 3"_s);
    }

    // With no lessons to open, an empty state and nothing else.
    void noLessons() {
        LessonApp app(m_service.base());
        QVERIFY(app.ready());
        QVERIFY(app.open({}, -1));
        QCOMPARE(app.text(u"emptyText"_s), u"This course has no lessons to open yet."_s);
        QVERIFY(!app.item(u"navigationRow"_s));
        QVERIFY(!app.item(u"lessonContent"_s));
        QVERIFY(!app.item(u"largerButton"_s));
        app.press(u"backButton"_s);
        QTRY_COMPARE(app.depth(), 1);
    }
};

QTEST_MAIN(TestLessonScreen)
#include "tst_lesson_screen.moc"
