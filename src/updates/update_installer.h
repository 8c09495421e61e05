#pragma once

// The install of a downloaded, verified and unpacked update over the installation folder,
// done by the app's own executable in a process of its own once the app has exited.
//
// It must survive being interrupted at any moment (a power cut, a kill): the app must start
// afterwards as the old build or the new, never as a mix. So the new build (the installation
// with the archive's files over it) is prepared in a folder beside the installation and
// switched in with one rename that exchanges the two folders; the old build stays beside it until the new one
// has started, and comes back when the new one does not start. Where the installation's parent folder cannot
// be written, the new files are prepared inside the installation and moved into place one by one, the old
// ones kept aside, under a list that lets whichever build starts next finish or undo the move.

#include <QString>
#include <QStringList>
#include <optional>

class UpdateInstaller {
public:
    // The first argument of the two modes main() hands over to this class.
    static constexpr char kInstallArgument[] = "--vu-install-update";
    static constexpr char kProbeArgument[] = "--vu-probe";

    // `staging` is the private updates folder (its "unpacked" folder holds the new build as one
    // top-level folder); `exe` is the installed executable, inside the installation folder.
    UpdateInstaller(QString staging, QString exe);

    // What main() runs before anything else: the install or the probe when the arguments ask
    // for one (with its exit code), nothing otherwise.
    static std::optional<int> runIfAsked(int argc, char *argv[]);

    // Starts the install in a process of its own, which waits for `pid` to end; the new build
    // is started afterwards when `restart`.
    [[nodiscard]] bool startDetached(qint64 pid, bool restart) const;

    // Waits for `pid` and installs; true when the new build is in place and answered its probe.
    bool install(qint64 pid, bool restart);

    // At each start: an interrupted install is finished or undone, and what it left beside the
    // installation and in the staging folder goes. Nothing happens while an install runs.
    void tidy() const;

    // The folder the new build is prepared in beside the installation, and the one the old
    // build is kept in until the new one has started.
    QString freshFolder() const;
    QString oldFolder() const;

private:
    bool exchange(const QString &fresh) const;
    bool installInPlace(const QString &source) const;
    bool probe() const;
    void log(const QString &what) const;
    QString lockPath() const;

    QString m_staging;
    QString m_exe;
    QString m_dest;
};
