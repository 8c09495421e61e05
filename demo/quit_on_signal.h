#pragma once

#include <QObject>

class QSocketNotifier;

// Quits the application on SIGTERM and SIGINT (on Windows: Ctrl+C, Ctrl+Break or
// the console closing). A signal handler may do almost nothing safely, so it only
// writes a byte to a pipe that the event loop watches; the quit happens on the loop.
class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

#ifndef Q_OS_WIN
private:
    static void onSignal(int);

    QSocketNotifier *m_notifier = nullptr;
#endif
};
