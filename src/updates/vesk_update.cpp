#include "vesk_update.h"

#include "family/vesk_link.h"
#include "family/vesk_link_text.h"
#include "platform/folder_access.h"
#include "store/preferences.h"
#include "update_installer.h"
#include "update_staging.h"
#include "utils/links.h"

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
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <cmath>
#include <limits>
#include <sodium.h>

#ifndef VU_UPDATE_PUBLIC_KEY
#define VU_UPDATE_PUBLIC_KEY ""
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kReadyKey = u"vesk.update.ready"_s;
const QString kTriedKey = u"vesk.update.tried"_s;
const QString kSelfId = u"learning"_s;

struct State {
    bool checked = false;
    QByteArray publicKey = QByteArray::fromBase64(QByteArrayLiteral(VU_UPDATE_PUBLIC_KEY));
    QString exe;
    std::chrono::milliseconds firstResponse = std::chrono::seconds(30);
    std::chrono::milliseconds idle = std::chrono::seconds(30);
    // The slowest average speed a download may keep: a server that drips a byte now and then
    // never trips the idle limit, and would hold the download dialog open for good.
    qint64 minBytesPerSecond = 4096;
    std::function<void()> exit = [] { QCoreApplication::exit(0); };
    QMetaObject::Connection onExit;
    // One install a run, claimed by the first _apply: a second would race the first over the
    // same folders (the family page's "Update" and the install on exit, say).
    bool installClaimed = false;
};

State &state() {
    static State s;
    return s;
}

bool haveKey() {
    return state().publicKey.size() == crypto_sign_PUBLICKEYBYTES;
}

QString executable() {
    return state().exe.isEmpty() ? QCoreApplication::applicationFilePath() : state().exe;
}

// A whole number from a registry value; none for anything else, so that the check ends
// without an offer rather than on a guess.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 missing) {
    if (value.isUndefined() || value.isNull()) {
        return missing;
    }
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 9e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

// What the publisher signs for one archive. The platform is part of it, so that an archive
// signed for one platform is never installed on another.
QByteArray statement(const QString &appId, const QString &platform, qint64 build, qint64 size,
                     const QString &sha256) {
    return u"vesk-update-v2\napp=%1\nplatform=%2\nbuild=%3\nsize=%4\nsha256=%5\n"_s.arg(appId, platform)
        .arg(build)
        .arg(size)
        .arg(sha256)
        .toUtf8();
}

// The record of a downloaded offer that waits for the app's exit, with all it takes to check
// the archive again before it is installed.
QJsonObject readyRecord(const VeskUpdate &offer) {
    return {{u"build"_s, offer.build},
            {u"size"_s, offer.size},
            {u"sha256"_s, offer.sha256},
            {u"sig"_s, offer.signature},
            {u"platform"_s, offer.platform}};
}

VeskUpdate offerFromRecord(const QJsonObject &record) {
    VeskUpdate offer;
    offer.app.id = kSelfId;
    offer.build = wholeNumber(record.value(u"build"), 0).value_or(0);
    offer.size = wholeNumber(record.value(u"size"), 0).value_or(0);
    offer.sha256 = record.value(u"sha256").toString();
    offer.signature = record.value(u"sig").toString();
    offer.platform = record.value(u"platform").toString();
    return offer;
}

// libarchive reads the archive through the device that was verified, never by its name again.
struct ArchiveSource {
    QIODevice *device;
    QByteArray buffer = QByteArray(64 * 1024, Qt::Uninitialized);
};

la_ssize_t readArchive(struct archive *, void *data, const void **block) {
    auto *source = static_cast<ArchiveSource *>(data);
    const qint64 read = source->device->read(source->buffer.data(), source->buffer.size());
    *block = source->buffer.constData();
    return read < 0 ? ARCHIVE_FATAL : la_ssize_t(read);
}

la_int64_t seekArchive(struct archive *, void *data, la_int64_t offset, int whence) {
    auto *source = static_cast<ArchiveSource *>(data);
    const qint64 base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? source->device->pos()
                                             : source->device->size();
    return source->device->seek(base + offset) ? la_int64_t(base + offset) : la_int64_t(ARCHIVE_FATAL);
}

} // namespace

void VeskUpdateCount::set(int value) {
    if (m_value != value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

VeskUpdateCount &veskUpdateCount() {
    static VeskUpdateCount *count = new VeskUpdateCount;
    return *count;
}

QString veskPlatform() {
#ifdef Q_OS_WIN
    return u"windows"_s;
#else
    return u"linux"_s;
#endif
}

QString veskBuildDate(qint64 build) {
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    return start.addSecs((build + 330) * 60).toString(u"dd-MM-yyyy"_s);
}

std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 current, const QStringList &abis, bool android,
                                    bool install) {
    const QString platform = android ? u"android"_s : veskPlatform();
    const std::optional<QJsonObject> &entry =
        android ? app.android : (platform == u"windows" ? app.windows : app.linuxDesktop);
    if (!entry) {
        return std::nullopt;
    }
    const std::optional<qint64> build = wholeNumber(entry->value(u"build"), 0);
    if (!build || *build <= current) {
        return std::nullopt;
    }
    if (!android) {
        const QJsonValue zip = entry->value(u"zip");
        const std::optional<qint64> size = wholeNumber(entry->value(u"size"), 0);
        if (!zip.isString() || zip.toString().isEmpty() || !size || *size < 0) {
            return std::nullopt;
        }
        VeskUpdate offer{app, *build, *size, zip.toString(), false, QString(), QString(), platform};
        offer.sha256 = entry->value(u"sha256").toString().toLower();
        offer.signature = entry->value(u"sig").toString();
        return offer;
    }
    QStringList candidates = abis;
    candidates << u"arm64-v8a"_s << u"armeabi-v7a"_s;
    const QJsonObject apk = entry->value(u"apk").toObject();
    const QJsonObject sizes = entry->value(u"size").toObject();
    for (const QString &abi : candidates) {
        const QJsonValue address = apk.value(abi);
        if (address.isString() && !address.toString().isEmpty()) {
            const std::optional<qint64> size = wholeNumber(sizes.value(abi), 0);
            if (!size || *size < 0) {
                return std::nullopt;
            }
            return VeskUpdate{app,     *build,    *size,     address.toString(),
                              install, QString(), QString(), platform};
        }
        if (!abis.isEmpty()) {
            break;
        }
    }
    return std::nullopt;
}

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

QCoro::Task<QList<VeskUpdate>> veskOtherUpdates() {
    co_return QList<VeskUpdate>();
}

bool veskCanUpdateItself() {
    return folderAcceptsNewFiles(QFileInfo(executable()).absolutePath());
}

QString _updatesDir() {
    const QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(u"updates"_s);
    return UpdateStaging::ensurePrivate(dir) ? dir : QString();
}

bool _verify(QIODevice &archive, const VeskUpdate &offer) {
    if (sodium_init() < 0 || !haveKey() || offer.size <= 0 || !offer.isSelf() || offer.build <= appBuild ||
        offer.platform != veskPlatform()) {
        return false;
    }
    const QByteArray signature =
        QByteArray::fromBase64(offer.signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (signature.size() != crypto_sign_BYTES) {
        return false;
    }
    const QByteArray signedText =
        statement(offer.app.id, offer.platform, offer.build, offer.size, offer.sha256);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(signedText.constData()),
                                    static_cast<unsigned long long>(signedText.size()),
                                    reinterpret_cast<const unsigned char *>(state().publicKey.constData())) !=
        0) {
        return false;
    }
    if (!archive.seek(0) || archive.size() != offer.size) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&archive)) {
        return false;
    }
    return QString::fromLatin1(hash.result().toHex()) == offer.sha256;
}

bool _verify(const QString &file, const VeskUpdate &offer) {
    QFile archive;
    return UpdateStaging::openExisting(archive, file) && _verify(archive, offer);
}

QCoro::Task<std::optional<QString>> _download(VeskUpdate offer, std::function<void(double)> onProgress) {
    // Nothing that could not be verified is fetched: without the publisher's key or a signature
    // nothing could be, and the signed size bounds the download.
    if (!haveKey() || offer.size <= 0 || offer.signature.isEmpty() || !offer.isSelf() ||
        offer.platform != veskPlatform()) {
        co_return std::nullopt;
    }
    const QString folder = _updatesDir();
    if (folder.isEmpty()) {
        co_return std::nullopt;
    }
    const QDir dir(folder);
    const QString target = dir.filePath(UpdateStaging::kArchive);
    if (_verify(target, offer)) {
        co_return target;
    }
    // Whatever else was there (an older build's archive, a torn one) goes.
    UpdateStaging::removeTree(target);

    const QString part = target + u".part"_s;
    QFile file;
    if (!UpdateStaging::openNew(file, part)) {
        co_return std::nullopt;
    }
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(offer.url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = client.get(request);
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
    overall.start(int(std::min<qint64>(allowed, std::numeric_limits<int>::max())));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        waiting.start(state().idle);
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > offer.size || file.write(chunk) != chunk.size()) {
            broken = true;
            reply->abort();
            return;
        }
        if (onProgress) {
            onProgress(static_cast<double>(received) / static_cast<double>(offer.size));
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { waiting.start(state().idle); });
    co_await reply;
    waiting.stop();
    overall.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool complete = !broken && reply->error() == QNetworkReply::NoError && status == 200;
    if (complete) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        file.write(rest);
    }
    reply->deleteLater();
    file.close();
    if (!complete || received != offer.size || !_verify(part, offer) || !QFile::rename(part, target)) {
        UpdateStaging::removeTree(part);
        co_return std::nullopt;
    }
    co_return target;
}

bool _unpack(QIODevice &archive, const QString &work) {
    UpdateStaging::removeTree(work);
    if (!QDir().mkpath(work) || !archive.seek(0)) {
        return false;
    }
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
        QFile out;
        if (!UpdateStaging::openNew(out, path)) {
            ok = false;
            break;
        }
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        while ((read = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
            if (!out.seek(offset) || out.write(static_cast<const char *>(block), static_cast<qint64>(size)) !=
                                         static_cast<qint64>(size)) {
                read = ARCHIVE_FATAL;
                break;
            }
        }
        ok = read == ARCHIVE_EOF;
        // Executables keep their executable bit; nothing else of the archive's modes counts.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther |
                           (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                       : QFileDevice::Permissions()));
    }
    archive_read_free(in);
    if (!ok || entries == 0) {
        UpdateStaging::removeTree(work);
        return false;
    }
    return true;
}

bool _unpack(const QString &archivePath, const QString &work) {
    QFile archive;
    if (!UpdateStaging::openExisting(archive, archivePath)) {
        UpdateStaging::removeTree(work);
        return false;
    }
    return _unpack(archive, work);
}

QString veskPowerShellQuoted(const QString &value) {
    QString quoted;
    quoted.reserve(value.size() + 2);
    for (const QChar c : value) {
        // PowerShell ends a single-quoted string at any of these, not only at the ASCII quote.
        const bool quote = c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
        quoted += quote ? QString(2, c) : QString(c);
    }
    return u"'"_s + quoted + u"'"_s;
}

QString veskApplyScript(const QString &dest, const QString &exe, qint64 pid, bool restart,
                        const QString &staging) {
    const QFileInfo destInfo(dest);
    // The same folders beside the installation that UpdateInstaller::tidy clears at the next start.
    const QString fresh = destInfo.absolutePath() + u"/."_s + destInfo.fileName() + u".vu-new"_s;
    const QString old = destInfo.absolutePath() + u"/."_s + destInfo.fileName() + u".vu-old"_s;
    QStringList lines{
        u"$staging = %1; $dest = %2; $exe = %3; $fresh = %4; $old = %5"_s.arg(
            veskPowerShellQuoted(staging), veskPowerShellQuoted(dest), veskPowerShellQuoted(exe),
            veskPowerShellQuoted(QDir::toNativeSeparators(fresh)),
            veskPowerShellQuoted(QDir::toNativeSeparators(old))),
        u"$work = Join-Path $staging 'unpacked'; $log = Join-Path $staging 'install.log'"_s,
        u"Wait-Process -Id %1 -Timeout 120 -ErrorAction SilentlyContinue"_s.arg(pid),
        u"Start-Sleep -Milliseconds 700"_s,
        u"try {"_s,
        u"  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1"_s,
        u"  if (-not $src) { throw 'empty update' }"_s,
        u"  foreach ($f in @($fresh, $old)) { if (Test-Path -LiteralPath $f) { Remove-Item -LiteralPath $f -Recurse -Force } }"_s,
        // The new build is made whole beside the old one before anything of the old one moves:
        // the installation with the archive's files over it.
        u"  Copy-Item -LiteralPath $dest -Destination $fresh -Recurse -Force"_s,
        u"  Get-ChildItem -LiteralPath $src.FullName | Copy-Item -Destination $fresh -Recurse -Force"_s,
        u"  Rename-Item -LiteralPath $dest -NewName (Split-Path -Leaf $old)"_s,
        u"  try { Rename-Item -LiteralPath $fresh -NewName (Split-Path -Leaf $dest) }"_s,
        u"  catch { Rename-Item -LiteralPath $old -NewName (Split-Path -Leaf $dest); throw }"_s,
        u"} catch {"_s,
        u"  Add-Content -LiteralPath $log -Value ((Get-Date).ToString() + ' ' + $_)"_s,
        u"}"_s,
        u"Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue"_s,
        u"Remove-Item -LiteralPath (Join-Path $staging 'archive') -Force -ErrorAction SilentlyContinue"_s,
    };
    if (restart) {
        lines << u"Start-Process -FilePath $exe"_s;
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

namespace {
// Checks the archive once more, unpacks it and starts the install in a process of its own.
QCoro::Task<bool> startInstall(VeskUpdate offer, bool restart) {
    const QString folder = _updatesDir();
    const QString exe = QFileInfo(executable()).canonicalFilePath();
    if (folder.isEmpty() || exe.isEmpty()) {
        co_return false;
    }
    const QDir dir(folder);
    const QString archivePath = dir.filePath(UpdateStaging::kArchive);
    // Checked once more on the very bytes that are unpacked: an archive changed since its
    // download is deleted, not installed.
    QFile archive;
    if (!UpdateStaging::openExisting(archive, archivePath) || !_verify(archive, offer)) {
        archive.close();
        UpdateStaging::removeTree(archivePath);
        co_return false;
    }
    const bool unpacked = _unpack(archive, dir.filePath(UpdateStaging::kUnpacked));
    archive.close();
    if (!unpacked) {
        co_return false;
    }
    try {
        Preferences *prefs = co_await Preferences::shared();
        co_await prefs->setInt(kTriedKey, offer.build);
    } catch (...) {
        // The install still goes ahead; only the guard against a second automatic try is lost.
    }
    const qint64 pid = QCoreApplication::applicationPid();
#ifdef Q_OS_WIN
    const QString script = dir.filePath(u"install.ps1"_s);
    QFile out;
    const QByteArray text =
        "\xEF\xBB\xBF" + veskApplyScript(QDir::toNativeSeparators(QFileInfo(exe).absolutePath()),
                                         QDir::toNativeSeparators(exe), pid, restart,
                                         QDir::toNativeSeparators(folder))
                             .toUtf8();
    if (!UpdateStaging::openNew(out, script) || out.write(text) != text.size() || !out.flush()) {
        co_return false;
    }
    out.close();
    const bool started = QProcess::startDetached(
        u"powershell.exe"_s, {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-WindowStyle"_s,
                              u"Hidden"_s, u"-File"_s, QDir::toNativeSeparators(script)});
#else
    const bool started = UpdateInstaller(folder, exe).startDetached(pid, restart);
#endif
    co_return started;
}
} // namespace

QCoro::Task<bool> _apply(VeskUpdate offer, bool restart) {
    if (state().installClaimed) {
        co_return true;
    }
    state().installClaimed = true;
    const bool started = co_await startInstall(std::move(offer), restart);
    if (!started) {
        state().installClaimed = false;
        co_return false;
    }
    QObject::disconnect(state().onExit);
    if (restart) {
        state().exit();
    }
    co_return true;
}

void _installOnExit(const VeskUpdate &offer) {
    QObject::disconnect(state().onExit);
    state().onExit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [offer] {
        QObject::disconnect(state().onExit);
        // The app is ending: the install must be started before it does.
        QCoro::waitFor(_apply(offer, false));
    });
}

void veskTidyUpdates() {
    // A copy the package manager installed was never installed by us: nothing of ours is there.
    if (!veskCanUpdateItself()) {
        return;
    }
    const QString folder = _updatesDir();
    if (!folder.isEmpty()) {
        UpdateInstaller(folder, QFileInfo(executable()).canonicalFilePath()).tidy();
    }
}

QCoro::Task<bool> _pendingInstall(QObject *view, Preferences *prefs) {
    const QPointer<QObject> shown(view);
    try {
        const std::optional<QString> stored = co_await prefs->getString(kReadyKey);
        const VeskUpdate offer =
            offerFromRecord(QJsonDocument::fromJson(stored.value_or(u"{}"_s).toUtf8()).object());
        const QString folder = _updatesDir();
        // Only a record that still names a whole, signed archive waits; an older record's
        // (which named a path) never does.
        if (offer.build > appBuild && !folder.isEmpty() &&
            _verify(QDir(folder).filePath(UpdateStaging::kArchive), offer)) {
            const std::optional<qint64> tried = co_await prefs->getInt(kTriedKey);
            if (tried == offer.build) {
                co_return false;
            }
            if (shown) {
                Q_EMIT Links::instance()->snack(shown, rt(u"Updating to the new version…"_s));
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
            co_return co_await _apply(offer, true);
        }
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
    state().checked = true;
    const QPointer<QObject> shown(view);
    try {
        Preferences *prefs = co_await Preferences::shared();
        if (!shown) {
            co_return;
        }
        const bool pending = co_await _pendingInstall(shown, prefs);
        if (pending) {
            co_return;
        }
        const std::optional<VeskUpdate> own = co_await veskSelfUpdate(false);
        const QList<VeskUpdate> others = co_await veskOtherUpdates();
        const int count = static_cast<int>(
            std::count_if(others.cbegin(), others.cend(), [](const VeskUpdate &u) { return !u.install; }));
        veskUpdateCount().set(count + (own ? 1 : 0));
        if (!own || !shown || !veskCanUpdateItself()) {
            co_return;
        }
        const std::function<void(double)> noProgress;
        const std::optional<QString> archive = co_await _download(*own, noProgress);
        if (!archive) {
            co_return;
        }
        const QJsonObject record = readyRecord(*own);
        co_await prefs->setString(kReadyKey,
                                  QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        _installOnExit(*own);
        if (shown) {
            VeskUpdates::instance()->announceReady(*own);
        }
    } catch (...) {
        // The check is silent: a failure leaves the app as it is.
    }
}

QCoro::Task<bool> runVeskUpdate(QObject *view, VeskUpdate offer, std::function<void(double)> onProgress) {
    if (!offer.isSelf()) {
        co_return false;
    }
    const QPointer<QObject> shown(view);
    const std::optional<QString> archive = co_await _download(offer, onProgress);
    if (archive) {
        const bool started = co_await _apply(offer, true);
        if (started) {
            co_return true;
        }
    }
    if (shown) {
        Q_EMIT Links::instance()->snack(shown, rt(u"Could not download — check your internet connection."_s));
    }
    co_return false;
}

void _setVeskUpdateKey(const QByteArray &publicKeyBase64) {
    state().publicKey = QByteArray::fromBase64(publicKeyBase64);
}
void _setVeskUpdateTarget(const QString &exe) {
    state().exe = exe;
}
void _setVeskDownloadLimits(std::chrono::milliseconds firstResponse, std::chrono::milliseconds idle,
                            qint64 minBytesPerSecond) {
    state().firstResponse = firstResponse;
    state().idle = idle;
    state().minBytesPerSecond = minBytesPerSecond;
}
void _setVeskUpdateExit(std::function<void()> exit) {
    state().exit = std::move(exit);
}
void _resetVeskUpdateForTests() {
    QObject::disconnect(state().onExit);
    state() = State();
    veskUpdateCount().set(0);
    VeskUpdates *updates = VeskUpdates::instance();
    updates->m_ready.reset();
    updates->m_noticeClosed = false;
    Q_EMIT updates->readyChanged();
}

VeskUpdates::VeskUpdates() {
    connect(&veskUpdateCount(), &VeskUpdateCount::changed, this, &VeskUpdates::countChanged);
}

VeskUpdates *VeskUpdates::instance() {
    static VeskUpdates *updates = new VeskUpdates;
    return updates;
}

VeskUpdates *VeskUpdates::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void VeskUpdates::checkForUpdates(QObject *view) {
    veskCheckForUpdates(view);
}

Pending *VeskUpdates::selfUpdateLater(bool force) {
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
    setProgress(true, -1);
    return Pending::start([](QPointer<QObject> host, VeskUpdate chosen) -> QCoro::Task<QVariant> {
        VeskUpdates *self = VeskUpdates::instance();
        const std::function<void(double)> progress = [self](double fraction) {
            self->setProgress(true, fraction);
        };
        const bool done = co_await runVeskUpdate(host, std::move(chosen), progress);
        self->setProgress(false, -1);
        co_return done;
    }(view, offer));
}

void VeskUpdates::restartNow(QObject *view) {
    if (!m_ready) {
        return;
    }
    [](VeskUpdate offer, QPointer<QObject> shown) -> QCoro::Task<> {
        QCoro::Task<bool> applying = _apply(std::move(offer), true);
        const bool started = co_await std::move(applying);
        if (!started && shown) {
            Q_EMIT Links::instance()->snack(shown, rt(u"Could not open the installer."_s));
        }
    }(*m_ready, view);
}

void VeskUpdates::closeReadyNotice() {
    if (!m_noticeClosed) {
        m_noticeClosed = true;
        Q_EMIT readyChanged();
    }
}

void VeskUpdates::announceReady(const VeskUpdate &offer) {
    m_ready = offer;
    Q_EMIT readyChanged();
}

void VeskUpdates::setProgress(bool running, double progress) {
    m_running = running;
    m_progress = progress;
    Q_EMIT progressChanged();
}
