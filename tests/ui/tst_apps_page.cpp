// The family apps in the real app against the demo service: the app bar's button with its
// badge and tooltip after the start-up check, the news that a download waits for the app's
// exit, the page opened from the bar with the learner's details shared into the profile file,
// the update row, and the sibling tiles that open their web address (or say they could not).

#include "demo_service.h"
#include "link/vesk_apps_page.h"
#include "link/vesk_registry.h"
#include "link/vesk_update.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token

// The one item of that name on screen, made by a repeater or not; null otherwise.
QQuickItem *shown(UiApp &app, const QString &name) {
    const QList<QQuickItem *> items = shownItems(app.window->contentItem(), name);
    return items.size() == 1 ? items.first() : nullptr;
}

bool buttonReady(UiApp &app) {
    return QTest::qWaitFor([&] { return app.find(u"veskAppsButton"_s) && app.pageStill(); }, 15000);
}
} // namespace

class TestAppsPage : public QObject {
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;

    QString profileFile() const { return m_home.filePath(u"VESK/profile.json"_s); }
    // An installation of its own that this app may update, so that nothing would ever be
    // copied over the test's folder; set once the window is made, which sets its own.
    void installHere() { _setVeskUpdateTarget(m_tmp.filePath(u"install/vu_viduraze"_s)); }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
        setVeskServiceUrl(m_service.base());
        qunsetenv("APPDATA");
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        // Downloads land in this test's own temporary folder.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void init() {
        _resetVeskUpdateForTests();
        QDir().mkpath(m_tmp.filePath(u"install"_s));
        _setVeskUpdateExit([] {});
        QFile::remove(profileFile());
    }

    // The start-up check finds the demo's newer build: the badge counts it and the tooltip
    // says so; with nothing to update the badge goes and the tooltip is the plain title. The
    // download, once checked, waits for the app's exit and is offered for a restart.
    void buttonBadgeAndTooltip() {
        UiApp app(m_service.base(), kToken);
        installHere();
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        QTRY_COMPARE_WITH_TIMEOUT(app.read(u"veskAppsButton"_s, "tip").toString(),
                                  u"VESK apps · Update available"_s, 15000);
        QObject *badge = app.window->findChild<QObject *>(u"veskAppsBadge"_s);
        QVERIFY(badge);
        QVERIFY(badge->property("visible").toBool());

        QObject *ready = app.window->findChild<QObject *>(u"veskReadySnackBar"_s);
        QVERIFY(ready);
        QTRY_VERIFY_WITH_TIMEOUT(ready->property("opened").toBool(), 15000);
        QCOMPARE(ready->property("text").toString(), u"Update downloaded — it installs when you close the app."_s);
        QCOMPARE(ready->property("actionText").toString(), u"Restart now"_s);
        // It stays past its 12 seconds' time: it goes when dismissed.
        QVERIFY(ready->property("persistent").toBool());
        QMetaObject::invokeMethod(ready, "close");

        veskUpdateCount().set(0);
        QTRY_COMPARE(app.read(u"veskAppsButton"_s, "tip").toString(), u"VESK apps"_s);
        QVERIFY(!badge->property("visible").toBool());
    }

    void pageFromTheAppBar() {
        UiApp app(m_service.base(), kToken);
        installHere();
        veskProfileOf = [&app] { return veskLearnerProfile(*app.learning); };
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        QTRY_VERIFY_WITH_TIMEOUT(!app.learning->name().isEmpty(), 15000);
        app.click(u"veskAppsButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app.topPage() && app.topPage()->objectName() == u"veskAppsPage" && app.pageStill(),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"veskConnectButton"_s) && app.find(u"veskCheckAgain"_s), 15000);

        // The learner's name from this app, shared into the profile file.
        const QList<QQuickItem *> chips = shownItems(app.window->contentItem(), u"veskProfileChip"_s);
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first()->property("text").toString(), u"Name: Asha Verma"_s);
        app.click(u"veskConnectButton"_s);
        QTRY_COMPARE(app.snackText(), u"Connected — your other VESK apps now have these details."_s);
        QFile file(profileFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(R"({"name":"Asha Verma","_at":)"));

        // The demo's newer build, with its release date and its button.
        const QList<QQuickItem *> rows = shownItems(app.window->contentItem(), u"veskUpdateRow"_s);
        QCOMPARE(rows.size(), 1);
        QVERIFY(shown(app, u"veskUpdateButton"_s));
        QVERIFY(!shown(app, u"veskAllUpToDate"_s));

        // Every sibling has a tile, this app none; a tile opens the sibling's page.
        QVERIFY(!shown(app, u"veskAppTile_learning"_s));
        QVERIFY(shown(app, u"veskAppTile_khata"_s));
        app.click(shown(app, u"veskAppTile_khata"_s));
        QTRY_COMPARE(app.launcher.opened,
                     QStringList{m_service.base() + u"/static/khata/?do=home&from=learning"_s});
        app.launcher.accept = false;
        app.click(shown(app, u"veskAppTile_bill"_s));
        QTRY_COMPARE(app.snackText(), u"Could not open it."_s);
        QCOMPARE(app.launcher.opened.size(), 2);

        app.click(u"backButton"_s);
        QTRY_VERIFY(app.topPage() && app.topPage()->objectName() == u"coursesScreen" && app.pageStill());
        veskProfileOf = [] { return VeskProfile(); };
    }

    // "Update" on an offer whose download fails: the dialog goes and the snack bar says so.
    void updateThatCannotDownload() {
        ScriptedServer registry;
        const QByteArray zip = QUrl(registry.base()).resolved(QUrl(u"/learning-new.zip"_s)).toEncoded();
        registry.reply("/static/vesk-apps.json", 200,
                       R"({"apps":[{"id":"learning","name":"Vu Viduraze","emoji":"🎓","scheme":"l","package":"p","web":"learning-app",")" +
                           veskPlatform().toLatin1() + R"(":{"build":)" +
                           QByteArray::number(appBuild + 60) + R"(,"zip":")" + zip + R"(","size":10,"sha256":"00","sig":"AA=="}}]})");
        registry.reply("/learning-new.zip", 404, "");
        setVeskServiceUrl(registry.base());
        UiApp app(m_service.base(), kToken);
        installHere();
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        app.click(u"veskAppsButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(app, u"veskUpdateButton"_s) && app.pageStill(), 15000);
        app.click(shown(app, u"veskUpdateButton"_s));

        // The dialog belongs to the page, which the stack made; it goes when the download has.
        QObject *page = app.topPage();
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), u"Could not download — check your internet connection."_s, 10000);
        QTRY_VERIFY(!page->findChild<QObject *>(u"veskUpdateDialog"_s));
        QVERIFY(!VeskUpdates::instance()->running());
        setVeskServiceUrl(m_service.base());
    }
};

QTEST_MAIN(TestAppsPage)
#include "tst_apps_page.moc"
