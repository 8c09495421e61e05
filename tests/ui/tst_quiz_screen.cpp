// The quiz screen in the real app, pushed on a page stack over the signed-in frame, against a
// scripted server: choosing by mouse and by keyboard, the question about unanswered ones, the
// result and a retry, a submission that fails keeping the answers, and leaving.

#include "scripted_server.h"
#include "ui_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>

namespace {
// The 7 in both paths must match the quizId that kStack hands to the screen, or the scripted
// replies are never asked for.
const QByteArray kQuizPath = "/api/v1/learning/quiz/7";
const QByteArray kSubmitPath = "/api/v1/learning/quiz/7/submit";

// The empty initial item keeps the stack at depth 1 beneath the quiz, which is what the Escape
// check counts back to. C++ calls open() by name, so renaming it here breaks the callers without a
// compile error.
const char *kStack = R"(
import QtQuick
import QtQuick.Controls
StackView {
    objectName: "stack"
    initialItem: Item {}
    function open() {
        push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/QuizScreen.qml"), { quizId: 7, title: "Grammar" })
    }
})";

// Three questions, ids 11 to 13, with three options each. The tests address the choices as one
// flat list, question * 3 + option, so index 5 is the last option of question 12.
QByteArray quizReply() {
    QJsonArray questions;
    for (int i = 0; i < 3; ++i) {
        questions.append(QJsonObject{{u"id"_s, 11 + i},
                                     {u"text"_s, u"Question %1"_s.arg(i + 1)},
                                     {u"options"_s, QJsonArray{u"first"_s, u"second"_s, u"third"_s}}});
    }
    const QJsonObject quiz{{u"id"_s, 7}, {u"pass_pct"_s, 60}, {u"questions"_s, questions}};
    return QJsonDocument(QJsonObject{{u"quiz"_s, quiz}}).toJson();
}

struct QuizApp : UiApp {
    explicit QuizApp(const QString &base) : UiApp(base, u"token"_s) {
        QQmlComponent component(&engine);
        component.setData(kStack, QUrl(u"qrc:/test/Stack.qml"_s));
        stack = qobject_cast<QQuickItem *>(component.create());
        // The two parents do different jobs: the QObject parent makes the window delete the stack,
        // the visual parent gets it drawn and clicked.
        stack->setParent(window);
        stack->setParentItem(window->contentItem());
        // Raises the stack above the signed-in frame, its sibling in the content item, so that
        // clicks land on the quiz.
        stack->setZ(1000);
    }
    // Returns false as soon as one stage times out. The order matters: the window is shown, sized
    // and active, and learning is ready, before the page is pushed.
    bool open() {
        if (!shown()) {
            return false;
        }
        // Tall enough for the three questions and the submit button without scrolling.
        resize(1000, 1000);
        // Nothing anchors the stack, so it takes its size here, after the resize, and would not
        // follow a later one.
        stack->setSize(window->contentItem()->size());
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window) ||
            !QTest::qWaitFor([this] { return learning->ready(); }, 5000)) {
            return false;
        }
        QMetaObject::invokeMethod(stack, "open");
        // The empty initial item already makes screen() non-null, so the submit button is the sign
        // that the quiz has loaded. Waiting for busy to clear keeps clicks off items still moving
        // in the push transition.
        return QTest::qWaitFor(
                   [this] {
                       return screen() && !stack->property("busy").toBool() && item(u"submitButton"_s);
                   },
                   10000) &&
               frame();
    }
    QQuickItem *screen() const { return stack->property("currentItem").value<QQuickItem *>(); }
    // Null means no shown item of that name, or more than one.
    QQuickItem *item(const QString &name) const {
        const QList<QQuickItem *> found = shownItems(stack, name);
        return found.size() == 1 ? found.first() : nullptr;
    }
    QList<QQuickItem *> choices() const { return shownItems(stack, u"choice"_s); }
    // A missing item yields a marker with its name, so a failed comparison says what was absent
    // instead of showing an empty string.
    QString text(const QString &name) const {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : u"<none: %1>"_s.arg(name);
    }
    QObject *dialog() const { return window->findChild<QObject *>(u"confirmDialog"_s); }
    // Empty unless the bar is open, so text left in a closed bar cannot match.
    QString snack() const {
        QObject *bar = window->findChild<QObject *>(u"quizSnackBar"_s);
        return bar && bar->property("opened").toBool() ? bar->property("text").toString() : QString();
    }
    // Counts by path alone, whatever the method or the reply.
    int submissions(const ScriptedServer &server) const {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [](const auto &r) { return r.path == kSubmitPath; }));
    }
    // The dialog's buttons live in the overlay, outside the stack.
    void pressInDialog(const QString &name) { click(window->findChild<QQuickItem *>(name)); }

    QQuickItem *stack = nullptr;
};
} // namespace

class TestQuizScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two of three chosen: the dialog asks about the third, "Back" sends nothing and keeps
    // the answers; "Submit" sends the two; the result replaces the questions until a retry.
    void unansweredQuestionsAreConfirmed() {
        ScriptedServer server;
        server.reply(kQuizPath, 200, quizReply());
        server.reply(kSubmitPath, 200, R"({"score":66.7,"passed":true})");
        QuizApp app(server.base());
        QVERIFY(app.open());
        QCOMPARE(app.text(u"passMark"_s), u"Pass mark: 60%"_s);
        QVERIFY(!app.item(u"alreadyPassed"_s));
        QCOMPARE(app.choices().size(), 9);
        // Index 1 is question 11's second option and index 0 its first; index 5 belongs to
        // question 12. Three clicks therefore leave two answers.
        app.click(app.choices().at(1));
        app.click(app.choices().at(0)); // changed: still one answer for question 1
        app.click(app.choices().at(5));
        QTRY_COMPARE(app.text(u"submitButton"_s), u"Submit (2 / 3)"_s);
        QVERIFY(app.choices().at(0)->property("checked").toBool());
        QVERIFY(!app.choices().at(1)->property("checked").toBool());

        app.click(app.item(u"submitButton"_s));
        QTRY_VERIFY(app.dialog()->property("opened").toBool());
        QObject *confirmText = app.window->findChild<QObject *>(u"confirmText"_s);
        QVERIFY(confirmText);
        QCOMPARE(confirmText->property("text").toString(), u"1 questions are not answered yet."_s);
        app.pressInDialog(u"confirmBackButton"_s);
        // A popup stays visible until its exit transition ends, so this wait frees the submit
        // button for the next click.
        QTRY_VERIFY(!app.dialog()->property("visible").toBool());
        QCOMPARE(app.submissions(server), 0);
        QCOMPARE(app.text(u"submitButton"_s), u"Submit (2 / 3)"_s);

        app.click(app.item(u"submitButton"_s));
        QTRY_VERIFY(app.dialog()->property("opened").toBool());
        app.pressInDialog(u"confirmSubmitButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app.item(u"resultPanel"_s), 5000);
        QCOMPARE(app.submissions(server), 1);
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        // Keys are question ids as strings, values are zero-based option indexes. The unanswered
        // question 13 is left out altogether.
        QCOMPARE(sent.value(u"answers"_s).toObject(), (QJsonObject{{u"11"_s, 0}, {u"12"_s, 2}}));
        // The fraction is dropped, not rounded: 66.7 shows as 66%, where rounding would give 67%.
        QCOMPARE(app.text(u"resultScore"_s), u"66%"_s);
        QCOMPARE(app.text(u"resultText"_s), u"Passed — well done!"_s);

        // The dialog's modal shade goes with its closing transition; until then it takes clicks.
        QTRY_VERIFY(!app.dialog()->property("visible").toBool());
        app.click(app.item(u"tryAgainButton"_s));
        QTRY_VERIFY(app.item(u"submitButton"_s));
        QCOMPARE(app.text(u"submitButton"_s), u"Submit (0 / 3)"_s);
        const QList<QQuickItem *> choices = app.choices();
        // Without this count, none_of would also pass on an empty list.
        QCOMPARE(choices.size(), 9);
        QVERIFY(std::none_of(choices.begin(), choices.end(),
                             [](QQuickItem *c) { return c->property("checked").toBool(); }));
    }

    // Every question answered by keyboard (Tab into a question, arrows along its choices,
    // Space to choose) submits without a question; the service gone keeps the answers.
    void keyboardAndAFailedSubmission() {
        ScriptedServer server;
        server.reply(kQuizPath, 200, quizReply());
        server.breakOff(kSubmitPath);
        QuizApp app(server.base());
        QVERIFY(app.open());
        for (int question = 0; question < 3; ++question) {
            app.choices().at(question * 3)->forceActiveFocus(Qt::TabFocusReason);
            app.key(Qt::Key_Down);
            // Space acts on the focused choice, so the focus must have reached the second option
            // first.
            QTRY_VERIFY(app.choices().at(question * 3 + 1)->hasActiveFocus());
            app.key(Qt::Key_Space);
        }
        QTRY_COMPARE(app.text(u"submitButton"_s), u"Submit (3 / 3)"_s);
        app.click(app.item(u"submitButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            app.snack(), u"You need the internet to submit a quiz. Your answers are kept here — try again."_s,
            5000);
        // With 3 of 3 answered there is nothing to confirm, so the dialog stays away.
        QVERIFY(!app.dialog()->property("visible").toBool());
        QTRY_VERIFY(app.item(u"submitButton"_s)->isEnabled());
        QCOMPARE(app.text(u"submitButton"_s), u"Submit (3 / 3)"_s);
        // Index 4 is question 12's second option, chosen with Space before the failure.
        QVERIFY(app.choices().at(4)->property("checked").toBool());

        // Escape leaves.
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.stack->property("depth").toInt(), 1);
    }

    // Repeats the steps of open() by hand, because open() waits for a submit button and would time
    // out on a quiz that fails to load.
    void quizThatCannotLoadSaysWhy() {
        ScriptedServer server;
        server.reply(kQuizPath, 404, R"({"error":"Quiz not found."})");
        QuizApp app(server.base());
        QVERIFY(app.shown());
        app.stack->setSize(app.window->contentItem()->size());
        QVERIFY(QTest::qWaitFor([&] { return app.learning->ready(); }, 5000));
        QMetaObject::invokeMethod(app.stack, "open");
        QTRY_VERIFY_WITH_TIMEOUT(app.item(u"quizError"_s), 5000);
        QCOMPARE(app.text(u"quizError"_s), u"Quiz not found."_s);
        QVERIFY(!app.item(u"tryAgainButton"_s));
    }
};

QTEST_MAIN(TestQuizScreen)
#include "tst_quiz_screen.moc"
