// Start-up against the floor: time from process start to the first frame of the sign-in
// screen, and resident memory once it is shown, for the app and for a minimal Qt Quick
// Controls Material window; runs alternate, medians and ratios are printed. Never fails.
// Usage: vu_startup_bench [runs]   (run under xvfb-run)

#include "bench_stats.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct Sample {
    double ms = -1;
    long kib = -1;
};

Sample runOnce(const QString &program) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Sample sample;
    QByteArray out;
    while (process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf("ready ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            sample.ms = double(clock.nsecsElapsed()) / 1e6;
            sample.kib = out.mid(at + 6, out.indexOf('\n', at) - at - 6).trimmed().toLong();
            break;
        }
    }
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return sample;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString appProbe = dir + u"/vu_startup_probe"_s;
    const QString floorProbe = dir + u"/vu_minimal_window"_s;

    // One unmeasured start each warms the file cache.
    runOnce(appProbe);
    runOnce(floorProbe);

    std::vector<double> appMs, floorMs;
    std::vector<long> appKib, floorKib;
    for (int i = 0; i < runs; ++i) {
        const Sample a = runOnce(appProbe);
        const Sample f = runOnce(floorProbe);
        if (a.ms < 0 || f.ms < 0) {
            std::printf("run %d: a probe did not report its first frame\n", i + 1);
            continue;
        }
        appMs.push_back(a.ms);
        floorMs.push_back(f.ms);
        appKib.push_back(a.kib);
        floorKib.push_back(f.kib);
        std::printf("run %d: sign-in %.1f ms %ld KiB | minimal %.1f ms %ld KiB\n", i + 1, a.ms, a.kib, f.ms, f.kib);
    }
    if (appMs.empty()) {
        std::printf("no complete run\n");
        return 0;
    }
    const double am = median(appMs), fm = median(floorMs);
    const long ak = median(appKib), fk = median(floorKib);
    std::printf("\nmedian over %zu runs\n", appMs.size());
    std::printf("  first frame  sign-in screen %.1f ms   minimal window %.1f ms   ratio %.2f (target <= 1.30)\n",
                am, fm, am / fm);
    std::printf("  resident     sign-in screen %.1f MiB  minimal window %.1f MiB  ratio %.2f (target <= 1.50)\n",
                ak / 1024.0, fk / 1024.0, double(ak) / double(fk));
    return 0;
}
