#pragma once

// Updates of this app from the family registry: the offer of a newer build, its download and
// the check that its publisher signed it, and the install that replaces the program once it
// has exited. Nothing here throws to its callers.

#include "store/prefs_source.h"
#include "update_signature.h"
#include "vesk_update.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class HttpClient;
class Preferences;
class SnackChannel;
class VeskRegistry;

class VeskUpdater : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // Where the install's guard and the waiting download's record are kept.
        PrefsSource prefs;
        // Where the update's notices go; none shown without one.
        SnackChannel *snacks = nullptr;
        // The publisher's public key (base64); without one nothing is downloaded or installed.
        QByteArray publicKey;
        // The installed executable to update; empty for this program.
        QString exe{};
        // The download's limits: until the first response, and between two chunks of the body.
        std::chrono::milliseconds firstResponse = std::chrono::seconds(30);
        std::chrono::milliseconds idle = std::chrono::seconds(30);
        // The slowest average speed a download may keep: a server that drips a byte now and then
        // never trips the idle limit, and would hold the download dialog open for good.
        qint64 minBytesPerSecond = 4096;
        // What ending the app does once an install has started; empty: the application exits.
        std::function<void()> exit{};
    };

    // The key this build was made to trust (the build's VU_UPDATE_PUBLIC_KEY).
    static QByteArray publisherKey();

    VeskUpdater(HttpClient *http, VeskRegistry *registry, Settings settings, QObject *parent = nullptr);
    ~VeskUpdater() override;

    VeskRegistry *registry() const { return m_registry; }
    const Settings &settings() const { return m_settings; }
    const UpdateSignature &signature() const { return m_signature; }
    // The executable an install replaces.
    QString executable() const;
    // Whether the app can replace its own files: false for a copy the system's package manager
    // installed (a folder the learner cannot write), which the package manager updates.
    bool canUpdateItself() const;

    // This app's offer, after the registry was loaded and refreshed (fetched anew when forced).
    QCoro::Task<std::optional<VeskUpdate>> selfUpdate(bool force = false);
    // Offers for sibling apps: none on a desktop, where each sibling updates itself.
    QCoro::Task<QList<VeskUpdate>> otherUpdates();

    // The updates folder, this account's own (see update_staging.h), under the app's local data
    // folder; empty when no such folder can be had, and then nothing is downloaded.
    static QString updatesDir();
    // The archive of `offer`, downloaded or found already there under the folder's fixed name,
    // checked against the publisher's signature; none on any failure (nothing then stays under
    // the archive's name).
    QCoro::Task<std::optional<QString>> download(VeskUpdate offer,
                                                 std::function<void(double)> onProgress = {});
    // Checks the downloaded archive against `offer` once more, unpacks it and starts the install,
    // which replaces the program once it has exited; exits the app when `restart`. An archive
    // changed since its download is deleted. One install a run: later calls start nothing.
    QCoro::Task<bool> install(VeskUpdate offer, bool restart);
    // Downloads `offer`, telling `onProgress` the fraction received, and installs it at once (the
    // app then exits); false, with the snack bar over `view`, when the download failed. This app's
    // offers only: any other gives false and does nothing.
    QCoro::Task<bool> run(QObject *view, VeskUpdate offer, std::function<void(double)> onProgress = {});
    // An install left waiting from an earlier run: started at once unless it was tried already.
    QCoro::Task<bool> resumePendingInstall(QObject *view, Preferences *prefs);
    // Remembers the downloaded `offer` as waiting, so that a later start installs it.
    QCoro::Task<> recordReady(VeskUpdate offer, Preferences *prefs);
    // Installs the downloaded `offer` when the app is about to exit.
    void installOnExit(const VeskUpdate &offer);
    // At each start: what an interrupted install or download left goes (see UpdateInstaller).
    void tidy() const;

private:
    QCoro::Task<bool> startInstall(VeskUpdate offer, bool restart);

    HttpClient *m_http;
    VeskRegistry *m_registry;
    Settings m_settings;
    UpdateSignature m_signature;
    QMetaObject::Connection m_onExit;
    // One install a run, claimed by the first install(): a second would race the first over the
    // same folders (the family page's "Update" and the install on exit, say).
    bool m_installClaimed = false;
};
