// Start-up of the learning store on a preference file holding values far beyond any real one
// (a 64 MB practice queue, a million queued lesson ids, a 12 MB cached lesson) against a
// normal file: time to restore, time to open that lesson offline, and peak resident memory.
// Each run is a fresh process, so the peak is that run's own. Never fails.
// Usage: prefs_startup_bench [runs] | --make <file> | --probe <file>
#include "api/api.h"
#include "api/client_io.h"
#include "bench_stats.h"
#include "platform/credential_store.h"
#include "store/learning.h"
#include "store/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Kinds as the store writes them: 0 text, 2 list.
void put(sqlite3 *db, const char *key, int kind, const QByteArray &value) {
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, kind);
    sqlite3_bind_blob(stmt, 3, value.constData(), int(value.size()), SQLITE_STATIC);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

QByteArray lessonReply(qsizetype paragraphBytes) {
    return R"({"lesson":{"id":1,"title":"Speaking with confidence","paragraphs":[")" +
           QByteArray(paragraphBytes, 'a') + R"("]}})";
}

// Written straight into the file, past the store's own checks, as an older build or a
// damaged disk could have left it.
void makeFile(const QString &path, bool huge) {
    { Preferences schema(path); }
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    put(db, "lr.customer", 0, R"({"id":1,"name":"Asha Verma"})");
    put(db, "lr.store", 0, R"({"slug":"tavrino","name":"Tavrino"})");
    put(db, "lr.ws.pending", 0, R"({"4":{"answers":{"1":"yes"},"done":true}})");
    if (huge) {
        QByteArray ids = "[";
        // VU_BENCH_QUEUED_IDS: fewer ids, for a build on which a million never finish.
        const int count = qEnvironmentVariableIsSet("VU_BENCH_QUEUED_IDS")
                              ? qEnvironmentVariableIntValue("VU_BENCH_QUEUED_IDS")
                              : 1'000'000;
        for (int id = 1; id <= count; ++id) {
            ids += (id > 1 ? ",\"" : "\"") + QByteArray::number(id) + '"';
        }
        put(db, "lr.pending", 2, ids + ']');
        put(db, "lr.practice.pending", 0,
            R"([{"minutes":5,"note":")" + QByteArray(64 * 1024 * 1024, 'n') +
                R"(","course_id":1,"day":"2026-12-15"}])");
        put(db, "lr.c.lesson.1", 0, lessonReply(12 * 1024 * 1024));
    } else {
        put(db, "lr.pending", 2, R"(["3","5","9"])");
        put(db, "lr.practice.pending", 0,
            R"([{"minutes":5,"note":"Read aloud","course_id":1,"day":"2026-12-15"}])");
        put(db, "lr.c.lesson.1", 0, lessonReply(20 * 1024));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The peak resident memory of this program. (Not getrusage's, which keeps the peak of the
// parent's copy from before the exec.)
long peakKib() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// One start in this process: restore, then the cached lesson with the network away.
int probe(const QString &path) {
    QElapsedTimer clock;
    clock.start();
    Preferences prefs(path);
    auto client = makeClient();
    Api api(client.get(), u"http://127.0.0.1:1"_s);
    MemoryCredentialStore credentials;
    Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    QCoro::waitFor(learning.session().init());
    const double restoreMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    // Caught inside: QCoro::waitFor never returns from a task that throws.
    const bool opened = QCoro::waitFor([](Learning *l) -> QCoro::Task<bool> {
        try {
            co_await l->library().lesson(1, 1);
            co_return true;
        } catch (const std::exception &) {
            co_return false;
        }
    }(&learning));
    const double lessonMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("probe %.2f %.2f %ld %lld %d\n", restoreMs, lessonMs, peakKib(),
                static_cast<long long>(learning.outbox().done().size()), opened ? 1 : 0);
    return 0;
}

constexpr int kProbeLimitMs = 120000; // a start that takes longer is reported as none

struct Sample {
    double restoreMs = -1, lessonMs = -1;
    long kib = -1;
    long long queued = -1;
    int opened = -1;
};

Sample runProbe(const QString &path) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {u"--probe"_s, path});
    if (!process.waitForFinished(kProbeLimitMs)) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("probe ");
    Sample s;
    if (at >= 0) {
        std::sscanf(out.constData() + at, "probe %lf %lf %ld %lld %d", &s.restoreMs, &s.lessonMs, &s.kib,
                    &s.queued, &s.opened);
    }
    return s;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--probe") {
        return probe(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 2 && QByteArray(argv[1]) == "--make") { // the big file alone, for another build's probe
        makeFile(QString::fromLocal8Bit(argv[2]), true);
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir(QDir::currentPath() + u"/prefs-startup-XXXXXX"_s);
    std::printf("learning store start-up (median of %d runs, one process each)\n", runs);
    std::printf("%8s %12s %12s %12s %10s %8s\n", "file", "restore ms", "lesson ms", "peak KiB", "queued",
                "lesson");
    for (const bool huge : {false, true}) {
        const QString path = dir.filePath(huge ? u"huge.sqlite"_s : u"normal.sqlite"_s);
        makeFile(path, huge);
        if (runProbe(path).kib < 0) { // warms the file cache
            std::printf("%8s did not start within %d s\n", huge ? "huge" : "normal", kProbeLimitMs / 1000);
            continue;
        }
        std::vector<double> restore, lesson;
        std::vector<long> kib;
        Sample last;
        for (int i = 0; i < runs; ++i) {
            last = runProbe(path);
            restore.push_back(last.restoreMs);
            lesson.push_back(last.lessonMs);
            kib.push_back(last.kib);
        }
        if (last.kib < 0) {
            std::printf("%8s did not start within %d s\n", huge ? "huge" : "normal", kProbeLimitMs / 1000);
        } else {
            std::printf("%8s %12.2f %12.2f %12ld %10lld %8s\n", huge ? "huge" : "normal", median(restore),
                        median(lesson), median(kib), last.queued, last.opened == 1 ? "opened" : "refused");
        }
        std::fflush(stdout);
    }
    return 0;
}
