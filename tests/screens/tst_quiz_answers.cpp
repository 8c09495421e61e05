// The quiz screen's rules without a window, against a real loopback server: the texts of each
// state, what a submission sends, what its failures keep, and a retry.

#include "device.h"
#include "screens/quiz_answers.h"
#include "scripted_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Drives the quiz rules through whole round trips. Apart from the check of fixed texts, each test
// scripts a local server first and then builds a Screen, which signs in and starts loading the
// quiz at once. The test waits until loading has ended, calls the same methods a learner's taps
// would need, waits again for a submission to finish, and compares the state and texts left
// behind. Server and Screen are local to each test run, so no answer or request is carried from
// one row to the next.
const QByteArray kQuizPath = "/api/v1/learning/quiz/7";
const QByteArray kSubmitPath = "/api/v1/learning/quiz/7/submit";

// A quiz of `count` questions with ids 11, 12, ..., each with three options.
QByteArray quizReply(int count, bool passed = false) {
    // The third option is the number 3, not a text, so that reading options of mixed JSON types is
    // covered too. With a count of 10 the ids run from 11 to 20; a count of 0 gives an empty list.
    QJsonArray questions;
    for (int i = 0; i < count; ++i) {
        questions.append(QJsonObject{{u"id"_s, 11 + i},
                                     {u"text"_s, u"Question %1"_s.arg(i + 1)},
                                     {u"options"_s, QJsonArray{u"a"_s, u"b"_s, 3}}});
    }
    const QJsonObject quiz{
        {u"id"_s, 7}, {u"pass_pct"_s, 60}, {u"passed"_s, passed}, {u"questions"_s, questions}};
    return QJsonDocument(QJsonObject{{u"quiz"_s, quiz}}).toJson();
}

// Holds a signed-in device and the quiz rules that use it. The constructor starts the load, so the
// server's replies must be scripted before one is built.
struct Screen {
    explicit Screen(const QString &base) : device(base) {
        device.signIn();
        quiz.setLearning(device.learning.get());
        quiz.setQuizId(7);
        quiz.start();
    }
    // Runs the event loop until loading ends, and returns false after 5 seconds. An error ends
    // loading too, so callers still have to check the phase.
    bool settled() {
        return QTest::qWaitFor([this] { return quiz.phase() != QuizAnswers::Phase::Loading; }, 5000);
    }
    // Returns at once when nothing is being sent, so it only means something after a submission
    // has begun.
    bool idle() {
        return QTest::qWaitFor([this] { return !quiz.busy(); }, 5000);
    }
    // Declared before the quiz so that it is destroyed after it: the quiz is given a plain pointer
    // to the learning object this device owns.
    Device device;
    QuizAnswers quiz;
};
} // namespace

class TestQuizAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts() {
        QCOMPARE(QuizAnswers::submitLabelFor(8, 10), u"Submit (8 / 10)"_s);
        QCOMPARE(QuizAnswers::confirmTextFor(2), u"2 questions are not answered yet."_s);
        QCOMPARE(QuizAnswers::resultTextFor(true, 60), u"Passed — well done!"_s);
        QCOMPARE(QuizAnswers::resultTextFor(false, 60), u"Not passed yet. The pass mark is 60%."_s);
    }

    // 8 of 10 answered: the label counts them, the dialog names the 2 left, and only the 8
    // are sent; the service's 72.6 shows as 72, its verdict as given.
    void submitsOnlyTheAnsweredQuestions() {
        ScriptedServer server;
        server.reply(kQuizPath, 200, quizReply(10, true));
        server.reply(kSubmitPath, 200, R"({"score":72.6,"passed":true})");
        Screen screen(server.base());
        QVERIFY(screen.settled());
        QCOMPARE(screen.quiz.phase(), QuizAnswers::Phase::Questions);
        QCOMPARE(screen.quiz.passMarkText(), u"Pass mark: 60%"_s);
        QVERIFY(screen.quiz.alreadyPassed());
        QCOMPARE(screen.quiz.questions().size(), 10);
        // The number 3 from the reply comes out as the text "3".
        QCOMPARE(screen.quiz.questions().at(0).value<QuizQuestion>().options,
                 (QStringList{u"a"_s, u"b"_s, u"3"_s}));
        QCOMPARE(screen.quiz.submitLabel(), u"Submit (0 / 10)"_s);

        // Answers ids 11 to 18, which leaves 19 and 20 open.
        for (int i = 0; i < 8; ++i) {
            screen.quiz.choose(11 + i, 0);
        }
        screen.quiz.choose(11, 2); // changed, still one answer
        QCOMPARE(screen.quiz.submitLabel(), u"Submit (8 / 10)"_s);
        QCOMPARE(screen.quiz.confirmText(), u"2 questions are not answered yet."_s);
        QCOMPARE(screen.quiz.answerOf(11), 2);
        // -1 stands for no answer, as 0 is a valid option position.
        QCOMPARE(screen.quiz.answerOf(19), -1);

        screen.quiz.submit();
        // Checked before any waiting, since the busy state must be set by the time submit returns;
        // meanwhile a second submission is barred.
        QVERIFY(screen.quiz.busy());
        QVERIFY(!screen.quiz.canSubmit());
        QVERIFY(screen.idle());
        // Answers travel as an object keyed by the question id as text, with the chosen option's
        // position as the value.
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent.value(u"answers"_s).toObject().size(), 8);
        QCOMPARE(sent.value(u"answers"_s).toObject().value(u"11"_s).toInt(), 2);
        QVERIFY(!sent.value(u"answers"_s).toObject().contains(u"19"_s));
        QCOMPARE(screen.quiz.phase(), QuizAnswers::Phase::Result);
        QCOMPARE(screen.quiz.score(), 72);
        QVERIFY(screen.quiz.passed());

        // Try again: the same questions, none answered, nothing fetched again.
        const qsizetype asked = server.requests().size();
        screen.quiz.retry();
        QCOMPARE(screen.quiz.phase(), QuizAnswers::Phase::Questions);
        QCOMPARE(screen.quiz.submitLabel(), u"Submit (0 / 10)"_s);
        QVERIFY(screen.quiz.alreadyPassed());
        QCOMPARE(server.requests().size(), asked);
    }

    // A failed submission keeps every answer and says why: the service's message, an empty
    // refusal as a failure, the network gone as the internet text.
    void failedSubmissionKeepsTheAnswers_data() {
        // Status 0 is no HTTP status: it marks the rows where the connection is broken off instead
        // of answered.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("refused") << 409 << QByteArray(R"({"error":"This quiz is closed."})")
                                 << u"This quiz is closed."_s;
        QTest::newRow("refused without a message")
            << 400 << QByteArray(R"({"error":""})") << u"Something went wrong."_s;
        QTest::newRow("no network")
            << 0 << QByteArray()
            << u"You need the internet to submit a quiz. Your answers are kept here — try again."_s;
    }
    void failedSubmissionKeepsTheAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        ScriptedServer server;
        server.reply(kQuizPath, 200, quizReply(2));
        if (status == 0) {
            server.breakOff(kSubmitPath);
        } else {
            server.reply(kSubmitPath, status, body);
        }
        Screen screen(server.base());
        QVERIFY(screen.settled());
        screen.quiz.choose(11, 1);
        screen.quiz.choose(12, 0);
        // Attached just before submitting, so the single message counted below belongs to the
        // failed submission.
        QSignalSpy snacks(&screen.quiz, &QuizAnswers::snack);
        screen.quiz.submit();
        QVERIFY(screen.idle());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), snack);
        QCOMPARE(screen.quiz.phase(), QuizAnswers::Phase::Questions);
        QCOMPARE(screen.quiz.answerOf(11), 1);
        QCOMPARE(screen.quiz.answerOf(12), 0);
        // With the failure over, the same answers can be sent again.
        QVERIFY(screen.quiz.canSubmit());
    }

    // Having nothing left unanswered is not enough: 0 of 0 must still bar submitting.
    void quizWithoutQuestionsCannotBeSubmitted() {
        ScriptedServer server;
        server.reply(kQuizPath, 200, quizReply(0));
        Screen screen(server.base());
        QVERIFY(screen.settled());
        QCOMPARE(screen.quiz.submitLabel(), u"Submit (0 / 0)"_s);
        QVERIFY(!screen.quiz.canSubmit());
    }

    // The error face: the service's message, the store's offline text, else a failure.
    void loadFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 404 << QByteArray(R"({"error":"Quiz not found."})")
                                 << u"Quiz not found."_s;
        QTest::newRow("never saved, offline")
            << 0 << QByteArray() << u"You are offline and this has not been saved on this device yet."_s;
        // A success status does not help when "quiz" holds a list instead of an object; it ends as
        // an error like the others.
        QTest::newRow("not a quiz") << 200 << QByteArray(R"({"quiz":[1,2]})") << u"Something went wrong."_s;
    }
    void loadFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        ScriptedServer server;
        if (status == 0) {
            server.breakOff(kQuizPath);
        } else {
            server.reply(kQuizPath, status, body);
        }
        Screen screen(server.base());
        QVERIFY(screen.settled());
        QCOMPARE(screen.quiz.phase(), QuizAnswers::Phase::Error);
        QCOMPARE(screen.quiz.errorText(), text);
    }
};

// Runs without a GUI application, but still with the core event loop that the network replies and
// the waits depend on.
QTEST_GUILESS_MAIN(TestQuizAnswers)
#include "tst_quiz_answers.moc"
