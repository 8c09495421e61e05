#include "update_staging.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace UpdateStaging {

#ifndef Q_OS_WIN

namespace {

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// Removes what `fd`'s folder holds, entry by entry, never leaving it through a link.
bool emptyFolder(int fd) {
    DIR *dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) {
            continue;
        }
        struct stat info {};
        if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = child >= 0 && emptyFolder(child) && ok;
            ok = unlinkat(dirfd(dir), name, AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = unlinkat(dirfd(dir), name, 0) == 0 && ok;
        }
    }
    closedir(dir);
    return ok;
}

} // namespace

bool removeTree(const QString &path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (lstat(name.constData(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return unlink(name.constData()) == 0;
    }
    const int fd = open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    emptyFolder(fd);
    return rmdir(name.constData()) == 0;
}

bool ensurePrivate(const QString &path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        return false;
    }
    const QByteArray name = native(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mkdir(name.constData(), 0700) == 0) {
            // The mode asked for may have been narrowed by the umask, never widened: still set it.
            return chmod(name.constData(), 0700) == 0;
        }
        if (errno != EEXIST) {
            return false;
        }
        struct stat info {};
        if (lstat(name.constData(), &info) != 0) {
            return false;
        }
        if (info.st_uid != geteuid()) {
            // Made by someone else: nothing of ours goes there, and we cannot take it away.
            return false;
        }
        if (S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0) {
            return true;
        }
        // Ours, but a link, a file, or a folder others could enter: what it holds may not be ours.
        if (!removeTree(path)) {
            return false;
        }
    }
    return false;
}

bool openNew(QFile &file, const QString &path) {
    const QByteArray name = native(path);
    if (unlink(name.constData()) != 0 && errno != ENOENT) {
        struct stat info {};
        // A folder of that name (left by someone, or a crash) goes as a whole.
        if (lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || !removeTree(path)) {
            return false;
        }
    }
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool openExisting(QFile &file, const QString &path) {
    const int fd = open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

#else

bool removeTree(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    // A junction or link is removed itself; removeRecursively does not follow them.
    if (info.isSymLink() || info.isJunction() || !info.isDir()) {
        return QFile::remove(path) || QDir().rmdir(path);
    }
    return QDir(path).removeRecursively();
}

bool ensurePrivate(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir())) {
        if (!removeTree(path)) {
            return false;
        }
    }
    return QDir().mkpath(path);
}

bool openNew(QFile &file, const QString &path) {
    if (!removeTree(path)) {
        return false;
    }
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool openExisting(QFile &file, const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || !info.isFile()) {
        return false;
    }
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

#endif

} // namespace UpdateStaging
