#include "folder_access.h"

#include <QDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

bool folderAcceptsNewFiles(const QString &dir) {
    if (dir.isEmpty()) {
        return false; // QDir would take it for the current folder
    }
    // A unique name made with create-new semantics, so the probe never opens a file that is
    // there already; it is removed when it goes out of scope.
    QTemporaryFile probe(QDir(dir).filePath(u".vu-write-probe-XXXXXX"_s));
    return probe.open();
}
