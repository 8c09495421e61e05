#include "api/api.h"
#include "api/client_io.h"
#include "scripted_server.h"
#include "store/outbox.h"
#include "store/preferences.h"
#include "sync_requests.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QJsonObject answers(const char *value) {
    return QJsonObject{{u"answers"_s, QJsonObject{{u"1"_s, QString::fromLatin1(value)}}}, {u"done"_s, false}};
}

// The queues of one signed-in learner on a real preference file; `session` moves on at a
// sign-out, as the store's does. `broken`: the file cannot be written (a full disk).
struct Box {
    explicit Box(const QString &base, bool broken = false) : api(client.get(), base) {
        prefs = std::make_unique<Preferences>(dir.filePath(u"prefs.sqlite"_s));
        api.setToken(u"t-1"_s);
        outbox = open(broken);
    }
    std::unique_ptr<Outbox> open(bool broken = false) {
        Outbox::PrefsSource source = [this]() -> QCoro::Task<Preferences *> { co_return prefs.get(); };
        if (broken) {
            source = []() -> QCoro::Task<Preferences *> {
                throw PreferenceError("the disk is full");
                co_return nullptr;
            };
        }
        return std::make_unique<Outbox>(&api, std::move(source), [this] { return session; });
    }
    QTemporaryDir dir;
    std::unique_ptr<HttpClient> client = makeClient();
    Api api;
    std::unique_ptr<Preferences> prefs;
    quint64 session = 0;
    std::unique_ptr<Outbox> outbox;
};
} // namespace

class TestOutbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What changes while a sync is out stays queued; what it carried and the service handled goes.
    void syncKeepsWhatChangedMeanwhile() {
        ScriptedServer server;
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[3],"refused":[5]})");
        server.delay("/api/v1/learning/sync", 300);
        Box box(server.base());
        box.prefs->writeStringList(u"lr.pending"_s, {u"3"_s, u"5"_s, u"9"_s});
        box.prefs->writeString(
            u"lr.ws.pending"_s,
            uR"({"1":{"answers":{"1":"a"},"done":false},"2":{"answers":{},"done":true}})"_s);
        box.prefs->writeString(u"lr.practice.pending"_s,
                               uR"([{"minutes":5,"course_id":1},{"minutes":6,"course_id":1}])"_s);
        Outbox &o = *box.outbox;
        await(o.restore(box.prefs.get()));
        QSignalSpy changed(&o, &Outbox::changed);

        auto sync = o.syncPending();
        o.setWorksheetPending(1, answers("newer")); // replaced while out
        o.setWorksheetPending(4, answers("added"));
        QVERIFY(await(o.queueDone(box.session, 12)));
        QVERIFY(await(o.queuePractice(box.session, QJsonObject{{u"minutes"_s, 7}, {u"course_id"_s, 1}})));
        await(o.syncPending()); // refused while one is out: nothing sent twice
        await(std::move(sync));

        const QList<ScriptedServer::Request> sent = syncs(server);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        QCOMPARE(body.value(u"done").toArray(), QJsonArray({3, 5, 9}));
        QCOMPARE(body.value(u"worksheets").toArray().first().toObject().value(u"lesson_id").toInt(), 1);
        QCOMPARE(body.value(u"practice").toArray().size(), 2);

        QCOMPARE(o.done(), QList<int>({9, 12}));
        QCOMPARE(o.wsPending().keys(), QList<int>({1, 4}));
        QCOMPARE(o.wsPending().value(1), answers("newer"));
        QCOMPARE(o.practice().size(), 1);
        QCOMPARE(o.practice().first().value(u"minutes").toInt(), 7);
        QVERIFY(changed.count() > 0);

        // What the device holds is what memory holds.
        const std::unique_ptr<Outbox> restarted = box.open();
        await(restarted->restore(box.prefs.get()));
        QCOMPARE(restarted->done(), o.done());
        QCOMPARE(restarted->wsPending(), o.wsPending());
        QCOMPARE(restarted->practice(), o.practice());
    }

    // Work answered for a learner who has signed out meanwhile is not queued for the next one,
    // in memory or on disk; nor does a late answer take the next learner's entry away.
    void nothingCrossesASignOut() {
        Box box(u"http://127.0.0.1:1"_s);
        Outbox &o = *box.outbox;
        const quint64 gone = box.session++;
        QSignalSpy changed(&o, &Outbox::changed);
        QVERIFY(!await(o.queueDone(gone, 12)));
        QVERIFY(!await(o.queuePractice(gone, QJsonObject{{u"minutes"_s, 7}})));
        QVERIFY(!await(o.queueWorksheet(gone, 5, answers("old"))));
        QVERIFY(!o.hasPending());
        QCOMPARE(changed.count(), 0);
        QVERIFY(box.prefs->allKeys().isEmpty());

        QVERIFY(await(o.queueWorksheet(box.session, 5, answers("next"))));
        await(o.worksheetSent(gone, 5, o.worksheetStamp(5)));
        QCOMPARE(o.wsPending().value(5), answers("next"));
    }

    // A worksheet the service now has leaves the queue, on disk too, unless it was replaced
    // while its request was out.
    void sentWorksheetLeavesUnlessReplaced_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("as sent") << false;
        QTest::newRow("replaced meanwhile") << true;
    }
    void sentWorksheetLeavesUnlessReplaced() {
        QFETCH(bool, replaced);
        Box box(u"http://127.0.0.1:1"_s);
        Outbox &o = *box.outbox;
        QVERIFY(await(o.queueWorksheet(box.session, 5, answers("sent"))));
        const quint64 stamp = o.worksheetStamp(5);
        if (replaced) {
            o.setWorksheetPending(5, answers("newer"));
        }
        await(o.worksheetSent(box.session, 5, stamp));
        const QJsonObject saved =
            QJsonDocument::fromJson(box.prefs->readString(u"lr.ws.pending"_s)->toUtf8()).object();
        if (replaced) {
            QCOMPARE(o.wsPending().value(5), answers("newer"));
        } else {
            QVERIFY(o.wsPending().isEmpty());
            QVERIFY(saved.isEmpty());
        }
    }

    // A queue the device cannot write is not reported queued. Lessons and answers still wait in
    // memory for the next write; a practice log goes, or the learner's second try would count twice.
    void unwrittenWorkIsNotReportedQueued() {
        Box box(u"http://127.0.0.1:1"_s, true);
        Outbox &o = *box.outbox;
        QSignalSpy queued(&o, &Outbox::queued);
        QVERIFY(!await(o.queueDone(box.session, 12)));
        QVERIFY(!await(o.queueWorksheet(box.session, 5, answers("a"))));
        QVERIFY(!await(o.queuePractice(box.session, QJsonObject{{u"minutes"_s, 7}})));
        QCOMPARE(queued.count(), 3);
        QCOMPARE(o.done(), QList<int>{12});
        QCOMPARE(o.wsPending().keys(), QList<int>{5});
        QVERIFY(o.practice().isEmpty());
        QCOMPARE(o.counts().lessons, 1);
        QCOMPARE(o.counts().minutes, 0);
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
