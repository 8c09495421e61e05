#include "device.h"
#include "kill_child.h"
#include "scripted_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QJsonObject bodyOf(const ScriptedServer::Request &r) { return QJsonDocument::fromJson(r.body).object(); }

QList<ScriptedServer::Request> syncs(const ScriptedServer &server) {
    QList<ScriptedServer::Request> found;
    for (const auto &r : server.requests()) {
        if (r.path == "/api/v1/learning/sync") {
            found.append(r);
        }
    }
    return found;
}

QJsonObject answers(const char *value) { return QJsonObject{{u"answers"_s, QJsonObject{{u"1"_s, QString::fromLatin1(value)}}}, {u"done"_s, false}}; }
} // namespace

class TestLearningSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Offline, a finished lesson is queued once and is on disk before "queued" is answered;
    // the service's answers decide the rest.
    void completeQueuesOrAnswers() {
        ScriptedServer server;
        server.breakOff("/api/v1/learning/lesson/5/complete");
        server.reply("/api/v1/learning/lesson/6/complete", 200, "{}");
        server.reply("/api/v1/learning/lesson/7/complete", 403, R"({"error":"Locked."})");
        server.reply("/api/v1/learning/lesson/8/complete", 500, R"({"error":"Down."})");
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;
        QCOMPARE(await(l.complete(5)), Completion::queued);
        QCOMPARE(await(l.complete(5)), Completion::queued);
        QCOMPARE(l.done(), QList<int>{5});
        QVERIFY(l.offline());
        QCOMPARE(device.prefs->readStringList(u"lr.pending"_s), QStringList{u"5"_s});

        QCOMPARE(await(l.complete(6)), Completion::saved);
        QVERIFY(!l.offline());
        QCOMPARE(await(l.complete(7)), Completion::locked);
        QVERIFY_THROWS_EXCEPTION(ApiException, await(l.complete(8)));
        QCOMPARE(l.done(), QList<int>{5});

        server.reply("/api/v1/learning/lesson/9/complete", 401, R"({"error":"Sign in."})");
        QVERIFY_THROWS_EXCEPTION(ApiException, await(l.complete(9)));
        QVERIFY(!l.signedIn());
    }

    void practiceAndGoal() {
        ScriptedServer server;
        server.breakOff("/api/v1/learning/course/3/practice");
        server.reply("/api/v1/learning/course/4/practice", 200, R"({"progress":{"streak":2}})");
        server.reply("/api/v1/learning/course/4/goal", 200, R"({"progress":{"goal":5}})");
        server.breakOff("/api/v1/learning/course/3/goal");
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;
        l.setClock([] { return QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC); });

        QCOMPARE(await(l.logPractice(3, {15, u"Read aloud"_s, u"tool"_s, u"bolo"_s, 31})), std::nullopt);
        QCOMPARE(l.practice().size(), 1);
        const QJsonObject queued = l.practice().first();
        QCOMPARE(queued.value(u"course_id").toInt(), 3);
        QCOMPARE(queued.value(u"day").toString(), u"2027-01-01"_s); // IST is past midnight already
        QCOMPARE(queued.value(u"tool").toString(), u"bolo"_s);
        QCOMPARE(queued.value(u"lesson_id").toInt(), 31);
        QVERIFY(device.prefs->readString(u"lr.practice.pending"_s)->contains(u"2027-01-01"));

        const auto progress = await(l.logPractice(4, {}));
        QVERIFY(progress.has_value());
        QCOMPARE(progress->streak(), 2);
        const QJsonObject sent = bodyOf(server.requests().last());
        QCOMPARE(sent.value(u"kind").toString(), u"manual"_s);
        QVERIFY(sent.value(u"tool").isNull());
        QVERIFY(sent.value(u"lesson_id").isNull());

        QCOMPARE(await(l.setGoal(4, 5)).goal(), 5);
        QVERIFY_THROWS_EXCEPTION(TransportError, await(l.setGoal(3, 5))); // never queued
        QCOMPARE(l.practice().size(), 1);
    }

    // What changes while a sync is out stays queued; what it carried and the service handled goes.
    void syncKeepsWhatChangedMeanwhile() {
        ScriptedServer server;
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[3],"refused":[5]})");
        server.delay("/api/v1/learning/sync", 300);
        server.breakOff("/api/v1/learning/course/1/practice");
        server.breakOff("/api/v1/learning/lesson/12/complete");
        Device device(server.base());
        device.signIn();
        device.prefs->writeStringList(u"lr.pending"_s, {u"3"_s, u"5"_s, u"9"_s});
        device.seed(u"lr.ws.pending"_s, uR"({"1":{"answers":{"1":"a"},"done":false},"2":{"answers":{},"done":true}})"_s);
        device.seed(u"lr.practice.pending"_s, uR"([{"minutes":5,"course_id":1},{"minutes":6,"course_id":1}])"_s);
        Learning &l = *device.learning;
        await(l.init());
        QTRY_COMPARE(syncs(server).size(), 0); // init's check of the sign-in is not answered here
        QSignalSpy changed(&l, &Learning::changed);

        auto sync = l.syncPending();
        l.setWorksheetPending(1, answers("newer")); // replaced while out
        l.setWorksheetPending(4, answers("added"));
        QCOMPARE(await(l.complete(12)), Completion::queued);
        QCOMPARE(await(l.logPractice(1, {7})), std::nullopt);
        await(l.syncPending()); // refused while one is out: nothing sent twice
        await(std::move(sync));

        const QList<ScriptedServer::Request> sent = syncs(server);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        QCOMPARE(body.value(u"done").toArray(), QJsonArray({3, 5, 9}));
        QCOMPARE(body.value(u"worksheets").toArray().first().toObject().value(u"lesson_id").toInt(), 1);
        QCOMPARE(body.value(u"practice").toArray().size(), 2);

        QCOMPARE(l.done(), QList<int>({9, 12}));
        QCOMPARE(l.wsPending().keys(), QList<int>({1, 4}));
        QCOMPARE(l.wsPending().value(1), answers("newer"));
        QCOMPARE(l.practice().size(), 1);
        QCOMPARE(l.practice().first().value(u"minutes").toInt(), 7);
        QVERIFY(changed.count() > 0);

        // What the device holds is what memory holds.
        Learning restarted(&device.api, &device.credentials, [&]() -> QCoro::Task<Preferences *> {
            co_return device.prefs.get();
        });
        await(restarted.init());
        QCOMPARE(restarted.done(), l.done());
        QCOMPARE(restarted.wsPending(), l.wsPending());
        QCOMPARE(restarted.practice(), l.practice());
        device.drain(); // the restarted store's sign-in check ends before the store does
    }

    void syncFailuresKeepEverything_data() {
        QTest::addColumn<int>("status"); // 0: the network breaks off
        QTest::newRow("network") << 0;
        QTest::newRow("refusal") << 500;
        QTest::newRow("rejected sign-in") << 401;
    }
    void syncFailuresKeepEverything() {
        QFETCH(int, status);
        ScriptedServer server;
        if (status == 0) {
            server.breakOff("/api/v1/learning/sync");
        } else {
            server.reply("/api/v1/learning/sync", status, R"({"error":"No."})");
        }
        Device device(server.base());
        device.signIn();
        device.prefs->writeStringList(u"lr.pending"_s, {u"3"_s});
        device.api.setToken(std::nullopt);
        await(device.learning->init());
        device.api.setToken(u"t-1"_s);
        await(device.learning->syncPending());
        QCOMPARE(syncs(server).size(), 1);
        QCOMPARE(device.learning->done(), QList<int>{3});
        QVERIFY(device.learning->signedIn());
        QVERIFY(!device.learning->offline());
    }

    // A learner's finished lessons survive the app being killed at any instant: every lesson
    // reported queued is there after a restart, and the queues still decode.
    void queuedLessonsSurviveKills() {
        const QString writer = qEnvironmentVariable("VU_QUEUE_WRITER");
        QVERIFY2(!writer.isEmpty(), "VU_QUEUE_WRITER is not set");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        QList<int> reported;
        auto *random = QRandomGenerator::global();
        for (int run = 0; run < 200; ++run) {
            QProcess process;
            process.start(writer, {path, QString::number(run * 10000 + 1)});
            QVERIFY(process.waitForStarted());
            // Timed from its first report, not from its start, which takes far longer in a
            // sanitizer build or on a busy machine.
            QVERIFY(process.waitForReadyRead(10000));
            QTest::qWait(int(random->bounded(0, 100)));
            QVERIFY2(killChild(process), process.readAllStandardError().constData());
            QVERIFY(process.waitForFinished());
            for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
                if (!line.isEmpty()) {
                    reported.append(line.toInt());
                }
            }
        }
        QVERIFY2(reported.size() > 200, "the writer hardly queued anything");
        Preferences prefs(path);
        MemoryCredentialStore credentials;
        auto client = makeClient();
        Api api(client.get(), u"http://127.0.0.1:1"_s);
        Learning restarted(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
        await(restarted.init());
        for (const int id : reported) {
            QVERIFY2(restarted.done().contains(id), qPrintable(u"lesson %1 was reported queued and is lost"_s.arg(id)));
        }
        QVERIFY(QJsonDocument::fromJson(prefs.readString(u"lr.practice.pending"_s)->toUtf8()).isArray());
        QVERIFY(QJsonDocument::fromJson(prefs.readString(u"lr.ws.pending"_s)->toUtf8()).isObject());
    }

    // Nothing queued, or nobody signed in: nothing is sent. A sign-out during a sync ends with
    // empty queues, on disk too.
    void syncOnlyWhenThereIsWorkAndALearner() {
        ScriptedServer server;
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[],"refused":[]})");
        server.delay("/api/v1/learning/sync", 300);
        Device device(server.base());
        await(device.learning->syncPending());
        device.prefs->writeStringList(u"lr.pending"_s, {u"3"_s});
        await(device.learning->init()); // restored, but nobody is signed in
        await(device.learning->syncPending());
        QCOMPARE(syncs(server).size(), 0);

        device.api.setToken(u"t-1"_s);
        auto sync = device.learning->syncPending();
        await(device.learning->logout());
        await(std::move(sync));
        QCOMPARE(syncs(server).size(), 1);
        QVERIFY(!device.learning->hasPending());
        QVERIFY(!device.prefs->readStringList(u"lr.pending"_s).has_value());
    }
};

QTEST_GUILESS_MAIN(TestLearningSync)
#include "tst_learning_sync.moc"
