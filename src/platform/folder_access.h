#pragma once

#include <QString>

// True when a new file can be made in `dir`, found out by making one (and removing it). Only
// trying tells: permission bits (QFileInfo::isWritable) say nothing of Windows' access lists
// or of a read-only mount. A missing folder, or a file in its place, gives false.
bool folderAcceptsNewFiles(const QString &dir);
