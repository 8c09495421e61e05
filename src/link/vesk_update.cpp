/*
 * Finds a newer build of the app, fetches its archive and hands the install to a script that
 * outlives the process. veskCheckForUpdates first applies an archive left ready by an earlier run;
 * otherwise it downloads the current offer, records it in the preferences and arranges the install
 * for when the app quits. runVeskUpdate is the path on request: download, apply, exit. Both rely
 * on _download, which returns only a file that _verify accepted, and on _apply, which unpacks it
 * and starts the script. Limits, key and exit hook sit in one shared State, and VeskUpdates
 * presents the work to QML.
 */
#include "vesk_update.h"

#include "store/preferences.h"
#include "utils/links.h"
#include "vesk_link.h"
#include "vesk_link_text.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <limits>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QTimeZone>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <cmath>
#include <sodium.h>

#ifndef VU_UPDATE_PUBLIC_KEY
#define VU_UPDATE_PUBLIC_KEY ""
#endif

using namespace Qt::StringLiterals;

namespace {

// Holds a JSON record with the build and path of a downloaded archive, so that the next start can
// install it if quitting did not.
const QString kReadyKey = u"vesk.update.ready"_s;
// Holds the build last handed to the install script; _pendingWindows compares it to avoid starting
// the same install at every launch.
const QString kTriedKey = u"vesk.update.tried"_s;
const QString kSelfId = u"learning"_s;

// Process-wide settings and hooks; the underscore setters below replace single fields, and the
// reset puts the defaults back.
struct State {
    bool checked = false;
    // Kept decoded. A key of any other length than libsodium expects makes _verify refuse every
    // archive.
    QByteArray publicKey = QByteArray::fromBase64(QByteArrayLiteral(VU_UPDATE_PUBLIC_KEY));
    // Empty means the running program; otherwise the path of the program to be replaced.
    QString exe;
    std::chrono::milliseconds firstResponse = std::chrono::seconds(30);
    std::chrono::milliseconds idle = std::chrono::seconds(30);
    // The slowest average speed a download may keep: a server that drips a byte now and then
    // never trips the idle limit, and would hold the download dialog open for good.
    qint64 minBytesPerSecond = 4096;
    std::function<void()> exit = [] { QCoreApplication::exit(0); };
    // Handle of the install-on-quit connection, kept so that a later archive or an immediate
    // restart can cancel it.
    QMetaObject::Connection onExit;
};

State &state() {
    static State s;
    return s;
}

QString executable() {
    return state().exe.isEmpty() ? QCoreApplication::applicationFilePath() : state().exe;
}

// A whole number from a registry value; none for anything else, so that the check ends
// without an offer rather than on a guess.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 missing) {
    // An absent field is not a fault: it takes the caller's default, while a field of the wrong
    // type ends in none.
    if (value.isUndefined() || value.isNull()) {
        return missing;
    }
    // The bound lies just below 2 to the power 53, so each whole number let through is held
    // exactly by a double.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 9e15) {
        return std::nullopt;
    }
    // A fraction is cut toward zero: 41.9 gives 41.
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

// What the publisher signs for one archive.
QByteArray statement(const QString &appId, qint64 build, qint64 size, const QString &sha256) {
    // The signature covers these exact bytes, the last newline included. Changing a label, the
    // order or a line ending makes existing signatures fail.
    return u"vesk-update-v1\napp=%1\nbuild=%2\nsize=%3\nsha256=%4\n"_s.arg(appId).arg(build).arg(size).arg(sha256).toUtf8();
}

// The archive's bare file name from the last segment of its address; none when that segment
// could name anything but a file inside the updates folder.
std::optional<QString> archiveName(const QString &url) {
    // Split before decoding: an encoded slash must not hide a folder in the name.
    const QString encoded = QUrl(url).path(QUrl::FullyEncoded).section(u'/', -1);
    const QString segment = QUrl::fromPercentEncoding(encoded.toLatin1());
    // A last segment of x%2Fy.zip decodes to x/y.zip and is refused here. An address ending in a
    // slash gives an empty segment and is refused too.
    if (segment.isEmpty() || segment == u"." || segment == u".." || segment.contains(u'/') || segment.contains(u'\\') ||
        segment.contains(u':') || segment.contains(QChar(0))) {
        return std::nullopt;
    }
    return segment;
}

#ifdef Q_OS_WIN
// A PowerShell literal: single quotes inside are doubled.
QString psQuoted(const QString &value) {
    // For example, it's becomes 'it''s'.
    QString quoted = value;
    return u"'"_s + quoted.replace(u"'"_s, u"''"_s) + u"'"_s;
}
#else
// A shell literal: a single quote inside closes the literal, adds an escaped quote and reopens.
QString shQuoted(const QString &value) {
    // For example, it's becomes 'it'\''s'.
    QString quoted = value;
    return u"'"_s + quoted.replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}
#endif

} // namespace

// Signals only a real change, so setting the same count again does not wake the listeners.
void VeskUpdateCount::set(int value) {
    if (m_value != value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

VeskUpdateCount &veskUpdateCount() {
    // Allocated once and never deleted, so objects destroyed late in the shutdown can still reach
    // it.
    static VeskUpdateCount *count = new VeskUpdateCount;
    return *count;
}

// A build number counts minutes from the start of 2026 in UTC, and the added 330 moves the change
// of date to 18:30 UTC. Build 1109 gives 01-01-2026; build 1110 makes 1440 minutes, a full day,
// and gives 02-01-2026.
QString veskBuildDate(qint64 build) {
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    return start.addSecs((build + 330) * 60).toString(u"dd-MM-yyyy"_s);
}

// Turns a registry entry into an offer, or none when there is no entry for the platform, the build
// is not newer than `current`, or a needed field is malformed.
std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 current, const QStringList &abis, bool android,
                                    bool install) {
    const std::optional<QJsonObject> &entry = android ? app.android : app.windows;
    if (!entry) {
        return std::nullopt;
    }
    // An entry without a build counts as build 0, so it is no newer than any `current` of 0 or
    // more.
    const std::optional<qint64> build = wholeNumber(entry->value(u"build"), 0);
    if (!build || *build <= current) {
        return std::nullopt;
    }
    if (!android) {
        const QJsonValue zip = entry->value(u"zip");
        const std::optional<qint64> size = wholeNumber(entry->value(u"size"), 0);
        // A missing size becomes 0 and still makes an offer, but _download fetches nothing for it;
        // a negative or non-numeric size makes none.
        if (!zip.isString() || zip.toString().isEmpty() || !size || *size < 0) {
            return std::nullopt;
        }
        VeskUpdate offer{app, *build, *size, zip.toString(), false, QString(), QString()};
        // Lower case because _verify compares it with toHex(), which writes lower-case digits. The
        // signed statement is built from this lowered text as well.
        offer.sha256 = entry->value(u"sha256").toString().toLower();
        offer.signature = entry->value(u"sig").toString();
        return offer;
    }
    // The two appended names serve a device that reported no ABIs; they are then tried in this
    // order.
    QStringList candidates = abis;
    candidates << u"arm64-v8a"_s << u"armeabi-v7a"_s;
    const QJsonObject apk = entry->value(u"apk").toObject();
    const QJsonObject sizes = entry->value(u"size").toObject();
    for (const QString &abi : candidates) {
        const QJsonValue address = apk.value(abi);
        if (address.isString() && !address.toString().isEmpty()) {
            const std::optional<qint64> size = wholeNumber(sizes.value(abi), 0);
            // A bad size for the chosen ABI ends the search; the next candidate is not tried in
            // its place.
            if (!size || *size < 0) {
                return std::nullopt;
            }
            // Hash and signature stay empty here, so an offer of this kind cannot pass _verify.
            return VeskUpdate{app, *build, *size, address.toString(), install, QString(), QString()};
        }
        // With reported ABIs only the first one is looked up. A list of x86_64 and arm64-v8a with
        // no x86_64 address therefore gives no offer.
        if (!abis.isEmpty()) {
            break;
        }
    }
    return std::nullopt;
}

// An exception in any step gives none, so callers cannot tell a failed check from having no
// update. The desktop entry is the one asked for, and veskOffer does not use the ABIs in that
// case.
QCoro::Task<std::optional<VeskUpdate>> veskSelfUpdate(bool force) {
    try {
        co_await ensureVeskRegistry();
        co_await refreshVeskRegistry(force);
        const std::optional<VeskApp> app = veskAppById(kSelfId);
        if (!app) {
            co_return std::nullopt;
        }
        const QStringList abis = co_await veskDeviceAbis();
        co_return veskOffer(*app, appBuild, abis, false);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The list is empty, so the count set by veskCheckForUpdates is at most 1, for the app itself.
QCoro::Task<QList<VeskUpdate>> veskOtherUpdates() { co_return QList<VeskUpdate>(); }

// The script copies over the program's own folder, so that folder must accept writes.
// veskCheckForUpdates asks this before it downloads anything.
bool veskCanUpdateItself() {
    const QFileInfo folder(QFileInfo(executable()).absolutePath());
    return folder.isDir() && folder.isWritable();
}

// A folder that could not be created is not reported here; it shows when _download fails to open
// its part file.
QString _updatesDir() {
    const QString dir = QDir(QDir::tempPath()).filePath(u"vesk_updates"_s);
    QDir().mkpath(dir);
    return dir;
}

// Ties a file to the publisher in two steps: the signature proves the offer's id, build, size and
// hash, then the file must match that size and hash. Either step alone would leave the file or the
// offer unproven.
bool _verify(const QString &file, const VeskUpdate &offer) {
    // sodium_init returns 1 when it has already run, so only a negative result is a failure. The
    // build test also refuses a correctly signed archive that is not newer than the running app.
    if (sodium_init() < 0 || state().publicKey.size() != crypto_sign_PUBLICKEYBYTES || offer.size <= 0 ||
        !offer.isSelf() || offer.build <= appBuild) {
        return false;
    }
    // Malformed base64 decodes to an empty array with this option and so fails the length test
    // below.
    const QByteArray signature = QByteArray::fromBase64(offer.signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (signature.size() != crypto_sign_BYTES) {
        return false;
    }
    const QByteArray signedText = statement(offer.app.id, offer.build, offer.size, offer.sha256);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(signedText.constData()),
                                    static_cast<unsigned long long>(signedText.size()),
                                    reinterpret_cast<const unsigned char *>(state().publicKey.constData())) != 0) {
        return false;
    }
    QFile archive(file);
    // The size is compared first, which spares hashing a file that cannot match.
    if (!archive.open(QIODevice::ReadOnly) || archive.size() != offer.size) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the archive from the device in pieces, so a large file is not held in memory whole.
    if (!hash.addData(&archive)) {
        return false;
    }
    return QString::fromLatin1(hash.result().toHex()) == offer.sha256;
}

// Returns the path of a verified archive, or none. The parameters are taken by value because the
// coroutine still uses them after it has been suspended.
QCoro::Task<std::optional<QString>> _download(VeskUpdate offer, std::function<void(double)> onProgress) {
    const std::optional<QString> name = archiveName(offer.url);
    if (!name) {
        co_return std::nullopt;
    }
    const QDir dir(_updatesDir());
    const QString target = dir.filePath(*name);
    // Earlier archives of this app go; the scripts stay, an install may be reading one.
    for (const QString &old : dir.entryList({offer.app.id + u"-*"_s}, QDir::Files)) {
        if (old != *name && !old.endsWith(u".ps1"_s) && !old.endsWith(u".sh"_s)) {
            QFile::remove(dir.filePath(old));
        }
    }
    // An archive fetched by an earlier run is used again, but only after passing _verify anew;
    // otherwise it is downloaded afresh.
    if (QFileInfo::exists(target) && (offer.size == 0 || QFileInfo(target).size() == offer.size) &&
        _verify(target, offer)) {
        co_return target;
    }
    // Nothing that could not be verified is fetched: the signed size bounds the download.
    if (offer.size <= 0 || offer.signature.isEmpty()) {
        co_return std::nullopt;
    }

    // The body goes to a separate name, so an interrupted download never stands under the final
    // one.
    const QString part = target + u".part"_s;
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        co_return std::nullopt;
    }
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(offer.url)};
    // Redirects are followed, except from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = client.get(request);
    // Set by both timers and by the read handler before they abort. Aborting finishes the reply,
    // which resumes the co_await below, and the flag then marks the result as unusable.
    bool broken = false;
    qint64 received = 0;
    QTimer waiting;
    waiting.setSingleShot(true);
    // Until the first response, then between two chunks of the body.
    QObject::connect(&waiting, &QTimer::timeout, reply, [reply, &broken] {
        broken = true;
        reply->abort();
    });
    waiting.start(state().firstResponse);
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, reply, [reply, &broken] {
        broken = true;
        reply->abort();
    });
    // Qt 6.4 keeps a timer's interval in an int of milliseconds: some 24 days at most.
    const qint64 allowed = state().firstResponse.count() + offer.size / state().minBytesPerSecond * 1000;
    // With the default limits an offer of 8192000 bytes gets 30 s plus 8192000 / 4096 = 2000 s, so
    // 2030000 ms. The division drops the remainder, so an offer under 4096 bytes has just the 30
    // s.
    overall.start(int(std::min<qint64>(allowed, std::numeric_limits<int>::max())));
    // The handler uses the coroutine's locals by reference; they live in its frame, which stays in
    // place while the reply is awaited.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        waiting.start(state().idle);
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Stops as soon as the body grows past the signed size, instead of filling the disk until
        // the server ends.
        if (received > offer.size || file.write(chunk) != chunk.size()) {
            broken = true;
            reply->abort();
            return;
        }
        // The function may be empty, as in the silent check. The division is sound because a size
        // of 0 or less has returned earlier.
        if (onProgress) {
            onProgress(static_cast<double>(received) / static_cast<double>(offer.size));
        }
    });
    // Arriving headers count as the first response; from here the idle limit applies.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { waiting.start(state().idle); });
    co_await reply;
    waiting.stop();
    overall.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 200 is required besides the absence of an error, since other success codes such as
    // 204 do not carry the whole archive.
    const bool complete = !broken && reply->error() == QNetworkReply::NoError && status == 200;
    if (complete) {
        // Takes what was still buffered when the reply finished. A failed write here shows as a
        // wrong size in _verify.
        const QByteArray rest = reply->readAll();
        received += rest.size();
        file.write(rest);
    }
    reply->deleteLater();
    // Must come before _verify, which opens the file by name and needs the buffered bytes on disk.
    file.close();
    if (!complete || received != offer.size || !_verify(part, offer)) {
        QFile::remove(part);
        co_return std::nullopt;
    }
    // QFile::rename does not overwrite, so an old file of that name has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        co_return std::nullopt;
    }
    co_return target;
}

// Unpacks all or nothing: the folder is emptied first and removed again after any failure, so
// leftovers cannot be mistaken for an update.
bool _unpack(const QString &archivePath, const QString &work) {
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) {
        return false;
    }
    // Taken after mkpath because the canonical path of a folder that does not exist is empty.
    const QString root = QDir(work).canonicalPath();
    struct archive *in = archive_read_new();
    archive_read_support_filter_all(in);
    archive_read_support_format_tar(in);
    archive_read_support_format_zip(in);
    bool ok = archive_read_open_filename(in, QFile::encodeName(archivePath).constData(), 64 * 1024) == ARCHIVE_OK;
    struct archive_entry *entry = nullptr;
    int entries = 0;
    while (ok) {
        const int next = archive_read_next_header(in, &entry);
        if (next == ARCHIVE_EOF) {
            break;
        }
        // Warnings from libarchive count as failures too.
        if (next != ARCHIVE_OK) {
            ok = false;
            break;
        }
        // The UTF-8 name is null when the stored name cannot be converted; the raw name is used
        // then.
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                   : archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        // Only plain files and folders, named inside the work folder.
        if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':') ||
            parts.contains(u".."_s) || (type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry)) {
            ok = false;
            break;
        }
        const QString path = QDir(root).filePath(parts.join(u'/'));
        // The slash in the prefix matters: with root /tmp/w the path /tmp/w2/x would otherwise
        // pass. An entry naming the root itself, such as ./, is refused as well.
        if (!QDir::cleanPath(path).startsWith(root + u'/')) {
            ok = false;
            break;
        }
        ++entries;
        if (type == AE_IFDIR) {
            ok = QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ok = false;
            break;
        }
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        // Blocks carry their offset, since a sparse file may skip ranges; hence the seek before
        // each write.
        while ((read = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
            if (!out.seek(offset) || out.write(static_cast<const char *>(block), static_cast<qint64>(size)) !=
                                         static_cast<qint64>(size)) {
                read = ARCHIVE_FATAL;
                break;
            }
        }
        // Only reaching the end of the entry's data counts as success; otherwise the outer loop
        // stops here.
        ok = read == ARCHIVE_EOF;
        // Executables keep their executable bit; nothing else of the archive's modes counts.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        // An entry of mode 0700 is stored as 0755 and one of 0666 as 0644.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther |
                           (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                       : QFileDevice::Permissions()));
    }
    archive_read_free(in);
    // An archive without entries fails too, although reading it reported no error.
    if (!ok || entries == 0) {
        QDir(work).removeRecursively();
        return false;
    }
    return true;
}

// Builds the text of the script that replaces the program once process `pid` has ended. It copies
// the contents of the first folder found in `work`, so the archive needs one top folder; files
// beside it are not installed. Files in `dest` that the update lacks stay. After a failed copy the
// archive and work folder remain, and the reason goes to a log beside the archive.
QString veskApplyScript(const QString &dest, const QString &exe, qint64 pid, bool restart, const QString &work,
                        const QString &zip) {
#ifdef Q_OS_WIN
    // The four-argument arg() fills the places in one pass, so a path containing %1 is not taken
    // for a placeholder. Robocopy reports success with several codes below 8, hence the comparison
    // with 8 instead of 0.
    QStringList lines{
        u"$zip = %1; $work = %2; $dest = %3; $exe = %4"_s.arg(psQuoted(zip), psQuoted(work), psQuoted(dest),
                                                             psQuoted(exe)),
        u"Wait-Process -Id %1 -Timeout 120 -ErrorAction SilentlyContinue"_s.arg(pid),
        u"Start-Sleep -Milliseconds 700"_s,
        u"try {"_s,
        u"  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1"_s,
        u"  if (-not $src) { throw 'empty update' }"_s,
        u"  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null"_s,
        u"  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy $LASTEXITCODE)\" }"_s,
        u"  Remove-Item -LiteralPath $work -Recurse -Force"_s,
        u"  Remove-Item -LiteralPath $zip -Force"_s,
        u"} catch {"_s,
        u"  Add-Content -LiteralPath ($zip + '.log') -Value ((Get-Date).ToString() + ' ' + $_)"_s,
        u"}"_s,
    };
    // Stands after the catch block, so the app is started again even when copying failed.
    if (restart) {
        lines << u"Start-Process -FilePath $exe"_s;
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
#else
    // kill -0 sends no signal; it only tests whether the process still exists. Copying from
    // "$src"/. merges the folder's contents, hidden files included, into the destination instead
    // of nesting the folder there.
    QStringList lines{
        u"#!/bin/sh"_s,
        u"zip=%1; work=%2; dest=%3; exe=%4"_s.arg(shQuoted(zip), shQuoted(work), shQuoted(dest), shQuoted(exe)),
        // At most 120 seconds for the app to end.
        u"i=0; while kill -0 %1 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done"_s.arg(pid),
        u"sleep 0.7"_s,
        u"fail() { printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" \"$1\" >> \"$zip.log\"; }"_s,
        u"src=$(find \"$work\" -mindepth 1 -maxdepth 1 -type d | head -n 1)"_s,
        u"if [ -z \"$src\" ]; then fail 'empty update'"_s,
        u"elif ! cp -Rf \"$src\"/. \"$dest\"/; then fail \"copy failed\""_s,
        u"else rm -rf \"$work\"; rm -f \"$zip\"; fi"_s,
    };
    if (restart) {
        // Started in the background so that the script can end while the app runs.
        lines << u"\"$exe\" >/dev/null 2>&1 &"_s;
    }
    return lines.join(u'\n') + u'\n';
#endif
}

// Prepares everything while the app is still running and leaves only the copying to the script.
// Returns true once the script has started, which does not mean that the install succeeded.
QCoro::Task<bool> _apply(QString archive, qint64 build, bool restart) {
    // Resolves symbolic links, so the real program folder is updated rather than the link's. The
    // result is empty when the program file does not exist, which is tested before unpacking.
    const QString exe = QFileInfo(executable()).canonicalFilePath();
    const QString dest = QFileInfo(exe).absolutePath();
    const QString folder = QFileInfo(archive).absolutePath();
    const QString work = folder + u"/unpacked_"_s + kSelfId;
#ifdef Q_OS_WIN
    const QString script = folder + u"/"_s + kSelfId + u"_apply.ps1"_s;
#else
    const QString script = folder + u"/"_s + kSelfId + u"_apply.sh"_s;
#endif
    if (exe.isEmpty() || !_unpack(archive, work)) {
        co_return false;
    }
    // QSaveFile puts the script in place only on commit, so a half-written one is never started.
    QSaveFile out(script);
    if (!out.open(QIODevice::WriteOnly)) {
        co_return false;
    }
    const QByteArray text = veskApplyScript(QDir::toNativeSeparators(dest), QDir::toNativeSeparators(exe),
                                            QCoreApplication::applicationPid(), restart,
                                            QDir::toNativeSeparators(work), QDir::toNativeSeparators(archive))
                                .toUtf8();
#ifdef Q_OS_WIN
    // Windows PowerShell reads a script without this UTF-8 mark in the system code page, which
    // would garble paths with other letters.
    out.write("\xEF\xBB\xBF");
#endif
    out.write(text);
    if (!out.commit()) {
        co_return false;
    }
    try {
        // Recorded before the script starts, because the app may end right afterwards and cannot
        // learn how the copy went.
        Preferences *prefs = co_await Preferences::shared();
        co_await prefs->setInt(kTriedKey, build);
    } catch (...) {
        // The install still goes ahead; only the guard against a second automatic try is lost.
    }
#ifdef Q_OS_WIN
    const bool started = QProcess::startDetached(u"powershell.exe"_s, {u"-NoProfile"_s, u"-ExecutionPolicy"_s,
                                                                       u"Bypass"_s, u"-WindowStyle"_s, u"Hidden"_s,
                                                                       u"-File"_s, QDir::toNativeSeparators(script)});
#else
    // Detached, so the script keeps running after this process ends.
    const bool started = QProcess::startDetached(u"/bin/sh"_s, {script});
#endif
    // Exits only once the script runs, as the script waits for this process to end. Without a
    // restart the caller is already quitting.
    if (started && restart) {
        state().exit();
    }
    co_return started;
}

// Drops the earlier connection first, so only the latest archive is installed on quitting.
void _installOnExit(const QString &archive, qint64 build) {
    QObject::disconnect(state().onExit);
    state().onExit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [archive, build] {
        QObject::disconnect(state().onExit);
        // The app is ending: the script must be written and started before it does.
        QCoro::waitFor(_apply(archive, build, false));
    });
}

// Installs the archive recorded by an earlier run. True means the script has started and the
// caller must stop; false lets the normal check go on.
QCoro::Task<bool> _pendingWindows(QObject *view, Preferences *prefs) {
    const QPointer<QObject> shown(view);
    try {
        const std::optional<QString> stored = co_await prefs->getString(kReadyKey);
        // An absent or malformed record becomes an empty object, giving build 0 and an empty path,
        // and is cleared below.
        const QJsonObject record = QJsonDocument::fromJson(stored.value_or(u"{}"_s).toUtf8()).object();
        const qint64 build = wholeNumber(record.value(u"build"), 0).value_or(0);
        const QString path = record.value(u"path").isString() ? record.value(u"path").toString() : QString();
        if (build > appBuild && !path.isEmpty() && QFileInfo::exists(path)) {
            const std::optional<qint64> tried = co_await prefs->getInt(kTriedKey);
            // This build was already tried, yet the running app is still older. It is not
            // installed at start again, but the check that follows can still arrange it for
            // quitting.
            if (tried == build) {
                co_return false;
            }
            if (shown) {
                Q_EMIT Links::instance()->snack(shown, rt(u"Updating to the new version…"_s));
            }
            // Leaves the message on screen for 1.5 seconds before _apply ends the app.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
            co_return co_await _apply(path, build, true);
        }
        // Reached when the recorded build is already running or its archive is gone, so the record
        // is of no more use.
        co_await prefs->remove(kReadyKey);
        co_return false;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> veskCheckForUpdates(QObject *view) {
    if (state().checked) {
        co_return;
    }
    // Set before the first suspension, so a second call made while this one waits returns at once.
    state().checked = true;
    // The view may be destroyed while the coroutine is suspended; the guarded pointer then turns
    // null.
    const QPointer<QObject> shown(view);
    try {
        Preferences *prefs = co_await Preferences::shared();
        if (!shown) {
            co_return;
        }
        const bool pending = co_await _pendingWindows(shown, prefs);
        if (pending) {
            co_return;
        }
        const std::optional<VeskUpdate> own = co_await veskSelfUpdate(false);
        const QList<VeskUpdate> others = co_await veskOtherUpdates();
        const int count = static_cast<int>(std::count_if(others.cbegin(), others.cend(),
                                                         [](const VeskUpdate &u) { return !u.install; }));
        // Set before the tests below, so the count shows an own update even where the app cannot
        // replace itself.
        veskUpdateCount().set(count + (own ? 1 : 0));
        if (!own || !shown || !veskCanUpdateItself()) {
            co_return;
        }
        const std::function<void(double)> noProgress;
        const std::optional<QString> archive = co_await _download(*own, noProgress);
        if (!archive) {
            co_return;
        }
        const QJsonObject record{{u"build"_s, own->build}, {u"path"_s, *archive}};
        // Stored before the quit hook is set: if the process is killed and never reaches
        // aboutToQuit, the next start finds the archive through this record.
        co_await prefs->setString(kReadyKey, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        _installOnExit(*archive, own->build);
        if (shown) {
            VeskUpdates::instance()->announceReady(*archive, own->build);
        }
    } catch (...) {
        // The check is silent: a failure leaves the app as it is.
    }
}

// Handles offers for this app only; others return false without a message. After success the exit
// hook has already been called when true is returned.
QCoro::Task<bool> runVeskUpdate(QObject *view, VeskUpdate offer, std::function<void(double)> onProgress) {
    if (!offer.isSelf()) {
        co_return false;
    }
    const QPointer<QObject> shown(view);
    const std::optional<QString> archive = co_await _download(offer, onProgress);
    if (archive) {
        const bool started = co_await _apply(*archive, offer.build, true);
        if (started) {
            co_return true;
        }
    }
    if (shown) {
        Q_EMIT Links::instance()->snack(shown, rt(u"Could not download — check your internet connection."_s));
    }
    co_return false;
}

void _setVeskUpdateKey(const QByteArray &publicKeyBase64) { state().publicKey = QByteArray::fromBase64(publicKeyBase64); }
void _setVeskUpdateTarget(const QString &exe) { state().exe = exe; }
void _setVeskDownloadLimits(std::chrono::milliseconds firstResponse, std::chrono::milliseconds idle,
                            qint64 minBytesPerSecond) {
    state().firstResponse = firstResponse;
    state().idle = idle;
    state().minBytesPerSecond = minBytesPerSecond;
}
void _setVeskUpdateExit(std::function<void()> exit) { state().exit = std::move(exit); }
// The connection is cut before State is replaced, because overwriting the handle would leave the
// old install-on-quit hook active.
void _resetVeskUpdateForTests() {
    QObject::disconnect(state().onExit);
    state() = State();
    veskUpdateCount().set(0);
}

VeskUpdates::VeskUpdates() {
    connect(&veskUpdateCount(), &VeskUpdateCount::changed, this, &VeskUpdates::countChanged);
}

VeskUpdates *VeskUpdates::instance() {
    static VeskUpdates *updates = new VeskUpdates;
    return updates;
}

// Without this ownership the QML engine could delete the object, which C++ code goes on using
// through instance().
VeskUpdates *VeskUpdates::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void VeskUpdates::checkForUpdates(QObject *view) { veskCheckForUpdates(view); }

Pending *VeskUpdates::selfUpdateLater(bool force) {
    // `force` is passed as an argument, not captured: the lambda object is gone after this
    // statement, while arguments live in the coroutine's frame. No offer arrives as an invalid
    // QVariant.
    return Pending::start([](bool fresh) -> QCoro::Task<QVariant> {
        const std::optional<VeskUpdate> offer = co_await veskSelfUpdate(fresh);
        co_return offer ? QVariant::fromValue(*offer) : QVariant();
    }(force));
}

Pending *VeskUpdates::otherUpdatesLater() {
    return Pending::start([]() -> QCoro::Task<QVariant> {
        const QList<VeskUpdate> offers = co_await veskOtherUpdates();
        QVariantList list;
        for (const VeskUpdate &offer : offers) {
            list.append(QVariant::fromValue(offer));
        }
        co_return list;
    }());
}

Pending *VeskUpdates::runLater(QObject *view, const VeskUpdate &offer) {
    // Set before the task starts, so QML sees a running update at once; -1 stands for no fraction
    // known yet.
    setProgress(true, -1);
    return Pending::start([](QPointer<QObject> host, VeskUpdate chosen) -> QCoro::Task<QVariant> {
        VeskUpdates *self = VeskUpdates::instance();
        const std::function<void(double)> progress = [self](double fraction) { self->setProgress(true, fraction); };
        const bool done = co_await runVeskUpdate(host, std::move(chosen), progress);
        self->setProgress(false, -1);
        co_return done;
    }(view, offer));
}

void VeskUpdates::restartNow() {
    if (!m_readyArchive.isEmpty()) {
        // The restart ends the app, which would fire the quit hook and start a second install of
        // the same archive.
        QObject::disconnect(state().onExit);
        _apply(m_readyArchive, m_readyBuild, true);
    }
}

// Both fields are set before the signal, so a handler may call restartNow directly.
void VeskUpdates::announceReady(const QString &archive, qint64 build) {
    m_readyArchive = archive;
    m_readyBuild = build;
    Q_EMIT readyToInstall();
}

void VeskUpdates::setProgress(bool running, double progress) {
    m_running = running;
    m_progress = progress;
    Q_EMIT progressChanged();
}
