#include "update_installer.h"

#include "update_staging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// In the in-place install: the new files inside the installation, the old ones kept aside,
// and the list of files that makes each of them whole.
const QString kInPlaceNew = u".vu-new"_s;
const QString kInPlaceOld = u".vu-old"_s;
const QString kList = u".vu-files"_s;
const QString kUndo = u".vu-undo"_s;

void syncFile(QFile &file) {
#ifndef Q_OS_WIN
    file.flush();
    ::fsync(file.handle());
#else
    file.flush();
#endif
}

// Makes renames in `folder` last through a power cut.
void syncFolder(const QString &folder) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Copies the plain files and folders of `from` into `to`, replacing files of the same name;
// executables stay executable. Anything else (a link, a device) fails the copy. What an
// in-place install keeps inside the installation is never copied.
bool copyTree(const QString &from, const QString &to) {
    if (!QDir().mkpath(to)) {
        return false;
    }
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.fileName() == kInPlaceNew || entry.fileName() == kInPlaceOld) {
            continue;
        }
        if (entry.isSymLink()) {
            return false;
        }
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target)) {
                return false;
            }
            continue;
        }
        QFile in;
        QFile out;
        if (!entry.isFile() || !UpdateStaging::openExisting(in, entry.filePath()) ||
            !UpdateStaging::openNew(out, target)) {
            return false;
        }
        while (!in.atEnd()) {
            const QByteArray block = in.read(256 * 1024);
            if (block.isEmpty() || out.write(block) != block.size()) {
                return false;
            }
        }
        syncFile(out);
        out.setPermissions(entry.permissions());
    }
    syncFolder(to);
    return true;
}

// Whether the installation is small enough to be copied whole beside itself: a copy unpacked
// into a crowded folder (Downloads, say) is updated in place instead.
bool smallEnoughToCopy(const QString &dest) {
    qint64 bytes = 0;
    int entries = 0;
    QDirIterator it(dest, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().isFile() ? it.fileInfo().size() : 0;
        if (++entries > 5000 || bytes > 1024LL * 1024 * 1024) {
            return false;
        }
    }
    return true;
}

// Every file under `root`, relative to it, the executable `last` at the end: a move cut short
// before it leaves the old executable to start and finish the move.
QStringList filesUnder(const QString &root, const QString &last) {
    QStringList files;
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString &inner : filesUnder(entry.filePath(), QString())) {
                files << entry.fileName() + u'/' + inner;
            }
        } else if (entry.fileName() != kList) {
            files << entry.fileName();
        }
    }
    if (files.removeAll(last) > 0) {
        files << last;
    }
    return files;
}

bool moveFile(const QString &from, const QString &to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
#ifndef Q_OS_WIN
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    QFile::remove(to);
    return QFile::rename(from, to);
#endif
}

// The list of an in-place install: each new file with "o" when it replaces an old one, "n"
// when it has none; read back, names that would climb out are dropped.
struct Listed {
    QString file;
    bool replaces = false;
};

QList<Listed> readList(const QString &path) {
    QFile file;
    if (!UpdateStaging::openExisting(file, path)) {
        return {};
    }
    QList<Listed> files;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.mid(2);
        if ((line.startsWith(u"o "_s) || line.startsWith(u"n "_s)) && !name.isEmpty() &&
            !name.startsWith(u'/') && !name.split(u'/').contains(u".."_s)) {
            files.append({name, line.startsWith(u'o')});
        }
    }
    return files;
}

bool writeList(const QString &path, const QList<Listed> &files) {
    QByteArray text;
    for (const Listed &entry : files) {
        text += (entry.replaces ? "o " : "n ") + entry.file.toUtf8() + '\n';
    }
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

// Moves the listed new files into place, the old ones aside; safe to run again after a cut.
void rollForward(const QString &dest, const QList<Listed> &files) {
    const QDir root(dest);
    for (const Listed &entry : files) {
        const QString fresh = root.filePath(kInPlaceNew + u'/' + entry.file);
        if (!QFileInfo::exists(fresh)) {
            continue; // moved already
        }
        const QString current = root.filePath(entry.file);
        const QString aside = root.filePath(kInPlaceOld + u'/' + entry.file);
        if (entry.replaces && !QFileInfo::exists(aside)) {
            moveFile(current, aside);
        }
        moveFile(fresh, current);
    }
    syncFolder(dest);
    UpdateStaging::removeTree(root.filePath(kInPlaceNew));
}

// Puts the old files back and takes away the new ones that had none; safe to run again.
void rollBack(const QString &dest, const QList<Listed> &files) {
    const QDir root(dest);
    for (const Listed &entry : files) {
        const QString aside = root.filePath(kInPlaceOld + u'/' + entry.file);
        if (!entry.replaces) {
            QFile::remove(root.filePath(entry.file));
        } else if (QFileInfo::exists(aside)) {
            moveFile(aside, root.filePath(entry.file));
        }
    }
    syncFolder(dest);
    UpdateStaging::removeTree(root.filePath(kInPlaceNew));
    UpdateStaging::removeTree(root.filePath(kInPlaceOld));
}

bool waitForExit(qint64 pid) {
#ifndef Q_OS_WIN
    // At most 120 seconds for the app to end.
    for (int i = 0; i < 1200; ++i) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

} // namespace

UpdateInstaller::UpdateInstaller(QString staging, QString exe)
    : m_staging(std::move(staging)), m_exe(std::move(exe)), m_dest(QFileInfo(m_exe).absolutePath()) {}

QString UpdateInstaller::freshFolder() const {
    const QFileInfo dest(m_dest);
    return dest.absolutePath() + u"/."_s + dest.fileName() + u".vu-new"_s;
}

QString UpdateInstaller::oldFolder() const {
    const QFileInfo dest(m_dest);
    return dest.absolutePath() + u"/."_s + dest.fileName() + u".vu-old"_s;
}

QString UpdateInstaller::lockPath() const {
    return QDir(m_staging).filePath(u"install.lock"_s);
}

std::optional<int> UpdateInstaller::runIfAsked(int argc, char *argv[]) {
    if (argc < 2) {
        return std::nullopt;
    }
    const QByteArray mode(argv[1]);
    if (mode == kProbeArgument) {
        // Reached only when the program and every library it needs loaded.
        return 0;
    }
    if (mode != kInstallArgument || argc != 6) {
        return std::nullopt;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    UpdateInstaller installer(args[2], args[3]);
    return installer.install(args[4].toLongLong(), args[5] == u"1") ? 0 : 1;
}

bool UpdateInstaller::startDetached(qint64 pid, bool restart) const {
    // Arguments, not a script: nothing here is ever read as code.
    return QProcess::startDetached(m_exe, {QString::fromLatin1(kInstallArgument), m_staging, m_exe,
                                           QString::number(pid), restart ? u"1"_s : u"0"_s});
}

void UpdateInstaller::log(const QString &what) const {
    QFile file(QDir(m_staging).filePath(u"install.log"_s));
    if (file.open(QIODevice::Append)) {
        file.write((QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + what + u'\n').toUtf8());
    }
}

bool UpdateInstaller::probe() const {
    QProcess process;
    process.start(m_exe, {QString::fromLatin1(kProbeArgument)});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool UpdateInstaller::exchange(const QString &fresh) const {
#ifndef Q_OS_WIN
    return ::renameat2(AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD,
                       QFile::encodeName(m_dest).constData(), RENAME_EXCHANGE) == 0;
#else
    Q_UNUSED(fresh);
    return false;
#endif
}

bool UpdateInstaller::install(qint64 pid, bool restart) {
    QLockFile lock(lockPath());
    if (!lock.tryLock(10000)) {
        return false;
    }
    if (!waitForExit(pid)) {
        log(u"the app did not end"_s);
        return false;
    }
    const QDir unpacked(QDir(m_staging).filePath(UpdateStaging::kUnpacked));
    const QFileInfoList top = unpacked.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    bool installed = false;
    if (top.size() != 1 || !top.first().isDir() || top.first().isSymLink()) {
        log(u"empty update"_s);
    } else if (smallEnoughToCopy(m_dest) && UpdateStaging::removeTree(freshFolder()) &&
               UpdateStaging::removeTree(oldFolder()) && QDir().mkdir(freshFolder()) &&
               QDir().rmdir(freshFolder())) {
        // The installation's parent takes a folder: the new build is made beside the old one,
        // as the installation with the archive's files over it (an archive may hold only what
        // changed, as the earlier installs allowed).
        const QString fresh = freshFolder();
        if (!copyTree(m_dest, fresh) || !copyTree(top.first().filePath(), fresh)) {
            log(u"copy failed"_s);
            UpdateStaging::removeTree(fresh);
        } else if (exchange(fresh)) {
            // `fresh` now holds the old build: kept until the new one has started.
            moveFile(fresh, oldFolder());
            syncFolder(QFileInfo(m_dest).absolutePath());
            installed = probe();
            if (!installed) {
                log(u"the new build did not start; the old one is back"_s);
                exchange(oldFolder());
                UpdateStaging::removeTree(oldFolder());
            }
        } else {
            // A file system that cannot exchange two folders: the move file by file.
            UpdateStaging::removeTree(fresh);
            installed = installInPlace(top.first().filePath());
        }
    } else {
        installed = installInPlace(top.first().filePath());
    }
    UpdateStaging::removeTree(unpacked.path());
    QFile::remove(QDir(m_staging).filePath(UpdateStaging::kArchive));
    lock.unlock();
    if (restart) {
        QProcess::startDetached(m_exe, {});
    }
    return installed;
}

bool UpdateInstaller::installInPlace(const QString &source) const {
    const QDir root(m_dest);
    const QString fresh = root.filePath(kInPlaceNew);
    const QString aside = root.filePath(kInPlaceOld);
    UpdateStaging::removeTree(fresh);
    UpdateStaging::removeTree(aside);
    if (!copyTree(source, fresh)) {
        log(u"copy failed"_s);
        UpdateStaging::removeTree(fresh);
        return false;
    }
    QList<Listed> files;
    for (const QString &file : filesUnder(fresh, QFileInfo(m_exe).fileName())) {
        files.append({file, QFileInfo::exists(root.filePath(file))});
    }
    // The list is written last: without it the new folder is incomplete and goes; with it, the
    // move is finished by whichever build starts next. The old side keeps a copy for going back.
    if (!QDir().mkdir(aside) || !writeList(QDir(aside).filePath(kList), files) ||
        !writeList(QDir(fresh).filePath(kList), files)) {
        log(u"copy failed"_s);
        UpdateStaging::removeTree(fresh);
        UpdateStaging::removeTree(aside);
        return false;
    }
    rollForward(m_dest, files);
    if (probe()) {
        return true;
    }
    log(u"the new build did not start; the old one is back"_s);
    QFile undo(QDir(aside).filePath(kUndo));
    if (undo.open(QIODevice::WriteOnly)) {
        syncFile(undo);
        undo.close();
    }
    rollBack(m_dest, files);
    return false;
}

void UpdateInstaller::tidy() const {
    if (m_staging.isEmpty() || !QFileInfo(m_staging).isDir()) {
        return;
    }
    QLockFile lock(lockPath());
    if (!lock.tryLock(0)) {
        return; // an install runs
    }
    const QDir root(m_dest);
    const QString inPlaceOld = root.filePath(kInPlaceOld);
    const QList<Listed> newList = readList(root.filePath(kInPlaceNew + u'/' + kList));
    if (QFileInfo::exists(QDir(inPlaceOld).filePath(kUndo))) {
        rollBack(m_dest, readList(QDir(inPlaceOld).filePath(kList)));
    } else if (!newList.isEmpty()) {
        rollForward(m_dest, newList);
    }
    // This build has started: whatever an install left beside it goes.
    UpdateStaging::removeTree(root.filePath(kInPlaceNew));
    UpdateStaging::removeTree(inPlaceOld);
    UpdateStaging::removeTree(freshFolder());
    UpdateStaging::removeTree(oldFolder());
    UpdateStaging::removeTree(QDir(m_staging).filePath(UpdateStaging::kUnpacked));
    UpdateStaging::removeTree(QDir(m_staging).filePath(UpdateStaging::kArchive + u".part"_s));
}
