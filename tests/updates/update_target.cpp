// A small program installed in a folder of its own, standing in for the app in the update's
// end-to-end test. It reads its build from build.txt beside it and logs "started <build>";
// while that build is older than the registry's offer it updates itself and restarts.
// Like the app, it tidies what an interrupted update left before anything else, and serves as
// the update's installer and probe. Environment: VU_UPDATE_SERVICE (the service's base URL),
// VU_UPDATE_KEY (the publisher's public key, base64), VU_UPDATE_LOG (the log file),
// VU_UPDATE_REPORT_ONLY (set: tidy, log the build and end without looking for an update).

#include "api/client_io.h"
#include "family/vesk_registry.h"
#include "store/preference_file.h"
#include "store/preferences.h"
#include "updates/update_installer.h"
#include "updates/vesk_updater.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {
void log(const QString &line) {
    QFile file(qEnvironmentVariable("VU_UPDATE_LOG"));
    if (file.open(QIODevice::Append)) {
        file.write(line.toUtf8() + '\n');
    }
}

QCoro::Task<> run(VeskUpdater &updater) {
    QFile buildFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("build.txt")));
    const qint64 build = buildFile.open(QIODevice::ReadOnly) ? buildFile.readAll().trimmed().toLongLong() : 0;
    updater.tidy();
    log(QStringLiteral("started %1").arg(build));
    if (qEnvironmentVariableIsSet("VU_UPDATE_REPORT_ONLY")) {
        QCoreApplication::exit(0);
        co_return;
    }
    const std::optional<VeskUpdate> offer = co_await updater.selfUpdate(true);
    if (!offer || offer->build <= build) {
        log(QStringLiteral("up to date"));
        QCoreApplication::exit(0);
        co_return;
    }
    const bool started = co_await updater.run(nullptr, *offer);
    if (!started) {
        log(QStringLiteral("update failed"));
        QCoreApplication::exit(1);
    }
}
} // namespace

int main(int argc, char *argv[]) {
    if (const std::optional<int> code = UpdateInstaller::runIfAsked(argc, argv)) {
        return *code;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("update_target"));
    // Made as the app's root makes them, for the whole run.
    PreferenceFile prefsFile(Preferences::defaultPath());
    const PrefsSource prefs = prefsFile.source();
    const std::unique_ptr<HttpClient> http = makeClient();
    VeskRegistry registry(http.get(), qEnvironmentVariable("VU_UPDATE_SERVICE"), prefs);
    VeskUpdater updater(http.get(), &registry,
                        VeskUpdater::Settings{.prefs = prefs, .publicKey = qgetenv("VU_UPDATE_KEY")});
    QTimer::singleShot(0, [&updater] { run(updater); });
    return QCoreApplication::exec();
}
