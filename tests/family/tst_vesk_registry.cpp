/*
 * Tests the list of family apps from parsing to storage: a JSON text is accepted or refused as a
 * whole, a fetch takes it from a loopback server and keeps the accepted body in the preferences,
 * and a later run starts from that kept copy. The preference store lives as long as the test
 * object, while use() makes a new registry to stand for a new run of the app. init() gives each
 * test a registry with an unreachable service and no stored copy; tests that need a server call
 * use() again with its address. After a refused document or a failed fetch, the tests expect the
 * list, the version and the stored copy to be as before.
 */
#include "api/client_io.h"
#include "demo_service.h"
#include "family/vesk_registry.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "updates/vesk_update.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Replies are set under this bare path, while the recorded requests also carry the "?t=" query
// that the registry adds.
const QByteArray kPath = "/static/vesk-apps.json";

// Builds the smallest useful document: for a and b, two objects with a comma between them inside
// "apps". The ids go in unescaped, so they must be plain words.
QByteArray registry(const QStringList &ids) {
    QByteArray apps;
    for (const QString &id : ids) {
        apps += (apps.isEmpty() ? "" : ",") +
                u"{\"id\":\"%1\",\"name\":\"App %1\",\"scheme\":\"s\",\"package\":\"p\"}"_s.arg(id).toUtf8();
    }
    return "{\"apps\":[" + apps + "]}";
}

QStringList ids(const VeskRegistry &registry) {
    QStringList out;
    for (const VeskApp &app : registry.apps()) {
        out << app.id;
    }
    return out;
}

// What ids() must give whenever no document has been accepted.
QStringList builtInIds() {
    QStringList out;
    for (const VeskApp &app : VeskRegistry::builtIn()) {
        out << app.id;
    }
    return out;
}

} // namespace

class TestVeskRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpClient> m_http = makeClient();
    // The preference store every run of the test keeps its copy in.
    QTemporaryDir m_dir;
    // Needs m_dir to exist, so it stays below it: members are built in the order they are declared
    // and destroyed in reverse. The registry, declared last, goes before the store and the HTTP
    // client it uses.
    std::unique_ptr<Preferences> m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
    std::unique_ptr<VeskRegistry> m_registry;

    // A fresh run's registry of the service at `base`: the built-in list, nothing loaded or fetched.
    VeskRegistry &use(const QString &base, VeskRegistry::Limits limits = {}) {
        // The previous registry is destroyed here, along with its signal connections. References
        // to it from before the call are no longer valid, and a test that listens to signals must
        // connect again.
        m_registry = std::make_unique<VeskRegistry>(
            m_http.get(), base, [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); }, limits);
        return *m_registry;
    }
    // Empty when no copy is stored, which tells "nothing kept" from "an empty text kept".
    std::optional<QString> stored() { return await(m_prefs->getString(u"vesk.registry"_s)); }
    // The member hides the free function of the same name, hence the leading colons.
    QStringList ids() const { return ::ids(*m_registry); }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // Nothing listens on this port, so a test that sets no server of its own gets a failed
        // fetch and not an answer from a real service.
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        Preferences *prefs = m_prefs.get();
        // The store outlives each test, so a copy kept by the one before would otherwise be picked
        // up by ensure().
        await(prefs->remove(u"vesk.registry"_s));
    }

    void builtInList() {
        const QList<VeskApp> &apps = VeskRegistry::builtIn();
        QCOMPARE(apps.size(), 16);
        const QStringList all = builtInIds();
        // A set drops duplicates, so 16 here means that no id occurs twice.
        QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 16);
        const std::optional<VeskApp> self = m_registry->appById(u"learning"_s);
        QVERIFY(self);
        QCOMPARE(self->name, u"Vu Viduraze"_s);
        QCOMPARE(self->emoji, u"🎓"_s);
        QCOMPARE(self->web, u"learning-app"_s);
        QCOMPARE(
            self->about,
            u"Study your courses — lessons, quizzes and certificates, with lessons saved for reading offline."_s);
        // The address is the service's, then /static/, then the app's web name and a closing
        // slash.
        QCOMPARE(m_registry->webUrl(*self), m_registry->serviceUrl() + u"/static/learning-app/"_s);
        for (const VeskApp &app : apps) {
            QVERIFY2(!app.name.isEmpty() && !app.web.isEmpty() && !app.about.isEmpty(), qPrintable(app.id));
            // Built-in rows carry neither translations nor build entries; those come only with a
            // published list.
            QVERIFY(app.aboutT.isEmpty() && !app.android && !app.windows);
        }
        QVERIFY(!m_registry->appById(u"nosuch"_s));
        // An empty list is refused, and the 16 built-in apps stay.
        QVERIFY(!m_registry->apply(u"{\"apps\":[]}"_s));
        QCOMPARE(m_registry->apps().size(), 16);
    }

    void apply_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected"); // empty: rejected
        QTest::newRow("not json") << QByteArray("{\"apps\":[") << QStringList();
        QTest::newRow("array document") << QByteArray("[{\"id\":\"a\"},{\"id\":\"b\"}]") << QStringList();
        QTest::newRow("no apps") << QByteArray("{\"list\":[]}") << QStringList();
        QTest::newRow("apps not an array") << QByteArray("{\"apps\":{\"id\":\"a\"}}") << QStringList();
        // One bad element refuses the whole document; the good one beside it is not kept.
        QTest::newRow("element not an object")
            << QByteArray("{\"apps\":[{\"id\":\"a\"},\"b\"]}") << QStringList();
        // A list of one is refused even when it is this app; the shortest one accepted below has
        // two.
        QTest::newRow("one app") << registry({u"learning"_s}) << QStringList();
        QTest::newRow("about_t not an object")
            << QByteArray("{\"apps\":[{\"id\":\"a\",\"about_t\":\"x\"},{\"id\":\"b\"}]}") << QStringList();
        QTest::newRow("android not an object")
            << QByteArray("{\"apps\":[{\"id\":\"a\",\"android\":[]},{\"id\":\"b\"}]}") << QStringList();
        // A null entry is not the same as an absent one: the key left out is fine, as in the rows
        // below, but null is refused.
        QTest::newRow("windows null")
            << QByteArray("{\"apps\":[{\"id\":\"a\",\"windows\":null},{\"id\":\"b\"}]}") << QStringList();
        // This app must be in the list, so it is added at the end when the document lacks it: a, b
        // becomes a, b, learning.
        QTest::newRow("two apps, self appended")
            << registry({u"a"_s, u"b"_s}) << QStringList{u"a"_s, u"b"_s, u"learning"_s};
        // Already present, it keeps its place and is not added a second time.
        QTest::newRow("self kept in place")
            << registry({u"learning"_s, u"b"_s}) << QStringList{u"learning"_s, u"b"_s};
        QTest::newRow("other top-level keys ignored")
            << QByteArray("{\"v\":3,\"apps\":[{\"id\":\"a\"},{\"id\":\"learning\"}]}")
            << QStringList{u"a"_s, u"learning"_s};
    }
    void apply() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        // The spy has to exist before apply() is called, or the signal would be missed.
        QSignalSpy raised(m_registry.get(), &VeskRegistry::changed);
        const int before = m_registry->version();
        QCOMPARE(m_registry->apply(QString::fromUtf8(text)), !expected.isEmpty());
        QCOMPARE(ids(), expected.isEmpty() ? builtInIds() : expected);
        // An accepted document raises the version by exactly one and signals once; a refused one
        // does neither.
        QCOMPARE(m_registry->version(), before + (expected.isEmpty() ? 0 : 1));
        QCOMPARE(raised.size(), expected.isEmpty() ? 0 : 1);
        // When the document did not name this app, the added row must equal the built-in one in
        // full, not only in its id.
        if (expected.contains(u"learning"_s) && !text.contains("learning")) {
            QCOMPARE(m_registry->apps().last(), VeskRegistry::builtIn().first());
        }
    }

    void fromJsonFields() {
        QVERIFY(m_registry->apply(QString::fromUtf8(R"({"apps":[
            {"name":7,"scheme":true,"package":null},
            {"id":"vastu","name":"Vastu","emoji":"🏠","web":"vastu-web","about":"Plots",
             "about_t":{"hi":"भूखंड","ta":5},"windows":{"build":9,"zip":"z"},"android":{"build":8}}]})")));
        const VeskApp first = m_registry->apps().at(0);
        // Plain values are turned into their JSON text, and a missing id reads as "null". That is
        // why 7 becomes "7" and true becomes "true" below.
        QCOMPARE(first.id, u"null"_s);
        QCOMPARE(first.name, u"7"_s);
        QCOMPARE(first.scheme, u"true"_s);
        QCOMPARE(first.package, u"null"_s);
        QCOMPARE(first.web, u"null"_s); // the id's text, missing as it is
        // Unlike the id, a missing emoji or description is left empty.
        QCOMPARE(first.emoji, QString());
        QCOMPARE(first.about, QString());
        QVERIFY(!first.android && !first.windows && first.aboutT.isEmpty());
        const VeskApp vastu = *m_registry->appById(u"vastu"_s);
        QCOMPARE(vastu.web, u"vastu-web"_s);
        QCOMPARE(vastu.aboutT.value(u"hi"_s), u"भूखंड"_s);
        QCOMPARE(vastu.aboutT.value(u"ta"_s), u"5"_s);
        // The platform entries are kept as JSON objects and their fields are read by name.
        QCOMPARE(vastu.windows->value(u"build").toInt(), 9);
        QCOMPARE(vastu.android->value(u"build").toInt(), 8);

        QVERIFY(m_registry->apply(QString::fromUtf8(registry({u"plot"_s, u"learning"_s}))));
        // Without a web name of its own, the app takes its id.
        QCOMPARE(m_registry->appById(u"plot"_s)->web, u"plot"_s);
    }

    // An emoji is a picture: only a text is one. Null (as the family's scripts write a missing
    // one), a number, a flag or a list reads as none, never as its JSON text.
    void emoji_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray(R"("emoji":"🏠",)") << u"🏠"_s;
        QTest::newRow("null") << QByteArray(R"("emoji":null,)") << QString();
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("empty") << QByteArray(R"("emoji":"",)") << QString();
        QTest::newRow("number") << QByteArray(R"("emoji":5,)") << QString();
        QTest::newRow("flag") << QByteArray(R"("emoji":false,)") << QString();
        QTest::newRow("list") << QByteArray(R"("emoji":["🏠"],)") << QString();
        QTest::newRow("object") << QByteArray(R"("emoji":{"x":1},)") << QString();
    }
    // Each value brings its own trailing comma, so the absent case, an empty piece, still leaves
    // valid JSON.
    void emoji() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QVERIFY(m_registry->apply(
            QString::fromUtf8(R"({"apps":[{"id":"learning"},{)" + value + R"("id":"vastu"}]})")));
        QCOMPARE(m_registry->appById(u"vastu"_s)->emoji, expected);
    }

    void fetchStoresAndApplies() {
        ScriptedServer server;
        QVERIFY(server.listening());
        use(server.base());
        const QByteArray body = registry({u"khata"_s, u"learning"_s, u"vastu"_s});
        server.reply(kPath, 200, body);
        const int before = m_registry->version();
        // The query holds the time in whole minutes: 119,999 ms gives 1 and 120,000 ms gives 2.
        // The minute may turn between this line and the request, so the next number is accepted
        // below too.
        const qint64 minute = QDateTime::currentMSecsSinceEpoch() / 60000;
        QVERIFY(await(m_registry->fetch()));
        QCOMPARE(ids(), (QStringList{u"khata"_s, u"learning"_s, u"vastu"_s}));
        QCOMPARE(m_registry->version(), before + 1);
        // The body is kept as it was received, not written anew from the parsed apps.
        QCOMPARE(stored(), QString::fromUtf8(body));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray path = server.requests().first().path;
        QVERIFY2(path == kPath + "?t=" + QByteArray::number(minute) ||
                     path == kPath + "?t=" + QByteArray::number(minute + 1),
                 path.constData());
    }

    void fetchFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("breakOff");
        QTest::addColumn<int>("delayMs");
        // A body that would be accepted with status 200, so in the rows using it only the status,
        // the broken connection or the delay can be the cause of failure.
        const QByteArray good = registry({u"a"_s, u"b"_s});
        QTest::newRow("500") << 500 << good << QByteArray("application/json") << false << 0;
        QTest::newRow("304") << 304 << QByteArray() << QByteArray("application/json") << false << 0;
        QTest::newRow("201") << 201 << good << QByteArray("application/json") << false << 0;
        QTest::newRow("an html page") << 200 << QByteArray("<html><body>Maintenance</body></html>")
                                      << QByteArray("text/html") << false << 0;
        // A lenient decoder would put a replacement character for the bad byte and get valid JSON,
        // so this row fails unless the bytes themselves are checked.
        QTest::newRow("not utf-8") << 200 << QByteArray("{\"apps\":[{\"id\":\"\xff\"},{\"id\":\"b\"}]}")
                                   << QByteArray("application/json") << false << 0;
        QTest::newRow("truncated") << 200 << good << QByteArray("application/json") << true << 0;
        QTest::newRow("slower than the limit")
            << 200 << good << QByteArray("application/json") << false << 1500;
        // Valid JSON, but far larger than any registry: padded inside an ignored key.
        QByteArray huge =
            "{\"pad\":\"" + QByteArray(VeskRegistry::kMaxBytes + 10, 'x') + "\",\"apps\":" + good.mid(8);
        // The first 8 characters of the good body are {"apps": so mid(8) leaves the array and the
        // closing brace. The result is valid JSON with two apps, refused only for its size.
        QTest::newRow("oversized") << 200 << huge << QByteArray("application/json") << false << 0;
    }
    void fetchFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, breakOff);
        QFETCH(int, delayMs);
        ScriptedServer server;
        use(server.base());
        server.reply(kPath, ScriptedServer::Reply{status, body, contentType});
        if (breakOff) {
            server.breakOff(kPath);
        }
        if (delayMs) {
            server.delay(kPath, delayMs);
            // Replaces the registry made above with one that gives up after 300 ms, far sooner
            // than the 1500 ms reply.
            use(server.base(), {std::chrono::milliseconds(300)});
        }
        // A copy accepted earlier stays as it was.
        Preferences *prefs = m_prefs.get();
        // These ids differ from both the built-in list and the served body, so a mix-up between
        // the three would show.
        const QString earlier = QString::fromUtf8(registry({u"learning"_s, u"tables"_s}));
        await(prefs->setString(u"vesk.registry"_s, earlier));
        const int before = m_registry->version();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!await(m_registry->fetch()));
        // Lies between the 300 ms limit and the 1500 ms reply: a fetch that waited for the slow
        // answer would fail here.
        QVERIFY(clock.elapsed() < 1400);
        // A fetch does not load the stored copy either, so the list is still the built-in one.
        QCOMPARE(ids(), builtInIds());
        QCOMPARE(m_registry->version(), before);
        QCOMPARE(stored(), earlier);
    }

    void fetchWithNothingListening() {
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        QVERIFY(!await(m_registry->fetch()));
        QCOMPARE(ids(), builtInIds());
    }

    void concurrentRefreshesShareOneFetch() {
        ScriptedServer server;
        use(server.base());
        server.reply(kPath, 200, registry({u"a"_s, u"learning"_s}));
        // Holds the first request open long enough for the second refresh to join it.
        server.delay(kPath, 200);
        auto both = [this]() -> QCoro::Task<QList<bool>> {
            // A QCoro task starts running when it is called, so both refreshes are under way
            // before either is awaited.
            QCoro::Task<bool> first = m_registry->refresh();
            QCoro::Task<bool> second = m_registry->refresh();
            const bool one = co_await std::move(first);
            const bool two = co_await std::move(second);
            co_return QList<bool>{one, two};
        };
        QCOMPARE(await(both()), (QList<bool>{true, true}));
        QCOMPARE(server.requests().size(), 1);
        // After the first refresh of the run, a plain one answers from memory...
        server.reply(kPath, 500, "{}");
        QVERIFY(await(m_registry->refresh()));
        QCOMPARE(server.requests().size(), 1);
        // ...and a forced one asks again, and reports what it got.
        QVERIFY(!await(m_registry->refresh(true)));
        QCOMPARE(server.requests().size(), 2);
        // After that failure a plain refresh reports false as well, yet the list from the good
        // fetch stays.
        QVERIFY(!await(m_registry->refresh()));
        QCOMPARE(ids(), (QStringList{u"a"_s, u"learning"_s}));
    }

    void storedCopyUsedAtNextStart() {
        ScriptedServer server;
        use(server.base());
        server.reply(kPath, 200, registry({u"stock"_s, u"learning"_s}));
        int contentStarts = 0;
        connect(m_registry.get(), &VeskRegistry::storedApplied, this, [&contentStarts] { ++contentStarts; });
        // Two overlapping calls, as when two parts of the app start together: the stored copy must
        // be announced once. The signal comes even though nothing was stored yet.
        auto twice = [this]() -> QCoro::Task<> {
            QCoro::Task<> first = m_registry->ensure();
            QCoro::Task<> second = m_registry->ensure();
            co_await std::move(first);
            co_await std::move(second);
        };
        await(twice());
        QCOMPARE(contentStarts, 1);
        // ensure() may return before its fetch has ended, so the new list is waited for.
        QTRY_COMPARE(ids(), (QStringList{u"stock"_s, u"learning"_s}));
        // The copy must be in the store before the registry is replaced below, or the next run
        // would find nothing.
        QTRY_VERIFY(stored().has_value());

        // The next run starts from the stored copy, even with the service away.
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        connect(m_registry.get(), &VeskRegistry::storedApplied, this, [&contentStarts] { ++contentStarts; });
        // Creating a registry reads nothing; the stored list appears only after ensure().
        QCOMPARE(ids(), builtInIds());
        await(m_registry->ensure());
        QCOMPARE(ids(), (QStringList{u"stock"_s, u"learning"_s}));
        await(m_registry->ensure());
        // One signal from each of the two runs: the second ensure() of this run adds none.
        QCOMPARE(contentStarts, 2);
        QVERIFY(!await(m_registry->refresh()));
        QCOMPARE(ids(), (QStringList{u"stock"_s, u"learning"_s}));
    }

    void demoServicePublishesARegistry() {
        DemoService demo;
        QVERIFY(demo.start());
        use(demo.base());
        QVERIFY(await(m_registry->refresh()));
        QVERIFY(m_registry->appById(u"tiffin"_s));
        QVERIFY(m_registry->appById(u"bill"_s)->windows.has_value());
        // This app's row is the built-in one, with the signed demo build offered in the entry of
        // the platform the demo was built on.
        VeskApp learning = *m_registry->appById(u"learning"_s);
        // Both branches are members of the local copy, so this refers to the member itself and the
        // reset below changes the row.
        std::optional<QJsonObject> &entry =
            veskPlatform() == u"windows" ? learning.windows : learning.linuxDesktop;
        QVERIFY(entry.has_value());
        QCOMPARE(entry->value(u"build").toInteger(), 429700);
        // With the build entry taken out, the rest of the row must match the built-in one field
        // for field.
        entry.reset();
        QCOMPARE(learning, VeskRegistry::builtIn().first());
    }

    void corruptStoredCopyIgnored() {
        Preferences *prefs = m_prefs.get();
        // Text cut off in the middle, as a damaged store might hold. ensure() must still finish
        // and leave the built-in list in use.
        await(prefs->setString(u"vesk.registry"_s, u"{\"apps\":[{\"id\":"_s));
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        await(m_registry->ensure());
        QCOMPARE(ids(), builtInIds());
        QVERIFY(!await(m_registry->refresh()));
        QCOMPARE(ids(), builtInIds());
    }
};

QTEST_GUILESS_MAIN(TestVeskRegistry)
#include "tst_vesk_registry.moc"
