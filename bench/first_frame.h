#pragma once

// Shared by the start-up probes: reports, on the first frame that shows what `ready` asks
// for, one line "ready <resident KiB>" on standard output, then ends the process.

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <functional>

inline long residentKiB() {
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

inline void reportFirstFrame(QQuickWindow *window, std::function<bool()> ready) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [ready] {
            static bool done = false;
            if (done || !ready()) {
                return;
            }
            done = true;
            std::printf("ready %ld\n", residentKiB());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
