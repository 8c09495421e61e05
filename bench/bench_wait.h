#pragma once

// Runs the event loop until `done` holds or `ms` pass; whether it holds. Shared by the
// benchmarks that drive a window.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

inline bool waitFor(const std::function<bool()> &done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}
