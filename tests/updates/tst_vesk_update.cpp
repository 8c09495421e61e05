// Updates: offers read from each platform's registry entry, downloads that install nothing the
// publisher did not sign (a scripted loopback server serving real archives signed with a test
// key), a staging folder no other account can have made or planted links in, unpacking that
// keeps every entry inside its folder, one install a run, and, end to end, a small program in a
// folder of its own that downloads the demo service's signed build, exits, is replaced by its
// installer and starts again as the new build, also when killed at any moment on the way.

#include "api/client_io.h"
#include "demo_service.h"
#include "family/vesk_registry.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "update_publisher.h"
#include "updates/update_archive.h"
#include "updates/update_installer.h"
#include "updates/update_staging.h"
#include "updates/vesk_update.h"
#include "updates/vesk_updater.h"
#include "updates/vesk_updates.h"
#include "updates/windows_install_script.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNewer = appBuild + 95;

struct Entry {
    Entry(QByteArray n, QByteArray d = {}, mode_t t = AE_IFREG, QByteArray l = {}, bool h = false)
        : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)), hard(h) {}
    QByteArray name;
    QByteArray data;
    mode_t type;
    QByteArray link; // symbolic or hard link target
    bool hard;
};

// A .tar.gz holding exactly these entries.
QByteArray tarGz(const QList<Entry> &entries) {
    QByteArray out(1 << 20, Qt::Uninitialized);
    size_t used = 0;
    struct archive *a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_memory(a, out.data(), size_t(out.size()), &used);
    for (const Entry &e : entries) {
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.hard) {
            archive_entry_set_hardlink(entry, e.link.constData());
        } else if (!e.link.isEmpty()) {
            archive_entry_set_symlink(entry, e.link.constData());
        }
        archive_entry_set_size(entry, e.data.size());
        archive_write_header(a, entry);
        if (!e.data.isEmpty()) {
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}

const QByteArray kArchive = tarGz({{"vu-new/", {}, AE_IFDIR}, {"vu-new/build.txt", "429700\n"}});

using Publisher = UpdatePublisher;

QString sha(const QByteArray &bytes) {
    return sha256Hex(bytes);
}

// This app with `entry` as the registry entry of this build's platform.
VeskApp self(const QJsonObject &entry) {
    VeskApp app;
    app.id = u"learning"_s;
    app.name = u"Vu Viduraze"_s;
    (veskPlatform() == u"windows" ? app.windows : app.linuxDesktop) = entry;
    return app;
}

// This app's offer for `bytes`, signed as the publisher says.
VeskUpdate offerFor(const Publisher &publisher, const QString &url, const QByteArray &bytes,
                    qint64 build = kNewer) {
    VeskUpdate offer;
    offer.app = self({});
    offer.build = build;
    offer.size = bytes.size();
    offer.url = url;
    offer.sha256 = sha(bytes);
    offer.signature = publisher.sign(u"learning"_s, build, bytes.size(), offer.sha256);
    offer.platform = veskPlatform();
    return offer;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes whose command line names `path`: the app, its installer, the restarted app.
QList<pid_t> processesNaming(const QString &path) {
    QList<pid_t> found;
    const QByteArray needle = QFile::encodeName(path);
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && pid != getpid() && readFile(u"/proc/%1/cmdline"_s.arg(entry)).contains(needle)) {
            found << pid;
        }
    }
    return found;
}

// SIGKILL to every process naming `path`, again until none is left (one may be starting another).
void killAllNaming(const QString &path) {
    for (int quiet = 0, round = 0; quiet < 3 && round < 500; ++round) {
        const QList<pid_t> pids = processesNaming(path);
        quiet = pids.isEmpty() ? quiet + 1 : 0;
        for (const pid_t pid : pids) {
            ::kill(pid, SIGKILL);
        }
        QThread::msleep(10);
    }
}

QStringList treeOf(const QString &root) {
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// A folder holding a copy of the small program at `build`, as the portable archive installs it,
// and the environment it runs in: its data, configuration and the demo service's key.
struct Installation {
    QString home;
    QString folder;
    QString exe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Installation(const QString &homeDir, const QString &service) : home(homeDir) {
        folder = home + u"/Vu Viduraze's folder"_s;
        exe = folder + u"/update_target"_s;
        QFile key(QStringLiteral(VU_SOURCE_DIR "/demo/updates/demo_update_public_key.txt"));
        if (key.open(QIODevice::ReadOnly)) {
            env.insert(u"VU_UPDATE_KEY"_s, QString::fromLatin1(key.readAll().trimmed()));
        }
        env.insert(u"VU_UPDATE_SERVICE"_s, service);
        env.insert(u"VU_UPDATE_LOG"_s, home + u"/log.txt"_s);
        env.insert(u"TMPDIR"_s, home);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    }
    QString staging() const { return home + u"/data/update_target/updates"_s; }
    void reset() const {
        for (const QString &name :
             QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name != u"data"_s && name != u"config"_s) {
                UpdateStaging::removeTree(home + u'/' + name);
            }
        }
        QDir().mkpath(folder);
        QFile::copy(qEnvironmentVariable("VU_UPDATE_TARGET"), exe);
        writeFile(folder + u"/build.txt"_s, "429605\n");
    }
    QString log() const { return QString::fromUtf8(readFile(home + u"/log.txt"_s)); }
    // Runs it to its end; with `reportOnly` it only tidies and logs its build.
    bool run(bool reportOnly) const {
        QProcess process;
        QProcessEnvironment e = env;
        if (reportOnly) {
            e.insert(u"VU_UPDATE_REPORT_ONLY"_s, u"1"_s);
        }
        process.setProcessEnvironment(e);
        process.start(exe, {});
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestVeskUpdate : public QObject {
    Q_OBJECT

    Publisher m_publisher;
    QTemporaryDir m_tmp;
    // The run's preference store, outside the temporary folder the test looks at.
    QTemporaryDir m_prefsDir;
    std::unique_ptr<Preferences> m_prefs =
        std::make_unique<Preferences>(m_prefsDir.filePath(u"prefs.sqlite"_s));
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
    std::unique_ptr<HttpClient> m_http = makeClient();
    std::unique_ptr<VeskRegistry> m_registry;
    VeskUpdater::Settings m_settings;
    std::unique_ptr<VeskUpdater> m_updater;

    // The updater with `m_settings` as they are now.
    void rebuild() { m_updater = std::make_unique<VeskUpdater>(m_http.get(), m_registry.get(), m_settings); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(sodium_init() >= 0);
        QStandardPaths::setTestModeEnabled(true);
        // Nothing of an update may land in the temporary folder: this test's own, to look at.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void init() {
        m_registry =
            std::make_unique<VeskRegistry>(m_http.get(), u"http://127.0.0.1:%1"_s.arg(closedPort()), m_store);
        m_settings =
            VeskUpdater::Settings{.prefs = m_store, .publicKey = m_publisher.publicKey(), .exit = [] {}};
        rebuild();
        UpdateStaging::removeTree(VeskUpdater::updatesDir());
    }

    void buildDate() {
        QCOMPARE(veskBuildDate(429605), u"26-10-2026"_s);
        QCOMPARE(veskBuildDate(0), u"01-01-2026"_s);
    }

    void offer_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("build");
        QTest::newRow("same build") << QByteArray(
                                           R"({"build":429605,"zip":"http:\/\/h\/learning-1.zip","size":10})")
                                    << qint64(-1);
        QTest::newRow("one newer") << QByteArray(
                                          R"({"build":429606,"zip":"http:\/\/h\/learning-1.zip","size":10})")
                                   << qint64(429606);
        QTest::newRow("fraction truncated")
            << QByteArray(R"({"build":429606.9,"zip":"http:\/\/h\/a.zip"})") << qint64(429606);
        QTest::newRow("no zip") << QByteArray(R"({"build":429700,"size":10})") << qint64(-1);
        QTest::newRow("empty zip") << QByteArray(R"({"build":429700,"zip":""})") << qint64(-1);
        QTest::newRow("build as text")
            << QByteArray(R"({"build":"429700","zip":"http:\/\/h\/a.zip"})") << qint64(-1);
        QTest::newRow("size as text")
            << QByteArray(R"({"build":429700,"zip":"http:\/\/h\/a.zip","size":"9"})") << qint64(-1);
        QTest::newRow("no build") << QByteArray(R"({"zip":"http:\/\/h\/a.zip"})") << qint64(-1);
    }
    void offer() {
        QFETCH(QByteArray, entry);
        QFETCH(qint64, build);
        const std::optional<VeskUpdate> offer =
            veskOffer(self(QJsonDocument::fromJson(entry).object()), appBuild, {}, false);
        QCOMPARE(offer ? offer->build : -1, build);
        if (offer) {
            QVERIFY(offer->isSelf());
            QVERIFY(!offer->install);
            QCOMPARE(offer->platform, veskPlatform());
        }
    }

    // Each platform reads its own entry: a Linux build never takes the Windows archive.
    void otherPlatformsEntry() {
        VeskApp app = self({});
        const QJsonObject entry =
            QJsonDocument::fromJson(R"({"build":429700,"zip":"http:\/\/h\/a.zip","size":10})").object();
        (veskPlatform() == u"windows" ? app.linuxDesktop : app.windows) = entry;
        (veskPlatform() == u"windows" ? app.windows : app.linuxDesktop).reset();
        QVERIFY(!veskOffer(app, appBuild, {}, false));
        QCOMPARE(
            VeskApp::fromJson(QJsonDocument::fromJson(R"({"id":"learning","linux":{"build":7}})").object())
                .linuxDesktop->value(u"build")
                .toInt(),
            7);
    }

    void androidOffer() {
        VeskApp app = self({});
        app.android =
            QJsonDocument::fromJson(R"({"build":429700,"apk":{"arm64-v8a":"http:\/\/h\/a64.apk","x86_64":""},
                                                  "size":{"arm64-v8a":77}})")
                .object();
        QCOMPARE(veskOffer(app, appBuild, {}, true)->url, u"http://h/a64.apk"_s);
        QCOMPARE(veskOffer(app, appBuild, {}, true)->size, 77);
        // A device that names its ABI gets that ABI's package or none.
        QVERIFY(!veskOffer(app, appBuild, {u"x86_64"_s}, true));
        QVERIFY(veskOffer(app, appBuild, {u"arm64-v8a"_s}, true, true)->install);
        QVERIFY(!veskOffer(app, appBuild, {}, false));
    }

    // Only an archive whose bytes, size, app and build the publisher signed is kept.
    void download_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("kept");
        QTest::newRow("signed") << kArchive << QString() << true;
        QTest::newRow("other bytes, same size")
            << QByteArray(kArchive).replace(20, 1, "x") << QString() << false;
        QTest::newRow("longer than signed") << kArchive + QByteArray(5000, 'x') << QString() << false;
        QTest::newRow("shorter than signed") << kArchive.left(50) << QString() << false;
        QTest::newRow("signed by someone else") << kArchive << u"stranger"_s << false;
        QTest::newRow("signed for another app") << kArchive << u"app"_s << false;
        QTest::newRow("signed for another build") << kArchive << u"build"_s << false;
        QTest::newRow("not newer than this build") << kArchive << u"old"_s << false;
        QTest::newRow("signed for another platform") << kArchive << u"platform"_s << false;
        QTest::newRow("no signature") << kArchive << u"unsigned"_s << false;
        QTest::newRow("not found") << QByteArray() << QString() << false;
    }
    void download() {
        QFETCH(QByteArray, served);
        QFETCH(QString, tamper);
        QFETCH(bool, kept);
        ScriptedServer server;
        if (served.isEmpty()) {
            server.reply("/u/learning-429700.tar.gz", 404, "{}");
        } else {
            server.reply("/u/learning-429700.tar.gz", {200, served, "application/gzip"});
        }
        VeskUpdate offer = offerFor(m_publisher, server.base() + u"/u/learning-429700.tar.gz"_s, kArchive,
                                    tamper == u"old" ? appBuild : kNewer);
        if (tamper == u"stranger") {
            offer.signature = Publisher().sign(u"learning"_s, kNewer, kArchive.size(), offer.sha256);
        } else if (tamper == u"app") {
            offer.signature = m_publisher.sign(u"khata"_s, kNewer, kArchive.size(), offer.sha256);
        } else if (tamper == u"build") {
            offer.build = kNewer + 1;
        } else if (tamper == u"unsigned") {
            offer.signature.clear();
        } else if (tamper == u"platform") {
            const QString other = veskPlatform() == u"windows" ? u"linux"_s : u"windows"_s;
            offer.signature = m_publisher.sign(u"learning"_s, kNewer, kArchive.size(), offer.sha256, other);
        }
        QList<double> progress;
        const std::optional<QString> file =
            await(m_updater->download(offer, [&](double f) { progress << f; }));
        QCOMPARE(file.has_value(), kept);
        QCOMPARE(filesIn(VeskUpdater::updatesDir()), kept ? QStringList{u"archive"_s} : QStringList());
        if (kept) {
            QCOMPARE(progress.last(), 1.0);
            QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
            // Already there and still signed: not fetched again.
            const qsizetype asked = server.requests().size();
            QCOMPARE(await(m_updater->download(offer, {})), file);
            QCOMPARE(server.requests().size(), asked);
        }
    }

    // No name from the address becomes a file: whatever it ends in, the archive is "archive".
    void downloadNames_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("no name") << QByteArray("/u/");
        QTest::newRow("dot dot") << QByteArray("/u/..");
        QTest::newRow("encoded slash") << QByteArray("/u/..%2F..%2Fevil");
        QTest::newRow("backslash") << QByteArray("/u/a%5Cb.zip");
        QTest::newRow("quote and dollar") << QByteArray("/u/a'$(touch%20x).tar.gz");
    }
    void downloadNames() {
        QFETCH(QByteArray, path);
        ScriptedServer server;
        server.fallback({200, kArchive, "application/gzip"});
        const VeskUpdate offer = offerFor(m_publisher, server.base() + QString::fromLatin1(path), kArchive);
        await(m_updater->download(offer, {}));
        const QStringList files = filesIn(VeskUpdater::updatesDir());
        QVERIFY2(files.isEmpty() || files == QStringList{u"archive"_s}, qPrintable(files.join(u", "_s)));
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A build without the publisher's key could verify nothing: it fetches nothing at all.
    void noKeyDownloadsNothing() {
        ScriptedServer server;
        server.reply("/learning.tar.gz", {200, kArchive, "application/gzip"});
        m_settings.publicKey.clear();
        rebuild();
        QVERIFY(!await(
            m_updater->download(offerFor(m_publisher, server.base() + u"/learning.tar.gz"_s, kArchive), {})));
        QVERIFY(server.requests().isEmpty());
    }

    // A server that sends its headers and then nothing more is given up on.
    void downloadStalls() {
        ScriptedServer server;
        server.reply("/learning-429700.tar.gz", {200, kArchive, "application/gzip"});
        server.delay("/learning-429700.tar.gz", 3000);
        m_settings.firstResponse = std::chrono::milliseconds(300);
        m_settings.idle = std::chrono::milliseconds(300);
        rebuild();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!await(m_updater->download(
            offerFor(m_publisher, server.base() + u"/learning-429700.tar.gz"_s, kArchive), {})));
        QVERIFY2(timer.elapsed() < 2500, "gave up at the limit");
        QCOMPARE(filesIn(VeskUpdater::updatesDir()), QStringList());
    }

    void unpack_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one folder") << kArchive << true;
        QTest::newRow("absolute") << tarGz({{"vu/", {}, AE_IFDIR}, {"/tmp/vu-evil", "x"}}) << false;
        QTest::newRow("climbs") << tarGz({{"vu/../../vu-evil", "x"}}) << false;
        QTest::newRow("symlink") << tarGz({{"vu/", {}, AE_IFDIR}, {"vu/l", {}, AE_IFLNK, "/etc/passwd"}})
                                 << false;
        QTest::newRow("hard link") << tarGz({{"vu/a", "x"}, {"vu/b", {}, AE_IFREG, "vu/a", true}}) << false;
        QTest::newRow("fifo") << tarGz({{"vu/f", {}, AE_IFIFO}}) << false;
        QTest::newRow("not an archive") << QByteArray("plain text, not an archive") << false;
        QTest::newRow("empty") << tarGz({}) << false;
    }
    void unpack() {
        QFETCH(QByteArray, archive);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"a.tar.gz"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        const QString work = dir.filePath(u"work/unpacked"_s);
        QCOMPARE(unpackUpdate(file.fileName(), work), ok);
        QVERIFY(!QFile::exists(u"/tmp/vu-evil"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"vu-evil"_s)));
        if (ok) {
            QFile unpacked(work + u"/vu-new/build.txt"_s);
            QVERIFY(unpacked.open(QIODevice::ReadOnly));
            QCOMPARE(unpacked.readAll(), QByteArray("429700\n"));
        } else {
            QVERIFY(!QDir(work).exists());
        }
    }

    // A waiting install starts at once, unless this build was tried already; a record for a
    // build not newer than this one, or one that no longer names a whole signed archive (as the
    // records of earlier versions, which held a path), is dropped.
    void pendingInstall() {
        Preferences *prefs = m_prefs.get();
        writeFile(QDir(VeskUpdater::updatesDir()).filePath(u"archive"_s), kArchive);
        const VeskUpdate offer = offerFor(m_publisher, u"http://h/a"_s, kArchive);
        const QString record = QString::fromUtf8(QJsonDocument(QJsonObject{{u"build"_s, offer.build},
                                                                           {u"size"_s, offer.size},
                                                                           {u"sha256"_s, offer.sha256},
                                                                           {u"sig"_s, offer.signature},
                                                                           {u"platform"_s, offer.platform}})
                                                     .toJson(QJsonDocument::Compact));
        await(prefs->setString(u"vesk.update.ready"_s, record));
        await(prefs->setInt(u"vesk.update.tried"_s, kNewer));
        QVERIFY(!await(m_updater->resumePendingInstall(nullptr, prefs)));
        QCOMPARE(await(prefs->getString(u"vesk.update.ready"_s)), std::optional<QString>(record));

        for (const QString &stale :
             {u"{\"build\":%1,\"path\":\"%2\"}"_s.arg(kNewer).arg(VeskUpdater::updatesDir() + u"/archive"_s),
              u"{\"build\":%1,\"path\":\"x\"}"_s.arg(appBuild)}) {
            await(prefs->setString(u"vesk.update.ready"_s, stale));
            QVERIFY(!await(m_updater->resumePendingInstall(nullptr, prefs)));
            QVERIFY(!await(prefs->getString(u"vesk.update.ready"_s)));
        }
        await(prefs->remove(u"vesk.update.tried"_s));
    }

    // The updates folder is this account's alone. A link or an open folder put there is not
    // used (what it points at is left alone); one owned by another account is refused.
    void privateStaging_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("usable");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("a link to another folder") << u"link"_s << true;
        QTest::newRow("a folder open to all") << u"open"_s << true;
        QTest::newRow("a file") << u"file"_s << true;
        QTest::newRow("another account's folder") << u"foreign"_s << false;
    }
    void privateStaging() {
        QFETCH(QString, planted);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"updates"_s);
        const QString elsewhere = dir.filePath(u"elsewhere"_s);
        writeFile(elsewhere + u"/learner's file"_s, "keep");
        if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (planted == u"open" || planted == u"foreign") {
            QVERIFY(QDir().mkdir(path));
            writeFile(path + u"/archive"_s, "someone's");
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
            if (planted == u"foreign") {
                if (geteuid() != 0) {
                    QSKIP("handing a folder to another account needs root");
                }
                QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            }
        } else if (planted == u"file") {
            writeFile(path, "x");
        }
        QCOMPARE(UpdateStaging::ensurePrivate(path), usable);
        QCOMPARE(readFile(elsewhere + u"/learner's file"_s), QByteArray("keep"));
        if (usable) {
            struct stat info {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &info) == 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 0777, 0700u);
            QCOMPARE(info.st_uid, geteuid());
            QCOMPARE(filesIn(path), QStringList());
        }
    }

    // Links planted inside are never followed: a ".part" link does not truncate the learner's
    // file, an "unpacked" link does not get the learner's folder emptied.
    void plantedLinksNotFollowed() {
        QTemporaryDir dir;
        const QString victim = dir.filePath(u"learner/notes.txt"_s);
        writeFile(victim, "my notes");
        const QString staging = VeskUpdater::updatesDir();
        QVERIFY(QFile::link(victim, staging + u"/archive.part"_s));
        QVERIFY(QFile::link(dir.filePath(u"learner"_s), staging + u"/unpacked"_s));
        ScriptedServer server;
        server.reply("/learning.tar.gz", {200, kArchive, "application/gzip"});
        QVERIFY(await(
            m_updater->download(offerFor(m_publisher, server.base() + u"/learning.tar.gz"_s, kArchive), {})));
        QVERIFY(unpackUpdate(staging + u"/archive"_s, staging + u"/unpacked"_s));
        QCOMPARE(readFile(victim), QByteArray("my notes"));
        QVERIFY(QFileInfo(staging + u"/unpacked/vu-new/build.txt"_s).isFile());
        QVERIFY(!QFileInfo(staging + u"/unpacked"_s).isSymLink());
    }

    // The archive is checked once more on the bytes that are unpacked: one changed since its
    // download is deleted, and nothing is unpacked or started.
    void changedArchiveNotInstalled() {
        ScriptedServer server;
        server.reply("/learning.tar.gz", {200, kArchive, "application/gzip"});
        const VeskUpdate offer = offerFor(m_publisher, server.base() + u"/learning.tar.gz"_s, kArchive);
        const std::optional<QString> archive = await(m_updater->download(offer, {}));
        QVERIFY(archive);
        QTemporaryDir install;
        m_settings.exe = install.filePath(u"update_target"_s);
        rebuild();
        QVERIFY(QFile::copy(qEnvironmentVariable("VU_UPDATE_TARGET"), install.filePath(u"update_target"_s)));
        writeFile(*archive, QByteArray(kArchive).replace(30, 1, "y"));
        QVERIFY(!await(m_updater->install(offer, false)));
        QCOMPARE(filesIn(VeskUpdater::updatesDir()), QStringList());
        QVERIFY(!QDir(VeskUpdater::updatesDir() + u"/unpacked"_s).exists());
        QVERIFY(processesNaming(VeskUpdater::updatesDir()).isEmpty());
    }

    // One install a run: "Update" pressed after the background download registered the
    // install on exit starts one installer, and the app's exit starts no second.
    void oneInstallPerExit() {
        ScriptedServer server;
        server.reply("/learning.tar.gz", {200, kArchive, "application/gzip"});
        const VeskUpdate offer = offerFor(m_publisher, server.base() + u"/learning.tar.gz"_s, kArchive);
        QVERIFY(await(m_updater->download(offer, {})));
        QTemporaryDir install;
        const QString exe = install.filePath(u"update_target"_s);
        QVERIFY(QFile::copy(qEnvironmentVariable("VU_UPDATE_TARGET"), exe));
        m_settings.exe = exe;
        int exits = 0;
        m_settings.exit = [&exits] { ++exits; };
        rebuild();

        m_updater->installOnExit(offer);
        VeskUpdates updates(m_updater.get());
        updates.announceReady(offer);
        updates.restartNow();
        QTRY_COMPARE(exits, 1);
        QTRY_COMPARE(processesNaming(VeskUpdater::updatesDir()).size(), 1);
        QVERIFY(await(m_updater->install(offer, true)));
        // The app's exit, for real: the event loop ends and aboutToQuit is emitted.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QTest::qWait(300);
        QCOMPARE(processesNaming(VeskUpdater::updatesDir()).size(), 1);
        QCOMPARE(exits, 1);
        killAllNaming(VeskUpdater::updatesDir());
    }

    void powerShellQuoting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"C:\\Apps\\Vu"_s << u"'C:\\Apps\\Vu'"_s;
        QTest::newRow("ascii quote") << u"it's"_s << u"'it''s'"_s;
        QTest::newRow("typographic quotes") << u"a\u2018b\u2019c\u201Ad\u201Be"_s
                                            << u"'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'"_s;
        QTest::newRow("Devanagari name") << u"C:\\Users\\आशा"_s << u"'C:\\Users\\आशा'"_s;
    }
    void powerShellQuoting() {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(veskPowerShellQuoted(value), quoted);
    }

    // The Windows script holds fixed names and the app's own paths, and nothing else.
    void windowsScript() {
        const QString script =
            veskApplyScript(u"C:\\Apps\\Vu\u2019s"_s, u"C:\\Apps\\Vu\u2019s\\vu.exe"_s, 42, true,
                            u"C:\\Users\\a\\AppData\\Local\\Vesk\\Vu Viduraze\\updates"_s);
        QVERIFY(script.contains(u"$dest = 'C:\\Apps\\Vu\u2019\u2019s'"_s));
        QVERIFY(script.contains(u"Wait-Process -Id 42"_s));
        QVERIFY(script.contains(u"Join-Path $staging 'unpacked'"_s));
        QVERIFY(script.trimmed().endsWith(u"Start-Process -FilePath $exe"_s));
        QVERIFY(!veskApplyScript(u"C:\\d"_s, u"C:\\d\\a.exe"_s, 1, false, u"C:\\s"_s)
                     .contains(u"Start-Process"_s));
    }

    // The demo service's signed build, installed over a copy of a small program after it exits,
    // by the program's own executable: the new build is switched in beside the old one, which
    // goes once the new one has started.
    void endToEnd() {
        DemoService service;
        QVERIFY(service.start());
        QTemporaryDir home;
        const Installation install(home.path(), service.base());
        install.reset();
        QVERIFY(install.run(false));
        QTRY_VERIFY_WITH_TIMEOUT(install.log().contains(u"up to date"_s), 30000);
        QCOMPARE(install.log(), u"started 429605\nstarted 429700\nup to date\n"_s);
        QCOMPARE(readFile(install.folder + u"/build.txt"_s), QByteArray("429700\n"));
        QVERIFY(QFile::exists(install.folder + u"/README.txt"_s));
        QTRY_VERIFY(processesNaming(install.folder).isEmpty());
        // Nothing stays behind: no archive, no work folder, no old build, no failure logged.
        QCOMPARE(treeOf(install.staging()), QStringList());
        QCOMPARE(QDir(home.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .filter(u".vu-"_s),
                 QStringList());
    }

    // Where the installation's parent folder cannot be written, the new files are moved in one
    // by one with the old ones kept aside; cut short, the next start finishes the move.
    void inPlaceInstall() {
        QTemporaryDir home;
        const QString staging = home.filePath(u"updates"_s);
        const QString dest = home.filePath(u"app"_s);
        QVERIFY(UpdateStaging::ensurePrivate(staging));
        writeFile(dest + u"/update_target"_s, "old program");
        writeFile(dest + u"/build.txt"_s, "429605\n");
        writeFile(dest + u"/old-only.txt"_s, "old");
        // The new build, as the installer would have moved half of it when the power went.
        writeFile(dest + u"/.vu-new/build.txt"_s, "429700\n");
        writeFile(dest + u"/.vu-new/README.txt"_s, "new");
        writeFile(dest + u"/.vu-new/.vu-files"_s, "o update_target\no build.txt\nn README.txt\n");
        writeFile(dest + u"/.vu-old/.vu-files"_s, "o update_target\no build.txt\nn README.txt\n");
        writeFile(dest + u"/.vu-old/update_target"_s, "old program");
        writeFile(dest + u"/update_target"_s, "new program");
        UpdateInstaller(staging, dest + u"/update_target"_s).tidy();
        QCOMPARE(treeOf(dest),
                 (QStringList{u"README.txt"_s, u"build.txt"_s, u"old-only.txt"_s, u"update_target"_s}));
        QCOMPARE(readFile(dest + u"/build.txt"_s), QByteArray("429700\n"));
        QCOMPARE(readFile(dest + u"/update_target"_s), QByteArray("new program"));

        // An undo cut short is finished the same way: the old build whole again.
        writeFile(dest + u"/.vu-old/.vu-files"_s, "o update_target\no build.txt\nn README.txt\n");
        writeFile(dest + u"/.vu-old/.vu-undo"_s, "");
        writeFile(dest + u"/.vu-old/build.txt"_s, "429605\n");
        writeFile(dest + u"/.vu-old/update_target"_s, "old program");
        UpdateInstaller(staging, dest + u"/update_target"_s).tidy();
        QCOMPARE(treeOf(dest), (QStringList{u"build.txt"_s, u"old-only.txt"_s, u"update_target"_s}));
        QCOMPARE(readFile(dest + u"/build.txt"_s), QByteArray("429605\n"));
        QCOMPARE(readFile(dest + u"/update_target"_s), QByteArray("old program"));
    }

    // SIGKILL to the program or its installer at random moments of the download, the check,
    // the unpacking and the install: after each, the installation starts and reports the old
    // build or the new, whole, and nothing stays behind. VU_UPDATE_KILLS sets the number of
    // kills (5 by default; scripts/update_kill_loop.sh runs 200), VU_UPDATE_SEED replays a run.
    void killedAtAnyMomentStillStarts() {
        const int kills = qEnvironmentVariableIsSet("VU_UPDATE_KILLS")
                              ? qEnvironmentVariableIntValue("VU_UPDATE_KILLS")
                              : 5;
        const quint32 seed = qEnvironmentVariableIsSet("VU_UPDATE_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VU_UPDATE_SEED"))
                                 : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        DemoService service;
        QVERIFY(service.start());
        QTemporaryDir home;
        const Installation install(home.path(), service.base());
        const QStringList oldTree{u"build.txt"_s, u"update_target"_s};
        const QStringList newTree{u"README.txt"_s, u"build.txt"_s, u"update_target"_s};

        // One whole update, unkilled, gives the span the kills fall in.
        install.reset();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(install.run(false));
        QTRY_VERIFY_WITH_TIMEOUT(install.log().contains(u"up to date"_s), 30000);
        const qint64 span = timer.elapsed();
        QTRY_VERIFY(processesNaming(install.folder).isEmpty());

        QHash<qint64, int> builds;
        for (int round = 0; round < kills; ++round) {
            install.reset();
            // Every other round starts with the archive already downloaded.
            if (round % 2 == 0) {
                UpdateStaging::removeTree(install.staging());
            }
            QProcess app;
            app.setProcessEnvironment(install.env);
            app.start(install.exe, {});
            QVERIFY(app.waitForStarted());
            // Waited on, so that the program is reaped when it ends, as a desktop would.
            const qint64 delay = random.bounded(quint32(span * 12 / 10) + 1);
            QElapsedTimer waited;
            waited.start();
            app.waitForFinished(int(delay));
            QThread::msleep(quint32(std::max<qint64>(0, delay - waited.elapsed())));
            killAllNaming(install.folder);
            app.waitForFinished(5000);

            const qsizetype logged = install.log().size();
            QVERIFY2(install.run(true),
                     qPrintable(u"seed %1 round %2: does not start"_s.arg(seed).arg(round)));
            const QString started = install.log().mid(logged).trimmed();
            const qint64 build = started.section(u' ', 1).toLongLong();
            QVERIFY2(build == 429605 || build == 429700,
                     qPrintable(u"seed %1 round %2: %3"_s.arg(seed).arg(round).arg(started)));
            ++builds[build];
            const QString context = u"seed %1 round %2"_s.arg(seed).arg(round);
            QCOMPARE(readFile(install.folder + u"/build.txt"_s), QByteArray::number(build) + '\n');
            QVERIFY2(treeOf(install.folder) == (build == 429605 ? oldTree : newTree),
                     qPrintable(context + u": "_s + treeOf(install.folder).join(u", "_s)));
            QVERIFY2(QDir(home.path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                         .filter(u".vu-"_s)
                         .isEmpty(),
                     qPrintable(context));
            for (const QString &left : treeOf(install.staging())) {
                QVERIFY2(left == u"archive"_s || left == u"install.log"_s,
                         qPrintable(context + u": "_s + left));
            }
        }
        qInfo("%d kills (seed %u): the old build started after %d, the new after %d; an update takes %lld ms",
              kills, seed, builds.value(429605), builds.value(429700), span);
    }
};

QTEST_GUILESS_MAIN(TestVeskUpdate)
#include "tst_vesk_update.moc"
