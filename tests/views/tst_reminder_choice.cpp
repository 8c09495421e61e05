#include "views/reminders/reminder_choice.h"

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
};

QTEST_GUILESS_MAIN(TestReminderChoice)
#include "tst_reminder_choice.moc"
