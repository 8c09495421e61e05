#include "demo_service.h"
#include "device.h"
#include "kill_child.h"
#include "scripted_server.h"
#include "sync_requests.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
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
        QCOMPARE(await(l.work().complete(5)), Completion::queued);
        QCOMPARE(await(l.work().complete(5)), Completion::queued);
        QCOMPARE(l.outbox().done(), QList<int>{5});
        QVERIFY(l.offline());
        QCOMPARE(device.prefs->readStringList(u"lr.pending"_s), QStringList{u"5"_s});

        QCOMPARE(await(l.work().complete(6)), Completion::saved);
        QVERIFY(!l.offline());
        QCOMPARE(await(l.work().complete(7)), Completion::locked);
        QVERIFY_THROWS_EXCEPTION(ApiException, await(l.work().complete(8)));
        QCOMPARE(l.outbox().done(), QList<int>{5});

        server.reply("/api/v1/learning/lesson/9/complete", 401, R"({"error":"Sign in."})");
        QVERIFY_THROWS_EXCEPTION(ApiException, await(l.work().complete(9)));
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
        l.outbox().setClock([] { return QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC); });

        QCOMPARE(await(l.work().logPractice(3, {15, u"Read aloud"_s, u"tool"_s, u"bolo"_s, 31})),
                 std::nullopt);
        QCOMPARE(l.outbox().practice().size(), 1);
        const QJsonObject queued = l.outbox().practice().first();
        QCOMPARE(queued.value(u"course_id").toInt(), 3);
        QCOMPARE(queued.value(u"day").toString(), u"2027-01-01"_s); // IST is past midnight already
        QCOMPARE(queued.value(u"tool").toString(), u"bolo"_s);
        QCOMPARE(queued.value(u"lesson_id").toInt(), 31);
        QVERIFY(device.prefs->readString(u"lr.practice.pending"_s)->contains(u"2027-01-01"));

        const auto progress = await(l.work().logPractice(4, {}));
        QVERIFY(progress.has_value());
        QCOMPARE(progress->streak(), 2);
        const QJsonObject sent = bodyOf(server.requests().last());
        QCOMPARE(sent.value(u"kind").toString(), u"manual"_s);
        QVERIFY(sent.value(u"tool").isNull());
        QVERIFY(sent.value(u"lesson_id").isNull());

        QCOMPARE(await(l.work().setGoal(4, 5)).goal(), 5);
        QVERIFY_THROWS_EXCEPTION(TransportError, await(l.work().setGoal(3, 5))); // never queued
        QCOMPARE(l.outbox().practice().size(), 1);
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
        await(device.learning->session().init());
        device.api.setToken(u"t-1"_s);
        await(device.learning->outbox().syncPending());
        QCOMPARE(syncs(server).size(), 1);
        QCOMPARE(device.learning->outbox().done(), QList<int>{3});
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
        await(restarted.session().init());
        for (const int id : reported) {
            QVERIFY2(restarted.outbox().done().contains(id),
                     qPrintable(u"lesson %1 was reported queued and is lost"_s.arg(id)));
        }
        QVERIFY(QJsonDocument::fromJson(prefs.readString(u"lr.practice.pending"_s)->toUtf8()).isArray());
        QVERIFY(QJsonDocument::fromJson(prefs.readString(u"lr.ws.pending"_s)->toUtf8()).isObject());
    }

    // Work queued while the service was away goes once it answers again, whichever call notices
    // it first, with no navigation: a read, a completion, a worksheet save, the store's own check
    // with backoff, or the system's word that the network is back. One sync per return, and the
    // learner hears what went.
    void queueGoesWhenTheServiceReturns_data() {
        QTest::addColumn<QString>("notices");
        QTest::newRow("a read") << u"read"_s;
        QTest::newRow("a completion") << u"complete"_s;
        QTest::newRow("a worksheet save") << u"worksheet"_s;
        QTest::newRow("the check with backoff") << u"check"_s;
        QTest::newRow("the system's signal") << u"signal"_s;
    }
    void queueGoesWhenTheServiceReturns() {
        QFETCH(QString, notices);
        DemoService service;
        QVERIFY(service.start());
        Device device(service.base());
        device.signIn(kToken);
        Learning &l = *device.learning;
        Reachability system;
        l.online().setReachability(&system);
        // Only the check of its own row may notice the return.
        const bool checking = notices == u"check";
        l.online().setCheckDelays(checking ? 100ms : 1h, checking ? 400ms : 1h);
        l.outbox().setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC); });
        QSignalSpy synced(&l, &Learning::synced);

        service.stop();
        QCOMPARE(await(l.work().complete(1005)), Completion::queued);
        QCOMPARE(await(l.work().complete(1006)), Completion::queued);
        QVERIFY(!await(l.work().saveWorksheet(1002, QJsonObject{{u"1"_s, u"Yes"_s}}, false)));
        QCOMPARE(await(l.work().logPractice(101, {10})), std::nullopt);
        QCOMPARE(await(l.work().logPractice(101, {5})), std::nullopt);
        QVERIFY(l.offline());
        QTest::qWait(checking ? 700 : 300); // the check asks in vain meanwhile, and backs off
        QCOMPARE(synced.count(), 0);

        QVERIFY(service.start());
        if (notices == u"read") {
            (void)await(l.library().courses());
        } else if (notices == u"complete") {
            QCOMPARE(await(l.work().complete(1007)), Completion::saved);
        } else if (notices == u"worksheet") {
            QVERIFY(await(l.work().saveWorksheet(1010, QJsonObject{{u"1"_s, u"Daily"_s}}, false)));
        } else if (notices == u"signal") {
            Q_EMIT system.online();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!l.hasPending(), 5000);
        QVERIFY(!l.offline());
        QTRY_COMPARE(synced.count(), 1);
        QCOMPARE(synced.first().first().toString(),
                 u"2 lessons, answers to 1 worksheet and 15 minutes of practice sent."_s);
        // The service has them: the course counts them as done.
        const Outline outline = await(l.library().outline(101));
        QCOMPARE(outline.course().done(), notices == u"complete" ? 7 : 6);
        // Later calls and another signal find nothing to send: no second sync.
        Q_EMIT system.online();
        (void)await(l.library().courses());
        QTest::qWait(300);
        QCOMPARE(synced.count(), 1);
    }

    // The check asks only while work waits, backs off from its first wait to its longest while
    // the service stays away, and starts over once nothing waits.
    void checkBacksOffWhileAway() {
        DemoService service;
        QVERIFY(service.start());
        Device device(service.base());
        device.signIn(kToken);
        Learning &l = *device.learning;
        l.online().setCheckDelays(50ms, 200ms);
        QStringList asked; // every path the client asked for, in order
        connect(&device.client->manager(), &QNetworkAccessManager::finished, this,
                [&](QNetworkReply *reply) { asked.append(reply->url().path()); });
        const auto count = [&](const QString &path) { return asked.count(path); };
        const QString check = u"/api/v1/learning/me"_s;
        QTest::qWait(300);
        QCOMPARE(count(check), 0); // nothing waits: nothing is asked

        service.stop();
        QCOMPARE(await(l.work().complete(1005)), Completion::queued);
        // 50, 100, 200, 200, ... ms: about 7 asks in 1.3 s, where a steady 50 ms would make 26.
        QTest::qWait(1300);
        QVERIFY2(count(check) >= 4 && count(check) <= 9, qPrintable(QString::number(count(check))));

        QVERIFY(service.start());
        QTRY_VERIFY_WITH_TIMEOUT(!l.hasPending(), 2000);
        QCOMPARE(count(u"/api/v1/learning/sync"_s), 1);
        QVERIFY(!l.offline());
        const auto after = count(check);
        QTest::qWait(500);
        QCOMPARE(count(check), after); // nothing waits any more
    }

    // What waits on the device counts in the course's figures: its lessons done and percentage,
    // on the course screen and on the catalogue's card, and its practice minutes.
    void queuedWorkCountsInTheCourse() {
        ScriptedServer server;
        server.reply("/api/v1/learning/courses", 200,
                     R"({"courses":[{"id":5,"title":"Shop","done":1,"total":4,"pct":25},
                                    {"id":6,"title":"Other","done":0,"total":2,"pct":0}]})");
        server.reply("/api/v1/learning/course/5", 200, R"({"course":{"id":5,"done":1,"total":4,"pct":25},
            "progress":{"practice_minutes":20},
            "sections":[{"lessons":[{"id":51,"done":true},{"id":52},{"id":53,"locked":"plan"},{"id":54}]}]})");
        for (const char *path :
             {"/api/v1/learning/lesson/51/complete", "/api/v1/learning/lesson/52/complete",
              "/api/v1/learning/lesson/53/complete", "/api/v1/learning/lesson/99/complete",
              "/api/v1/learning/course/5/practice", "/api/v1/learning/course/6/practice"}) {
            server.breakOff(path);
        }
        server.breakOff("/api/v1/learning/sync");
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;
        (void)await(l.library().outline(5));    // seen once: its copy tells which course a lesson is in
        for (const int id : {51, 52, 53, 99}) { // done already, open, locked, of no course shown
            QCOMPARE(await(l.work().complete(id)), Completion::queued);
        }
        QCOMPARE(await(l.work().logPractice(5, {15})), std::nullopt);
        QCOMPARE(await(l.work().logPractice(6, {40})), std::nullopt);

        const Outline outline = await(l.library().outline(5));
        QCOMPARE(outline.course().done(), 2);
        QCOMPARE(outline.course().pct(), 50);
        QCOMPARE(outline.progress()->practiceMinutes(), 35);
        const QList<CourseCard> cards = await(l.library().courses());
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].done(), 2);
        QCOMPARE(cards[0].pct(), 50);
        QCOMPARE(cards[1].done(), 0);
    }

    // Nothing queued, or nobody signed in: nothing is sent. A sign-out during a sync ends with
    // empty queues, on disk too.
    void syncOnlyWhenThereIsWorkAndALearner() {
        ScriptedServer server;
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[],"refused":[]})");
        server.delay("/api/v1/learning/sync", 300);
        Device device(server.base());
        await(device.learning->outbox().syncPending());
        device.prefs->writeStringList(u"lr.pending"_s, {u"3"_s});
        await(device.learning->session().init()); // restored, but nobody is signed in
        await(device.learning->outbox().syncPending());
        QCOMPARE(syncs(server).size(), 0);

        device.api.setToken(u"t-1"_s);
        auto sync = device.learning->outbox().syncPending();
        await(device.learning->session().logout());
        await(std::move(sync));
        QCOMPARE(syncs(server).size(), 1);
        QVERIFY(!device.learning->hasPending());
        QVERIFY(!device.prefs->readStringList(u"lr.pending"_s).has_value());
    }
};

QTEST_GUILESS_MAIN(TestLearningSync)
#include "tst_learning_sync.moc"
