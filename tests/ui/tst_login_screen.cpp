// The sign-in screen in a real window against the demo service and scripted servers.

#include "demo_service.h"
#include "scripted_server.h"
#include "sharing/links.h"
#include "ui_fixture.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
// Drives the sign-in screen through object names: a test builds its own UiApp, types and clicks,
// then compares item properties, the learning state, the requests a server recorded or the links
// the launcher recorded. One demo service, started before the first test, gives real answers;
// tests that count requests or need a fixed refusal script their own server before the app starts.
// Every test calls signInShown first, since the fields exist only once that screen is up. Work
// that finishes later is awaited with qWaitFor or the QTRY macros, which keep the event loop
// running, while a plain QCOMPARE demands that the state is already there.
const QString kEnterBoth = u"Enter your email or phone and your password."_s;

QString text(UiApp &app, const QString &name) {
    return app.read(name, "text").toString();
}

// Returns false after ten seconds instead of failing by itself, so the caller has to wrap it in
// QVERIFY.
bool signedInFrameShown(UiApp &app) {
    return QTest::qWaitFor([&] { return app.find(u"signedInFrame"_s) != nullptr; }, 10000);
}

// Waits for the store's restore and the sign-in screen.
bool signInShown(UiApp &app) {
    // The order matters: the field is looked for only after shown() has succeeded, and it then has
    // five seconds of its own to appear.
    return app.shown() && QTest::qWaitFor([&] { return app.find(u"loginField"_s) != nullptr; }, 5000);
}
} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        // Test mode moves the standard paths to separate test locations, so it must be on before
        // the first app is built, or the tests could touch the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        // A failure here makes Qt Test skip all the test functions, so they can rely on a running
        // service.
        QVERIFY(m_service.start());
    }

    void signsInWithEnterInThePasswordField() {
        UiApp app(m_service.base());
        QVERIFY(signInShown(app));
        QVERIFY(!app.find(u"storeField"_s)); // the default store hides the store field
        app.type(u"loginField"_s, u"asha@tavrino.in"_s);
        app.type(u"passwordField"_s, u"tavrino123"_s);
        app.key(Qt::Key_Return);
        QVERIFY(signedInFrameShown(app));
        QVERIFY(app.learning->signedIn());
        QCOMPARE(app.learning->storeSlug(), u"tavrino"_s);
    }

    void refusalShowsTheServiceTextAfterTheBusyState() {
        UiApp app(m_service.base());
        QVERIFY(signInShown(app));
        app.type(u"loginField"_s, u"asha@tavrino.in"_s);
        app.type(u"passwordField"_s, u"wrong"_s);
        app.click(u"signInButton"_s);
        // Busy at once: the button is disabled and shows the spinner in place of its icon.
        QCOMPARE(app.read(u"signInButton"_s, "enabled").toBool(), false);
        // Read once and not with QTRY, so a busy state that came only some time after the click
        // fails here.
        QCOMPARE(app.read(u"signInButton"_s, "busy").toBool(), true);
        QVERIFY(!app.find(u"errorLine"_s));
        QTRY_VERIFY(app.find(u"errorLine"_s));
        QCOMPARE(text(app, u"errorLine"_s), u"Wrong login or password."_s);
        // Not retried either: the button must be usable again by the time the error line can be
        // found.
        QCOMPARE(app.read(u"signInButton"_s, "enabled").toBool(), true);
        QCOMPARE(app.read(u"signInButton"_s, "busy").toBool(), false);
        QVERIFY(!app.learning->signedIn());
    }

    void stoppedServiceShowsTheNetworkMessageWithItsReason() {
        // A service of its own, because this test stops it and the tests that follow still need
        // the shared one.
        DemoService service;
        QVERIFY(service.start());
        UiApp app(service.base());
        QVERIFY(signInShown(app));
        // Stopped only after the screen is up, so that it is the sign-in that meets the missing
        // server and not the start of the app.
        service.stop();
        app.type(u"loginField"_s, u"asha@tavrino.in"_s);
        app.type(u"passwordField"_s, u"tavrino123"_s);
        app.click(u"signInButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"errorLine"_s), 10000);
        const QStringList lines = text(app, u"errorLine"_s).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u"Could not reach the server. Check your internet connection."_s);
        // The reason comes from the session itself, as its wording may differ between systems.
        // With no reason the expected line would be "(?)".
        QCOMPARE(lines[1], u'(' + app.learning->session().netReason().value_or(u"?"_s) + u')');
        // An empty reason would make both sides "()", which the comparison above accepts; at two
        // characters it fails here.
        QVERIFY(lines[1].size() > 2);
    }

    // Refused on the device: nothing is sent. A password of spaces is a password.
    void localCheck_data() {
        // Column names and types must match the QFETCH lines in localCheck, which runs once for
        // each row.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("login of spaces") << u"   "_s << u"secret"_s << false;
        QTest::newRow("no password") << u"asha@tavrino.in"_s << QString() << false;
        QTest::newRow("password of spaces") << u"asha@tavrino.in"_s << u"   "_s << true;
    }
    void localCheck() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        ScriptedServer server;
        // The scripted refusal differs from the local message, so the text in the error line tells
        // whether the app or the server refused.
        server.reply("/api/v1/learning/login", 400, R"({"error":"Nope."})");
        UiApp app(server.base());
        QVERIFY(signInShown(app));
        app.type(u"loginField"_s, login);
        app.type(u"passwordField"_s, password);
        app.click(u"signInButton"_s);
        if (!sent) {
            // Compared without a wait: a local refusal needs no reply, so its message must be
            // there right after the click.
            QCOMPARE(text(app, u"errorLine"_s), kEnterBoth);
            // Gives a request sent by mistake time to arrive; an empty list checked at once would
            // prove little.
            QTest::qWait(100);
            QVERIFY(server.requests().isEmpty());
            return;
        }
        // Waiting for the request also guards the next line, since first() must not be called on
        // an empty list.
        QTRY_COMPARE(server.requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
        // The three spaces must arrive as typed, neither trimmed nor taken for a missing password.
        QCOMPARE(body.value(u"password").toString(), password);
        QTRY_COMPARE(text(app, u"errorLine"_s), u"Nope."_s);
    }

    // After a sign-out from another store the field is shown with that store; the links and
    // the sign-in follow the field only while it is shown.
    void storeFieldAndItsLinks() {
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 400, R"({"error":"Nope."})");
        UiApp app(server.base(), std::nullopt, [](Preferences &prefs) {
            // A stored store other than the default is what makes the field appear, already filled
            // with its slug.
            prefs.writeString(u"lr.store"_s, uR"({"slug":"kalpa","name":"Kalpa"})"_s);
        });
        QVERIFY(signInShown(app));
        QVERIFY(app.find(u"storeField"_s));
        QCOMPARE(text(app, u"storeField"_s), u"kalpa"_s);
        QCOMPARE(text(app, u"storeSwitch"_s), u"Use the main course store"_s);

        const QString base = server.base();
        // Clears the launcher's record, presses both links and returns the two addresses in the
        // order of the clicks. If two have not arrived within two seconds it returns an empty
        // list, so the comparison fails instead of passing on a partial or older record.
        auto links = [&] {
            app.launcher.opened.clear();
            app.click(u"forgotButton"_s);
            app.click(u"coursesButton"_s);
            return QTest::qWaitFor([&] { return app.launcher.opened.size() == 2; }, 2000)
                       ? app.launcher.opened
                       : QStringList();
        };
        QCOMPARE(links(), QStringList({base + u"/store/kalpa/forgot-password"_s,
                                       base + u"/store/kalpa/prospectus"_s}));

        QQuickItem *field = app.find(u"storeField"_s);
        // Sets the whole text at once, replacing "kalpa". For a field of only spaces the
        // comparison expects the password link to use "tavrino" and the courses link to have
        // nothing between its slashes.
        field->setProperty("text", u"  "_s);
        QCOMPARE(links(),
                 QStringList({base + u"/store/tavrino/forgot-password"_s, base + u"/store//prospectus"_s}));

        // The spaces around the slug mark this exact text, so the last check can tell a kept field
        // from one refilled with the stored "kalpa".
        field->setProperty("text", u" kalpa "_s);
        app.click(u"storeSwitch"_s);
        QVERIFY(!app.find(u"storeField"_s));
        QCOMPARE(text(app, u"storeSwitch"_s), u"My course is from another store"_s);
        QCOMPARE(links(), QStringList({base + u"/store/tavrino/forgot-password"_s,
                                       base + u"/store/tavrino/prospectus"_s}));

        // The hidden field keeps its text, and the sign-in goes to the default store.
        app.type(u"loginField"_s, u"asha"_s);
        app.type(u"passwordField"_s, u"pw"_s);
        app.click(u"signInButton"_s);
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(server.requests().first().body).object().value(u"store").toString(),
                 u"tavrino"_s);
        // The scripted 400 kept the app on the sign-in screen, so the switch is still there to
        // bring the field back.
        app.click(u"storeSwitch"_s);
        QCOMPARE(text(app, u"storeField"_s), u" kalpa "_s);
    }

    void linkThatCannotOpenShowsTheSnackBar() {
        UiApp app(m_service.base());
        QVERIFY(signInShown(app));
        // The launcher still records the address but reports failure, hence the one entry counted
        // below. That count is the baseline for the next step, where it must not grow.
        app.launcher.accept = false;
        app.click(u"forgotButton"_s);
        QTRY_VERIFY(app.read(u"snackBar"_s, "visible").toBool());
        QCOMPARE(app.read(u"snackBar"_s, "text").toString(), u"Could not open the link."_s);
        QCOMPARE(app.launcher.opened.size(), 1);

        // Not an address at all: the launcher is not asked.
        app.find<QObject>(u"snackBar"_s)->setProperty("text", QString());
        // The message was cleared first, so finding it again shows that this call set it. Awaiting
        // the task means that no retry is needed.
        await(app.state->links()->openLink(app.find(u"loginField"_s), u"not a uri"_s));
        QCOMPARE(app.read(u"snackBar"_s, "text").toString(), u"Could not open the link."_s);
        QCOMPARE(app.launcher.opened.size(), 1);

        // The asking view is gone by the time the launcher answers: nothing is shown.
        app.find<QObject>(u"snackBar"_s)->setProperty("text", QString());
        auto *gone = new QObject;
        // The delay leaves time to delete the view between the call and the answer. The launcher
        // still refuses, so with a living view the failure message would be due, and that gives
        // the empty text its meaning.
        app.launcher.answerAfter = std::chrono::milliseconds(20);
        auto task = app.state->links()->openLink(gone, u"https://example.invalid/"_s);
        delete gone;
        await(std::move(task));
        QCOMPARE(app.read(u"snackBar"_s, "text").toString(), QString());
    }

    void passwordEyeAndTabOrder() {
        UiApp app(m_service.base());
        QVERIFY(signInShown(app));
        QQuickItem *password = app.find(u"passwordField"_s);
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(app.read(u"obscureButton"_s, "tip").toString(), u"Show password"_s);
        app.click(u"obscureButton"_s);
        // 0 is TextInput.Normal, which shows the characters as typed.
        QCOMPARE(password->property("echoMode").toInt(), 0);
        QCOMPARE(app.read(u"obscureButton"_s, "tip").toString(), u"Hide password"_s);

        // Brings up the store field so that it takes part in the tab order, between the eye and
        // the sign-in button.
        app.click(u"storeSwitch"_s);
        app.find(u"loginField"_s)->forceActiveFocus();
        QStringList order;
        // Focus starts on the login field, so the first Tab must land on the password field and
        // seven presses reach the seven names listed below.
        for (int i = 0; i < 7; ++i) {
            app.key(Qt::Key_Tab);
            order << app.window->activeFocusItem()->objectName();
        }
        QCOMPARE(order,
                 QStringList({u"passwordField"_s, u"obscureButton"_s, u"storeField"_s, u"signInButton"_s,
                              u"forgotButton"_s, u"storeSwitch"_s, u"coursesButton"_s}));
    }

    // The eye says what it will do next, on its tip and to a screen reader: "Show password",
    // then "Hide password" once the password shows, and back. A press puts the tip away until
    // the pointer comes to the eye again, as desktop tips do.
    void eyeSaysWhatItWillDo() {
        UiApp app(m_service.base());
        QVERIFY(signInShown(app));
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QQuickItem *eye = app.find(u"obscureButton"_s);
        QVERIFY(eye);
        // Returns the texts of all visible tips, so comparing with a list of one also proves that
        // no second tip is showing.
        const auto tips = [&] {
            QStringList texts;
            // The shared tip of attached tooltips belongs to the engine.
            for (QObject *o : app.engine.findChildren<QObject *>()) {
                if (o->inherits("QQuickToolTip") && o->property("visible").toBool()) {
                    texts << o->property("text").toString();
                }
            }
            return texts;
        };
        // Reads the name a screen reader would get; without an accessible interface it is empty
        // and the comparisons fail.
        const auto spoken = [&] {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(eye);
            return a ? a->text(QAccessible::Name) : QString();
        };
        const QPoint centre = eye->mapToScene({eye->width() / 2, eye->height() / 2}).toPoint();
        QTest::mouseMove(app.window, centre);
        QTRY_COMPARE_WITH_TIMEOUT(tips(), QStringList{u"Show password"_s}, 5000);
        QCOMPARE(spoken(), u"Show password"_s);
        // Only for screenshots: puts text in the field so that the picture has a password to show,
        // then brings the pointer back to the eye.
        if (const QString dir = qEnvironmentVariable("VU_SHOTS_DIR"); !dir.isEmpty()) {
            app.type(u"passwordField"_s, u"tavrino123"_s);
            QTest::mouseMove(app.window, centre);
        }
        QTest::mouseClick(app.window, Qt::LeftButton, {}, centre);
        QCOMPARE(app.find(u"passwordField"_s)->property("echoMode").toInt(), 0);
        // The pointer has not moved, so it is the press alone that must hide the tip.
        QTRY_COMPARE(tips(), QStringList());
        QCOMPARE(spoken(), u"Hide password"_s);
        // Leaving for the corner and coming back makes a new hover; without it the tip would stay
        // away after the press.
        QTest::mouseMove(app.window, QPoint(2, 2));
        QTest::mouseMove(app.window, centre);
        QTRY_COMPARE_WITH_TIMEOUT(tips(), QStringList{u"Hide password"_s}, 5000);
        QCOMPARE(spoken(), u"Hide password"_s);
        if (const QString dir = qEnvironmentVariable("VU_SHOTS_DIR"); !dir.isEmpty()) {
            // Lets the tip and other changes settle and a frame be drawn before the window is
            // grabbed.
            QTest::qWait(300);
            app.frame();
            app.window->grabWindow().save(dir + u"/login-password-shown.png"_s);
        }
        QTest::mouseClick(app.window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(app.window, QPoint(2, 2));
        QTest::mouseMove(app.window, centre);
        QTRY_COMPARE_WITH_TIMEOUT(tips(), QStringList{u"Show password"_s}, 5000);
        QCOMPARE(spoken(), u"Show password"_s);
    }
};

// Supplies main() for this test program. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
