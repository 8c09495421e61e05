#pragma once

// Unpacking an update archive (tar, optionally compressed, or zip) into the staging folder.

#include <QString>

class QIODevice;

// Unpacks the archive into `work` (emptied first); false, with `work` removed, when it holds an
// entry that is absolute, climbs out with "..", is a link or a device, or does not unpack.
// libarchive reads through `archive` itself, the device that was verified, never by its name.
bool unpackUpdate(QIODevice &archive, const QString &work);
bool unpackUpdate(const QString &archive, const QString &work);
