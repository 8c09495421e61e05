/*
 * Drives the coursework calls of Learning against a scripted service or a dead port, and checks
 * the result or exception together with the requests received and the answers left queued on the
 * device. A test scripts its replies, builds a Device on that base, signs in, seeds cached or
 * queued data where needed, and only then makes the call. The Device holds the preferences and
 * credentials, so a second Learning built over it shows what really reached the disk. Several
 * tests start a task, change something while its request is out, and await it afterwards; that
 * order is what they test.
 */
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Connections to this port are refused, so a request ends without any HTTP status, which the store
// treats as being offline.
QString deadBase() {
    return u"http://127.0.0.1:"_s + QString::number(closedPort());
}

// A body that is not a JSON object reads as an empty object, so a bad request shows up as a failed
// comparison rather than a crash.
QJsonObject bodyOf(const ScriptedServer::Request &r) {
    return QJsonDocument::fromJson(r.body).object();
}

// Awaits the task and hands back its ApiException, so a test can compare status and message.
// Returning by value keeps only the ApiException part of a derived exception. A task that succeeds
// gives status -1, which no test expects, so a missing failure is caught by the status comparison;
// exceptions of unrelated types pass through.
template <typename T> ApiException failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return ApiException(-1, u"no exception"_s);
}

// Finds the first request whose recorded path equals `path` in full, query string included, or -1
// when there is none.
qsizetype indexOf(const ScriptedServer &server, const QByteArray &path) {
    const auto &requests = server.requests();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests[i].path == path) {
            return i;
        }
    }
    return -1;
}

QJsonObject sheet(const char *answer) {
    return QJsonObject{{u"1"_s, QString::fromLatin1(answer)}};
}

// The same shape serves twice: as a queue entry in `wsPending()` and as the body of a direct
// worksheet save.
QJsonObject entry(const char *answer, bool done) {
    return QJsonObject{{u"answers"_s, sheet(answer)}, {u"done"_s, done}};
}

// Searches from the newest request back, so later requests to other paths do not matter. With no
// match it returns an empty object, which can never equal an `entry`.
QJsonObject lastBodyTo(const ScriptedServer &server, const QByteArray &path) {
    const auto &requests = server.requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->path == path) {
            return bodyOf(*it);
        }
    }
    return {};
}

// A second store over the same device, as the app finds it after a restart.
struct Restarted {
    // The queue is read from the preferences during `init`, so anything seeded must be on the
    // device before this runs. The lambda refers to the Device itself, not to the constructor's
    // parameter, and so stays usable after the constructor returns.
    explicit Restarted(Device &device)
        : device(device),
          learning(&device.api, &device.credentials,
                   [&device]() -> QCoro::Task<Preferences *> { co_return device.prefs.get(); }) {
        await(learning.session().init());
    }
    // The sign-in check that init starts ends before this store does.
    ~Restarted() { device.drain(); }
    // Not owned: the Device must outlive this object, because the destructor still drains it.
    Device &device;
    Learning learning;
};
} // namespace

class TestCoursework : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quizMarks_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("score"); // -1: the reply is malformed
        QTest::addColumn<bool>("passed");
        // Fractions are cut toward zero, not rounded: 66.7 gives 66, and -0.5 gives 0, which keeps
        // clear of the -1 that marks a malformed reply here.
        QTest::newRow("fraction cut") << QByteArray(R"({"score":66.7,"passed":true})") << 66 << true;
        QTest::newRow("negative fraction") << QByteArray(R"({"score":-0.5,"passed":false})") << 0 << false;
        // Only a JSON `true` counts as passed; text or a number reads as false without making the
        // reply malformed.
        QTest::newRow("passed as text") << QByteArray(R"({"score":80,"passed":"true"})") << 80 << false;
        QTest::newRow("passed as 1") << QByteArray(R"({"score":80,"passed":1})") << 80 << false;
        // 1e12 does not fit an int, so the score is held at the largest int instead of wrapping.
        QTest::newRow("beyond an int")
            << QByteArray(R"({"score":1e12,"passed":true})") << std::numeric_limits<int>::max() << true;
        QTest::newRow("score as text") << QByteArray(R"({"score":"80","passed":true})") << -1 << false;
        QTest::newRow("no score") << QByteArray(R"({"passed":true})") << -1 << false;
    }
    void quizMarks() {
        QFETCH(QByteArray, reply);
        QFETCH(int, score);
        QFETCH(bool, passed);
        ScriptedServer server;
        server.reply("/api/v1/learning/quiz/4/submit", 200, reply);
        Device device(server.base());
        device.signIn();
        // A QCoro task starts running when it is created, so the submission is already under way
        // here; exactly one of the branches below moves it out and awaits it.
        QCoro::Task<Coursework::QuizResult> submit = device.learning->work().submitQuiz(4, {{10, 2}, {3, 0}});
        if (score < 0) {
            QVERIFY_THROWS_EXCEPTION(ShapeError, await(std::move(submit)));
        } else {
            const Coursework::QuizResult result = await(std::move(submit));
            QCOMPARE(result.score, score);
            QCOMPARE(result.passed, passed);
        }
        // Checked for malformed replies too, since the request is the same whatever comes back.
        // Question ids are ints in the call but become text keys in JSON.
        const QJsonObject sent = bodyOf(server.requests().last());
        QCOMPARE(sent, (QJsonObject{{u"answers"_s, QJsonObject{{u"10"_s, 2}, {u"3"_s, 0}}}}));
    }

    // Refusals reach the caller as the service sent them; a 401 signs out everywhere but on
    // submitting a quiz, and a refused worksheet is not queued.
    void refusals_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signsOut");
        // The flag says whether a 401 on that operation ends the session; a 403 never does, so its
        // rows always carry false.
        const QList<std::pair<QString, bool>> operations{{u"quiz"_s, true},
                                                         {u"certificate"_s, true},
                                                         {u"saveWorksheet"_s, true},
                                                         {u"submitQuiz"_s, false},
                                                         {u"worksheetPdf"_s, false}};
        for (const auto &[operation, signsOut401] : operations) {
            QTest::addRow("%s 401", qPrintable(operation)) << operation << 401 << signsOut401;
            QTest::addRow("%s 403", qPrintable(operation)) << operation << 403 << false;
        }
    }
    void refusals() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(bool, signsOut);
        ScriptedServer server;
        for (const QByteArray path :
             {"/api/v1/learning/quiz/4", "/api/v1/learning/quiz/4/submit",
              "/api/v1/learning/lesson/5/worksheet", "/api/v1/learning/lesson/5/worksheet.pdf",
              "/api/v1/learning/certificate/7"}) {
            server.reply(path, status, R"({"error":"Not for you."})");
        }
        Device device(server.base());
        device.signIn();
        // With a copy of quiz 4 on the device, the quiz rows also prove that a refusal is passed
        // on and not papered over with cached data.
        device.seed(u"lr.c.quiz.4"_s, uR"({"quiz":{"pass_pct":60}})"_s);
        Learning &l = *device.learning;

        // Placeholder until a branch replaces it; its status of -1 matches no row.
        ApiException refusal(-1, {});
        if (operation == u"quiz") {
            refusal = failureOf(l.work().quiz(4));
        } else if (operation == u"certificate") {
            refusal = failureOf(l.work().certificate(7));
        } else if (operation == u"saveWorksheet") {
            refusal = failureOf(l.work().saveWorksheet(5, sheet("a"), true));
        } else if (operation == u"submitQuiz") {
            refusal = failureOf(l.work().submitQuiz(4, {{1, 0}}));
        } else {
            refusal = failureOf(l.work().worksheetPdf(5, u"en"_s));
        }
        QCOMPARE(refusal.status, status);
        QCOMPARE(refusal.message, u"Not for you."_s);
        QCOMPARE(l.signedIn(), !signsOut);
        QVERIFY(l.outbox().wsPending().isEmpty());
        // A refusal is still an answer from the service, so it must not switch the store to
        // offline.
        QVERIFY(!l.offline());
    }

    // Offline, answers wait on the device (one entry per lesson, the latest), and the lesson
    // opened offline shows them over its cached copy.
    void worksheetQueuedOffline() {
        Device device(deadBase());
        device.signIn();
        device.seed(u"lr.c.lesson.5"_s, uR"({"lesson":{"id":5,"title":"Cached","worksheet_done":false}})"_s);
        Learning &l = *device.learning;
        QSignalSpy changed(&l, &Learning::changed);

        // False means the answers were queued rather than delivered; it is not an error, and
        // nothing is thrown.
        QCOMPARE(await(l.work().saveWorksheet(5, sheet("draft"), false)), false);
        QVERIFY(l.offline());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(l.outbox().wsPending(), (QMap<int, QJsonObject>{{5, entry("draft", false)}}));
        Lesson reopened = await(l.library().lesson(5, 1));
        QCOMPARE(reopened.title(), u"Cached"_s);
        // The cached lesson has no answers at all, so these can only come from the queue.
        QCOMPARE(reopened.worksheetAnswers(), sheet("draft"));
        QVERIFY(!reopened.worksheetDone());

        QCOMPARE(await(l.work().saveWorksheet(5, sheet("final"), true)), false);
        // The map still has one key: the second save replaced the draft and its `done` flag
        // instead of adding to them.
        QCOMPARE(l.outbox().wsPending(), (QMap<int, QJsonObject>{{5, entry("final", true)}}));
        reopened = await(l.library().lesson(5, 1));
        QCOMPARE(reopened.worksheetAnswers(), sheet("final"));
        // The cached copy says `worksheet_done` is false, so true here comes from the queued entry
        // laid over it.
        QVERIFY(reopened.worksheetDone());
        // The cache keeps what the service sent.
        QVERIFY(!device.prefs->readString(u"lr.c.lesson.5"_s)->contains(u"final"));

        Restarted restarted(device);
        QCOMPARE(restarted.learning.outbox().wsPending(), l.outbox().wsPending());
    }

    // A direct save replaces the lesson's queued answers: the entry goes, on disk too. Answers
    // queued while that save was out are newer than what it carried, so they stay.
    void worksheetSavedOnline() {
        ScriptedServer server;
        server.reply("/api/v1/learning/lesson/5/worksheet", 200, "{}");
        server.reply("/api/v1/learning/lesson/6/worksheet", 200, "{}");
        // Holds the reply back long enough for newer answers to be queued while the save for
        // lesson 6 is still out.
        server.delay("/api/v1/learning/lesson/6/worksheet", 300);
        Device device(server.base());
        device.signIn();
        // The stored queue is a JSON object keyed by lesson id as text, each value having the
        // shape that `entry` builds.
        device.seed(u"lr.ws.pending"_s,
                    uR"({"5":{"answers":{"1":"queued"},"done":false},"8":{"answers":{},"done":true}})"_s);
        Restarted first(device);
        Learning &l = first.learning;
        QCOMPARE(l.outbox().wsPending().size(), 2);

        QCOMPARE(await(l.work().saveWorksheet(5, sheet("sent"), true)), true);
        QCOMPARE(lastBodyTo(server, "/api/v1/learning/lesson/5/worksheet"), entry("sent", true));
        // Only lesson 5's entry goes; saving one lesson directly leaves the answers queued for
        // lesson 8 alone.
        QCOMPARE(l.outbox().wsPending().keys(), QList<int>{8});
        {
            // The inner block ends this store, and drains the device, before the next save starts.
            Restarted again(device);
            QCOMPARE(again.learning.outbox().wsPending().keys(), QList<int>{8});
        }

        QCoro::Task<bool> slow = l.work().saveWorksheet(6, sheet("older"), false);
        // Must stay between starting the save and awaiting it: queued earlier, the entry would be
        // one the save replaces; queued later, nothing would overlap.
        l.outbox().setWorksheetPending(6, entry("newer", true));
        QCOMPARE(await(std::move(slow)), true);
        QCOMPARE(l.outbox().wsPending().value(6), entry("newer", true));
        QVERIFY(!l.offline());
    }

    // A save whose request fails after the learner signed out queues nothing for the next one.
    void offlineSaveAfterSignOutQueuesNothing() {
        SilentServer silent;
        Api::Limits limits;
        // A short limit makes the unanswered request fail soon, but leaves time for the sign-out
        // to come first.
        limits.request = std::chrono::milliseconds(300);
        Device device(silent.base(), limits);
        device.signIn();
        QCoro::Task<bool> save = device.learning->work().saveWorksheet(5, sheet("a"), false);
        await(device.learning->session().logout());
        // Status 0 marks a failure without any HTTP answer. A signed-in learner would get false
        // and a queued entry, but here the save has to throw, because nothing will deliver the
        // answers later.
        QCOMPARE(failureOf(std::move(save)).status, 0);
        QVERIFY(device.learning->outbox().wsPending().isEmpty());
        // The key must be absent altogether, not present with an empty queue, so that the next
        // learner on this device inherits nothing.
        QVERIFY(!device.prefs->readString(u"lr.ws.pending"_s).has_value());
    }

    // Only the exact text "hi" is passed on; everything else here, including "HI" in capitals, is
    // asked for as "en".
    void worksheetPdfLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("asked");
        QTest::newRow("hi") << u"hi"_s << QByteArray("hi");
        QTest::newRow("mr") << u"mr"_s << QByteArray("en");
        QTest::newRow("en") << u"en"_s << QByteArray("en");
        QTest::newRow("HI") << u"HI"_s << QByteArray("en");
    }
    void worksheetPdfLanguage() {
        QFETCH(QString, lang);
        QFETCH(QByteArray, asked);
        ScriptedServer server;
        // Replies are scripted by path without the query, while recorded requests keep it, as the
        // last check shows.
        server.reply("/api/v1/learning/lesson/5/worksheet.pdf", {200, "%PDF-1.4 sheet", "application/pdf"});
        Device device(server.base());
        device.signIn();
        QCOMPARE(await(device.learning->work().worksheetPdf(5, lang)), QByteArray("%PDF-1.4 sheet"));
        QCOMPARE(server.requests().size(), 1); // nothing queued: no sync
        QCOMPARE(server.requests().first().path, "/api/v1/learning/lesson/5/worksheet.pdf?lang=" + asked);
    }

    // Queued answers go out before the document is asked for; when they cannot, neither can
    // the document, and the answers stay queued.
    void worksheetPdfSendsQueuedAnswersFirst() {
        ScriptedServer server;
        // Both lists are empty, yet the queue is expected to be empty afterwards: for queued
        // answers a successful sync is enough, without the lesson being named.
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[],"refused":[]})");
        server.reply("/api/v1/learning/lesson/5/worksheet.pdf", {200, "%PDF", "application/pdf"});
        Device device(server.base());
        device.signIn();
        device.learning->outbox().setWorksheetPending(5, entry("queued", true));
        QCOMPARE(await(device.learning->work().worksheetPdf(5, u"en"_s)), QByteArray("%PDF"));
        const qsizetype sync = indexOf(server, "/api/v1/learning/sync");
        QVERIFY(sync >= 0);
        // Also fails if the document was never asked for, because `indexOf` then gives -1.
        QVERIFY(sync < indexOf(server, "/api/v1/learning/lesson/5/worksheet.pdf?lang=en"));
        QVERIFY(device.learning->outbox().wsPending().isEmpty());

        Device offline(deadBase());
        offline.signIn();
        offline.learning->outbox().setWorksheetPending(5, entry("queued", true));
        QVERIFY_THROWS_EXCEPTION(TransportError, await(offline.learning->work().worksheetPdf(5, u"en"_s)));
        QCOMPARE(offline.learning->outbox().wsPending().value(5), entry("queued", true));
    }

    void certificateAnswers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("serial"); // null: not earned
        QTest::addColumn<QString>("reason"); // null: earned, or the reply is malformed
        // An earned certificate wins over any reason sent with it: "x" must not appear in the
        // answer.
        QTest::newRow("earned") << QByteArray(
                                       R"({"earned":true,"certificate":{"serial":"VV-1"},"reason":"x"})")
                                << u"VV-1"_s << QString();
        QTest::newRow("no reason") << QByteArray(R"({"earned":false})") << QString() << u""_s;
        QTest::newRow("null reason") << QByteArray(R"({"earned":false,"reason":null})") << QString() << u""_s;
        QTest::newRow("reason") << QByteArray(R"({"earned":false,"reason":"Finish 3 more lessons."})")
                                << QString() << u"Finish 3 more lessons."_s;
        // Text "true" is not a JSON `true`, so this reads as not earned and the certificate beside
        // it is ignored, without an error.
        QTest::newRow("earned as text")
            << QByteArray(R"({"earned":"true","certificate":{"serial":"VV-1"}})") << QString() << u""_s;
        // Here `earned` is genuine but the certificate is not an object, so there is nothing to
        // show and the call must throw.
        QTest::newRow("earned, no certificate")
            << QByteArray(R"({"earned":true,"certificate":"VV-1"})") << QString() << QString();
    }
    // The expected outcome is told by which columns are null: both null means ShapeError,
    // otherwise exactly one of `view` and `reason` is filled.
    void certificateAnswers() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, serial);
        QFETCH(QString, reason);
        ScriptedServer server;
        server.reply("/api/v1/learning/certificate/7", 200, reply);
        Device device(server.base());
        device.signIn();
        if (serial.isNull() && reason.isNull()) {
            QVERIFY_THROWS_EXCEPTION(ShapeError, await(device.learning->work().certificate(7)));
            return;
        }
        const Coursework::CertificateAnswer answer = await(device.learning->work().certificate(7));
        QCOMPARE(answer.view.has_value(), !serial.isNull());
        QCOMPARE(answer.reason.has_value(), !reason.isNull());
        if (answer.view) {
            QCOMPARE(answer.view->serial(), serial);
        } else {
            QCOMPARE(*answer.reason, reason);
        }
    }

    // A quiz or certificate seen once opens offline from the device; one never seen fails with
    // the offline text.
    void seenOnceShownOffline() {
        ScriptedServer server;
        server.reply("/api/v1/learning/quiz/4", 200, R"({"quiz":{"pass_pct":60,"questions":[]}})");
        server.reply("/api/v1/learning/certificate/7", 200,
                     R"({"earned":true,"certificate":{"serial":"VV-7"}})");
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;
        // These first calls, made while the service answers, are what put the copies on the
        // device.
        QCOMPARE(await(l.work().quiz(4)).passPct(), 60);
        QCOMPARE(await(l.work().certificate(7)).view->serial(), u"VV-7"_s);

        // The connection is cut instead of a status being sent, so the calls count as offline.
        // Quiz 9 and certificate 8 were never fetched and have no copy to fall back on.
        for (const QByteArray path : {"/api/v1/learning/quiz/4", "/api/v1/learning/quiz/9",
                                      "/api/v1/learning/certificate/7", "/api/v1/learning/certificate/8"}) {
            server.breakOff(path);
        }
        QCOMPARE(await(l.work().quiz(4)).passPct(), 60);
        QVERIFY(l.offline());
        QCOMPARE(await(l.work().certificate(7)).view->serial(), u"VV-7"_s);
        for (const ApiException &miss : {failureOf(l.work().quiz(9)), failureOf(l.work().certificate(8))}) {
            QCOMPARE(miss.status, 0);
            QCOMPARE(miss.message, u"You are offline and this has not been saved on this device yet."_s);
        }
        QVERIFY(l.signedIn());

        // The service does answer here, so a reply of the wrong shape surfaces as ShapeError and
        // not as the offline text.
        server.reply("/api/v1/learning/quiz/5", 200, R"({"quiz":"not an object"})");
        QVERIFY_THROWS_EXCEPTION(ShapeError, await(l.work().quiz(5)));
    }

    // What the screens get: plain values, nulls where the store has none, and answers QML
    // cannot have meant refused rather than dropped.
    void qmlForms() {
        ScriptedServer server;
        server.reply("/api/v1/learning/quiz/4/submit", 200, R"({"score":75.5,"passed":true})");
        server.reply("/api/v1/learning/certificate/7", 200, R"({"earned":false})");
        server.reply("/api/v1/learning/lesson/5/worksheet", 200, "{}");
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;

        // The caller owns the returned Pending, hence the unique_ptr; QTRY_VERIFY runs the event
        // loop until the work has finished.
        std::unique_ptr<Pending> submit(l.submitQuizLater(4, {{u"10"_s, 2}, {u"3"_s, 0}}));
        QTRY_VERIFY(!submit->loading());
        QCOMPARE(submit->value().toMap(), (QVariantMap{{u"score"_s, 75}, {u"passed"_s, true}}));
        QCOMPARE(bodyOf(server.requests().last()).value(u"answers").toObject(),
                 (QJsonObject{{u"10"_s, 2}, {u"3"_s, 0}}));

        // Counted beforehand, so an unchanged count proves that answers with the key "q1", which
        // is no question number, fail before any request is sent.
        const qsizetype asked = server.requests().size();
        std::unique_ptr<Pending> stray(l.submitQuizLater(4, {{u"q1"_s, 2}}));
        QTRY_VERIFY(!stray->loading());
        QVERIFY(stray->failed());
        QCOMPARE(server.requests().size(), asked);

        std::unique_ptr<Pending> certificate(l.certificateLater(7));
        QTRY_VERIFY(!certificate->loading());
        const QVariantMap answer = certificate->value().toMap();
        QVERIFY(answer.value(u"certificate"_s).isNull());
        QCOMPARE(answer.value(u"reason"_s).toString(), u""_s);

        std::unique_ptr<Pending> save(l.saveWorksheetLater(5, {{u"1"_s, u"yes"_s}}, true));
        QTRY_VERIFY(!save->loading());
        // True means the service took the answers; queued ones would give false, as in the offline
        // test.
        QCOMPARE(save->value(), QVariant(true));
        QCOMPARE(bodyOf(server.requests().last()),
                 (QJsonObject{{u"answers"_s, QJsonObject{{u"1"_s, u"yes"_s}}}, {u"done"_s, true}}));
    }
};

// Runs without a GUI application. The moc include after it is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestCoursework)
#include "tst_coursework.moc"
