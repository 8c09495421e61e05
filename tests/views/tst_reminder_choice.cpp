#include "recording_notifications.h"
#include "store/preferences.h"
#include "views/reminders/reminder_choice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestReminderChoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickerStart_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("as written") << u"07:05"_s << 7 << 5;
        // The one piece is both the hour and the minute.
        QTest::newRow("no colon") << u"9"_s << 9 << 9;
        QTest::newRow("empty") << u""_s << 7 << 0;
        QTest::newRow("unreadable hour") << u"x:30"_s << 7 << 30;
        QTest::newRow("three pieces take the last as the minute") << u"6:15:45"_s << 6 << 45;
        QTest::newRow("beyond the clock") << u"25:99"_s << 23 << 59;
    }
    void pickerStart() {
        QFETCH(QString, stored);
        ReminderChoice choice;
        ReminderSettings settings;
        settings.practiceAt = stored;
        choice.setSettings(settings);
        const QVariantMap start = choice.pickerStart(ReminderChoice::Practice);
        QTEST(start.value(u"hour"_s).toInt(), "hour");
        QTEST(start.value(u"minute"_s).toInt(), "minute");
    }

    // Edits change only the choice's copy, one field at a time, written as HH:MM.
    void editsChangeTheCopy() {
        ReminderChoice choice;
        ReminderSettings stored;
        choice.setSettings(stored);
        QVERIFY(!choice.asksPermission());
        choice.pick(ReminderChoice::Practice, 7, 5);
        choice.setOn(ReminderChoice::Study, true);
        QCOMPARE(choice.settings().practiceAt, u"07:05"_s);
        QCOMPARE(choice.settings().studyAt, u"19:00"_s);
        QVERIFY(choice.settings().study && !choice.settings().practice);
        QVERIFY(choice.asksPermission());
        QCOMPARE(stored, ReminderSettings{});
    }

    // The choice reads what is stored; "Save" asks the desktop only when a reminder is on, and
    // stores and schedules only when it may.
    void loadAndSave_data() {
        QTest::addColumn<bool>("studyOn");
        QTest::addColumn<bool>("desktopReady");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<int>("asked");
        QTest::newRow("on, the desktop shows them") << true << true << true << 1;
        QTest::newRow("on, the desktop refuses") << true << false << false << 1;
        // Both off: saved without asking (the apply itself still asks once).
        QTest::newRow("both off") << false << false << true << 1;
    }
    void loadAndSave() {
        QFETCH(bool, studyOn);
        QFETCH(bool, desktopReady);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(u"prefs.sqlite"_s));
        const QString stored =
            uR"({"study":false,"practice":false,"study_at":"06:15","practice_at":"07:00"})"_s;
        QCoro::waitFor(prefs.setString(u"lr.reminders"_s, stored));
        RecordingNotifications desktop;
        desktop.ready = desktopReady;
        // The desktop takes a moment to answer, as a real one does: the save is under way meanwhile.
        desktop.initAfter = std::chrono::milliseconds(200);
        StudyReminders reminders([&prefs]() -> QCoro::Task<Preferences *> { co_return &prefs; }, &desktop);

        ReminderChoice choice;
        choice.setReminders(&reminders);
        choice.load();
        QTRY_VERIFY(choice.loaded());
        QCOMPARE(choice.settings().studyAt, u"06:15"_s);

        choice.setOn(ReminderChoice::Study, studyOn);
        QSignalSpy savedSpy(&choice, &ReminderChoice::saved);
        QSignalSpy refusedSpy(&choice, &ReminderChoice::refused);
        choice.save();
        QVERIFY(choice.busy());
        choice.save(); // a second press while one runs is the same save
        QTRY_VERIFY(!choice.busy());
        QFETCH(bool, stores);
        QCOMPARE(savedSpy.size(), stores ? 1 : 0);
        QCOMPARE(refusedSpy.size(), stores ? 0 : 1);
        if (!stores) {
            QCOMPARE(refusedSpy.first().first().toString(),
                     u"Allow notifications for Vu Viduraze to get reminders."_s);
        }
        const QString after = prefs.readString(u"lr.reminders"_s).value_or(QString());
        QCOMPARE(after.contains(u"\"study\":true"_s), stores && studyOn);
        QTEST(int(desktop.calls.count(u"init"_s)), "asked");
    }
};

QTEST_GUILESS_MAIN(TestReminderChoice)
#include "tst_reminder_choice.moc"
