// Updates: offers read from registry entries, downloads that install nothing the publisher did
// not sign (a scripted loopback server serving real archives signed with a test key), unpacking
// that keeps every entry inside its folder, and, end to end, a small program in a folder of its
// own that downloads the demo service's signed build, exits, is copied over by the install
// script and starts again as the new build.

#include "demo_service.h"
#include "link/vesk_update.h"
#include "scripted_server.h"
#include "update_publisher.h"
#include "store/preferences.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// The literals in this file tie appBuild to 429605: the offer rows refuse 429605 and accept
// 429606. That makes kNewer 429700, the number used in the archive names, so a change of appBuild
// has to be carried into those literals too.
constexpr qint64 kNewer = appBuild + 95;

// One archive member. Just the name is required, so {"vu/a", "x"} is a regular file holding one
// byte. A hard link needs its own flag because its type stays that of a regular file, and the link
// text alone would be written as a symbolic link.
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
    // libarchive writes into this fixed 1 MiB buffer and counts the bytes in used, so the
    // compressed result has to fit.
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
        // The size goes into the header, so it must be set before the header is written and match
        // the data that follows.
        archive_entry_set_size(entry, e.data.size());
        archive_write_header(a, entry);
        if (!e.data.isEmpty()) {
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        }
        archive_entry_free(entry);
    }
    // Closing writes out what the gzip filter still holds and brings used to its final value, so
    // the buffer can be cut to length only after this.
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}

// Shared by the download, unpack and pending-install tests: a folder entry, then a 7-byte file
// that unpack() reads back.
const QByteArray kArchive = tarGz({{"vu-new/", {}, AE_IFDIR}, {"vu-new/build.txt", "429700\n"}});

using Publisher = UpdatePublisher;

QString sha(const QByteArray &bytes) { return sha256Hex(bytes); }

VeskApp self(const QJsonObject &windows) {
    VeskApp app;
    app.id = u"learning"_s;
    app.name = u"Vu Viduraze"_s;
    app.windows = windows;
    return app;
}

// This app's offer for `bytes`, signed as the publisher says.
VeskUpdate offerFor(const Publisher &publisher, const QString &url, const QByteArray &bytes, qint64 build = kNewer) {
    // The signature is made over the app id, build, size and hash, but not the URL. A test can
    // therefore change one signed field afterwards to make the offer and its signature disagree.
    VeskUpdate offer;
    offer.app = self({});
    offer.build = build;
    offer.size = bytes.size();
    offer.url = url;
    offer.sha256 = sha(bytes);
    offer.signature = publisher.sign(u"learning"_s, build, bytes.size(), offer.sha256);
    return offer;
}

// Looks at the folder itself and not below it. A folder that does not exist gives an empty list,
// so callers can use this to check that nothing was left behind.
QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestVeskUpdate : public QObject {
    Q_OBJECT

    Publisher m_publisher;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void initTestCase() {
        // sodium_init() returns 0 the first time and 1 if the library was already set up; only a
        // negative result is a failure.
        QVERIFY(sodium_init() >= 0);
        // Sends the standard data and settings locations to test folders, away from those of the
        // user running the tests.
        QStandardPaths::setTestModeEnabled(true);
        // The updates folder sits in the temporary folder: this test's own.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    // Runs before each data row as well. The exit action is replaced by one that does nothing, so
    // an install cannot end the test process. The updates folder is emptied because _download()
    // accepts a signed archive it finds there, and a file left by one row would answer for the
    // next.
    void init() {
        _resetVeskUpdateForTests();
        _setVeskUpdateKey(m_publisher.publicKey());
        _setVeskUpdateExit([] {});
        QDir(_updatesDir()).removeRecursively();
    }

    void buildDate() {
        // Both cases fit a count of minutes from day zero: 429605 / 1440 gives 298 whole days, and
        // the second date is 298 days after the first.
        QCOMPARE(veskBuildDate(429605), u"26-10-2026"_s);
        QCOMPARE(veskBuildDate(0), u"01-01-2026"_s);
    }

    void offer_data() {
        // The expected build, where -1 means that no offer is made.
        QTest::addColumn<QByteArray>("windows");
        QTest::addColumn<qint64>("build");
        QTest::newRow("same build") << QByteArray(R"({"build":429605,"zip":"http:\/\/h\/learning-1.zip","size":10})")
                                    << qint64(-1);
        QTest::newRow("one newer") << QByteArray(R"({"build":429606,"zip":"http:\/\/h\/learning-1.zip","size":10})")
                                   << qint64(429606);
        // 429606.9 gives 429606, where rounding would give 429607. The entry has no size and is
        // still accepted, while a size given as text, further down, refuses the offer.
        QTest::newRow("fraction truncated") << QByteArray(R"({"build":429606.9,"zip":"http:\/\/h\/a.zip"})") << qint64(429606);
        QTest::newRow("no zip") << QByteArray(R"({"build":429700,"size":10})") << qint64(-1);
        QTest::newRow("empty zip") << QByteArray(R"({"build":429700,"zip":""})") << qint64(-1);
        QTest::newRow("build as text") << QByteArray(R"({"build":"429700","zip":"http:\/\/h\/a.zip"})") << qint64(-1);
        QTest::newRow("size as text") << QByteArray(R"({"build":429700,"zip":"http:\/\/h\/a.zip","size":"9"})") << qint64(-1);
        QTest::newRow("no build") << QByteArray(R"({"zip":"http:\/\/h\/a.zip"})") << qint64(-1);
    }
    void offer() {
        QFETCH(QByteArray, windows);
        QFETCH(qint64, build);
        // The last two arguments are an empty ABI list and the choice of the windows entry over
        // the android one.
        const std::optional<VeskUpdate> offer = veskOffer(self(QJsonDocument::fromJson(windows).object()), appBuild, {}, false);
        QCOMPARE(offer ? offer->build : -1, build);
        if (offer) {
            QVERIFY(offer->isSelf());
            QVERIFY(!offer->install);
        }
    }

    void androidOffer() {
        VeskApp app = self({});
        // The x86_64 link is empty on purpose. With no ABI named, the arm64-v8a package is chosen;
        // a device naming x86_64 gets no offer rather than the package of another ABI.
        app.android = QJsonDocument::fromJson(R"({"build":429700,"apk":{"arm64-v8a":"http:\/\/h\/a64.apk","x86_64":""},
                                                  "size":{"arm64-v8a":77}})")
                          .object();
        QCOMPARE(veskOffer(app, appBuild, {}, true)->url, u"http://h/a64.apk"_s);
        QCOMPARE(veskOffer(app, appBuild, {}, true)->size, 77);
        // A device that names its ABI gets that ABI's package or none.
        QVERIFY(!veskOffer(app, appBuild, {u"x86_64"_s}, true));
        QVERIFY(veskOffer(app, appBuild, {u"arm64-v8a"_s}, true, true)->install);
        // The same app read through its windows entry, which is empty here, has nothing to offer.
        QVERIFY(!veskOffer(app, appBuild, {}, false));
    }

    // Only an archive whose bytes, size, app and build the publisher signed is kept.
    void download_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("kept");
        QTest::newRow("signed") << kArchive << QString() << true;
        // One byte changes and the length stays the same, so the size check cannot catch it and
        // the hash has to.
        QTest::newRow("other bytes, same size") << QByteArray(kArchive).replace(20, 1, "x") << QString() << false;
        QTest::newRow("longer than signed") << kArchive + QByteArray(5000, 'x') << QString() << false;
        QTest::newRow("shorter than signed") << kArchive.left(50) << QString() << false;
        QTest::newRow("signed by someone else") << kArchive << u"stranger"_s << false;
        QTest::newRow("signed for another app") << kArchive << u"app"_s << false;
        QTest::newRow("signed for another build") << kArchive << u"build"_s << false;
        // This offer is correctly signed for appBuild itself, so the comparison of build numbers
        // is what must refuse it.
        QTest::newRow("not newer than this build") << kArchive << u"old"_s << false;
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
        // The offer always describes kArchive, whatever the server sends, so rows that serve other
        // bytes disagree with a valid signature.
        VeskUpdate offer = offerFor(m_publisher, server.base() + u"/u/learning-429700.tar.gz"_s, kArchive,
                                    tamper == u"old" ? appBuild : kNewer);
        if (tamper == u"stranger") {
            // A fresh Publisher has its own key pair. The signature is well formed but does not
            // match the public key set in init().
            offer.signature = Publisher().sign(u"learning"_s, kNewer, kArchive.size(), offer.sha256);
        } else if (tamper == u"app") {
            offer.signature = m_publisher.sign(u"khata"_s, kNewer, kArchive.size(), offer.sha256);
        } else if (tamper == u"build") {
            // Raised after signing: the offer now says 429701 while the signature still covers
            // 429700.
            offer.build = kNewer + 1;
        } else if (tamper == u"unsigned") {
            offer.signature.clear();
        }
        QList<double> progress;
        const std::optional<QString> file = await(_download(offer, [&](double f) { progress << f; }));
        QCOMPARE(file.has_value(), kept);
        // A refused download must leave no partial file either. A kept one is named after the last
        // part of the URL.
        QCOMPARE(filesIn(_updatesDir()), kept ? QStringList{u"learning-429700.tar.gz"_s} : QStringList());
        if (kept) {
            QCOMPARE(progress.last(), 1.0);
            // Progress may repeat a value but not go back, and it ends at exactly 1.0.
            QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
            // Already there and still signed: not fetched again.
            const qsizetype asked = server.requests().size();
            // The same path comes back and the request count stands still. The empty callback
            // shows that progress reporting is optional.
            QCOMPARE(await(_download(offer, {})), file);
            QCOMPARE(server.requests().size(), asked);
        }
    }

    void downloadNames_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("no name") << u"/u/"_s;
        QTest::newRow("dot dot") << u"/u/.."_s;
        QTest::newRow("encoded slash") << u"/u/..%2F..%2Fevil"_s;
        QTest::newRow("backslash") << u"/u/a%5Cb.zip"_s;
        QTest::newRow("drive") << u"/u/C:evil.zip"_s;
    }
    void downloadNames() {
        QFETCH(QString, path);
        ScriptedServer server;
        // The offer is properly signed, so the file name taken from the URL is the one thing left
        // to refuse. The names are judged decoded: ..%2F..%2Fevil carries slashes and a%5Cb.zip a
        // backslash.
        const VeskUpdate offer = offerFor(m_publisher, server.base() + path, kArchive);
        QVERIFY(!await(_download(offer, {})));
        // No request arrived, so the name is rejected before the server is contacted.
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::Files), QStringList());
    }

    // A server that sends its headers and then nothing more is given up on.
    void downloadStalls() {
        ScriptedServer server;
        server.reply("/learning-429700.tar.gz", {200, kArchive, "application/gzip"});
        server.delay("/learning-429700.tar.gz", 3000);
        // The limits of 300 ms lie far below the server's delay of 3000 ms. Returning within 2500
        // ms therefore means the download gave up by itself and did not wait for the answer.
        _setVeskDownloadLimits(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!await(_download(offerFor(m_publisher, server.base() + u"/learning-429700.tar.gz"_s, kArchive), {})));
        QVERIFY2(timer.elapsed() < 2500, "gave up at the limit");
        QCOMPARE(filesIn(_updatesDir()), QStringList());
    }

    void unpack_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one folder") << kArchive << true;
        // The first entry is acceptable and the second is not, so refusal must also clear away
        // what was already unpacked.
        QTest::newRow("absolute") << tarGz({{"vu/", {}, AE_IFDIR}, {"/tmp/vu-evil", "x"}}) << false;
        QTest::newRow("climbs") << tarGz({{"vu/../../vu-evil", "x"}}) << false;
        QTest::newRow("symlink") << tarGz({{"vu/", {}, AE_IFDIR}, {"vu/l", {}, AE_IFLNK, "/etc/passwd"}}) << false;
        // The link points to a file inside the same archive and is still refused: hard links are
        // rejected as a kind, not by their target.
        QTest::newRow("hard link") << tarGz({{"vu/a", "x"}, {"vu/b", {}, AE_IFREG, "vu/a", true}}) << false;
        QTest::newRow("fifo") << tarGz({{"vu/f", {}, AE_IFIFO}}) << false;
        QTest::newRow("not an archive") << QByteArray("plain text, not an archive") << false;
        // A well-formed archive with no entries counts as a failure, as there is nothing to
        // install.
        QTest::newRow("empty") << tarGz({}) << false;
    }
    void unpack() {
        QFETCH(QByteArray, archive);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"a.tar.gz"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes the bytes to disk before _unpack() opens the same path.
        file.close();
        // Neither work nor unpacked exists yet, so _unpack() has to create both levels.
        const QString work = dir.filePath(u"work/unpacked"_s);
        QCOMPARE(_unpack(file.fileName(), work), ok);
        QVERIFY(!QFile::exists(u"/tmp/vu-evil"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"vu-evil"_s)));
        if (ok) {
            QFile unpacked(work + u"/vu-new/build.txt"_s);
            QVERIFY(unpacked.open(QIODevice::ReadOnly));
            QCOMPARE(unpacked.readAll(), QByteArray("429700\n"));
        } else {
            // After a failure the work folder itself must be gone, not just empty.
            QVERIFY(!QDir(work).exists());
        }
    }

    // A waiting install starts at once, unless this build was tried already; a record for a
    // build not newer than this one is dropped.
    void pendingInstall() {
        Preferences *prefs = await(Preferences::shared());
        // init() has just removed this folder and QFile creates no folders, so the open below
        // succeeds only if _updatesDir() makes it again.
        QFile archive(QDir(_updatesDir()).filePath(u"learning-429700.tar.gz"_s));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(kArchive);
        archive.close();
        const QString record = u"{\"build\":%1,\"path\":\"%2\"}"_s.arg(kNewer).arg(archive.fileName());
        await(prefs->setString(u"vesk.update.ready"_s, record));
        // The tried build equals the recorded one, 429700, so nothing is started, yet the record
        // must stay as it was.
        await(prefs->setInt(u"vesk.update.tried"_s, kNewer));
        QVERIFY(!await(_pendingWindows(nullptr, prefs)));
        QCOMPARE(await(prefs->getString(u"vesk.update.ready"_s)), std::optional<QString>(record));

        // This record names the running build, so it is out of date and the stored value must
        // disappear.
        await(prefs->setString(u"vesk.update.ready"_s, u"{\"build\":%1,\"path\":\"x\"}"_s.arg(appBuild)));
        QVERIFY(!await(_pendingWindows(nullptr, prefs)));
        QVERIFY(!await(prefs->getString(u"vesk.update.ready"_s)));
        // Preferences are shared through the process, so the mark is taken out again before other
        // tests run.
        await(prefs->remove(u"vesk.update.tried"_s));
    }

    void scriptQuotes() {
        const QString script = veskApplyScript(u"/opt/it's here"_s, u"/opt/it's here/app"_s, 42, true,
                                               u"/tmp/w"_s, u"/tmp/learning-1.tar.gz"_s);
        // A shell cannot escape a quote inside single quotes. The script closes the string, adds
        // an escaped quote and opens it again, so it's becomes it'\''s.
        QVERIFY(script.contains(u"dest='/opt/it'\\''s here'"_s));
        // Signal 0 is not delivered; it just tells whether process 42 still exists, which lets the
        // script wait for the app to exit.
        QVERIFY(script.contains(u"kill -0 42"_s));
        QVERIFY(script.trimmed().endsWith(u"\"$exe\" >/dev/null 2>&1 &"_s));
        // With the restart flag false the script does not mention the program at all.
        QVERIFY(!veskApplyScript(u"/d"_s, u"/d/a"_s, 1, false, u"/w"_s, u"/z"_s).contains(u"\"$exe\""_s));
    }

    // The demo service's signed build, installed over a copy of a small program after it exits.
    void endToEnd() {
        DemoService service;
        QVERIFY(service.start());
        QTemporaryDir home;
        // The space and the apostrophe put the script's quoting to work on a real path.
        const QString install = home.filePath(u"Vu Viduraze's folder"_s);
        QVERIFY(QDir().mkpath(install));
        const QString exe = install + u"/update_target"_s;
        // The environment variable must name the built helper program. QFile::copy() carries the
        // permissions over, so the copy can be run.
        QVERIFY(QFile::copy(qEnvironmentVariable("VU_UPDATE_TARGET"), exe));
        QFile build(install + u"/build.txt"_s);
        QVERIFY(build.open(QIODevice::WriteOnly));
        build.write("429605\n");
        build.close();
        QFile key(QStringLiteral(VU_SOURCE_DIR "/demo/updates/demo_update_public_key.txt"));
        QVERIFY(key.open(QIODevice::ReadOnly));

        // The child gets its own temporary, data and config folders under home, so it shares
        // neither downloads nor preferences with this process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VU_UPDATE_SERVICE"_s, service.base());
        env.insert(u"VU_UPDATE_KEY"_s, QString::fromLatin1(key.readAll().trimmed()));
        env.insert(u"VU_UPDATE_LOG"_s, home.filePath(u"log.txt"_s));
        env.insert(u"TMPDIR"_s, home.path());
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        // This waits for the old build alone. The script starts the new one as a separate process,
        // which QProcess does not follow, hence the polling of the log below.
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);

        const auto log = [&] {
            QFile file(home.filePath(u"log.txt"_s));
            // Gives an empty text while the log does not exist yet, so polling can simply go on.
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(u"up to date"_s), 30000);
        // The exact text shows that each build started once and that the new one found nothing
        // further to install.
        QCOMPARE(log(), u"started 429605\nstarted 429700\nup to date\n"_s);
        // The file was closed after writing, so opening it again by path reads what the script put
        // there.
        QVERIFY(build.open(QIODevice::ReadOnly));
        QCOMPARE(build.readAll(), QByteArray("429700\n"));
        // The test did not create this file, so it can only have come with the installed archive.
        QVERIFY(QFile::exists(install + u"/README.txt"_s));
        // The archive and the work folder are gone, and no failure was logged.
        const QString updates = home.filePath(u"vesk_updates"_s);
        QCOMPARE(filesIn(updates), QStringList{u"learning_apply.sh"_s});
        QVERIFY(!QDir(updates + u"/unpacked_learning"_s).exists());
    }
};

QTEST_GUILESS_MAIN(TestVeskUpdate)
#include "tst_vesk_update.moc"
