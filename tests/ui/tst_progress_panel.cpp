// The progress panel on the course screen in the real app: a practice logged with the demo
// service and with the service gone, the goal changed both ways, the practice dialog closed
// without an answer, minutes that are not a whole number held back and Enter that saves, the
// legend that names the bars' shades in each theme, and a log the service refuses while the
// controls wait for it.

#include "demo_service.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;
const QString kQueued = u"Saved on this device — it will be sent when you are back online."_s;
const QString kNetwork = u"Could not reach the server. Check your internet connection."_s;

// Opens the course of that title from the catalogue; true once its progress panel shows.
bool openCourse(UiApp &app, const QString &title) {
    return app.clickCourseTile(title) &&
           QTest::qWaitFor([&] { return app.pageStill() && app.find(u"progressPanel"_s); }, 15000);
}

// The practice dialog on screen, opening, open or closing; null once none shows.
QObject *openDialog(UiApp &app) {
    for (QObject *dialog : app.window->findChildren<QObject *>(u"practiceDialog"_s)) {
        if (dialog->property("visible").toBool()) {
            return dialog;
        }
    }
    return nullptr;
}

// "I practised today", its fields filled in; the dialog left open.
bool fillDialog(UiApp &app, const QString &minutes, const QString &note) {
    app.click(u"logPracticeButton"_s);
    if (!QTest::qWaitFor([&] { return openDialog(app) && openDialog(app)->property("opened").toBool(); },
                         5000)) {
        return false;
    }
    // The minutes field has the focus as the dialog opens.
    if (!QTest::qWaitFor([&] { return app.read(u"minutesField"_s, "activeFocus").toBool(); }, 2000)) {
        return false;
    }
    for (QChar c : minutes) {
        QTest::keyClick(app.window, c.toLatin1());
    }
    app.type(u"noteField"_s, note);
    return true;
}

QString tile(UiApp &app, const char *name) {
    return app.read(QString::fromLatin1(name), "text").toString();
}

bool controlsEnabled(UiApp &app) {
    return app.read(u"logPracticeButton"_s, "enabled").toBool() && app.read(u"goalBox"_s, "enabled").toBool();
}

// Chooses `days` from the goal drop-down with the mouse.
bool chooseGoal(UiApp &app, int days) {
    app.click(u"goalBox"_s);
    auto *popup = app.find<QObject>(u"goalBox"_s)->property("popup").value<QObject *>();
    if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000)) {
        qWarning("the goal list did not open");
        return false;
    }
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    QQuickItem *entry = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, days - 1));
    if (!entry) {
        qWarning("no entry for %d days", days);
        return false;
    }
    app.click(entry);
    return true;
}

QJsonObject object(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// A scripted service with one course (id 5) whose outline carries a progress object.
void serveOneCourse(ScriptedServer &server,
                    const QByteArray &last14 = R"([{"day":"2025-03-07","active":true,"minutes":0}])") {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200,
                 R"({"courses":[{"id":5,"title":"Shop marketing","pct":0,"tier_label":"Growth"}]})");
    const QJsonObject outline{
        {u"course"_s, object(R"({"id":5,"title":"Shop marketing","pct":0,"done":0,"total":1})")},
        {u"sections"_s, QJsonArray{object(R"({"title":"Basics","lessons":[{"id":51,"title":"One"}]})")}},
        {u"progress"_s,
         object(R"({"streak":2,"best":3,"goal":4,"week_days":1,"practice_minutes":30,"last14":)" + last14 +
                "}")}};
    server.reply("/api/v1/learning/course/5", 200, QJsonDocument(outline).toJson());
}

int practiceRequests(const ScriptedServer &server) {
    int n = 0;
    for (const ScriptedServer::Request &r : server.requests()) {
        n += r.path.endsWith("/practice") || r.path.endsWith("/goal") ? 1 : 0;
    }
    return n;
}
} // namespace

class TestProgressPanel : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }
    void cleanup() {
        if (!m_service.running()) {
            QVERIFY(m_service.start());
        }
    }

    // Saved with the service there: "Practice logged" and the new minutes at once; then a new
    // goal chosen with the mouse shows in the week tile and stays selected.
    void loggedAndGoalChangedOnline() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        const int minutes = tile(app, "minutesTileValue").toInt();
        const QString days = tile(app, "weekTileValue").section(u'/', 0, 0);

        QVERIFY(fillDialog(app, u" 25 "_s, u"  role play  "_s));
        app.click(u"practiceSaveButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), u"Practice logged"_s, 10000);
        QCOMPARE(tile(app, "minutesTileValue").toInt(), minutes + 25);
        QTRY_VERIFY(!openDialog(app));
        QVERIFY(controlsEnabled(app));
        QVERIFY(!app.learning->hasPending());

        const int goal = app.read(u"goalBox"_s, "currentIndex").toInt() + 1;
        const int other = goal == 3 ? 6 : 3;
        QVERIFY(chooseGoal(app, other));
        QTRY_COMPARE_WITH_TIMEOUT(tile(app, "weekTileValue"), days + u'/' + QString::number(other), 10000);
        QCOMPARE(app.read(u"goalBox"_s, "currentIndex").toInt(), other - 1);
        QTRY_VERIFY(controlsEnabled(app));
    }

    // With the service gone: the log is queued on the device and the numbers stay until the
    // service answers again; a new goal is refused with the network text and the old one
    // stays selected.
    void offline() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, kSpokenEnglish));
        const QString minutes = tile(app, "minutesTileValue");
        const QString week = tile(app, "weekTileValue");
        const int goalIndex = app.read(u"goalBox"_s, "currentIndex").toInt();
        m_service.stop();

        QVERIFY(fillDialog(app, u"10"_s, u"scales"_s));
        app.click(u"practiceSaveButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), kQueued, 15000);
        QCOMPARE(tile(app, "minutesTileValue"), minutes);
        QVERIFY(app.learning->hasPending());
        QTRY_VERIFY(controlsEnabled(app));

        // By keyboard this time: Down on the drop-down chooses the next goal.
        QQuickItem *box = app.find(u"goalBox"_s);
        box->forceActiveFocus();
        app.key(goalIndex == 6 ? Qt::Key_Up : Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), kNetwork, 15000);
        QTRY_VERIFY(controlsEnabled(app));
        QCOMPARE(app.read(u"goalBox"_s, "currentIndex").toInt(), goalIndex);
        QCOMPARE(tile(app, "weekTileValue"), week);
    }

    // Cancel, Escape and a press outside the dialog close it with nothing sent and the
    // controls on; the tiles read the outline's progress as given.
    void closedWithoutAnAnswer() {
        ScriptedServer server;
        serveOneCourse(server);
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        QCOMPARE(tile(app, "streakTileValue"), u"2"_s);
        QCOMPARE(tile(app, "weekTileValue"), u"1/4"_s);
        QCOMPARE(tile(app, "minutesTileValue"), u"30"_s);
        QCOMPARE(app.read(u"goalBox"_s, "currentIndex").toInt(), 3);
        QCOMPARE(app.read(u"progressLegend"_s, "text").toString(),
                 u"Bright: practised · Dim: studied · Best streak: 3"_s);
        QVERIFY(!app.find(u"weekMetText"_s));

        const std::function<void()> ways[] = {
            [&] { app.click(u"practiceCancelButton"_s); },
            [&] { app.key(Qt::Key_Escape); },
            [&] {
                QTest::mouseClick(app.window, Qt::LeftButton, {},
                                  QPoint(app.window->width() - 8, app.window->height() - 8));
            },
        };
        for (int way = 0; way < 3; ++way) {
            QVERIFY(fillDialog(app, u"15"_s, u"x"_s));
            ways[way]();
            QTRY_VERIFY2(!openDialog(app), qPrintable(QString::number(way)));
            QVERIFY(controlsEnabled(app));
        }
        QTest::qWait(300);
        QCOMPARE(practiceRequests(server), 0);
        QVERIFY(!app.learning->hasPending());
        QCOMPARE(app.snackText(), QString());
    }

    // Minutes that are not a whole number: the field keeps them and says so, Save is off and
    // Enter does nothing; mended, Enter in either field saves. Escape still cancels.
    void minutesMustBeAWholeNumber() {
        ScriptedServer server;
        serveOneCourse(server);
        server.reply("/api/v1/learning/course/5/practice", 200,
                     R"({"progress":{"streak":3,"best":3,"goal":4,"week_days":2,"practice_minutes":42}})");
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));

        QVERIFY(fillDialog(app, u"abc"_s, u"scales"_s));
        QCOMPARE(app.read(u"minutesField"_s, "text").toString(), u"abc"_s);
        QVERIFY(app.find(u"minutesError"_s));
        QCOMPARE(app.read(u"minutesError"_s, "text").toString(),
                 u"Write the minutes as a whole number, like 20."_s);
        QVERIFY(!app.read(u"practiceSaveButton"_s, "enabled").toBool());
        app.key(Qt::Key_Return); // in the note field
        app.find(u"minutesField"_s)->forceActiveFocus();
        app.key(Qt::Key_Enter);
        QTest::qWait(300);
        QVERIFY(openDialog(app));
        QCOMPARE(practiceRequests(server), 0);

        // Mended: the line goes, and Enter in the minutes field saves.
        for (int i = 0; i < 3; ++i) {
            app.key(Qt::Key_Backspace);
        }
        QVERIFY(!app.read(u"practiceSaveButton"_s, "enabled").toBool()); // blank: nothing to log
        QVERIFY(!app.find(u"minutesError"_s));
        app.type(u"minutesField"_s, u"12"_s);
        QVERIFY(app.read(u"practiceSaveButton"_s, "enabled").toBool());
        app.key(Qt::Key_Return);
        QTRY_VERIFY(!openDialog(app));
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(), u"Practice logged"_s, 10000);
        QCOMPARE(practiceRequests(server), 1);
        for (const ScriptedServer::Request &r : server.requests()) {
            if (r.path.endsWith("/practice")) {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                QCOMPARE(body.value(u"minutes"_s).toInt(), 12);
                QCOMPARE(body.value(u"note"_s).toString(), u"scales"_s);
            }
        }

        // Enter in the note field saves too; Escape cancels with nothing sent.
        QVERIFY(fillDialog(app, u"5"_s, u"x"_s));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!openDialog(app));
        QVERIFY(fillDialog(app, u"5"_s, u"x"_s));
        app.key(Qt::Key_Return);
        QTRY_VERIFY(!openDialog(app));
        QTRY_COMPARE(practiceRequests(server), 2);
    }

    // The legend names the shades the bars have in the theme shown: on the dark theme the
    // practised day is the brighter bar, on the light theme the darker one.
    void legendFollowsTheTheme() {
        ScriptedServer server;
        serveOneCourse(server, R"([{"day":"2025-03-06","active":true,"practice":true,"minutes":20},
                                   {"day":"2025-03-07","active":true,"minutes":0}])");
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        QQuickItem *list = app.find(u"courseList"_s);
        QQuickItem *panel = app.find(u"progressPanel"_s);
        QVERIFY(list && panel);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        list->setProperty("contentY", panel->mapToItem(content, QPointF(0, 0)).y());
        const auto lightness = [&](int at) -> double {
            QQuickItem *bar = shownItems(panel, u"dayBar"_s).value(at);
            if (!bar) {
                return -1.0;
            }
            const QPointF centre = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2));
            const QImage shot = app.window->grabWindow();
            return QColor(shot.pixel(centre.toPoint())).lightnessF();
        };
        for (const bool dark : {true, false}) {
            app.state->setThemeMode(dark ? AppState::Dark : AppState::Light);
            QTest::qWait(600); // the theme's fade
            QVERIFY(app.frame());
            const double practised = lightness(0);
            const double studied = lightness(1);
            QVERIFY(practised >= 0 && studied >= 0);
            const QString legend = app.read(u"progressLegend"_s, "text").toString();
            if (practised > studied) {
                QVERIFY2(legend.startsWith(u"Bright: practised · Dim: studied"_s), qPrintable(legend));
            } else {
                QVERIFY2(legend.startsWith(u"Dark: practised · Light: studied"_s), qPrintable(legend));
            }
            QCOMPARE(practised > studied, dark);
        }
    }

    // While the service takes its time the practice button and the goal are off; its refusal
    // is shown as it was sent, and the numbers stay.
    void refusedWhileTheControlsWait() {
        ScriptedServer server;
        serveOneCourse(server);
        server.reply("/api/v1/learning/course/5/practice", 400,
                     R"({"error":"Please give the minutes as a whole number from 0 to 600."})");
        server.delay("/api/v1/learning/course/5/practice", 800);
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));

        QVERIFY(fillDialog(app, u"-3"_s, u"  scales  "_s));
        app.click(u"practiceSaveButton"_s);
        QTRY_VERIFY(!app.read(u"logPracticeButton"_s, "enabled").toBool());
        QVERIFY(!app.read(u"goalBox"_s, "enabled").toBool());
        QVERIFY(app.read(u"remindersButton"_s, "enabled").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(app.snackText(),
                                  u"Please give the minutes as a whole number from 0 to 600."_s, 10000);
        QVERIFY(controlsEnabled(app));
        QCOMPARE(tile(app, "minutesTileValue"), u"30"_s);

        // The negative number sent as typed, not clamped; the note trimmed.
        QCOMPARE(practiceRequests(server), 1);
        for (const ScriptedServer::Request &r : server.requests()) {
            if (r.path.endsWith("/practice")) {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                QCOMPARE(body.value(u"minutes"_s).toInt(), -3);
                QCOMPARE(body.value(u"note"_s).toString(), u"scales"_s);
                QCOMPARE(body.value(u"kind"_s).toString(), u"manual"_s);
            }
        }
        QVERIFY(!app.learning->hasPending());
    }

    // The bell opens the reminder sheet with the stored settings; closing it removes it.
    void bellOpensTheReminders() {
        ScriptedServer server;
        serveOneCourse(server);
        UiApp app(server.base(), u"token"_s, [](Preferences &prefs) {
            prefs.writeString(u"lr.reminders"_s, uR"({"study":true,"practice":false,"study_at":"06:15"})"_s);
        });
        QVERIFY(app.shown());
        QVERIFY(openCourse(app, u"Shop marketing"_s));
        app.click(u"remindersButton"_s);
        const auto sheet = [&] { return app.window->findChild<QObject *>(u"reminderSheet"_s); };
        QTRY_VERIFY_WITH_TIMEOUT(sheet() && sheet()->property("opened").toBool(), 5000);
        QCOMPARE(app.read(u"studyReminderTime"_s, "text").toString(), u"06:15"_s);
        QVERIFY(app.read(u"studyReminderSwitch"_s, "checked").toBool());
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!sheet());
        QVERIFY(app.find(u"progressPanel"_s));
    }
};

QTEST_MAIN(TestProgressPanel)
#include "tst_progress_panel.moc"
