// The family apps page's rules: the profile it shows and shares (the file under a temporary
// configuration folder), the update rows against a registry a loopback server publishes, the
// sibling tiles, one check at a time, and results that arrive after the page has gone.

#include "api/client_io.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "family_page/vesk_family.h"
#include "scripted_server.h"
#include "shared_profile_file.h"
#include "store/preferences.h"
#include "updates/vesk_update.h"
#include "updates/vesk_updater.h"
#include "updates/vesk_updates.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPath = "/static/vesk-apps.json";

// This app (newer build published when `selfBuild` is set), two siblings and a third.
QByteArray registry(qint64 selfBuild = 0) {
    // In the entry of this build's platform: the one it reads.
    const QByteArray entry = selfBuild > 0 ? ",\"" + veskPlatform().toLatin1() +
                                                 "\":{\"build\":" + QByteArray::number(selfBuild) +
                                                 ",\"zip\":\"http://h/learning.zip\",\"size\":10}"
                                           : QByteArray();
    return R"({"apps":[)"
           R"({"id":"khata","name":"Vu Khata","emoji":"📒","scheme":"k","package":"p","web":"khata","about":"Ledger."},)"
           R"({"id":"learning","name":"Vu Viduraze","emoji":"🎓","scheme":"l","package":"p","web":"learning-app","about":"Study.")" +
           entry +
           R"(},)"
           R"({"id":"bill","name":"Vu Bill","emoji":"🧾","scheme":"b","package":"p","web":"bill","about":"Bills."}]})";
}

QStringList chipTexts(const VeskAppsPageModel &page) {
    QStringList out;
    for (const QVariant &chip : page.chips()) {
        out << chip.toMap().value(u"text"_s).toString();
    }
    return out;
}

int fetches(const ScriptedServer &server) {
    int n = 0;
    for (const ScriptedServer::Request &request : server.requests()) {
        n += request.path.startsWith(QByteArray(kPath + "?")) ? 1 : 0;
    }
    return n;
}

} // namespace

class TestVeskAppsPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    ScriptedServer m_server;
    std::unique_ptr<HttpClient> m_http = makeClient();
    // The preference store every run of the test keeps the registry in.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
    std::unique_ptr<VeskRegistry> m_registry;
    std::unique_ptr<VeskUpdater> m_updater;
    std::unique_ptr<VeskUpdates> m_updates;
    std::unique_ptr<VeskFamily> m_family;
    VeskProfile m_own;

    // A fresh run's family link against the loopback server, with `m_own` as the app's own profile.
    void freshRun() {
        m_family.reset();
        m_updates.reset();
        m_updater.reset();
        m_registry = std::make_unique<VeskRegistry>(m_http.get(), m_server.base(), m_store);
        VeskUpdater::Settings settings;
        settings.prefs = m_store;
        m_updater = std::make_unique<VeskUpdater>(m_http.get(), m_registry.get(), settings);
        m_updates = std::make_unique<VeskUpdates>(m_updater.get());
        // Nothing here opens a sibling app: no launcher.
        m_family = std::make_unique<VeskFamily>(m_registry.get(), m_updates.get(), nullptr,
                                                [this] { return m_own; });
    }

    QString file() const { return sharedProfilePath(m_home); }
    void writeProfile(const QByteArray &text) { QVERIFY(writeSharedProfile(m_home, text)); }

    // A page that has read the profile and finished its first check.
    std::unique_ptr<VeskAppsPageModel> openPage() {
        auto page = std::make_unique<VeskAppsPageModel>(m_family.get());
        page->load();
        const bool settled = QTest::qWaitFor([&] { return page->loaded() && !page->checking(); }, 10000);
        return settled ? std::move(page) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // A Linux desktop: the profile under the configuration folder.
        qunsetenv("APPDATA");
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        QVERIFY(m_server.listening());
    }

    void init() {
        m_own = {};
        freshRun();
        await(m_prefs->remove(u"vesk.registry"_s));
        QFile::remove(file());
        m_server.delay(kPath, 0);
        m_server.reply(kPath, 200, registry());
    }

    void profileAndConnect_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<VeskProfile>("own");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QByteArray>("shared"); // the fields written, without the stamps

        QTest::newRow("nothing anywhere") << QByteArray() << VeskProfile{} << QStringList() << QByteArray();
        QTest::newRow("unreadable file") << "{\"name\":"_ba << VeskProfile{} << QStringList() << QByteArray();
        QTest::newRow("fields in their order, others left out")
            << R"({"facing":"East","extra":"x","name":"Asha","mobile":98765})"_ba << VeskProfile{}
            << QStringList{u"Name: Asha"_s, u"Mobile: 98765"_s, u"Facing: East"_s}
            << R"("name":"Asha","mobile":"98765","facing":"East")"_ba;
        QTest::newRow("only spaces: a chip, nothing written")
            << R"({"dob":"   "})"_ba << VeskProfile{} << QStringList{u"Date of birth:    "_s} << QByteArray();
        QTest::newRow("the app's own values win, blank ones do not")
            << R"({"name":"Old","mobile":"111"})"_ba
            << VeskProfile{{u"name"_s, u" New "_s}, {u"mobile"_s, u"  "_s}, {u"business"_s, u""_s}}
            << QStringList{u"Name:  New "_s, u"Mobile: 111"_s} << R"("name":"New","mobile":"111")"_ba;
    }
    void profileAndConnect() {
        QFETCH(QByteArray, file);
        QFETCH(VeskProfile, own);
        QFETCH(QStringList, chips);
        QFETCH(QByteArray, shared);
        if (!file.isEmpty()) {
            writeProfile(file);
        }
        m_own = own;

        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        QCOMPARE(chipTexts(*page), chips);
        QCOMPARE(page->canConnect(), !chips.isEmpty());
        if (chips.isEmpty()) {
            return;
        }

        QSignalSpy snack(page.get(), &VeskAppsPageModel::snack);
        page->connect();
        QVERIFY(snack.count() == 1 || snack.wait(5000));
        QVERIFY(!page->connecting());
        QCOMPARE(snack.first().first().toString(),
                 u"Connected — your other VESK apps now have these details."_s);

        QFile written(this->file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        const QByteArray start = "{" + shared + (shared.isEmpty() ? "" : ",") + "\"_at\":";
        QVERIFY2(text.startsWith(start), text.constData());
        QVERIFY(text.endsWith(",\"_by\":\"learning\"}"));
    }

    void failedShare() {
        writeProfile(R"({"name":"Asha"})"_ba);
        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        // The profile's folder becomes a file: nothing can be written under it.
        QFile::remove(file());
        QVERIFY(QDir(m_home.filePath(u"VESK"_s)).removeRecursively());
        QFile blocker(m_home.filePath(u"VESK"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QSignalSpy snack(page.get(), &VeskAppsPageModel::snack);
        page->connect();
        QVERIFY(snack.count() == 1 || snack.wait(5000));
        QCOMPARE(snack.first().first().toString(), u"No other VESK app to connect yet."_s);
        QFile::remove(m_home.filePath(u"VESK"_s));
        QVERIFY(page->canConnect());
    }

    void updateRows() {
        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        page->setSystemManaged(false);
        QCOMPARE(page->installed(), (QStringList{u"khata"_s, u"learning"_s, u"bill"_s}));
        QVERIFY(!page->hasSelfUpdate());
        QCOMPARE(m_updates->count(), 0);
        QVariantList rows = page->updateRows();
        QCOMPARE(rows.size(), 1);
        QVariantMap self = rows.first().toMap();
        QCOMPARE(self.value(u"emoji"_s).toString(), u"🎓"_s);
        QCOMPARE(self.value(u"title"_s).toString(), u"This app"_s);
        QCOMPARE(self.value(u"subtitle"_s).toString(), u"Up to date"_s);
        QVERIFY(self.value(u"upToDate"_s).toBool());
        QVERIFY(!self.value(u"canRun"_s).toBool());
        QVERIFY(page->allUpToDate());

        // A newer build published: the check after it offers it and counts it.
        m_server.reply(kPath, 200, registry(appBuild + 1440));
        page->checkUpdates();
        QVERIFY(page->checking());
        QVERIFY(!page->allUpToDate());
        QVERIFY(QTest::qWaitFor([&] { return !page->checking(); }, 10000));
        QVERIFY(page->hasSelfUpdate());
        QCOMPARE(m_updates->count(), 1);
        self = page->updateRows().first().toMap();
        QCOMPARE(self.value(u"subtitle"_s).toString(), u"Released "_s + veskBuildDate(appBuild + 1440));
        QVERIFY(!self.value(u"upToDate"_s).toBool());
        QVERIFY(self.value(u"canRun"_s).toBool());
        QCOMPARE(self.value(u"offer"_s).value<VeskUpdate>().build, appBuild + 1440);
        QVERIFY(!page->allUpToDate());

        // A copy the package manager keeps: the offer shows, without a button of ours.
        page->setSystemManaged(true);
        QVERIFY(!page->updateRows().first().toMap().value(u"canRun"_s).toBool());

        // The service unreachable: the offers come from the family list kept.
        m_server.reply(kPath, 500, "");
        page->checkUpdates();
        QVERIFY(QTest::qWaitFor([&] { return !page->checking(); }, 10000));
        QVERIFY(page->hasSelfUpdate());
    }

    void siblingsFollowTheFamilyList() {
        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        QStringList ids;
        for (const QVariant &tile : page->siblings()) {
            ids << tile.toMap().value(u"id"_s).toString();
        }
        QCOMPARE(ids, (QStringList{u"khata"_s, u"bill"_s}));
        QCOMPARE(page->siblings().first().toMap().value(u"about"_s).toString(), u"Ledger."_s);

        // A new list published while the page is open rebuilds it.
        QSignalSpy changed(page.get(), &VeskAppsPageModel::changed);
        QVERIFY(m_registry->apply(QString::fromUtf8(
            R"({"apps":[{"id":"learning","name":"L","scheme":"l","package":"p"},{"id":"vastu","name":"Vu Vastu","scheme":"v","package":"p"}]})")));
        QVERIFY(changed.count() > 0);
        QCOMPARE(page->siblings().size(), 1);
        QCOMPARE(page->siblings().first().toMap().value(u"id"_s).toString(), u"vastu"_s);
    }

    void oneCheckAtATime() {
        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        const int before = fetches(m_server);
        m_server.delay(kPath, 400);
        page->checkUpdates();
        QVERIFY(page->checking());
        // Back in the foreground, or the button pressed again, while the check runs.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        page->checkUpdates();
        QVERIFY(QTest::qWaitFor([&] { return !page->checking(); }, 10000));
        QTest::qWait(100);
        QCOMPARE(fetches(m_server), before + 1);

        // Back in the foreground with no check running: a fresh one.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(page->checking());
        QVERIFY(QTest::qWaitFor([&] { return !page->checking(); }, 10000));
        QCOMPARE(fetches(m_server), before + 2);
    }

    void resultsAfterThePageHasGone() {
        writeProfile(R"({"name":"Asha"})"_ba);
        std::unique_ptr<VeskAppsPageModel> page = openPage();
        QVERIFY(page);
        QCOMPARE(m_updates->count(), 0);

        // A check and a share under way when the page goes.
        m_server.reply(kPath, 200, registry(appBuild + 1440));
        m_server.delay(kPath, 300);
        const int before = fetches(m_server);
        page->checkUpdates();
        page->connect();
        page.reset();
        QVERIFY(QTest::qWaitFor([&] { return fetches(m_server) == before + 1; }, 5000));
        QTest::qWait(600);
        QCOMPARE(m_updates->count(), 0);
    }
};

int main(int argc, char **argv) {
    // The page listens to the application's state; no window is drawn.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestVeskAppsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vesk_apps_page.moc"
