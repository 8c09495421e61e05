#pragma once

// Small JSON content files the service publishes for this app, fetched once per run into a
// folder of their own when the manifest lists a newer version. Nothing here ever throws to
// its callers: every failure ends as "nothing stored".

#include "updates/vesk_update.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Raised by one after a refresh that stored at least one file; readers of the folder listen.
class VeskContentVersion : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void raise();

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};

VeskContentVersion &veskContentVersion();

// The number of files stored. Runs once per run: later calls share the first call's result.
QCoro::Task<int> refreshVeskContent();

// The manifest's names worth fetching, in the manifest object's key order: newer than `build`
// and than the stored copy, usable from `build` on, and a plain relative name.
QStringList veskContentToFetch(const QJsonObject &manifest, const QHash<QString, qint64> &stored,
                               qint64 build = appBuild);

// Where a manifest name is stored under `dir`, or none for a name that would land outside it
// (absolute, a drive, a ".." segment, or a folder on the way that leads elsewhere).
std::optional<QString> veskContentTarget(const QString &dir, const QString &name);

// Internal steps, reachable for tests.
QCoro::Task<int> _refresh(QNetworkAccessManager &client);
QCoro::Task<QHash<QString, qint64>> _versions();
QCoro::Task<> _saveVersions(QHash<QString, qint64> versions);
QString _dir();

// The whole-exchange limits of the manifest (20 s) and of each file (90 s).
void _setVeskContentLimits(std::chrono::milliseconds manifest, std::chrono::milliseconds file);
// The largest manifest read; a file is never read past its announced length.
inline constexpr qint64 kVeskManifestMaxBytes = 1024 * 1024;
// Back to a fresh run: no refresh started, the production limits.
void _resetVeskContent();
