#pragma once

// Updates of this app from the family registry: the offer of a newer build, its download and
// the check that its publisher signed it, and the install that replaces the program once it
// has exited. Nothing here throws to its callers.

#include "family/vesk_registry.h"
#include "store/pending.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qqmlintegration.h>

class Preferences;
class QIODevice;
class QJSEngine;
class QQmlEngine;

#ifndef VU_APP_BUILD
#define VU_APP_BUILD 429605
#endif
// This release's build number: minutes since 2026-01-01 00:00 UTC when it was cut.
// Content files and updates are compared against it.
inline constexpr qint64 appBuild = VU_APP_BUILD;

// One offer of a newer build of a family app, an immutable value.
class VeskUpdate {
    Q_GADGET
    QML_VALUE_TYPE(veskUpdate)
    Q_PROPERTY(VeskApp app MEMBER app CONSTANT)
    Q_PROPERTY(qint64 build MEMBER build CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(bool install MEMBER install CONSTANT)
    Q_PROPERTY(bool isSelf READ isSelf CONSTANT)
public:
    VeskApp app;
    qint64 build = 0;
    qint64 size = 0;
    QString url;
    bool install = false;
    // The publisher's statement on the archive: its SHA-256 (hex) and the Ed25519 signature
    // (base64) over app id, platform, build, size and digest. Desktop offers only.
    QString sha256;
    QString signature;
    // The registry entry it came from: "windows", "linux" or "android".
    QString platform;

    bool isSelf() const { return app.id == u"learning"; }
    bool operator==(const VeskUpdate &other) const = default;
};

// The registry entry this build reads its desktop offers from: "windows" or "linux".
QString veskPlatform();

// The number of updates available: the family apps button's badge.
class VeskUpdateCount : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    int value() const { return m_value; }
    void set(int value);

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};
VeskUpdateCount &veskUpdateCount();

// "26-10-2026" for 429605: the build's minutes after 2026-01-01 00:00 UTC, in Indian time.
QString veskBuildDate(qint64 build);
// The registry entry's offer of a build newer than `current`; none otherwise.
std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 current, const QStringList &abis, bool android,
                                    bool install = false);
// This app's offer, after the registry was loaded and refreshed (fetched anew when forced).
QCoro::Task<std::optional<VeskUpdate>> veskSelfUpdate(bool force = false);
// Offers for sibling apps: none on a desktop, where each sibling updates itself.
QCoro::Task<QList<VeskUpdate>> veskOtherUpdates();
// Whether the app can replace its own files: false for a copy the system's package manager
// installed (a folder the learner cannot write), which the package manager updates.
bool veskCanUpdateItself();

// The start-up check, once a run: an install left waiting, else the offer downloaded in the
// background and installed when the app closes; VeskUpdates then says it is `ready`, so that
// the family apps page can offer "Restart now". `view` is the item whose window shows the
// snack bars; nothing is shown once it has gone.
QCoro::Task<> veskCheckForUpdates(QObject *view);
// Downloads `offer`, telling `onProgress` the fraction received, and installs it at once (the
// app then exits); false, with the snack bar over `view`, when the download failed. This app's
// offers only: any other gives false and does nothing.
QCoro::Task<bool> runVeskUpdate(QObject *view, VeskUpdate offer, std::function<void(double)> onProgress = {});

// The updates folder, this account's own (see update_staging.h), under the app's local data
// folder; empty when no such folder can be had, and then nothing is downloaded.
QString _updatesDir();
// The archive of `offer`, downloaded or found already there under the folder's fixed name,
// checked against the publisher's signature; none on any failure (nothing then stays under
// the archive's name). A build without the publisher's key downloads nothing.
QCoro::Task<std::optional<QString>> _download(VeskUpdate offer, std::function<void(double)> onProgress = {});
// Whether the bytes of `archive` (read from its start) are those the publisher signed for `offer`.
bool _verify(QIODevice &archive, const VeskUpdate &offer);
bool _verify(const QString &file, const VeskUpdate &offer);
// Unpacks the archive into `work` (emptied first); false when it holds an entry that is
// absolute, climbs out with "..", is a link or a device, or does not unpack.
bool _unpack(QIODevice &archive, const QString &work);
bool _unpack(const QString &archive, const QString &work);
// The Windows install script (PowerShell): waits for the process, puts the new build in place
// of the installation folder, logs a failure, restarts when asked. Every value in it is a fixed
// name or a path of the app's own, quoted. Elsewhere the app's own executable installs.
QString veskApplyScript(const QString &dest, const QString &exe, qint64 pid, bool restart,
                        const QString &staging);
// PowerShell's single-quoted literal of `value`: every character PowerShell reads as a single
// quote doubled.
QString veskPowerShellQuoted(const QString &value);
// Checks the downloaded archive against `offer` once more, unpacks it and starts the install,
// which replaces the program once it has exited; exits the app when `restart`. An archive
// changed since its download is deleted. One install a run: later calls start nothing.
QCoro::Task<bool> _apply(VeskUpdate offer, bool restart);
// An install left waiting from an earlier run: started at once unless it was tried already.
QCoro::Task<bool> _pendingInstall(QObject *view, Preferences *prefs);
// Installs the downloaded `offer` when the app is about to exit.
void _installOnExit(const VeskUpdate &offer);
// At each start: what an interrupted install or download left goes (see UpdateInstaller).
void veskTidyUpdates();

// Test hooks: the publisher's public key (base64), the executable to install over, the
// download limits, and what ending the app does.
void _setVeskUpdateKey(const QByteArray &publicKeyBase64);
void _setVeskUpdateTarget(const QString &exe);
void _setVeskDownloadLimits(std::chrono::milliseconds firstResponse, std::chrono::milliseconds idle,
                            qint64 minBytesPerSecond = 4096);
void _setVeskUpdateExit(std::function<void()> exit);
void _resetVeskUpdateForTests();

// The family update for QML: the badge count, the offers, the run with its progress, and
// the news that a download waits to be installed.
class VeskUpdates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool canUpdateItself READ canUpdateItself CONSTANT)
    // The running update's fraction received; -1 while unknown or when none runs.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running NOTIFY progressChanged)
    // A download waits for the app's exit: the button's badge and tooltip say so.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The family apps page's line about it, until the learner closes it for the run.
    Q_PROPERTY(bool readyNotice READ readyNotice NOTIFY readyChanged)
public:
    static VeskUpdates *instance();
    static VeskUpdates *create(QQmlEngine *, QJSEngine *);

    int count() const { return veskUpdateCount().value(); }
    bool canUpdateItself() const { return veskCanUpdateItself(); }
    double progress() const { return m_progress; }
    bool running() const { return m_running; }
    bool ready() const { return m_ready.has_value(); }
    bool readyNotice() const { return m_ready.has_value() && !m_noticeClosed; }

    // The start-up check with `view` as its snack bar host.
    Q_INVOKABLE void checkForUpdates(QObject *view);
    // This app's offer (a VeskUpdate, or null), the registry fetched anew when `force`.
    Q_INVOKABLE Pending *selfUpdateLater(bool force);
    // The sibling apps' offers (a list of VeskUpdate).
    Q_INVOKABLE Pending *otherUpdatesLater();
    // The offer run at once; the value is false when its download failed.
    Q_INVOKABLE Pending *runLater(QObject *view, const VeskUpdate &offer);
    // Installs the download waiting for the app's exit now, and restarts; "Could not open the
    // installer." over `view` when the install did not start. Open work is the caller's to save.
    Q_INVOKABLE void restartNow(QObject *view = nullptr);
    // The learner closed the page's line: it stays closed for the run.
    Q_INVOKABLE void closeReadyNotice();
    Q_INVOKABLE QString buildDate(qint64 build) const { return veskBuildDate(build); }

    void announceReady(const VeskUpdate &offer);

Q_SIGNALS:
    void countChanged();
    void progressChanged();
    void readyChanged();

private:
    friend void _resetVeskUpdateForTests();
    void setProgress(bool running, double progress);

    VeskUpdates();

    double m_progress = -1;
    bool m_running = false;
    std::optional<VeskUpdate> m_ready;
    bool m_noticeClosed = false;
};
