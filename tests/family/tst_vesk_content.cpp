/*
 * Exercises the refresher that downloads learning content named in a manifest into a local folder
 * and keeps each file's version in the preference store. A test points a new refresher at a local
 * HTTP server, publishes entries there, awaits refresh() and compares the returned count with the
 * files on disk, the saved versions, the stored signal and the requests the server saw. Which
 * entries are wanted at all is tested without a network, by passing hand-written JSON to
 * veskContentToFetch(). Folder and store outlive a single test, so init() clears both. use()
 * replaces the refresher, so it has to come before any spy or refresh of the test.
 */
#include "api/client_io.h"
#include "demo_service.h"
#include "family/vesk_content.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The paths listed in the manifest are relative to this folder: an entry's "files/123" is served
// at kBase + "/files/123".
const QByteArray kBase = "/static/app-content/learning";
const QByteArray kManifest = kBase + "/manifest.json";

// One file to publish. The default version, appBuild + 1, is the lowest one fetched when no copy
// is stored yet. Setting bytes lets a test announce a length that differs from the body it sends.
struct Entry {
    Entry(QString name, QByteArray body, qint64 v = appBuild + 1, std::optional<qint64> bytes = {})
        : name(std::move(name)), body(std::move(body)), v(v), bytes(bytes) {}
    QString name;
    QByteArray body;
    qint64 v;
    std::optional<qint64> bytes; // the body's length unless set
};

// The name appears only as the key, while the path is built from its hash, so names with slashes,
// backslashes or a drive letter still give a plain URL. QJsonObject sorts its keys and holds each
// once: the order of `entries` is lost, and of two entries with the same name the later one wins.
QByteArray manifest(const QList<Entry> &entries) {
    QJsonObject files;
    for (const Entry &e : entries) {
        files.insert(e.name, QJsonObject{{u"path"_s, QString(u"files/"_s + QString::number(qHash(e.name)))},
                                         {u"bytes"_s, double(e.bytes.value_or(e.body.size()))},
                                         {u"v"_s, double(e.v)}});
    }
    return QJsonDocument(QJsonObject{{u"files"_s, files}}).toJson();
}

// Has to hash the name just as manifest() does, or the server would have no reply at the listed
// path.
QByteArray filePath(const QString &name) {
    return kBase + "/files/" + QByteArray::number(qHash(name));
}

// Publishes `entries` on `server`: the manifest and every file at its path.
void publish(ScriptedServer &server, const QList<Entry> &entries) {
    server.reply(kManifest, 200, manifest(entries));
    for (const Entry &e : entries) {
        // Sends the whole body whatever e.bytes says; a mismatch exists only between the manifest
        // and the reply.
        server.reply(filePath(e.name), 200, e.body);
    }
}

// The marker text keeps an absent file apart from an empty one and shows up readably in a failed
// comparison.
QByteArray storedFile(const QString &name) {
    QFile file(VeskContentRefresher::defaultDir() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Counts over the server's whole life, so a test compares running totals. Manifest requests lie
// outside files/ and are not counted.
int fileRequests(const ScriptedServer &server) {
    int n = 0;
    for (const auto &r : server.requests()) {
        n += r.path.startsWith(QByteArray(kBase + "/files/"));
    }
    return n;
}

// Answers the manifest with `manifest` (when given) and every other request with the head of a
// reply announcing `length` bytes, a few of them, and a connection kept open: only a client that
// looks at the announced length stops before its limit.
class AnnouncingServer : public QTcpServer {
public:
    AnnouncingServer(qint64 length, QByteArray manifest = {}) {
        // Without a port argument the system picks a free one, which base() reads back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, length, manifest] {
            // Takes every waiting connection, as several may have arrived by the time the signal
            // is handled.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, length, manifest] {
                    const bool forManifest = socket->readAll().contains("manifest.json");
                    // With no manifest given, the manifest request falls through to the oversized
                    // head as well; the first half of oversizedReplyRefusedEarly() relies on that.
                    if (forManifest && !manifest.isEmpty()) {
                        socket->write(
                            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(manifest.size()) + "\r\n\r\n" + manifest);
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(length) + "\r\n\r\n{\"a\":");
                });
            }
        });
    }
    QString base() const { return u"http://127.0.0.1:%1"_s.arg(serverPort()); }
};

} // namespace

// Members are built in the order declared and destroyed in reverse, and that order matters:
// m_prefs opens a file inside m_dir, m_store hands out m_prefs, and m_content is given a raw
// pointer to the client in m_http. Keep m_content last so that it goes first.
class TestVeskContent : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpClient> m_http = makeClient();
    // The preference store every run of the test keeps the versions in.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
    // The refresher and versions() share this source, so versions() reads back what a refresh
    // saved.
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
    std::unique_ptr<VeskContentRefresher> m_content;

    // A fresh run's refresher of the service at `base`.
    void use(const QString &base, VeskContentRefresher::Limits limits = {}) {
        // Destroys the previous refresher, and a spy on that one hears nothing more. The folder
        // and the saved versions stay, as they would between two runs of the app.
        m_content = std::make_unique<VeskContentRefresher>(m_http.get(), base, m_store, limits);
    }
    QHash<QString, qint64> versions() { return await(VeskContentRefresher::versions(m_store)); }
    static QString dir() { return VeskContentRefresher::defaultDir(); }

private Q_SLOTS:
    // Qt Test calls this once before the first init(), which deletes the content folder; by then
    // QStandardPaths answers with its test locations instead of the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // A test that does not call use() itself gets this address, not the server of the test
        // before it.
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        QDir(dir()).removeRecursively();
        // Versions must go together with the files. If a.json were still recorded at appBuild + 1
        // from an earlier test, the next one publishing it at that version would fetch nothing.
        await(m_prefs->remove(u"vesk.content.versions"_s));
    }

    // Each row gives the value of "files" as raw JSON text, so that rows can also hold shapes the
    // manifest() helper cannot produce, such as an entry without a version or an array.
    void toFetch_data() {
        QTest::addColumn<QByteArray>("files");
        QTest::addColumn<QStringList>("expected");
        // Well above the build, so a row that uses it and expects nothing is refused for its name
        // or its min_build, not for its version.
        const QByteArray newer = QByteArray::number(appBuild + 5);
        const auto entry = [](const QByteArray &v) -> QByteArray {
            return "{\"path\":\"p\",\"bytes\":2,\"v\":" + v + "}";
        };
        QTest::newRow("new file") << "{\"a.json\":" + entry(newer) + "}" << QStringList{u"a.json"_s};
        QTest::newRow("same as the build")
            << "{\"a.json\":" + entry(QByteArray::number(appBuild)) + "}" << QStringList{};
        QTest::newRow("one above the build")
            << "{\"a.json\":" + entry(QByteArray::number(appBuild + 1)) + "}" << QStringList{u"a.json"_s};
        // toFetch() passes kept.json as stored at appBuild + 10. This row and the next two offer
        // 11, 10 and 9 above the build, and only 11 is wanted: the version must be strictly higher
        // than the stored one.
        QTest::newRow("changed: above the stored copy")
            << "{\"kept.json\":" + entry(QByteArray::number(appBuild + 11)) + "}"
            << QStringList{u"kept.json"_s};
        QTest::newRow("unchanged: same as the stored copy")
            << "{\"kept.json\":" + entry(QByteArray::number(appBuild + 10)) + "}" << QStringList{};
        QTest::newRow("older than the stored copy")
            << "{\"kept.json\":" + entry(QByteArray::number(appBuild + 9)) + "}" << QStringList{};
        QTest::newRow("min_build above the app")
            << "{\"a.json\":{\"v\":" + newer + ",\"min_build\":" + QByteArray::number(appBuild + 1) + "}}"
            << QStringList{};
        // min_build is inclusive: appBuild passes, appBuild + 1 in the row before does not.
        // Neither row has a path or a length, so the choice is made without them.
        QTest::newRow("min_build equal to the app")
            << "{\"a.json\":{\"v\":" + newer + ",\"min_build\":" + QByteArray::number(appBuild) + "}}"
            << QStringList{u"a.json"_s};
        QTest::newRow("no v") << QByteArray("{\"a.json\":{\"path\":\"p\"}}") << QStringList{};
        // One malformed entry is skipped without losing the valid one beside it.
        QTest::newRow("entry not an object")
            << "{\"a.json\":5,\"b.json\":" + entry(newer) + "}" << QStringList{u"b.json"_s};
        QTest::newRow("sub-folder") << "{\"tips/day.json\":" + entry(newer) + "}"
                                    << QStringList{u"tips/day.json"_s};
        QTest::newRow("absolute") << "{\"/etc/x.json\":" + entry(newer) + "}" << QStringList{};
        // Escaped twice, once for C++ and once for JSON: the four backslashes here become two in
        // the text and a single one in the parsed name.
        QTest::newRow("absolute, backslash") << "{\"\\\\x.json\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("drive") << "{\"C:x.json\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("drive and root") << "{\"C:\\\\x.json\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("parent") << "{\"..\":" + entry(newer) + ",\"../x.json\":" + entry(newer) + "}"
                                << QStringList{};
        // Steps into a, back out and then one level above the folder, so looking only at the start
        // of the name would miss it.
        QTest::newRow("parent inside") << "{\"a/../../b.json\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("parent with backslashes")
            << "{\"a\\\\..\\\\..\\\\b.json\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("empty name") << "{\"\":" + entry(newer) + "}" << QStringList{};
        QTest::newRow("files not an object") << QByteArray("[1]") << QStringList{};
    }
    void toFetch() {
        QFETCH(QByteArray, files);
        QFETCH(QStringList, expected);
        const QJsonObject manifest = QJsonDocument::fromJson("{\"files\":" + files + "}").object();
        // Guards the rows themselves: text that does not parse gives an empty object, and a row
        // expecting an empty list would then pass for the wrong reason.
        QVERIFY(!manifest.isEmpty());
        const QHash<QString, qint64> stored{{u"kept.json"_s, appBuild + 10}};
        QCOMPARE(veskContentToFetch(manifest, stored), expected);
    }

    // Files are stored once with their versions; the next run asks for none of them again,
    // and a raised version brings only that file.
    void storesOnceThenOnlyChanges() {
        ScriptedServer server;
        use(server.base());
        // Lengths count bytes, not characters. The first body has 16 code points, but the six
        // Devanagari ones take three bytes each in UTF-8, which makes 28 bytes.
        QList<Entry> entries{{u"tips.json"_s, "{\"tip\":\"नमस्ते\"}"}, {u"week/plan.json"_s, "[1,2,3]"}};
        publish(server, entries);
        QSignalSpy bumped(m_content.get(), &VeskContentRefresher::stored);

        QCOMPARE(await(m_content->refresh()), 2);
        QCOMPARE(storedFile(u"tips.json"_s), entries[0].body);
        QCOMPARE(storedFile(u"week/plan.json"_s), entries[1].body);
        QCOMPARE(versions(), (QHash<QString, qint64>{{u"tips.json"_s, appBuild + 1},
                                                     {u"week/plan.json"_s, appBuild + 1}}));
        // One signal for the whole run, although two files were stored.
        QCOMPARE(bumped.size(), 1);
        QVERIFY(server.requests().first().path.startsWith(QByteArray(kManifest + "?t=")));

        // The manifest is asked for again but lists nothing newer, so the file requests stay at 2
        // and no signal is sent.
        QCOMPARE(await(m_content->refresh()), 0);
        QCOMPARE(fileRequests(server), 2);
        QCOMPARE(bumped.size(), 1);

        // Only this entry rises, from appBuild + 1 to appBuild + 7, so the file requests go from 2
        // to 3 and tips.json is left alone.
        entries[1].body = "[4]";
        entries[1].v = appBuild + 7;
        publish(server, entries);
        QCOMPARE(await(m_content->refresh()), 1);
        QCOMPARE(fileRequests(server), 3);
        QCOMPARE(storedFile(u"week/plan.json"_s), "[4]");
        QCOMPARE(storedFile(u"tips.json"_s), entries[0].body);
        QCOMPARE(versions().value(u"week/plan.json"_s), appBuild + 7);
        QCOMPARE(bumped.size(), 2);
    }

    // A file that fails in any way leaves the stored copy and its version; the others go on.
    void failedFileKeepsTheOldOne_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("bytes");
        // The good body {"b":2} is 7 bytes long, so in the two status rows the status alone is
        // wrong. The next two rows send 6 and 8 bytes against the 7 listed.
        QTest::newRow("status 404") << 404 << QByteArray("{\"b\":2}") << qint64(7);
        QTest::newRow("status 500") << 500 << QByteArray("{\"b\":2}") << qint64(7);
        QTest::newRow("one byte short") << 200 << QByteArray("{\"b\":2") << qint64(7);
        QTest::newRow("longer than announced") << 200 << QByteArray("{\"b\":22}") << qint64(7);
        // From here on the listed length matches the body (6, 3, 0 and 4 bytes), so it is the
        // content that has to be refused.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << qint64(6);
        QTest::newRow("two values") << 200 << QByteArray("1,2") << qint64(3);
        QTest::newRow("empty") << 200 << QByteArray() << qint64(0);
        // A properly quoted string, but the bytes ff and fe never occur in UTF-8.
        QTest::newRow("not UTF-8") << 200 << QByteArray("\"\xff\xfe\"") << qint64(4);
    }
    void failedFileKeepsTheOldOne() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, bytes);
        ScriptedServer server;
        use(server.base());
        // The starting point: both files stored at appBuild + 1.
        publish(server, {{u"a.json"_s, "{\"a\":1}"}, {u"z.json"_s, "1"}});
        QCOMPARE(await(m_content->refresh()), 2);

        const QList<Entry> next{{u"a.json"_s, body, appBuild + 2, bytes}, {u"z.json"_s, "2", appBuild + 2}};
        publish(server, next);
        // Has to follow publish(), which has just set status 200 for the same path.
        server.reply(filePath(u"a.json"_s), status, body);
        QSignalSpy bumped(m_content.get(), &VeskContentRefresher::stored);
        QCOMPARE(await(m_content->refresh()), 1);
        QCOMPARE(storedFile(u"a.json"_s), "{\"a\":1}");
        // With the old version kept, appBuild + 2 in the manifest still counts as newer, so a
        // later run can try the file again.
        QCOMPARE(versions().value(u"a.json"_s), appBuild + 1);
        QCOMPARE(storedFile(u"z.json"_s), "2");
        QCOMPARE(bumped.size(), 1);
        // Hidden files are listed too, so a temporary file left by the failed download would raise
        // the count above a.json and z.json.
        QVERIFY(QDir(dir()).entryList(QDir::Files | QDir::Hidden).size() == 2); // no leftovers
    }

    void badManifestStoresNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status 500") << 500 << QByteArray("{\"files\":{}}");
        QTest::newRow("not JSON") << 200 << QByteArray("files");
        QTest::newRow("an array") << 200 << QByteArray("[1]");
        QTest::newRow("no files") << 200 << QByteArray("{\"file\":{}}");
    }
    void badManifestStoresNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ScriptedServer server;
        use(server.base());
        server.reply(kManifest, status, body);
        QSignalSpy bumped(m_content.get(), &VeskContentRefresher::stored);
        QCOMPARE(await(m_content->refresh()), 0);
        QCOMPARE(bumped.size(), 0);
        // Just the manifest request: it is not repeated, and no file is asked for.
        QCOMPARE(server.requests().size(), 1);
    }

    // A reply that announces more than it may hold is dropped at its head, not read to the end
    // or waited for until the limit.
    void oversizedReplyRefusedEarly() {
        // Both limits lie far above the 5 seconds checked below. A run that waited for its limit
        // would also return 0, so only the clock tells an early refusal from a timeout.
        const VeskContentRefresher::Limits limits{std::chrono::seconds(20), std::chrono::seconds(20)};
        {
            // One byte over the maximum, announced in answer to the manifest request itself.
            AnnouncingServer server(VeskContentRefresher::kManifestMaxBytes + 1);
            use(server.base(), limits);
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(await(m_content->refresh()), 0);
            QVERIFY2(clock.elapsed() < 5000, "the manifest was waited for");
        }
        const QJsonObject files{
            {u"a.json"_s,
             QJsonObject{{u"path"_s, u"a"_s}, {u"bytes"_s, 10}, {u"v"_s, double(appBuild + 1)}}}};
        // Here the manifest is answered properly, and the oversized head comes for a.json:
        // 104857600 bytes announced against the 10 listed.
        AnnouncingServer big(100 * 1024 * 1024, QJsonDocument(QJsonObject{{u"files"_s, files}}).toJson());
        use(big.base(), limits);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(m_content->refresh()), 0);
        QVERIFY2(clock.elapsed() < 5000, "the file was waited for");
        QVERIFY(!QFile::exists(dir() + u"/a.json"_s));
    }

    // A reply slower than the limit is given up and the run goes on to the next file.
    void slowReplyStopped() {
        ScriptedServer server;
        use(server.base(), {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
        publish(server, {{u"slow.json"_s, "1"}, {u"quick.json"_s, "2"}});
        // The 2500 ms checked below lie between the 300 ms limit and this delay, so passing means
        // the reply was given up, not received.
        server.delay(filePath(u"slow.json"_s), 3000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(m_content->refresh()), 1);
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(!QFile::exists(dir() + u"/slow.json"_s));
        // With no version saved, the file still counts as new for a later run.
        QVERIFY(!versions().contains(u"slow.json"_s));

        // The same for the manifest: without it the run ends with 0.
        server.delay(kManifest, 3000);
        clock.restart();
        QCOMPARE(await(m_content->refresh()), 0);
        QVERIFY(clock.elapsed() < 2500);
    }

    // Hostile names, even when the manifest lists them, write nothing outside the folder,
    // including through a link inside it that points elsewhere.
    void nothingWrittenOutside() {
        QTemporaryDir outside;
        // init() removed the folder, and the link needs it to exist.
        QVERIFY(QDir().mkpath(dir()));
        // The name elsewhere/linked.json has no root and no "..", so a check of the text alone
        // would accept it; only the link leads outside.
        QVERIFY(QFile::link(outside.path(), dir() + u"/elsewhere"_s));
        // Points into the temporary folder, so a write to this absolute name would show in the
        // isEmpty() check.
        const QString absolute = outside.filePath(u"abs.json"_s);
        ScriptedServer server;
        use(server.base());
        const QList<Entry> entries{{absolute, "1"},
                                   {u"../escaped.json"_s, "1"},
                                   {u"a/../../escaped2.json"_s, "1"},
                                   {u"a\\..\\..\\escaped3.json"_s, "1"},
                                   {u"C:escaped4.json"_s, "1"},
                                   {u"elsewhere/linked.json"_s, "1"},
                                   {u"fine.json"_s, "1"}};
        publish(server, entries);
        QCOMPARE(await(m_content->refresh()), 1);
        QCOMPARE(storedFile(u"fine.json"_s), "1");
        QVERIFY(QDir(outside.path()).isEmpty());
        // The names that climb end one level up, so the search starts at the parent. It also
        // covers the content folder, where a backslash name could end up as one odd file name.
        // Links are not followed, which is why `outside` is checked separately.
        const QDir parent = QFileInfo(dir()).dir();
        QDirIterator it(parent.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!path.contains(u"escaped"_s), qPrintable(path));
        }
        QCOMPARE(versions().keys(), QList<QString>{u"fine.json"_s});
    }

    // One refresh per run: a second call shares the first call's result without a request.
    void oneRefreshPerRun() {
        ScriptedServer server;
        use(server.base());
        publish(server, {{u"a.json"_s, "{}"}});
        // QCoro tasks start running when called, so the second call is made while the first is
        // still under way.
        QCoro::Task<int> first = m_content->refreshOnce();
        QCoro::Task<int> second = m_content->refreshOnce();
        QCOMPARE(await(std::move(first)), 1);
        QCOMPARE(await(std::move(second)), 1);
        // A call after the end gets the kept result too: a new refresh would find a.json up to
        // date and return 0.
        QCOMPARE(await(m_content->refreshOnce()), 1);
        // The manifest and a.json, once each for all three calls.
        QCOMPARE(server.requests().size(), 2);
    }

    // The demo service publishes content: what this build may use is stored byte for byte.
    void demoServicePublishesContent() {
        DemoService demo;
        QVERIFY(demo.start());
        use(demo.base());
        QCOMPARE(await(m_content->refresh()), 2);
        const QString published =
            QStringLiteral(VU_SOURCE_DIR "/demo/data/static/app-content/learning/files/");
        // Each pair holds the name in the manifest and the name in the source tree, compared as
        // raw bytes.
        for (const auto &[name, source] : {std::pair{u"tips/study-tips.json"_s, u"tips/study-tips.json"_s},
                                           std::pair{u"word-of-the-day.json"_s, u"word-of-the-day.json"_s}}) {
            QFile file(published + source);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(storedFile(name), file.readAll());
        }
        // Meant for a later build.
        QVERIFY(!QFile::exists(dir() + u"/announcements.json"_s));
        // The entry for a later build stays unwanted on a second run, and the two stored files are
        // up to date.
        QCOMPARE(await(m_content->refresh()), 0);
    }
};

// Only a QCoreApplication is created: sockets and timers need its event loop, but no window is
// shown.
QTEST_GUILESS_MAIN(TestVeskContent)
#include "tst_vesk_content.moc"
