/*
 * Downloads the JSON content files listed in the service's manifest into a local folder. `refresh`
 * reads the manifest and the saved versions, lets `veskContentToFetch` choose the names, and has
 * `veskContentTarget` place each one before it is downloaded, validated and written. The version
 * table is saved after each written file, so a later pass skips what is already there.
 * `refreshOnce` wraps that pass in a future shared by its callers. A pass may outlive the
 * refresher, so it works on copies of the members and checks a `QPointer` before signalling.
 */
#include "vesk_content.h"

#include "api/client_io.h"
#include "store/preferences.h"
#include "utils/strict_utf8.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kVersionsKey = u"vesk.content.versions"_s;
// The body of a 200 reply, or none. The exchange is cut at `limit`, and a reply that announces
// or sends more than `maxBytes` is dropped as soon as that shows, without reading the rest.
QCoro::Task<std::optional<QByteArray>> fetch(HttpClient *http, QUrl url, std::chrono::milliseconds limit,
                                             qint64 maxBytes) {
    try {
        QCoro::Task<HttpClient::Response> sending =
            http->send(HttpClient::Verb::Get, QNetworkRequest(url), QByteArray(), limit, maxBytes);
        const HttpClient::Response reply = co_await std::move(sending);
        if (reply.status != 200) {
            co_return std::nullopt;
        }
        co_return reply.body;
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
}

// Backslashes count as separators everywhere, as they do on Windows, so a name means the same
// path on every system.
QString slashed(const QString &name) {
    QString path = name;
    path.replace(u'\\', u'/');
    return path;
}

// Any JSON value, a bare number or text included: the document parser takes only an object or
// an array, so the value is parsed as the one element of an array.
bool validJson(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
    // Exactly one element: an empty body gives an array of size 0 and `1,2` gives size 2, so both
    // are refused.
    return error.error == QJsonParseError::NoError && doc.array().size() == 1;
}

// Refuses an empty name, a leading separator, a colon anywhere and a `..` segment. `a\..\b` is
// split as `a/../b` and refused, while `a..b` passes because only a whole segment counts.
bool plainRelativeName(const QString &name) {
    const QString path = slashed(name);
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || QDir::isAbsolutePath(path)) {
        return false;
    }
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return false;
    }
    for (const QString &segment : segments) {
        if (segment == u".."_s) {
            return false;
        }
    }
    return true;
}

// The added `/` keeps siblings out: `/data/c2` starts with `/data/c` but is not inside it. Both
// paths must already be cleaned of `..`.
bool inside(const QString &root, const QString &path) {
    return path == root || path.startsWith(root + u'/');
}

// Stores `text` at `target` in one step: the old file stays whole until the new one replaces it.
bool writeWhole(const QString &target, const QString &text) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

VeskContentRefresher::VeskContentRefresher(HttpClient *http, const QString &serviceUrl, PrefsSource prefs,
                                           Limits limits, const QString &dir, QObject *parent)
    : QObject(parent), m_http(http), m_base(serviceUrl + u"/static/app-content/learning"_s),
      m_prefs(std::move(prefs)), m_limits(limits), m_dir(dir) {}

QString VeskContentRefresher::defaultDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/vesk_content"_s;
}

QCoro::Task<int> VeskContentRefresher::refreshOnce() {
    if (!m_once) {
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        m_once = promise->future();
        // The lambda takes parameters because a coroutine copies those into its frame; captures
        // would be gone with this temporary lambda after the first suspension. `m_once` is already
        // set, so a call made while the pass runs finds the future.
        [](QPointer<VeskContentRefresher> self, std::shared_ptr<QPromise<int>> done) -> QCoro::Task<> {
            int stored = 0;
            if (self) {
                stored = co_await self->refresh();
            }
            done->addResult(stored);
            done->finish();
        }(this, promise);
    }
    // A local copy, so that nothing is read from the refresher after the wait, when it may be
    // gone.
    const QFuture<int> once = *m_once;
    if (!once.isFinished()) {
        co_await once;
    }
    co_return once.result();
}

QStringList veskContentToFetch(const QJsonObject &manifest, const QHash<QString, qint64> &stored,
                               qint64 build) {
    QStringList names;
    const QJsonValue files = manifest.value(u"files"_s);
    if (!files.isObject()) {
        return names;
    }
    const QJsonObject entries = files.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isObject()) {
            continue;
        }
        const QJsonObject entry = it.value().toObject();
        // A missing or non-numeric value reads as 0: without `v` an entry is not newer than a
        // positive build, and without `min_build` it has no lower limit.
        const double v = entry.value(u"v"_s).toDouble(0);
        const double minBuild = entry.value(u"min_build"_s).toDouble(0);
        const QString name = it.key();
        // With build 429605 and stored version 429650, a `v` of 429700 is chosen if `min_build` is
        // at most 429605. A `v` of 429650 is not, since an equal version counts as already stored.
        if (v > double(build) && v > double(stored.value(name, 0)) && double(build) >= minBuild &&
            plainRelativeName(name)) {
            names.append(name);
        }
    }
    return names;
}

std::optional<QString> veskContentTarget(const QString &dir, const QString &name) {
    if (!plainRelativeName(name)) {
        return std::nullopt;
    }
    const QString root = QDir::cleanPath(dir);
    const QString target = QDir::cleanPath(root + u'/' + slashed(name));
    // The name `.` passes the name check but cleans to the folder itself, which cannot be a file's
    // place.
    if (target == root || !inside(root, target)) {
        return std::nullopt;
    }
    // A folder on the way may be a link elsewhere: the nearest one that exists must resolve
    // inside the folder, and the file itself must not be a link.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty()) {
        return std::nullopt;
    }
    // For `/d/a/b/c.json` with only `/d/a` present, the walk climbs from `/d/a/b` to `/d/a`, whose
    // real path is then compared with the real root. It goes no higher than the root.
    QString existing = QFileInfo(target).path();
    while (!QFileInfo::exists(existing) && inside(root, existing) && existing != root) {
        existing = QFileInfo(existing).path();
    }
    if (!inside(realRoot, QFileInfo(existing).canonicalFilePath()) || QFileInfo(target).isSymLink()) {
        return std::nullopt;
    }
    return target;
}

QCoro::Task<QHash<QString, qint64>> VeskContentRefresher::versions(PrefsSource source) {
    QHash<QString, qint64> versions;
    try {
        QCoro::Task<Preferences *> opening = source();
        Preferences *prefs = co_await std::move(opening);
        const std::optional<QString> text = co_await prefs->getString(kVersionsKey);
        if (text) {
            const QJsonObject stored = QJsonDocument::fromJson(text->toUtf8()).object();
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                versions.insert(it.key(), it.value().toVariant().toLongLong());
            }
        }
    } catch (...) {
        // A store that cannot be opened or read counts as empty, so versions fall back to 0 and
        // listed files newer than the build are fetched again.
        versions.clear();
    }
    co_return versions;
}

// Replaces the whole table under one key, so `versions` must hold the earlier entries as well as
// the new one. Failures are thrown on, which is how `refresh` knows not to count a file.
QCoro::Task<> VeskContentRefresher::saveVersions(PrefsSource source, QHash<QString, qint64> versions) {
    QJsonObject json;
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        json.insert(it.key(), it.value());
    }
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    QCoro::Task<Preferences *> opening = source();
    Preferences *prefs = co_await std::move(opening);
    co_await prefs->setString(kVersionsKey, text);
}

QCoro::Task<int> VeskContentRefresher::refresh() {
    const QPointer<VeskContentRefresher> self(this);
    // Copied: the refresher may go while a file comes in.
    HttpClient *client = m_http;
    const QString base = m_base;
    const Limits limits = m_limits;
    const QString dir = m_dir;
    const PrefsSource prefs = m_prefs;
    int count = 0;
    try {
        QUrl manifestUrl(base + u"/manifest.json"_s);
        QUrlQuery query;
        // Changes once a minute, so caches on the way hand out at most a minute-old manifest.
        query.addQueryItem(u"t"_s, QString::number(QDateTime::currentMSecsSinceEpoch() / 60000));
        manifestUrl.setQuery(query);
        const std::optional<QByteArray> body =
            co_await fetch(client, manifestUrl, limits.manifest, kManifestMaxBytes);
        if (!body) {
            co_return 0;
        }
        const std::optional<QString> text = strictUtf8(*body);
        if (!text) {
            co_return 0;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            co_return 0;
        }
        const QJsonObject manifest = doc.object();
        const QJsonObject files = manifest.value(u"files"_s).toObject();
        QHash<QString, qint64> stored = co_await versions(prefs);
        // Must come before `veskContentTarget`, which resolves the folder's real path and gives no
        // place while the folder does not exist.
        if (!QDir().mkpath(dir)) {
            co_return 0;
        }
        const QStringList names = veskContentToFetch(manifest, stored);

        for (const QString &name : names) {
            const QJsonObject entry = files.value(name).toObject();
            const std::optional<QString> target = veskContentTarget(dir, name);
            const QJsonValue bytes = entry.value(u"bytes"_s);
            // The length is both the download limit and the exact size the body must have, so an
            // entry without a usable one is passed over.
            if (!target || !bytes.isDouble() || bytes.toDouble() < 0) {
                continue;
            }
            const qint64 length = qint64(bytes.toDouble());
            const QUrl fileUrl(base + u'/' + entry.value(u"path"_s).toString());
            const std::optional<QByteArray> file = co_await fetch(client, fileUrl, limits.file, length);
            if (!file || file->size() != length) {
                continue;
            }
            const std::optional<QString> fileText = strictUtf8(*file);
            if (!fileText || !validJson(*file)) {
                continue;
            }
            // The folders may have changed while the file came in: check the place again.
            const std::optional<QString> place = veskContentTarget(dir, name);
            // The order matters: `mkpath` may create folders on the way, and the check after it
            // resolves the file's actual parent just before the write.
            if (!place || !QDir().mkpath(QFileInfo(*place).path()) || !veskContentTarget(dir, name) ||
                !writeWhole(*place, *fileText)) {
                continue;
            }
            // Recorded only once the file is in place: a stop in between costs another download,
            // not a saved version with no file behind it.
            stored.insert(name, qint64(entry.value(u"v"_s).toDouble(0)));
            bool saved = true;
            try {
                co_await saveVersions(prefs, stored);
            } catch (...) {
                saved = false;
            }
            // After a failed save the file stays on disk uncounted, and its version stays in
            // `stored`, to go out with the next file's save.
            if (saved) {
                ++count;
            }
        }
    } catch (...) {
        // Reached only before any file was stored: the count is still 0.
    }
    if (count > 0 && self) {
        Q_EMIT self->stored(count);
    }
    co_return count;
}
