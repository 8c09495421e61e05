#include "vesk_updater.h"

#include "api/client_io.h"
#include "family/vesk_link.h"
#include "family/vesk_link_text.h"
#include "family/vesk_registry.h"
#include "platform/folder_access.h"
#include "store/preferences.h"
#include "update_archive.h"
#include "update_installer.h"
#include "update_staging.h"
#include "utils/snack_channel.h"
#include "windows_install_script.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#ifndef VU_UPDATE_PUBLIC_KEY
#define VU_UPDATE_PUBLIC_KEY ""
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kReadyKey = u"vesk.update.ready"_s;
const QString kTriedKey = u"vesk.update.tried"_s;
const QString kSelfId = u"learning"_s;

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
    offer.build = veskWholeNumber(record.value(u"build"), 0).value_or(0);
    offer.size = veskWholeNumber(record.value(u"size"), 0).value_or(0);
    offer.sha256 = record.value(u"sha256").toString();
    offer.signature = record.value(u"sig").toString();
    offer.platform = record.value(u"platform").toString();
    return offer;
}

} // namespace

QByteArray VeskUpdater::publisherKey() {
    return QByteArrayLiteral(VU_UPDATE_PUBLIC_KEY);
}

VeskUpdater::VeskUpdater(HttpClient *http, VeskRegistry *registry, Settings settings, QObject *parent)
    : QObject(parent), m_http(http), m_registry(registry), m_settings(std::move(settings)),
      m_signature(m_settings.publicKey) {}

VeskUpdater::~VeskUpdater() {
    QObject::disconnect(m_onExit);
}

QString VeskUpdater::executable() const {
    return m_settings.exe.isEmpty() ? QCoreApplication::applicationFilePath() : m_settings.exe;
}

bool VeskUpdater::canUpdateItself() const {
    return folderAcceptsNewFiles(QFileInfo(executable()).absolutePath());
}

QCoro::Task<std::optional<VeskUpdate>> VeskUpdater::selfUpdate(bool force) {
    const QPointer<VeskRegistry> registry(m_registry);
    try {
        if (!registry) {
            co_return std::nullopt;
        }
        co_await registry->ensure();
        if (!registry) {
            co_return std::nullopt;
        }
        co_await registry->refresh(force);
        if (!registry) {
            co_return std::nullopt;
        }
        const std::optional<VeskApp> app = registry->appById(kSelfId);
        if (!app) {
            co_return std::nullopt;
        }
        const QStringList abis = co_await veskDeviceAbis();
        co_return veskOffer(*app, appBuild, abis, false);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<VeskUpdate>> VeskUpdater::otherUpdates() {
    co_return QList<VeskUpdate>();
}

QString VeskUpdater::updatesDir() {
    const QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(u"updates"_s);
    return UpdateStaging::ensurePrivate(dir) ? dir : QString();
}

QCoro::Task<std::optional<QString>> VeskUpdater::download(VeskUpdate offer,
                                                          std::function<void(double)> onProgress) {
    // Copied: the download goes on by itself, whatever becomes of the updater meanwhile.
    const UpdateSignature signature = m_signature;
    const Settings settings = m_settings;
    // Nothing that could not be verified is fetched: without the publisher's key or a signature
    // nothing could be, and the signed size bounds the download.
    if (!signature.usable() || offer.size <= 0 || offer.signature.isEmpty() || !offer.isSelf() ||
        offer.platform != veskPlatform()) {
        co_return std::nullopt;
    }
    const QString folder = updatesDir();
    if (folder.isEmpty()) {
        co_return std::nullopt;
    }
    const QDir dir(folder);
    const QString target = dir.filePath(UpdateStaging::kArchive);
    if (signature.verify(target, offer)) {
        co_return target;
    }
    // Whatever else was there (an older build's archive, a torn one) goes.
    UpdateStaging::removeTree(target);

    const QString part = target + u".part"_s;
    QFile file;
    if (!UpdateStaging::openNew(file, part)) {
        co_return std::nullopt;
    }
    // The signed size bounds the body, and the slowest average speed allowed the transfer: a server
    // that drips a byte now and then never trips the idle limit, and would hold the download
    // dialog open for good.
    const HttpClient::StreamLimits limits{
        settings.firstResponse, settings.idle,
        settings.firstResponse + std::chrono::seconds(offer.size / settings.minBytesPerSecond), offer.size};
    const std::function<void(qint64)> progress = [onProgress, size = offer.size](qint64 received) {
        if (onProgress) {
            onProgress(static_cast<double>(received) / static_cast<double>(size));
        }
    };
    bool complete = false;
    try {
        QCoro::Task<int> streaming =
            m_http->stream(QNetworkRequest(QUrl(offer.url)), &file, limits, progress);
        const int status = co_await std::move(streaming);
        complete = status == 200;
    } catch (const TransportError &) {
        complete = false;
    }
    // The bytes on the disk are checked, whatever the transfer said of itself. Taken before the
    // close: a file opened by its handle has no name to measure afterwards.
    const bool flushed = file.flush();
    const qint64 written = file.size();
    file.close();
    if (!complete || !flushed || written != offer.size || !signature.verify(part, offer) ||
        !QFile::rename(part, target)) {
        UpdateStaging::removeTree(part);
        co_return std::nullopt;
    }
    co_return target;
}

// Checks the archive once more, unpacks it and starts the install in a process of its own.
QCoro::Task<bool> VeskUpdater::startInstall(VeskUpdate offer, bool restart) {
    const QString folder = updatesDir();
    const QString exe = QFileInfo(executable()).canonicalFilePath();
    if (folder.isEmpty() || exe.isEmpty()) {
        co_return false;
    }
    const QDir dir(folder);
    const QString archivePath = dir.filePath(UpdateStaging::kArchive);
    // Checked once more on the very bytes that are unpacked: an archive changed since its
    // download is deleted, not installed.
    QFile archive;
    if (!UpdateStaging::openExisting(archive, archivePath) || !m_signature.verify(archive, offer)) {
        archive.close();
        UpdateStaging::removeTree(archivePath);
        co_return false;
    }
    const bool unpacked = unpackUpdate(archive, dir.filePath(UpdateStaging::kUnpacked));
    archive.close();
    if (!unpacked) {
        co_return false;
    }
    try {
        QCoro::Task<Preferences *> opening = m_settings.prefs();
        Preferences *prefs = co_await std::move(opening);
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
QCoro::Task<bool> VeskUpdater::install(VeskUpdate offer, bool restart) {
    if (m_installClaimed) {
        co_return true;
    }
    m_installClaimed = true;
    const QPointer<VeskUpdater> self(this);
    const bool started = co_await startInstall(std::move(offer), restart);
    if (!self) {
        co_return started;
    }
    if (!started) {
        m_installClaimed = false;
        co_return false;
    }
    QObject::disconnect(m_onExit);
    if (restart) {
        if (m_settings.exit) {
            m_settings.exit();
        } else {
            QCoreApplication::exit(0);
        }
    }
    co_return true;
}

void VeskUpdater::installOnExit(const VeskUpdate &offer) {
    QObject::disconnect(m_onExit);
    m_onExit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this, offer] {
        QObject::disconnect(m_onExit);
        // The app is ending: the install must be started before it does.
        QCoro::waitFor(install(offer, false));
    });
}

void VeskUpdater::tidy() const {
    // A copy the package manager installed was never installed by us: nothing of ours is there.
    if (!canUpdateItself()) {
        return;
    }
    const QString folder = updatesDir();
    if (!folder.isEmpty()) {
        UpdateInstaller(folder, QFileInfo(executable()).canonicalFilePath()).tidy();
    }
}

QCoro::Task<bool> VeskUpdater::resumePendingInstall(QObject *view, Preferences *prefs) {
    const QPointer<QObject> shown(view);
    const QPointer<VeskUpdater> self(this);
    try {
        const std::optional<QString> stored = co_await prefs->getString(kReadyKey);
        if (!self) {
            co_return false;
        }
        const VeskUpdate offer =
            offerFromRecord(QJsonDocument::fromJson(stored.value_or(u"{}"_s).toUtf8()).object());
        const QString folder = updatesDir();
        // Only a record that still names a whole, signed archive waits; an older record's
        // (which named a path) never does.
        if (offer.build > appBuild && !folder.isEmpty() &&
            m_signature.verify(QDir(folder).filePath(UpdateStaging::kArchive), offer)) {
            const std::optional<qint64> tried = co_await prefs->getInt(kTriedKey);
            if (tried == offer.build) {
                co_return false;
            }
            if (shown && m_settings.snacks) {
                Q_EMIT m_settings.snacks->snack(shown, rt(u"Updating to the new version…"_s));
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
            if (!self) {
                co_return false;
            }
            co_return co_await install(offer, true);
        }
        co_await prefs->remove(kReadyKey);
        co_return false;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> VeskUpdater::recordReady(VeskUpdate offer, Preferences *prefs) {
    const QJsonObject record = readyRecord(offer);
    co_await prefs->setString(kReadyKey,
                              QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

QCoro::Task<bool> VeskUpdater::run(QObject *view, VeskUpdate offer, std::function<void(double)> onProgress) {
    if (!offer.isSelf()) {
        co_return false;
    }
    const QPointer<QObject> shown(view);
    const QPointer<VeskUpdater> self(this);
    const std::optional<QString> archive = co_await download(offer, onProgress);
    if (archive && self) {
        const bool started = co_await install(offer, true);
        if (started) {
            co_return true;
        }
    }
    if (shown && m_settings.snacks) {
        Q_EMIT m_settings.snacks->snack(shown, rt(u"Could not download — check your internet connection."_s));
    }
    co_return false;
}
