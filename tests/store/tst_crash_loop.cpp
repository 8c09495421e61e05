// Kills the crash worker with SIGKILL at random moments, again and again on the same file, and
// after each kill restarts the store there: everything the worker reported as stored or queued
// must be there, every value must decode, and SQLite's integrity check must pass.
// VU_CRASH_KILLS sets the number of kills (100 by default; scripts/crash_loop.sh runs 1,000),
// VU_CRASH_SEED replays the delays of an earlier run.
#include "api/api.h"
#include "api/client_io.h"
#include "kill_child.h"
#include "platform/credential_store.h"
#include "store/learning.h"
#include "store/preferences.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Mirrors the worker.
QString prefValue(int key, int round) {
    return u"k%1r%2;"_s.arg(key).arg(round).repeated(1 + (qint64(round) * 37 + key * 11) % 300);
}

QString integrity(const QString &path) {
    sqlite3 *db = nullptr;
    QString answer = u"cannot open"_s;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        answer.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            answer += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return answer;
}

// What the worker has reported on one file, over all its runs.
struct Reported {
    QSet<int> done;
    QSet<int> practice;
    QHash<int, int> ws;    // lesson → latest serial
    QHash<int, int> prefs; // key number → latest round

    void take(const QByteArray &output) {
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 2 && f[0] == "done") {
                done.insert(f[1].toInt());
            } else if (f.size() == 2 && f[0] == "practice") {
                practice.insert(f[1].toInt());
            } else if (f.size() == 3 && f[0] == "ws") {
                ws[f[1].toInt()] = std::max(ws.value(f[1].toInt()), f[2].toInt());
            } else if (f.size() == 3 && f[0] == "pref") {
                prefs[f[1].toInt()] = std::max(prefs.value(f[1].toInt()), f[2].toInt());
            }
        }
    }
    qsizetype size() const { return done.size() + practice.size() + ws.size() + prefs.size(); }
};

// Restarts the store on `path` and lists what is missing or torn; `checked` counts the items.
QStringList check(const QString &path, const Reported &reported, qsizetype &checked) {
    QStringList faults;
    // A worker killed before it made the file has nothing on disk to check; the store makes
    // a fresh one below, and anything it had reported would show as lost.
    const QString integrityAnswer = QFile::exists(path) ? integrity(path) : u"ok"_s;
    if (integrityAnswer != u"ok") {
        faults << u"integrity check: "_s + integrityAnswer;
    }
    Preferences prefs(path);
    if (prefs.recovered()) {
        faults << u"the file was set aside as unreadable"_s;
    }
    // Each queue decodes whole.
    try {
        prefs.readStringList(u"lr.pending"_s);
        for (const char *key : {"lr.ws.pending", "lr.practice.pending"}) {
            const auto text = prefs.readString(QString::fromLatin1(key));
            QJsonParseError error{};
            QJsonDocument::fromJson(text.value_or(u"{}"_s).toUtf8(), &error);
            if (error.error != QJsonParseError::NoError) {
                faults << QString::fromLatin1(key) + u" does not decode"_s;
            }
        }
    } catch (const std::exception &e) {
        faults << u"a queue cannot be read: "_s + QString::fromUtf8(e.what());
    }

    auto client = makeClient();
    Api api(client.get(), u"http://127.0.0.1:1"_s);
    MemoryCredentialStore credentials;
    Learning restarted(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    await(restarted.session().init());
    for (const int id : reported.done) {
        if (!restarted.outbox().done().contains(id)) {
            faults << u"finished lesson %1 lost"_s.arg(id);
        }
    }
    QSet<QString> notes;
    for (const QJsonObject &log : restarted.outbox().practice()) {
        notes.insert(log.value(u"note").toString());
    }
    for (const int serial : reported.practice) {
        if (!notes.contains(u"p%1"_s.arg(serial))) {
            faults << u"practice log %1 lost"_s.arg(serial);
        }
    }
    for (auto it = reported.ws.cbegin(); it != reported.ws.cend(); ++it) {
        // The last reported answers, or newer ones whose save was under way at the kill.
        const QString answer = restarted.outbox()
                                   .wsPending()
                                   .value(it.key())
                                   .value(u"answers")
                                   .toObject()
                                   .value(u"1")
                                   .toString();
        if (!answer.startsWith(u'w') || answer.mid(1).toInt() < it.value()) {
            faults << u"worksheet of lesson %1 holds \"%2\", reported w%3"_s.arg(it.key()).arg(answer).arg(
                it.value());
        }
    }
    for (auto it = reported.prefs.cbegin(); it != reported.prefs.cend(); ++it) {
        const QString value = prefs.readString(u"crash.pref.%1"_s.arg(it.key())).value_or(QString());
        const int round = value.section(u'r', 1).section(u';', 0, 0).toInt();
        if (round < it.value() || value != prefValue(it.key(), round)) {
            faults << u"preference %1 torn or old (reported round %2)"_s.arg(it.key()).arg(it.value());
        }
    }
    checked += reported.size();
    return faults;
}
} // namespace

class TestCrashLoop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everythingReportedSurvivesKills() {
        const QString worker = qEnvironmentVariable("VU_CRASH_WORKER");
        QVERIFY2(!worker.isEmpty(), "VU_CRASH_WORKER is not set");
        const int kills = qEnvironmentVariableIsSet("VU_CRASH_KILLS")
                              ? qEnvironmentVariableIntValue("VU_CRASH_KILLS")
                              : 100;
        const quint32 seed = qEnvironmentVariableIsSet("VU_CRASH_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VU_CRASH_SEED"))
                                 : QRandomGenerator::global()->generate() % 1000000;
        std::printf("crash loop: %d kills, seed %u (VU_CRASH_SEED=%u replays the delays)\n", kills, seed,
                    seed);
        QRandomGenerator random(seed);
        // A fresh file now and then keeps the queues, rewritten whole on every change, small.
        constexpr int kKillsPerFile = 50;

        QTemporaryDir dir;
        QString path;
        Reported reported;
        qsizetype checked = 0;
        QStringList faults;
        for (int kill = 0; kill < kills; ++kill) {
            if (kill % kKillsPerFile == 0) {
                path = dir.filePath(u"prefs-%1.sqlite"_s.arg(kill / kKillsPerFile));
                reported = {};
            }
            QProcess process;
            // Serials rise from one run to the next on the same file.
            process.start(worker, {path, QString::number(kill % kKillsPerFile * 100000 + 1)});
            QVERIFY(process.waitForStarted());
            // Mostly timed from the first report; now and then during the start itself.
            const bool duringStart = random.bounded(5) == 0;
            if (!duringStart) {
                QVERIFY2(process.waitForReadyRead(10000), "the worker reported nothing");
            }
            QTest::qWait(int(random.bounded(duringStart ? 30 : 60)));
            if (!killChild(process)) {
                faults << u"kill %1: the worker ended by itself: %2"_s.arg(kill).arg(
                    QString::fromLocal8Bit(process.readAllStandardError()));
            }
            QVERIFY(process.waitForFinished());
            reported.take(process.readAllStandardOutput());
            const QByteArray errors = process.readAllStandardError();
            if (!errors.isEmpty()) {
                faults << u"kill %1: the worker said: %2"_s.arg(kill).arg(
                    QString::fromLocal8Bit(errors.left(300)));
            }
            for (const QString &fault : check(path, reported, checked)) {
                faults << u"kill %1: "_s.arg(kill) + fault;
            }
        }
        std::printf("crash loop: %d kills, %lld items checked, %lld failures\n", kills,
                    static_cast<long long>(checked), static_cast<long long>(faults.size()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(u'\n')));
        QVERIFY2(checked > kills, "the worker hardly reported anything");
    }
};

QTEST_GUILESS_MAIN(TestCrashLoop)
#include "tst_crash_loop.moc"
