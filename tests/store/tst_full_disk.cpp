// A disk that refuses every write: the learner's action is reported as failed, never as
// stored or queued, and what the store held in memory is still there once the disk has room.
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
// While it lives, no file of this process can be written (the file size limit is zero, which
// fails every write with EFBIG as a full disk fails it with ENOSPC).
class FullDisk {
public:
    FullDisk() {
        std::signal(SIGXFSZ, SIG_IGN); // the error, not the signal that would end the test
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit none = m_before;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_before); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_before{};
};

const QString kOfflineText = u"You are offline and this has not been saved on this device yet."_s;

QJsonObject answers(const char *value) {
    return {{u"1"_s, QString::fromLatin1(value)}};
}
} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each offline action with the disk full: the screen's offline failure, the file holding what
    // it held, and everything in memory on disk with the next write once there is room. A
    // finished lesson or a worksheet stays in memory (doing it again changes nothing); a
    // practice log does not, since the learner, told it was not saved, logs it again.
    void queuedWorkFailsAndStaysInMemory_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("finish a lesson") << u"complete"_s << QList<int>{1, 2};
        QTest::newRow("save a worksheet") << u"worksheet"_s << QList<int>{1, 2};
        QTest::newRow("log practice") << u"practice"_s << QList<int>{1};
    }
    void queuedWorkFailsAndStaysInMemory() {
        QFETCH(QString, action);
        QFETCH(QList<int>, kept);
        ScriptedServer server;
        for (const char *path : {"/api/v1/learning/lesson/1/complete", "/api/v1/learning/lesson/2/complete",
                                 "/api/v1/learning/lesson/3/complete", "/api/v1/learning/lesson/1/worksheet",
                                 "/api/v1/learning/lesson/2/worksheet", "/api/v1/learning/lesson/3/worksheet",
                                 "/api/v1/learning/course/1/practice"}) {
            server.breakOff(path);
        }
        Device device(server.base());
        device.signIn();
        Learning &l = *device.learning;
        await(l.session().init());
        // Item 1 before the disk fills, 2 while it is full, 3 once it has room again.
        auto act = [&](int n) -> QCoro::Task<bool> {
            if (action == u"complete") {
                const Completion result = co_await l.work().complete(n);
                co_return result == Completion::queued;
            }
            if (action == u"worksheet") {
                const QJsonObject given = answers("yes");
                const bool sent = co_await l.work().saveWorksheet(n, given, false);
                co_return !sent;
            }
            Coursework::PracticeLog log;
            log.minutes = n;
            const auto progress = co_await l.work().logPractice(1, std::move(log));
            co_return !progress;
        };
        auto held = [&](const Learning &store) {
            QList<int> items;
            if (action == u"complete") {
                items = store.outbox().done();
            } else if (action == u"worksheet") {
                items = store.outbox().wsPending().keys();
            } else {
                for (const QJsonObject &log : store.outbox().practice()) {
                    items.append(log.value(u"minutes").toInt());
                }
            }
            return items;
        };
        QVERIFY(await(act(1)));
        const auto onDisk = [&]() -> QString {
            return device.prefs->readString(u"lr.practice.pending"_s).value_or(QString()) +
                   device.prefs->readString(u"lr.ws.pending"_s).value_or(QString()) +
                   device.prefs->readStringList(u"lr.pending"_s).value_or(QStringList()).join(u',');
        };
        const QString before = onDisk();
        {
            FullDisk full;
            try {
                await(act(2));
                QFAIL("an action the disk refused was reported as queued");
            } catch (const ApiException &e) {
                QCOMPARE(e.status, 0);
                QCOMPARE(e.message, kOfflineText);
            }
        }
        QCOMPARE(held(l), kept);
        QCOMPARE(onDisk(), before);

        QVERIFY(await(act(3)));
        Learning restarted(&device.api, &device.credentials,
                           [&]() -> QCoro::Task<Preferences *> { co_return device.prefs.get(); });
        await(restarted.session().init());
        QCOMPARE(held(restarted), kept + QList<int>{3});
        device.drain();
    }

    // The preference store's own writes and the offline pack: the write fails with the error
    // its callers already handle, and the value stored before is still read back.
    void writesFailAndKeepTheOldValue() {
        ScriptedServer server;
        server.reply("/api/v1/learning/course/4/offline", 200,
                     R"({"saved_at":"2026-12-15T09:00:00Z","lessons":[{"id":41}]})");
        Device device(server.base());
        device.signIn();
        Preferences &prefs = *device.prefs;
        await(prefs.setString(u"app_lang"_s, u"hi"_s));
        await(prefs.setStringList(u"list"_s, {u"a"_s}));
        device.seed(u"lr.pack.4"_s, uR"({"saved_at":"earlier","lessons":[]})"_s);
        {
            FullDisk full;
            QVERIFY_THROWS_EXCEPTION(PreferenceError, await(prefs.setString(u"app_lang"_s, u"mr"_s)));
            QVERIFY_THROWS_EXCEPTION(PreferenceError, await(prefs.setStringList(u"list"_s, {u"b"_s})));
            Preferences::Batch batch;
            batch.setString(u"app_lang"_s, u"ta"_s);
            batch.remove(u"list"_s);
            QVERIFY_THROWS_EXCEPTION(PreferenceError, await(prefs.commit(std::move(batch))));
            QVERIFY_THROWS_EXCEPTION(PreferenceError, await(device.learning->library().saveForOffline(4)));
            QCOMPARE(await(prefs.getString(u"app_lang"_s)), u"hi"_s); // reads need no room
        }
        QCOMPARE(await(prefs.getString(u"app_lang"_s)), u"hi"_s);
        QCOMPARE(await(prefs.getStringList(u"list"_s)), QStringList{u"a"_s});
        QCOMPARE(await(device.learning->library().savedAt(4)), u"earlier"_s);
        await(prefs.setString(u"app_lang"_s, u"mr"_s)); // room again: the store writes as before
        QCOMPARE(await(prefs.getString(u"app_lang"_s)), u"mr"_s);
        QCOMPARE(await(device.learning->library().saveForOffline(4)), 1);
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
