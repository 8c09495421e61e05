/*
 * Checks the profile that apps share through one JSON file, and the URLs with which a sibling app
 * is opened. The profile tests put text in the file or call shareVeskProfile(), then look at the
 * raw bytes and at what loadVeskProfile() returns. The opening test replaces the launcher with one
 * that records URLs. initTestCase() moves the configuration folder into a temporary one before the
 * file is first used, and init() deletes the file so that every test starts without it.
 */
#include "api/client_io.h"
#include "api/models.h"
#include "family/vesk_link.h"
#include "family/vesk_profile.h"
#include "family/vesk_registry.h"
#include "platform/url_launcher.h"
#include "shared_profile_file.h"
#include "sharing/links.h"
#include "utils/snack_channel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
class RecordingLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override {
        // Recorded before the answer, so refused URLs are listed too. The full encoding keeps
        // escapes such as %20, which toString() would otherwise turn back into a space.
        opened << url.toString(QUrl::FullyEncoded);
        co_return accept;
    }
    QStringList opened;
    bool accept = true;
};
} // namespace

class TestVeskLink : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingLauncher m_launcher;

    QString file() const { return sharedProfilePath(m_home); }
    // A failed check leaves only this helper: the test is marked as failed, but its next lines
    // still run.
    void write(const QByteArray &text) { QVERIFY(writeSharedProfile(m_home, text)); }
    QByteArray read() const {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        // A Linux desktop: no APPDATA, the profile under the configuration folder.
        qunsetenv("APPDATA");
        // file() is worked out from m_home as well, so the tests and the code they call meet at
        // the same file.
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    }
    void init() { QFile::remove(file()); }

    void loading_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<VeskProfile>("expected");
        QTest::newRow("no file") << QByteArray() << VeskProfile{};
        QTest::newRow("array") << "[1,2]"_ba << VeskProfile{};
        QTest::newRow("null") << "null"_ba << VeskProfile{};
        QTest::newRow("broken") << "{\"name\":"_ba << VeskProfile{};
        // Loading turns numbers, booleans and null into text and keeps every key, even stamps and
        // keys of other apps; the filtering happens only when sharing.
        QTest::newRow("values as text")
            << R"({"name":"Asha","plot_l":40,"plot_b":12.5,"ok":true,"none":null,"_by":"bills","x":"y"})"_ba
            << VeskProfile{{u"name"_s, u"Asha"_s}, {u"plot_l"_s, u"40"_s}, {u"plot_b"_s, u"12.5"_s},
                           {u"ok"_s, u"true"_s},   {u"none"_s, u"null"_s}, {u"_by"_s, u"bills"_s},
                           {u"x"_s, u"y"_s}};
    }
    void loading() {
        QFETCH(QByteArray, text);
        // Only a default-constructed QByteArray is null, which is how the "no file" row asks for
        // nothing to be written.
        if (!text.isNull()) {
            write(text);
        }
        QTEST(QCoro::waitFor(loadVeskProfile()), "expected");
    }

    // Trimmed, empty ones left out, in the fields' order with the stamps last; keys of other
    // apps are not written back.
    void sharing() {
        write(R"({"name":"Old","bills_key":"kept?"})");
        // Spaces inside the number stay, the blank business is dropped and bills_key is left out.
        // That leaves name, mobile and the two stamps, the 4 keys counted below. The old file is
        // replaced, not merged.
        const VeskProfile profile{{u"mobile"_s, u" 98765 43210 "_s},
                                  {u"name"_s, u"  Asha Verma "_s},
                                  {u"business"_s, u"   "_s},
                                  {u"bills_key"_s, u"mine"_s}};
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const int siblings = int(VeskRegistry::builtIn().size()) - 1;
        QCOMPARE(QCoro::waitFor(shareVeskProfile(profile, siblings)), siblings);
        // The order has to be checked on the raw text, since QJsonObject sorts its keys when
        // parsing.
        const QByteArray text = read();
        QVERIFY2(text.startsWith(R"({"name":"Asha Verma","mobile":"98765 43210","_at":")"), text.constData());
        QVERIFY(text.endsWith(R"(","_by":"learning"})"));
        const QJsonObject json = QJsonDocument::fromJson(text).object();
        QCOMPARE(json.keys().size(), 4);
        QVERIFY(json.value(u"_at").toString().toLongLong() >= before);
        // Read back as written.
        const VeskProfile loaded = QCoro::waitFor(loadVeskProfile());
        QCOMPARE(loaded.value(u"name"_s), u"Asha Verma"_s);
        QVERIFY(!loaded.contains(u"bills_key"_s));

        // Nothing to share: only the stamps.
        QVERIFY(QCoro::waitFor(shareVeskProfile({}, siblings)) > 0);
        QCOMPARE(QJsonDocument::fromJson(read()).object().keys(), (QStringList{u"_at"_s, u"_by"_s}));
    }

    void sharingFailsWhenTheFileCannotBeWritten() {
        // A folder where the file should be.
        QDir().mkpath(file());
        QCOMPARE(QCoro::waitFor(shareVeskProfile({{u"name"_s, u"Asha"_s}}, 15)), 0);
        // init() calls QFile::remove(), which does not delete a folder; left here, it would block
        // the file for the tests that follow.
        QDir(file()).removeRecursively();
    }

    void onlyThisAppSharesWithNobody() {
        // The result is the number of siblings passed in, so none gives 0, the same answer as a
        // failed write.
        QCOMPARE(QCoro::waitFor(shareVeskProfile({{u"name"_s, u"Asha"_s}}, 0)), 0);
    }

    // A sibling opens on the service's site with do=<action>&from=learning; a support item that
    // names a sibling opens it, one that names no known app opens its own link.
    void openingSiblings() {
        m_launcher.opened.clear();
        const std::unique_ptr<HttpClient> http = makeClient();
        // Nothing here reads or writes the store.
        const VeskRegistry registry(http.get(), u"https://learn.example.org"_s, PrefsSource());
        const VeskApp sibling = registry.apps().at(1);
        const QString page = registry.webUrl(sibling);
        QVERIFY(QCoro::waitFor(openVeskApp(&m_launcher, page)));
        // The space, & and = must be escaped: unescaped, x=1 would become a parameter of its own
        // and the action would end at "new bill".
        QVERIFY(QCoro::waitFor(openVeskApp(&m_launcher, page, u"new bill&x=1"_s)));
        m_launcher.accept = false;
        // The launcher's refusal reaches the caller as false.
        QVERIFY(!QCoro::waitFor(openVeskApp(&m_launcher, page)));
        m_launcher.accept = true;
        QCOMPARE(m_launcher.opened.at(0), page + u"?do=home&from=learning"_s);
        QCOMPARE(m_launcher.opened.at(1), page + u"?do=new%20bill%26x%3D1&from=learning"_s);

        m_launcher.opened.clear();
        SnackChannel snacks{nullptr};
        Links links(&m_launcher, &snacks);
        SupportItem item;
        item.kind = u"app"_s;
        item.app = sibling.id;
        item.action = u"practice"_s;
        item.url = u"https://example.org/tool"_s;
        QCoro::waitFor(links.openSupportItem(nullptr, item, nullptr, &registry));
        item.app = u"no-such-app"_s;
        QCoro::waitFor(links.openSupportItem(nullptr, item, nullptr, &registry));
        // A known app again, but with the kind "link": the item's own URL is opened, so the kind
        // decides before the app id is looked at.
        item.app = sibling.id;
        item.kind = u"link"_s;
        QCoro::waitFor(links.openSupportItem(nullptr, item, nullptr, &registry));
        // Comparing the whole list also proves that each of the three calls opened exactly one
        // URL.
        QCOMPARE(m_launcher.opened,
                 (QStringList{page + u"?do=practice&from=learning"_s, u"https://example.org/tool"_s,
                              u"https://example.org/tool"_s}));
    }
};

QTEST_GUILESS_MAIN(TestVeskLink)
#include "tst_vesk_link.moc"
