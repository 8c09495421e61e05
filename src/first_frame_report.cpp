#include "first_frame_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <memory>

namespace FirstFrameReport {

bool asked() {
    return qEnvironmentVariable("VU_REPORT_FIRST_FRAME") == QLatin1String("1");
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

void watch(QQuickWindow *window, std::function<bool()> shown) {
    // The scene is judged when it is taken and reported when that frame is swapped: a check
    // made after the swap could see a face that only the next frame shows.
    struct State {
        std::atomic<bool> shownInScene{false};
        std::atomic<bool> done{false};
    };
    auto state = std::make_shared<State>();
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [state, shown = std::move(shown)] {
            if (!state->done && !state->shownInScene) {
                state->shownInScene = shown();
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [state] {
            if (!state->shownInScene || state->done.exchange(true)) {
                return;
            }
            std::printf("ready %ld\n", residentKiB());
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace FirstFrameReport
