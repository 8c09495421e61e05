#pragma once

// Small JSON content files the service publishes for this app, fetched once per run into a
// folder of their own when the manifest lists a newer version. Nothing here ever throws to
// its callers: every failure ends as "nothing stored".

#include "app_build.h"
#include "store/prefs_source.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class HttpClient;

// The manifest's names worth fetching, in the manifest object's key order: newer than `build`
// and than the stored copy, usable from `build` on, and a plain relative name.
QStringList veskContentToFetch(const QJsonObject &manifest, const QHash<QString, qint64> &stored,
                               qint64 build = appBuild);

// Where a manifest name is stored under `dir`, or none for a name that would land outside it
// (absolute, a drive, a ".." segment, or a folder on the way that leads elsewhere).
std::optional<QString> veskContentTarget(const QString &dir, const QString &name);

// The whole-exchange limits of the manifest and of each file.
struct VeskContentLimits {
    std::chrono::milliseconds manifest = std::chrono::seconds(20);
    std::chrono::milliseconds file = std::chrono::seconds(90);
};

// The content files of one run: fetched into their own folder once the registry's stored copy
// has been applied.
class VeskContentRefresher : public QObject {
    Q_OBJECT
public:
    using Limits = VeskContentLimits;
    // The largest manifest read; a file is never read past its announced length.
    static constexpr qint64 kManifestMaxBytes = 1024 * 1024;

    // Files go to `dir`, by default the folder under the app's data folder; their versions are
    // kept in the store `prefs` gives.
    VeskContentRefresher(HttpClient *http, const QString &serviceUrl, PrefsSource prefs, Limits limits = {},
                         const QString &dir = defaultDir(), QObject *parent = nullptr);

    static QString defaultDir();
    const QString &dir() const { return m_dir; }

    // The number of files stored. Runs once: later calls share the first call's result.
    QCoro::Task<int> refreshOnce();
    // One pass over the manifest, whatever ran before.
    QCoro::Task<int> refresh();

    // The version of each stored file, as the preference store keeps them.
    static QCoro::Task<QHash<QString, qint64>> versions(PrefsSource prefs);
    static QCoro::Task<> saveVersions(PrefsSource prefs, QHash<QString, qint64> versions);

Q_SIGNALS:
    // After a refresh that stored at least one file; readers of the folder listen.
    void stored(int count);

private:
    HttpClient *m_http;
    QString m_base;
    PrefsSource m_prefs;
    Limits m_limits;
    QString m_dir;
    std::optional<QFuture<int>> m_once;
};
