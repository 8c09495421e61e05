/*
 * Turns a termination request into an ordinary quit of the event loop, with one implementation for
 * Windows and one for POSIX systems. Handlers are process-wide, so only one instance should exist
 * at a time, created after the application object.
 */
#include "quit_on_signal.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN

#include <windows.h>

namespace {
// Runs on a thread the system starts for the event: the quit is queued to the loop.
BOOL WINAPI onConsoleEvent(DWORD) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    // TRUE marks the event as handled, so the system's default handler does not end the process.
    return TRUE;
}
} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent) {
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

QuitOnSignal::~QuitOnSignal() {
    SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
}

#else

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// At file scope because a signal handler is given no object: index 0 is written by the handler,
// index 1 is watched by the loop.
std::array<int, 2> pipeEnds = {-1, -1};
}

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent) {
    // Without the pair no handler is installed, and both signals keep their previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds.data()) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

void QuitOnSignal::onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}

#endif
