#pragma once

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

// Kills a child at once, as a crash or a power cut would. False when it had already ended:
// an ended child has no process id, and kill(0, ...) would end the test's own process group.
inline bool killChild(QProcess &process) {
    if (process.state() != QProcess::Running || process.processId() <= 0) {
        return false;
    }
    ::kill(pid_t(process.processId()), SIGKILL);
    return true;
}

// The child ends when the test does, a crashed test too: an orphan holding the test's output
// would keep the test runner waiting for it until its timeout.
inline void endsWithTest(QProcess &process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
