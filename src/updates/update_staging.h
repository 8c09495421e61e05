#pragma once

// The folder an update is staged in, and the files in it. Another account of the machine
// must never be able to put anything there: a folder it made first, a link it planted, a file
// it swapped between our check and our use. So the folder is this account's own (mode 0700),
// checked before each use, and no step here follows a link.
//
// On Windows the folder lies under the account's own local application data, which no other
// account can enter; the checks there are the ones the file system gives.

#include <QFile>
#include <QString>

namespace UpdateStaging {

// The names inside the folder: the download (with ".part" while it comes in) and what it
// unpacks to. The download and the install both use them; they are fixed, so nothing that
// came from an address names a file.
inline const QString kArchive = QStringLiteral("archive");
inline const QString kUnpacked = QStringLiteral("unpacked");

// Makes `path` this account's private folder, or checks the one there: a real folder (not a
// link) owned by this account that no other may enter. One of ours that is open to others, or
// a link, is removed and made anew; anything owned by another account is refused.
[[nodiscard]] bool ensurePrivate(const QString &path);

// Removes `path` and everything under it. A link is removed itself, never what it points at.
// True when nothing of that name remains.
bool removeTree(const QString &path);

// Opens `path` as a new file of this account's only (0600), after removing whatever had that
// name, without following a link at any step.
[[nodiscard]] bool openNew(QFile &file, const QString &path);

// Opens an existing plain file for reading; false for a link or anything but a plain file.
[[nodiscard]] bool openExisting(QFile &file, const QString &path);

} // namespace UpdateStaging
