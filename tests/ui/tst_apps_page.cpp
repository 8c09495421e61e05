// The family apps in the real app against the demo service: the app bar's button with its
// badge and tooltip after the start-up check, the news that a download waits for the app's
// exit (a line on the page, covering nothing), the restart that saves open work first, the
// page opened from the bar with the learner's details shared into the profile file, the
// update row, and the sibling tiles that open their web address (or say they could not).

#include "demo_service.h"
#include "family/vesk_registry.h"
#include "family_page/vesk_apps_page.h"
#include "scripted_server.h"
#include "ui_fixture.h"
#include "updates/vesk_update.h"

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

// The popups open over the window (snack bars, dialogs, menus), by name.
QStringList openPopups(UiApp &app) {
    QStringList open;
    for (QObject *object : app.window->findChildren<QObject *>()) {
        // A tooltip follows the pointer's last click; it covers no control for long.
        if (object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip") &&
            object->property("visible").toBool()) {
            open << object->objectName();
        }
    }
    return open;
}

// Whether the start-up check's download waits for the app's exit, within 15 s: its record is
// kept, and the app has been told.
bool downloadReady(UiApp &app) {
    const bool kept = QTest::qWaitFor(
        [&app] { return !await(app.prefs->getString(u"vesk.update.ready"_s)).value_or(QString()).isEmpty(); },
        15000);
    return kept && QTest::qWaitFor([&app] { return app.updates->ready(); }, 1000);
}

bool appsPageOpen(UiApp &app) {
    app.click(u"veskAppsButton"_s);
    return QTest::qWaitFor(
        [&] {
            return app.topPage() && app.topPage()->objectName() == u"veskAppsPage" && app.pageStill() &&
                   app.find(u"veskCheckAgain"_s);
        },
        15000);
}
} // namespace

class TestAppsPage : public QObject {
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;

    QString profileFile() const { return m_home.filePath(u"VESK/profile.json"_s); }
    // The app's family link against the demo service, with an installation of its own that this
    // app may update, so that nothing would ever be copied over the test's folder.
    UiFamily here() const {
        return {.service = m_service.base(), .exe = m_tmp.filePath(u"install/vu_viduraze"_s)};
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
        qunsetenv("APPDATA");
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        // Downloads land in this test's own temporary folder.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void init() {
        appLang().setValue(u"en"_s);
        QDir().mkpath(m_tmp.filePath(u"install"_s));
        QFile::remove(profileFile());
    }

    // The start-up check finds the demo's newer build: the badge counts it and the tooltip
    // says so; with nothing to update the badge goes and the tooltip is the plain title. The
    // download, once checked, waits for the app's exit and is offered for a restart.
    // The start-up check finds the demo's newer build: the badge counts it and the tooltip says
    // so; with nothing to update the badge goes and the tooltip is the plain title.
    void buttonBadgeAndTooltip() {
        // No installation of its own to update (the fixture's folder does not exist): nothing is
        // downloaded, the offer stays an offer.
        UiApp app(m_service.base(), kToken, {}, nullptr, {.service = m_service.base()});
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        QTRY_COMPARE_WITH_TIMEOUT(app.read(u"veskAppsButton"_s, "tip").toString(),
                                  u"VESK apps · Update available"_s, 15000);
        QObject *badge = app.window->findChild<QObject *>(u"veskAppsBadge"_s);
        QVERIFY(badge);
        QVERIFY(badge->property("visible").toBool());

        app.updates->setCount(0);
        QTRY_COMPARE(app.read(u"veskAppsButton"_s, "tip").toString(), u"VESK apps"_s);
        QVERIFY(!badge->property("visible").toBool());
    }

    // Once the download waits for the app's exit nothing covers any page: the badge and its
    // tooltip say it, and the family apps page says it in a line of its own, in the learner's
    // language as it changes, with "Restart now" and a close button that closes it for the run.
    void readyLineCoversNothing() {
        UiApp app(m_service.base(), kToken, {}, nullptr, here());
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        const bool ready = downloadReady(app);
        app.frame();
        QCOMPARE(openPopups(app), QStringList());
        QVERIFY(ready);
        QVERIFY(app.read(u"veskAppsBadge"_s, "visible").toBool());
        QCOMPARE(app.read(u"veskAppsButton"_s, "tip").toString(),
                 u"VESK apps · Update downloaded — it installs when you close the app."_s);

        appLang().setValue(u"hi"_s);
        QTRY_COMPARE(app.read(u"veskAppsButton"_s, "tip").toString(),
                     u"VESK ऐप्स · अपडेट डाउनलोड हो गया — ऐप बंद करने पर यह इंस्टॉल हो जाएगा।"_s);
        QVERIFY(appsPageOpen(app));
        QCOMPARE(openPopups(app), QStringList());
        QQuickItem *line = shown(app, u"veskReadyLine"_s);
        QVERIFY(line);
        QCOMPARE(shown(app, u"veskReadyText"_s)->property("text").toString(),
                 u"अपडेट डाउनलोड हो गया — ऐप बंद करने पर यह इंस्टॉल हो जाएगा।"_s);
        QCOMPARE(shown(app, u"veskRestartNow"_s)->property("text").toString(), u"अभी फिर से शुरू करें"_s);
        QCOMPARE(shown(app, u"veskReadyClose"_s)->property("tip").toString(), u"बंद करें"_s);
        // In the page's own space: above the first card, overlapping none.
        QQuickItem *card = shown(app, u"veskConnectCard"_s);
        QVERIFY(line->mapToScene(QPointF(0, line->height())).y() <= card->mapToScene(QPointF(0, 0)).y());

        // The control at the bottom centre of the page takes its click: nothing lies over it.
        appLang().setValue(u"en"_s);
        QQuickItem *list = app.find(u"veskAppsList"_s);
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        app.frame();
        QTest::mouseClick(app.window, Qt::LeftButton, {},
                          QPoint(app.window->width() / 2, app.window->height() - 40));
        QTRY_COMPARE(app.launcher.opened.size(), 1);
        QVERIFY2(app.launcher.opened.first().contains(u"/static/"_s),
                 qPrintable(app.launcher.opened.first()));

        // Closed, it stays closed for the run: the page opened again shows no line.
        list->setProperty("contentY", 0);
        app.click(shown(app, u"veskReadyClose"_s));
        QTRY_VERIFY(!shown(app, u"veskReadyLine"_s));
        app.click(u"backButton"_s);
        QTRY_VERIFY(app.topPage() && app.topPage()->objectName() == u"coursesScreen" && app.pageStill());
        QVERIFY(app.read(u"veskAppsBadge"_s, "visible").toBool());
        QVERIFY(appsPageOpen(app));
        QVERIFY(!shown(app, u"veskReadyLine"_s));
    }

    // "Restart now" on the line, and "Update" once its dialog says the app will restart: the
    // work an open screen holds is saved, then the app restarts (the install is started by a
    // stand-in program). Cancel restarts nothing.
    void restartSavesOpenWorkFirst_data() {
        QTest::addColumn<bool>("fromLine");
        QTest::newRow("Restart now") << true;
        QTest::newRow("Update") << false;
    }
    void restartSavesOpenWorkFirst() {
        QFETCH(bool, fromLine);
        QStringList events;
        UiFamily family = here();
        family.exit = [&events] { events << u"exit"_s; };
        UiApp app(m_service.base(), kToken, {}, nullptr, family);
        // The install's program: it starts, and ends at once.
        QFile::remove(m_tmp.filePath(u"install/vu_viduraze"_s));
        QVERIFY(
            QFile::copy(QStandardPaths::findExecutable(u"true"_s), m_tmp.filePath(u"install/vu_viduraze"_s)));
        QObject screen;
        app.state->openWork()->hold(&screen, [&events]() -> QCoro::Task<> {
            events << u"saving"_s;
            co_await QCoro::sleepFor(std::chrono::milliseconds(400));
            events << u"saved"_s;
        });
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        QVERIFY(downloadReady(app));
        QVERIFY(appsPageOpen(app));

        if (fromLine) {
            app.click(shown(app, u"veskRestartNow"_s));
        } else {
            app.click(shown(app, u"veskUpdateButton"_s));
            QObject *dialog = app.window->findChild<QObject *>(u"veskRestartDialog"_s);
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("opened").toBool());
            QCOMPARE(
                app.read(u"veskRestartQuestion"_s, "text").toString(),
                u"The app will close and restart to install the update. Your open work is saved first."_s);
            app.click(u"veskRestartCancel"_s);
            QTRY_VERIFY(!app.window->findChild<QObject *>(u"veskRestartDialog"_s));
            QTest::qWait(200);
            QCOMPARE(events, QStringList());
            app.click(shown(app, u"veskUpdateButton"_s));
            QTRY_VERIFY(app.find(u"veskRestartConfirm"_s));
            app.click(u"veskRestartConfirm"_s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{u"saving"_s, u"saved"_s, u"exit"_s}), 15000);
        app.state->openWork()->release(&screen);
        QFile::remove(m_tmp.filePath(u"install/vu_viduraze"_s));
    }

    void pageFromTheAppBar() {
        UiFamily family = here();
        family.shareLearner = true;
        UiApp app(m_service.base(), kToken, {}, nullptr, family);
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        QTRY_VERIFY_WITH_TIMEOUT(!app.learning->name().isEmpty(), 15000);
        // Opened as a learner does, with the pointer resting on the button long enough for its
        // tip: the tip does not come along onto the page, not even half faded.
        const auto tipShown = [&] {
            for (QObject *o : app.engine.findChildren<QObject *>()) {
                if (o->inherits("QQuickToolTip") && o->property("visible").toBool()) {
                    return true;
                }
            }
            return false;
        };
        QQuickItem *appsButton = app.find(u"veskAppsButton"_s);
        QVERIFY(appsButton);
        QTest::mouseMove(
            app.window,
            appsButton->mapToScene({appsButton->width() / 2, appsButton->height() / 2}).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(tipShown(), 3000);
        app.click(u"veskAppsButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.topPage() && app.topPage()->objectName() == u"veskAppsPage" && app.pageStill(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"veskConnectButton"_s) && app.find(u"veskCheckAgain"_s), 15000);
        QVERIFY(!tipShown());

        // The learner's name from this app, shared into the profile file.
        const QList<QQuickItem *> chips = shownItems(app.window->contentItem(), u"veskProfileChip"_s);
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first()->property("text").toString(), u"Name: Asha Verma"_s);
        app.click(u"veskConnectButton"_s);
        QTRY_COMPARE(app.snackText(), u"Connected — your other VESK apps now have these details."_s);
        QCOMPARE(openPopups(app), QStringList{u"snackBar"_s}); // what "nothing covers" is measured by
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
    }

    // "Update" on an offer whose download fails: the dialog goes and the snack bar says so.
    void updateThatCannotDownload() {
        // This app's offer and a sibling: a registry of one app alone is refused.
        ScriptedServer registry;
        const QByteArray zip = QUrl(registry.base()).resolved(QUrl(u"/learning-new.zip"_s)).toEncoded();
        registry.reply(
            "/static/vesk-apps.json", 200,
            R"({"apps":[{"id":"learning","name":"Vu Viduraze","emoji":"🎓","scheme":"l","package":"p","web":"learning-app",")" +
                veskPlatform().toLatin1() + R"(":{"build":)" + QByteArray::number(appBuild + 60) +
                R"(,"zip":")" + zip +
                R"(","size":10,"sha256":"00","sig":"AA=="}},)"
                R"({"id":"bolo","name":"Vesk Bolo","emoji":"🗣️","scheme":"b","package":"q","web":"bolo-app"}]})");
        registry.reply("/learning-new.zip", 404, "");
        UiFamily family = here();
        family.service = registry.base();
        UiApp app(m_service.base(), kToken, {}, nullptr, family);
        QVERIFY(app.shown());
        QVERIFY(buttonReady(app));
        app.click(u"veskAppsButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(app, u"veskUpdateButton"_s) && app.pageStill(), 15000);
        app.click(shown(app, u"veskUpdateButton"_s));
        QTRY_VERIFY(app.find(u"veskRestartConfirm"_s));
        app.click(u"veskRestartConfirm"_s);

        // The dialog belongs to the page, which the stack made; it goes when the download has.
        QObject *page = app.topPage();
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), u"Could not download — check your internet connection."_s,
                                  10000);
        QTRY_VERIFY(!page->findChild<QObject *>(u"veskUpdateDialog"_s));
        QVERIFY(!app.updates->running());
    }
};

QTEST_MAIN(TestAppsPage)
#include "tst_apps_page.moc"
