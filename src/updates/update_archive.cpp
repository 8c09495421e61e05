/*
 * Unpacks a tar or zip archive into an emptied work folder, all or nothing. The path overload
 * opens the file and hands it to the device overload, where libarchive pulls bytes through the two
 * callbacks, which share one `ArchiveSource`. Each entry's name and type are checked before
 * anything is written for it, and the first failure ends the loop and removes the folder.
 */
#include "update_archive.h"

#include "update_staging.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>

using namespace Qt::StringLiterals;

namespace {

// libarchive reads the archive through the device that was verified, never by its name again.
struct ArchiveSource {
    QIODevice *device;
    // Must outlive each read: libarchive is handed a pointer into it, not a copy.
    QByteArray buffer = QByteArray(64 * 1024, Qt::Uninitialized);
};

// Returning 0 tells libarchive the data has ended, so a device error must become a negative code.
la_ssize_t readArchive(struct archive *, void *data, const void **block) {
    auto *source = static_cast<ArchiveSource *>(data);
    const qint64 read = source->device->read(source->buffer.data(), source->buffer.size());
    *block = source->buffer.constData();
    return read < 0 ? ARCHIVE_FATAL : la_ssize_t(read);
}

// Returns the new absolute position, as libarchive expects. From the end, `offset` is negative:
// size 1000 and offset -22 seek to 978.
la_int64_t seekArchive(struct archive *, void *data, la_int64_t offset, int whence) {
    auto *source = static_cast<ArchiveSource *>(data);
    const qint64 base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? source->device->pos()
                                             : source->device->size();
    return source->device->seek(base + offset) ? la_int64_t(base + offset) : la_int64_t(ARCHIVE_FATAL);
}

} // namespace

bool unpackUpdate(QIODevice &archive, const QString &work) {
    UpdateStaging::removeTree(work);
    if (!QDir().mkpath(work) || !archive.seek(0)) {
        return false;
    }
    // Taken after mkpath, since canonicalPath is empty for a folder that does not exist. With
    // links resolved, it is the prefix that entry paths are compared with below.
    const QString root = QDir(work).canonicalPath();
    ArchiveSource source{&archive};
    struct archive *in = archive_read_new();
    archive_read_support_filter_all(in);
    archive_read_support_format_tar(in);
    archive_read_support_format_zip(in);
    archive_read_set_read_callback(in, readArchive);
    archive_read_set_seek_callback(in, seekArchive);
    archive_read_set_callback_data(in, &source);
    bool ok = archive_read_open1(in) == ARCHIVE_OK;
    struct archive_entry *entry = nullptr;
    int entries = 0;
    while (ok) {
        const int next = archive_read_next_header(in, &entry);
        if (next == ARCHIVE_EOF) {
            break;
        }
        // Strict: even ARCHIVE_WARN, which libarchive can continue after, refuses the whole
        // archive.
        if (next != ARCHIVE_OK) {
            ok = false;
            break;
        }
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const QString name = QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(entry));
        // The type's width differs between platforms (mode_t, or int where there is none).
        const auto type = archive_entry_filetype(entry);
        const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        // Only plain files and folders, named inside the work folder.
        if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':') ||
            parts.contains(u".."_s) || (type != AE_IFREG && type != AE_IFDIR) ||
            archive_entry_hardlink(entry)) {
            ok = false;
            break;
        }
        const QString path = QDir(root).filePath(parts.join(u'/'));
        // The added slash matters: with root "/s/work", a path "/s/work2/a" would pass a bare
        // prefix test.
        if (!QDir::cleanPath(path).startsWith(root + u'/')) {
            ok = false;
            break;
        }
        ++entries;
        if (type == AE_IFDIR) {
            // A failure here ends the loop through its condition, as `continue` tests `ok` again.
            ok = QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out;
        if (!UpdateStaging::openNew(out, path)) {
            ok = false;
            break;
        }
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        // Blocks carry their own offset because a sparse file's holes are skipped, hence the seek
        // before each write.
        while ((read = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
            if (!out.seek(offset) || out.write(static_cast<const char *>(block), static_cast<qint64>(size)) !=
                                         static_cast<qint64>(size)) {
                read = ARCHIVE_FATAL;
                break;
            }
        }
        // Only reaching the entry's end counts; a warning, a read error or a short write leaves
        // another code.
        ok = read == ARCHIVE_EOF;
        // Executables keep their executable bit; nothing else of the archive's modes counts.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther |
                           (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                       : QFileDevice::Permissions()));
    }
    // Failures in the loop break instead of returning, so the reader is freed on each of them.
    archive_read_free(in);
    // An archive without entries is a failure too, though libarchive read it without error.
    if (!ok || entries == 0) {
        UpdateStaging::removeTree(work);
        return false;
    }
    return true;
}

bool unpackUpdate(const QString &archivePath, const QString &work) {
    QFile archive;
    if (!UpdateStaging::openExisting(archive, archivePath)) {
        UpdateStaging::removeTree(work);
        return false;
    }
    return unpackUpdate(archive, work);
}
