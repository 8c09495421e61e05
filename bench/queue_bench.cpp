// Finishing a lesson with the network away, with 10, 100 and 1,000 lessons already queued:
// the time until `complete` answers "queued", by which point the queues are on disk.
#include "bench_stats.h"
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = 41;
    std::printf("complete while offline, until \"queued\" is answered (median / p95 of %d)\n", runs);
    double first = 0;
    // The 10 has to stay first in this list: its median is the divisor for every ratio printed
    // below, and `first` is still 0 until that pass ends.
    for (const int queued : {10, 100, 1000}) {
        Device device(u"http://127.0.0.1:"_s + QString::number(closedPort()));
        device.signIn();
        QStringList ids;
        for (int id = 1; id <= queued; ++id) {
            ids.append(QString::number(id));
        }
        // The backlog is written straight to the preferences before init() runs, so the session
        // starts on a device that already holds it.
        device.prefs->writeStringList(u"lr.pending"_s, ids);
        await(device.learning->session().init());
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Ids from 100000 up lie clear of the seeded 1 to 1000, so no run finishes a lesson
            // that is already pending.
            const Completion result = await(device.learning->work().complete(100000 + run));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Any other answer means a different path was timed, so the program stops with exit
            // code 1 instead of mixing that time into the median.
            if (result != Completion::queued) {
                std::printf("  unexpected answer\n");
                return 1;
            }
        }
        const Stats s = stats(times);
        if (queued == 10) {
            first = s.median;
        }
        std::printf("  %5d queued: %6.3f / %6.3f ms   (%.2fx the time with 10 queued; target < 1 ms, flat)\n",
                    queued, s.median, s.p95, s.median / first);
    }
    return 0;
}
