// The reminder sheet over the app, with the reminders scheduled into a recording backend:
// what "Save" stores and schedules, what a dismissal leaves, the refused desktop's notice,
// the time picker worked by keys, and the reminders renewed when the app starts.

#include "recording_notifications.h"
#include "reminders/study_reminders.h"
#include "scripted_server.h"
#include "ui_fixture.h"
#include "utils/dates.h"

#include <QQmlComponent>

namespace {
const QString kStored = u"lr.reminders"_s;
} // namespace

class TestReminderSheet : public QObject {
    Q_OBJECT

    // The app on a service that is not there, its preference file seeded with `stored`, and the
    // sheet opened over it once it has read them, as the progress panel opens it. `desktop` sets up
    // the notifications the reminders schedule into.
    struct Scene {
        UiApp app;
        RecordingNotifications &notifications = app.notifications;
        QObject *sheet = nullptr;

        explicit Scene(const QString &stored = QString(),
                       std::function<void(RecordingNotifications &)> desktop = {})
            : app(u"http://127.0.0.1:%1"_s.arg(closedPort()), std::nullopt, [stored](Preferences &prefs) {
                  if (!stored.isEmpty()) {
                      prefs.writeString(kStored, stored);
                  }
              }) {
            // Before the start's renewal, which first reads the stored settings off the event loop.
            app.now = [] { return QDateTime(QDate(2026, 12, 15), QTime(6, 0), indianTime()); };
            if (desktop) {
                desktop(notifications);
            }
        }

        bool open() {
            QQmlComponent component(&app.engine);
            component.setData("import Vu\nReminderSheet {}", QUrl(u"qrc:/test/Sheet.qml"_s));
            if (!component.isReady()) {
                qWarning() << component.errors();
                return false;
            }
            sheet = component.createWithInitialProperties(
                {{u"parent"_s, QVariant::fromValue(app.window->contentItem())}});
            if (!sheet) {
                qWarning() << component.errors();
                return false;
            }
            sheet->setParent(app.window);
            // The sheet reads the stored settings itself before it is shown.
            if (!QTest::qWaitFor([this] { return sheet->property("ready").toBool(); })) {
                return false;
            }
            QMetaObject::invokeMethod(sheet, "open");
            return QTest::qWaitFor([this] { return sheet->property("opened").toBool(); });
        }
        bool closed() {
            return QTest::qWaitFor([this] { return !sheet->property("visible").toBool(); });
        }
        std::optional<QString> stored() { return app.prefs->readString(kStored); }
    };

private Q_SLOTS:
    // 07:05 picked with the keys shows at once, and "Save" stores and schedules it.
    void savePicksAndSchedules() {
        Scene scene;
        QVERIFY(scene.app.shown());
        QVERIFY(scene.open());
        scene.app.click(u"practiceReminderSwitch"_s);
        QTRY_COMPARE(scene.app.read(u"practiceReminderSwitch"_s, "checked").toBool(), true);

        scene.app.click(u"practiceReminderClock"_s);
        QObject *picker = scene.app.find<QObject>(u"timePicker"_s);
        QTRY_VERIFY(picker->property("opened").toBool());
        // The hour wheel has the focus at 07; Tab to the minutes, five down, Enter.
        QTRY_VERIFY(scene.app.read(u"hourWheel"_s, "activeFocus").toBool());
        QCOMPARE(scene.app.read(u"hourWheel"_s, "currentIndex").toInt(), 7);
        scene.app.key(Qt::Key_Tab);
        for (int i = 0; i < 5; ++i) {
            scene.app.key(Qt::Key_Down);
        }
        scene.app.key(Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QTRY_COMPARE(scene.app.read(u"practiceReminderTime"_s, "text").toString(), u"07:05"_s);

        scene.app.click(u"reminderSaveButton"_s);
        QVERIFY(scene.closed());
        QCOMPARE(scene.stored().value_or(QString()),
                 uR"({"study":false,"practice":true,"study_at":"19:00","practice_at":"07:05"})"_s);
        QCOMPARE(scene.notifications.scheduled.size(), 14);
        QCOMPARE(scene.notifications.scheduled.first().id, 8000);
        QCOMPARE(scene.notifications.scheduled.first().at,
                 QDateTime(QDate(2026, 12, 15), QTime(7, 5), indianTime()));
        QCOMPARE(scene.notifications.scheduled.first().title, u"Time to practise"_s);
    }

    // Edits dropped by a dismissal are neither stored nor scheduled, and a picker cancelled
    // changes nothing.
    void dismissingChangesNothing() {
        Scene scene(uR"({"study":true,"practice":false,"study_at":"9","practice_at":"07:00"})"_s);
        QVERIFY(scene.app.shown());
        QVERIFY(scene.open());
        // "9" opens the picker at 9:09: hour and minute both read from the one piece.
        scene.app.click(u"studyReminderClock"_s);
        QTRY_COMPARE(scene.app.read(u"hourWheel"_s, "currentIndex").toInt(), 9);
        QCOMPARE(scene.app.read(u"minuteWheel"_s, "currentIndex").toInt(), 9);
        scene.app.click(u"timeCancelButton"_s);
        QTRY_VERIFY(!scene.app.find<QObject>(u"timePicker"_s)->property("visible").toBool());
        QCOMPARE(scene.app.read(u"studyReminderTime"_s, "text").toString(), u"9"_s);

        scene.app.click(u"studyReminderSwitch"_s);
        QTRY_COMPARE(scene.app.read(u"studyReminderSwitch"_s, "checked").toBool(), false);
        scene.app.key(Qt::Key_Escape);
        QVERIFY(scene.closed());
        QCOMPARE(scene.stored().value_or(QString()),
                 uR"({"study":true,"practice":false,"study_at":"9","practice_at":"07:00"})"_s);
        // The start's renewal scheduled the stored reminder; the dismissal added nothing.
        QTRY_COMPARE(scene.notifications.calls.count(u"cancel"_s), 1);
        QCOMPARE(scene.notifications.scheduled.size(), 14);
    }

    // A desktop that cannot show notifications keeps the sheet open with its notice; with both
    // off, saving does not ask it at all.
    void aRefusingDesktop() {
        Scene scene({}, [](RecordingNotifications &desktop) { desktop.ready = false; });
        QVERIFY(scene.app.shown());
        QVERIFY(scene.open());
        scene.app.click(u"studyReminderSwitch"_s);
        scene.app.click(u"reminderSaveButton"_s);
        QTRY_COMPARE(scene.app.snackText(), u"Allow notifications for Vu Viduraze to get reminders."_s);
        QVERIFY(scene.sheet->property("visible").toBool());
        QVERIFY(!scene.stored());

        scene.app.click(u"studyReminderSwitch"_s);
        QTRY_COMPARE(scene.app.read(u"studyReminderSwitch"_s, "checked").toBool(), false);
        const qsizetype asked = scene.notifications.calls.count(u"init"_s);
        scene.app.click(u"reminderSaveButton"_s);
        QVERIFY(scene.closed());
        QCOMPARE(scene.stored().value_or(QString()),
                 uR"({"study":false,"practice":false,"study_at":"19:00","practice_at":"07:00"})"_s);
        // The apply itself still finds the desktop unready and schedules nothing; the sheet did
        // not ask before saving.
        QCOMPARE(scene.notifications.calls.count(u"init"_s), asked + 1);
        QVERIFY(scene.notifications.scheduled.isEmpty());
    }

    // "Save" pressed and the sheet dismissed while the desktop is still asked whether it shows
    // notifications: the save goes on and is stored and scheduled.
    void dismissedWhileAskingStillSaves() {
        Scene scene(
            {}, [](RecordingNotifications &desktop) { desktop.initAfter = std::chrono::milliseconds(400); });
        QVERIFY(scene.app.shown());
        QVERIFY(scene.open());
        scene.app.click(u"studyReminderSwitch"_s);
        QTRY_COMPARE(scene.app.read(u"studyReminderSwitch"_s, "checked").toBool(), true);
        scene.app.click(u"reminderSaveButton"_s);
        scene.app.key(Qt::Key_Escape);
        QVERIFY(scene.closed());
        QVERIFY(!scene.stored());
        QTRY_COMPARE(scene.stored().value_or(QString()),
                     uR"({"study":true,"practice":false,"study_at":"19:00","practice_at":"07:00"})"_s);
        QTRY_COMPARE(scene.notifications.scheduled.size(), 14);
    }

    // The app's start renews the stored reminders from now, in the language of the start.
    void theStartRenews() {
        Scene scene(uR"({"study":true,"practice":true,"study_at":"19:00","practice_at":"06:30"})"_s);
        QVERIFY(scene.app.shown());
        QTRY_COMPARE(scene.notifications.scheduled.size(), 28);
        QCOMPARE(scene.notifications.scheduled.at(0).at,
                 QDateTime(QDate(2026, 12, 15), QTime(19, 0), indianTime()));
        QCOMPARE(scene.notifications.scheduled.at(14).at,
                 QDateTime(QDate(2026, 12, 15), QTime(6, 30), indianTime()));
        QCOMPARE(scene.notifications.scheduled.at(14).body,
                 u"A few minutes of practice today keeps your streak going."_s);
    }
};

QTEST_MAIN(TestReminderSheet)
#include "tst_reminder_sheet.moc"
