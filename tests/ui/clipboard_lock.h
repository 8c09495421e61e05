#pragma once

// The X clipboard is one for the whole display, and ctest runs two tests at a time under the
// one Xvfb of the test session: a test that sets the clipboard and reads it back holds this
// lock meanwhile, so that another test's text cannot land in between.

#include <QDir>
#include <QLockFile>

struct ClipboardLock {
    QLockFile file{QDir::temp().filePath(QStringLiteral("vu-tests-clipboard.lock"))};
    ClipboardLock() {
        file.setStaleLockTime(0); // stale only when its holder has gone, however long a test runs
        file.lock();
    }
};
