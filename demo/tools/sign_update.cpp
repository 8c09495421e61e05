// Packs a folder into a .tar.gz with that folder as its one top-level entry, and signs it for
// one platform: writes the archive and the registry's entry for it (build, size, sha256, sig,
// and the platform whose entry it is; the service fills in the address).
// Usage: vu_sign_update <seed file> <folder> <app id> <platform> <build> <archive out> <entry out>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <sodium.h>

namespace {

// Hands back 1 so that main can report a failure and leave with a failing exit status in one
// statement.
int fail(const char *what) {
    std::fprintf(stderr, "vu_sign_update: %s\n", what);
    return 1;
}

// Fixed times and owners, so the same folder always gives the same archive.
bool pack(const QString &folder, const QString &out) {
    struct archive *a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    // By default the gzip header carries the time of packing, which would change the archive's
    // bytes, and so its sha256, on every run.
    archive_write_set_options(a, "gzip:!timestamp");
    if (archive_write_open_filename(a, QFile::encodeName(out).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    // Entry names are taken relative to the folder's parent: for /tmp/app the base is /tmp, and
    // the entries become app, app/x and so on.
    const QDir base = QFileInfo(folder).absoluteDir();
    // The iterator below lists only what is inside the folder, so the folder's own entry is put in
    // by hand.
    QStringList paths{QFileInfo(folder).absoluteFilePath()};
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    // A directory lists its contents in no promised order. Sorting fixes the order of the entries,
    // and a folder's path sorts before the longer paths that begin with it.
    paths.sort();
    bool ok = true;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, base.relativeFilePath(path).toUtf8().constData());
        archive_entry_set_mtime(entry, 1767225600, 0);
        QByteArray data;
        if (info.isDir()) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ok = false;
            }
            data = file.readAll();
            archive_entry_set_filetype(entry, AE_IFREG);
            // Only the executable bit is kept, so differences in umask between machines do not
            // reach the archive.
            archive_entry_set_perm(entry, info.isExecutable() ? 0755 : 0644);
            // The size goes into the entry's header, so the data must be read before the header is
            // written.
            archive_entry_set_size(entry, data.size());
        }
        // A file that did not open stops the chain before its header is written. Folders and empty
        // files have a header and no data; for the rest, anything but a full write counts as a
        // failure.
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK &&
             (data.isEmpty() || archive_write_data(a, data.constData(), size_t(data.size())) == data.size());
        archive_entry_free(entry);
        if (!ok) {
            break;
        }
    }
    // The close stands first in the condition so that it runs even after a failed entry. It also
    // writes out what is still buffered, so its own failure makes the pack fail.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 8) {
        return fail("usage: vu_sign_update <seed file> <folder> <app id> <platform> <build> <archive out> "
                    "<entry out>");
    }
    if (sodium_init() < 0) {
        return fail("libsodium did not start");
    }
    QFile seedFile(QString::fromLocal8Bit(argv[1]));
    if (!seedFile.open(QIODevice::ReadOnly)) {
        return fail("cannot read the seed");
    }
    // Trimming drops the newline that often ends a text file. The decoder skips characters that
    // are not base64 instead of failing, so a damaged seed shows up only by its length.
    const QByteArray seed = QByteArray::fromBase64(seedFile.readAll().trimmed());
    if (seed.size() != crypto_sign_SEEDBYTES) {
        return fail("the seed is not 32 bytes of base64");
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // The key pair follows from the seed alone: the same seed gives the same keys on every run.
    crypto_sign_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));

    const QString archive = QString::fromLocal8Bit(argv[6]);
    QDir().mkpath(QFileInfo(archive).absolutePath());
    if (!pack(QString::fromLocal8Bit(argv[2]), archive)) {
        return fail("cannot pack the folder");
    }
    // The size and hash are taken from the finished file on disk, which pack has already closed.
    QFile packed(archive);
    if (!packed.open(QIODevice::ReadOnly)) {
        return fail("cannot read the archive back");
    }
    const QByteArray bytes = packed.readAll();
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const qint64 build = QByteArray(argv[5]).toLongLong();
    const QString platform = QString::fromLocal8Bit(argv[4]);
    // These exact bytes are signed, so a verifier has to rebuild them to the last newline. Each
    // later arg fills the lowest marker left: build takes %3, size %4 and sha256 %5, so the calls
    // must keep this order.
    const QByteArray statement =
        QStringLiteral("vesk-update-v2\napp=%1\nplatform=%2\nbuild=%3\nsize=%4\nsha256=%5\n")
            .arg(QString::fromLocal8Bit(argv[3]), platform)
            .arg(build)
            .arg(bytes.size())
            .arg(sha256)
            .toUtf8();
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(statement.constData()),
                         static_cast<unsigned long long>(statement.size()), secretKey);
    sodium_memzero(secretKey, sizeof secretKey);

    // The app id is part of the signed statement but not of the entry, so whoever checks the
    // signature has to supply it.
    const QJsonObject entry{
        {QStringLiteral("platform"), platform},
        {QStringLiteral("build"), build},
        {QStringLiteral("size"), bytes.size()},
        {QStringLiteral("sha256"), sha256},
        {QStringLiteral("sig"),
         QString::fromLatin1(
             QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64())},
    };
    QSaveFile out(QString::fromLocal8Bit(argv[7]));
    // The entry replaces an earlier one only at commit; if a step fails, the old file stays as it
    // was.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(entry).toJson()) < 0 || !out.commit()) {
        return fail("cannot write the entry");
    }
    return 0;
}
