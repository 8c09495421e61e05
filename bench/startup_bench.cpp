// Start-up against the floor: time from process start to the first frame of the sign-in
// screen, and resident memory at that frame, for the app itself and for a bare Qt Quick
// Controls Material window. Runs alternate; each start gets a home of its own (config, data,
// cache, state and temporary folders), so every app start is a first-time learner's with cold
// QML and shader caches. A second round shares one cache folder between the starts of each
// program, for warm caches. Prints medians, spreads and ratios; never fails.
// Usage: vu_startup_bench [runs]   (15 by default; run under a display and a session bus with
// a Secret Service, e.g. dbus-run-session -- scripts/in-session.sh build/dev/bench/vu_startup_bench)

#include "bench_stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct Sample {
    double ms = -1;
    long kib = -1;
};

// A fresh home under `root`; the cache folder is `sharedCache` when given.
QProcessEnvironment freshHome(const QString &root, const QString &sharedCache) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir dir(root);
    const auto folder = [&](const QString &name) {
        dir.mkpath(name);
        return dir.filePath(name);
    };
    env.insert(u"HOME"_s, root);
    env.insert(u"XDG_CONFIG_HOME"_s, folder(u".config"_s));
    env.insert(u"XDG_DATA_HOME"_s, folder(u".local/share"_s));
    env.insert(u"XDG_STATE_HOME"_s, folder(u".local/state"_s));
    env.insert(u"XDG_CACHE_HOME"_s, sharedCache.isEmpty() ? folder(u".cache"_s) : sharedCache);
    env.insert(u"TMPDIR"_s, folder(u"tmp"_s));
    env.insert(u"VU_REPORT_FIRST_FRAME"_s, u"1"_s);
    return env;
}

Sample runOnce(const QString &program, const QString &sharedCache = {}) {
    QTemporaryDir home;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessEnvironment(freshHome(home.path(), sharedCache));
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Sample sample;
    QByteArray out;
    while (process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf("ready ");
        const qsizetype end = at >= 0 ? out.indexOf('\n', at) : -1;
        if (end > at) {
            sample.ms = double(clock.nsecsElapsed()) / 1e6;
            sample.kib = out.mid(at + 6, end - at - 6).trimmed().toLong();
            break;
        }
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return sample;
}

void summary(const char *what, const char *unit, const std::vector<double> &v) {
    std::printf("  %-24s median %8.1f %s   p25-p75 %8.1f-%-8.1f  min-max %8.1f-%-8.1f\n", what,
                quantile(v, 0.5), unit, quantile(v, 0.25), quantile(v, 0.75), quantile(v, 0), quantile(v, 1));
}

void measureRound(const char *title, const QString &app, const QString &floor, int runs, bool warm) {
    QTemporaryDir appCache, floorCache;
    const QString appCacheDir = warm ? appCache.path() : QString();
    const QString floorCacheDir = warm ? floorCache.path() : QString();
    std::printf("\n%s\n", title);
    // One unmeasured start each: the file cache, and with shared caches the caches themselves.
    runOnce(app, appCacheDir);
    runOnce(floor, floorCacheDir);

    std::vector<double> appMs, floorMs, appMiB, floorMiB;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so that neither always follows the other.
        Sample a, f;
        if (i % 2 == 0) {
            a = runOnce(app, appCacheDir);
            f = runOnce(floor, floorCacheDir);
        } else {
            f = runOnce(floor, floorCacheDir);
            a = runOnce(app, appCacheDir);
        }
        if (a.ms < 0 || f.ms < 0) {
            std::printf("run %2d: %s did not report its first frame\n", i + 1,
                        a.ms < 0 ? "the app" : "the bare window");
            continue;
        }
        appMs.push_back(a.ms);
        floorMs.push_back(f.ms);
        appMiB.push_back(double(a.kib) / 1024.0);
        floorMiB.push_back(double(f.kib) / 1024.0);
        std::printf("run %2d: sign-in %7.1f ms %7.1f MiB | bare window %7.1f ms %7.1f MiB\n", i + 1, a.ms,
                    appMiB.back(), f.ms, floorMiB.back());
    }
    if (appMs.empty()) {
        std::printf("no complete run\n");
        return;
    }
    std::printf("over %zu runs\n", appMs.size());
    summary("first frame, sign-in", "ms ", appMs);
    summary("first frame, bare", "ms ", floorMs);
    summary("resident, sign-in", "MiB", appMiB);
    summary("resident, bare", "MiB", floorMiB);
    const double timeRatio = quantile(appMs, 0.5) / quantile(floorMs, 0.5);
    const double memoryRatio = quantile(appMiB, 0.5) / quantile(floorMiB, 0.5);
    std::printf("  ratio first frame %.2f (target <= 1.30: %s)\n", timeRatio,
                timeRatio <= 1.3 ? "met" : "missed");
    std::printf("  ratio resident    %.2f (target <= 1.50: %s)\n", memoryRatio,
                memoryRatio <= 1.5 ? "met" : "missed");
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    // The app as it is built, not a stand-in: its own store, credential store and start-up.
    const QString appProgram = QStringLiteral(VU_APP_PATH);
    const QString floorProgram = QCoreApplication::applicationDirPath() + u"/vu_minimal_window"_s;
    if (!QFileInfo(appProgram).isExecutable() || !QFileInfo(floorProgram).isExecutable()) {
        std::printf("missing %s or %s\n", qPrintable(appProgram), qPrintable(floorProgram));
        return 0;
    }
    measureRound("cold: a fresh home, caches included, for every start", appProgram, floorProgram, runs,
                 false);
    measureRound("warm: a fresh home for every start, one shared cache folder per program", appProgram,
                 floorProgram, runs, true);
    return 0;
}
