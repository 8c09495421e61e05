// The home shell in a real window: its faces, the sign-out dialog, the language menu and
// the theme toggle.

#include "demo_service.h"
#include "i18n/i18n.h"
#include "scripted_server.h"
#include "store/saved_language.h"
#include "ui_fixture.h"
#include "views/hud/hud_backdrop.h"

#include <QCoroTimer>
#include <QFile>
#include <QStandardPaths>

namespace {
// Short-circuits when the window never showed; otherwise polls for up to 10 seconds, because the
// frame may appear some time after the window does.
bool signedInFrameShown(UiApp &app) {
    return app.shown() && QTest::qWaitFor([&] { return app.find(u"signedInFrame"_s) != nullptr; }, 10000);
}

// A saved sign-in with `pending` finished lessons not yet sent, on a service that cannot be
// reached: the learner stays signed in (offline) and the queue stays as it is.
std::unique_ptr<UiApp> signedIn(int pending) {
    const QString base = u"http://127.0.0.1:"_s + QString::number(closedPort());
    return std::make_unique<UiApp>(base, u"token"_s, [pending](Preferences &prefs) {
        QStringList ids;
        // The ids start at 101: `pending` 3 queues 101, 102 and 103, and 0 writes an empty list.
        for (int i = 1; i <= pending; ++i) {
            ids << QString::number(100 + i);
        }
        prefs.writeStringList(u"lr.pending"_s, ids);
        prefs.writeString(u"lr.store"_s, uR"({"slug":"tavrino","name":"Tavrino"})"_s);
        prefs.writeString(u"lr.c.courses"_s, u"{}"_s);
    });
}

// Looks the dialog up afresh on each call and gives null when the window has none, so callers hold
// no pointer across its closing.
QObject *dialog(UiApp &app) {
    return app.window->findChild<QObject *>(u"signOutDialog"_s);
}
// `opened` turns true only once the enter transition is over, so a click that follows does not
// land on a dialog still moving in.
bool dialogOpen(UiApp &app) {
    return dialog(app) && dialog(app)->property("opened").toBool();
}
// Counts as gone both when the object has been destroyed and when it still exists but is hidden;
// gives up after 2 seconds.
bool dialogGone(UiApp &app) {
    return QTest::qWaitFor([&] { return !dialog(app) || !dialog(app)->property("visible").toBool(); }, 2000);
}

// Collects the visible check marks from every `langMenu` under the window. Hidden ones are left
// out, so a size of 1 means exactly one language is marked on screen.
QList<QQuickItem *> menuChecks(UiApp &app) {
    QList<QQuickItem *> shown;
    for (QObject *menu : app.window->findChildren<QObject *>(u"langMenu"_s)) {
        for (QQuickItem *check : menu->findChildren<QQuickItem *>(u"check"_s)) {
            if (check->isVisible()) {
                shown << check;
            }
        }
    }
    return shown;
}
} // namespace

class TestHomeShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the chosen language for the whole run, apart from each app's own preferences. Declared
    // after `m_dir`, so it is destroyed before the directory its database file lies in is removed.
    std::unique_ptr<Preferences> m_langPrefs;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // A small catalogue of its own, in which even the title changes with the language.
        UiApp::loadCatalogue = false;
        const QString path = m_dir.filePath(u"i18n.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"hi":{"Vu Viduraze":"वु विदुराज़े","Toggle theme":"थीम बदलें","Sign out":"साइन आउट"}})");
        // Closing flushes the text to disk; `initI18n` below reads the same path and could
        // otherwise find the catalogue incomplete.
        file.close();
        m_langPrefs = std::make_unique<Preferences>(m_dir.filePath(u"lang.sqlite"_s));
        await(initI18n(m_langPrefs.get(), path));
    }
    // Runs after each test function and each data row. The language outlives a single `UiApp`, so
    // without this reset a test that ends in Hindi would break the English texts the next one
    // expects.
    void cleanup() { await(setLang(u"en"_s, m_langPrefs.get())); }

    void restoringThenSignInThenSignedIn() {
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base());
        QVERIFY(app.shown());
        QTRY_VERIFY(app.find(u"loginField"_s));
        QVERIFY(app.find(u"langButton"_s)); // the language can be chosen before signing in
        app.type(u"loginField"_s, u"asha@tavrino.in"_s);
        app.type(u"passwordField"_s, u"tavrino123"_s);
        app.click(u"signInButton"_s);
        QVERIFY(signedInFrameShown(app));
        for (const char *name : {"langButton", "themeButton", "signOutButton"}) {
            QVERIFY2(app.find(QString::fromLatin1(name)), name);
        }
        QCOMPARE(app.read(u"themeButton"_s, "tip").toString(), u"Toggle theme"_s);
        QCOMPARE(app.read(u"signOutButton"_s, "tip").toString(), u"Sign out"_s);
    }

    // The rows cover the plural, the singular and the empty queue, where the text speaks of saved
    // courses instead of lessons.
    void signOutDialogText_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("text");
        QTest::newRow("three unsent") << 3 << u"Not sent yet, and lost if you sign out: 3 lessons."_s;
        QTest::newRow("one unsent") << 1 << u"Not sent yet, and lost if you sign out: 1 lesson."_s;
        QTest::newRow("none unsent") << 0 << u"Courses saved for offline are removed from this device."_s;
    }
    void signOutDialogText() {
        QFETCH(int, pending);
        QFETCH(QString, text);
        auto app = signedIn(pending);
        QVERIFY(signedInFrameShown(*app));
        app->click(u"signOutButton"_s);
        QTRY_VERIFY(dialogOpen(*app));
        QCOMPARE(dialog(*app)->property("title").toString(), u"Sign out?"_s);
        QCOMPARE(app->read(u"signOutText"_s, "text").toString(), text);
        QCOMPARE(app->read(u"backButton"_s, "text").toString(), u"Back"_s);
        QCOMPARE(app->read(u"confirmSignOutButton"_s, "text").toString(), u"Sign out"_s);
    }

    // Every way out of the dialog but "Sign out" keeps the learner signed in.
    void dismissingKeepsTheLearnerSignedIn_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("press outside") << u"outside"_s;
        QTest::newRow("back") << u"back"_s;
    }
    void dismissingKeepsTheLearnerSignedIn() {
        QFETCH(QString, how);
        auto app = signedIn(2);
        QVERIFY(signedInFrameShown(*app));
        app->click(u"signOutButton"_s);
        QTRY_VERIFY(dialogOpen(*app));
        if (how == u"escape") {
            app->key(Qt::Key_Escape);
        } else if (how == u"outside") {
            // Presses 5 pixels in from the left and bottom edges: in a window 700 high that is (5,
            // 695), away from the dialog.
            QTest::mouseClick(app->window, Qt::LeftButton, {}, QPoint(5, app->window->height() - 5));
        } else {
            app->click(u"backButton"_s);
        }
        QVERIFY(dialogGone(*app));
        // Lets the event loop run on, so that a sign-out started by the dismissal would have time
        // to show in the checks below.
        QTest::qWait(100);
        QVERIFY(app->learning->signedIn());
        // Both queued lessons must still be there: being signed in alone would not prove that
        // nothing was dropped.
        QCOMPARE(app->learning->outbox().doneCount(), 2);
        QVERIFY(app->find(u"signedInFrame"_s));
    }

    void confirmingSignsOutToTheSignInScreen() {
        auto app = signedIn(2);
        QVERIFY(signedInFrameShown(*app));
        app->click(u"signOutButton"_s);
        QTRY_VERIFY(dialogOpen(*app));
        app->click(u"confirmSignOutButton"_s);
        QTRY_VERIFY(app->find(u"loginField"_s));
        QVERIFY(!app->learning->signedIn());
        QCOMPARE(app->learning->outbox().doneCount(), 0);
        // Of the three keys `signedIn` wrote, the queue and the saved courses are erased and only
        // the store stays.
        QCOMPARE(app->prefs->allKeys(), QStringList({u"lr.store"_s}));
    }

    void languageMenuMarksOneLanguageAndRebuildsEveryText() {
        auto app = signedIn(0);
        QVERIFY(signedInFrameShown(*app));
        QCOMPARE(app->window->title(), u"Vu Viduraze"_s);
        app->click(u"langButton"_s);
        QTRY_VERIFY(app->find(u"lang_hi"_s));
        QCOMPARE(menuChecks(*app).size(), 1);
        // The check mark sits three levels below the menu entry, whose object name tells the
        // language. A change in the entry's nesting has to be followed here.
        QCOMPARE(menuChecks(*app).first()->parentItem()->parentItem()->parentItem()->objectName(),
                 u"lang_en"_s);

        app->click(u"lang_hi"_s);
        // The language changes asynchronously, hence the wait. The texts below are compared
        // without one, so they must already be new when `appLang` reports the change.
        QTRY_COMPARE(appLang().value(), u"hi"_s);
        // The window title and the texts on screen change at once.
        QCOMPARE(app->window->title(), u"वु विदुराज़े"_s);
        QCOMPARE(app->read(u"themeButton"_s, "tip").toString(), u"थीम बदलें"_s);
        QCOMPARE(app->read(u"signOutButton"_s, "tip").toString(), u"साइन आउट"_s);

        // Choosing the marked language again changes nothing.
        QTRY_VERIFY(!app->find(u"lang_hi"_s));
        app->click(u"langButton"_s);
        QTRY_VERIFY(app->find(u"lang_hi"_s));
        QCOMPARE(menuChecks(*app).size(), 1);
        QCOMPARE(menuChecks(*app).first()->parentItem()->parentItem()->parentItem()->objectName(),
                 u"lang_hi"_s);
        app->click(u"lang_hi"_s);
        QTest::qWait(100);
        QCOMPARE(appLang().value(), u"hi"_s);
        QCOMPARE(app->window->title(), u"वु विदुराज़े"_s);
    }

    // dark → light → dark, each change cross-faded over 200 ms; the backdrop is drawn anew
    // once per change and not when other texts change.
    void themeToggleCrossFades() {
        auto app = signedIn(0);
        QVERIFY(signedInFrameShown(*app));
        auto *backdrop = app->window->findChild<HudBackdrop *>();
        QVERIFY(backdrop);
        // Draws a frame first, so the backdrop's initial painting is not counted in the loop
        // below.
        QVERIFY(app->frame());
        QCOMPARE(app->window->color(), QColor(0x070A12));
        QObject *fade = app->window->findChild<QObject *>(u"themeFade"_s);
        QVERIFY(fade);

        // Paired by index with `modes`: the first click gives the light page colour, the second
        // returns to the dark one.
        const QColor pages[] = {QColor(0xF3F5FB), QColor(0x070A12)};
        const AppState::ThemeMode modes[] = {AppState::Light, AppState::Dark};
        for (int i = 0; i < 2; ++i) {
            const int before = backdrop->repaints();
            QElapsedTimer clock;
            app->click(u"themeButton"_s);
            // The clock starts after the click has been delivered, so it can read slightly less
            // than the full fade; the check below accepts 190 ms for the 200.
            clock.start();
            QCOMPARE(app->state->themeMode(), modes[i]);
            // The old look lies over the new one and fades out.
            QTRY_VERIFY(fade->property("visible").toBool());
            QCOMPARE(app->window->color(), pages[i]);
            // Still above half, so the old look is caught early in its fade while the window
            // already has the new colour.
            QVERIFY(fade->property("opacity").toReal() > 0.5);
            QTRY_VERIFY(!fade->property("visible").toBool());
            QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(app->frame());
            QCOMPARE(backdrop->repaints(), before + 1);
        }

        const int before = backdrop->repaints();
        await(setLang(u"hi"_s, m_langPrefs.get()));
        // Two frames, so that a repaint put off to the next frame would be counted too.
        QVERIFY(app->frame());
        QVERIFY(app->frame());
        QCOMPARE(backdrop->repaints(), before);
    }

    // Closing the window saves what an open screen holds before the window goes; it waits for
    // a save that takes a while rather than dropping it.
    void closingSavesOpenWorkFirst() {
        auto app = signedIn(0);
        QVERIFY(signedInFrameShown(*app));
        QObject owner;
        bool started = false;
        bool saved = false;
        // The task writes to this function's locals by reference after its 300 ms sleep, so the
        // test must not return before `saved` is set.
        app->state->openWork()->hold(&owner, [&]() -> QCoro::Task<> {
            started = true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            saved = true;
        });
        // The result is deliberately ignored: the window stays open while the save runs, so
        // `close` may report a refusal here.
        QVERIFY(app->window->close() || true);
        QVERIFY(started);
        // Shows that `close` came back without blocking for the save, which goes on in the event
        // loop.
        QVERIFY(!saved);
        QVERIFY(app->window->isVisible());
        // Waits in this order because the window may go only after the save has ended.
        QTRY_VERIFY(saved);
        QTRY_VERIFY(!app->window->isVisible());
    }
};

QTEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
