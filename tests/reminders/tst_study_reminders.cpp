/*
 * Drives StudyReminders with a Preferences store in a temporary directory, a recorder that takes
 * the place of the desktop's notifications, and a clock the tests set by hand. A fresh store,
 * recorder and reminders object are built before each test, which then saves, loads, renews or
 * asks for the next time and reads back what the recorder kept. The coroutines are run to their
 * end on the spot, except where one is left running so that a second overlaps it. The whole
 * process runs in a zone other than IST, so code that used the device's own time would give
 * different results.
 */
#include "recording_notifications.h"
#include "reminders/study_reminders.h"
#include "store/preferences.h"
#include "utils/dates.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {
// The device runs in another zone than the reminders: every instant below is still in IST.
const bool kDeviceZone = [] {
    // Runs during static initialisation, before main(), so the zone is already in place when the
    // tests first ask for local time.
    qputenv("TZ", "America/New_York");
    tzset();
    return true;
}();

// Reads `yyyy-MM-ddTHH:mm:ss` as a wall time in IST: the first 10 characters are the date, the `T`
// at index 10 is skipped, and the rest is the time.
QDateTime ist(const QString &text) {
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                     QTime::fromString(text.mid(11), u"HH:mm:ss"_s), indianTime());
}

const ReminderTexts kTexts{u"Study!"_s, u"Study body"_s, u"Practise!"_s, u"Practice body"_s};
} // namespace

class TestReminders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_reminders and so destroyed after it: the reminders reach this object
    // through a raw pointer.
    std::unique_ptr<Preferences> m_prefs;
    RecordingNotifications m_notifications;
    // Read through the clock callback at each call, so a test can move the time after the
    // reminders are built.
    QDateTime m_now;
    std::unique_ptr<StudyReminders> m_reminders;
    int m_files = 0;

    // Writes the raw text under the key without going through save(), so a test can store forms
    // that save() would not write.
    void store(const QString &json) { QCoro::waitFor(m_prefs->setString(u"lr.reminders"_s, json)); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(kDeviceZone);
        QVERIFY(indianTimeKnown());
        // 19800 seconds is 5 h 30 min, the offset of IST. On a device in that zone the tests would
        // pass even if the code used local time.
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 19800);
    }

    void init() {
        // A file of its own for each run (1.sqlite, 2.sqlite and so on) keeps one test's settings
        // out of the next, data rows included.
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QString::number(++m_files) + u".sqlite"_s));
        Preferences *prefs = m_prefs.get();
        // Assigned in place: the recorder's address stays the same, while `ready`, `failAt` and
        // the recorded calls go back to their defaults.
        m_notifications = {};
        m_reminders =
            std::make_unique<StudyReminders>([prefs]() -> QCoro::Task<Preferences *> { co_return prefs; },
                                             &m_notifications, [this] { return m_now; });
        m_now = ist(u"2026-12-15T18:59:00"_s);
    }

    void nextAt_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a minute before")
            << u"2026-12-15T18:59:00"_s << u"19:00"_s << u"2026-12-15T19:00:00"_s;
        // The next time is strictly later than now: at 19:00:00 sharp the answer is tomorrow's
        // 19:00.
        QTest::newRow("exactly then") << u"2026-12-15T19:00:00"_s << u"19:00"_s << u"2026-12-16T19:00:00"_s;
        QTest::newRow("later that day") << u"2026-12-15T23:10:00"_s << u"19:00"_s << u"2026-12-16T19:00:00"_s;
        QTest::newRow("no colon is the hour")
            << u"2026-12-15T08:00:00"_s << u"9"_s << u"2026-12-15T09:00:00"_s;
        QTest::newRow("empty is seven") << u"2026-12-15T06:00:00"_s << u""_s << u"2026-12-15T07:00:00"_s;
        // The two halves fall back separately: the hour becomes 7, and the readable minute 30 is
        // kept.
        QTest::newRow("unreadable hour") << u"2026-12-15T06:00:00"_s << u"x:30"_s << u"2026-12-15T07:30:00"_s;
        QTest::newRow("unreadable minute")
            << u"2026-12-15T06:00:00"_s << u"8:y"_s << u"2026-12-15T08:00:00"_s;
        // 00:30 on the 16th in IST is 14:00 on the 15th in New York, so taking the date from the
        // device would start from the wrong day.
        QTest::newRow("past midnight in IST, not on the device")
            << u"2026-12-16T00:30:00"_s << u"07:05"_s << u"2026-12-16T07:05:00"_s;
        // 25:00 counts as 24 hours and one more, which is 01:00 on the following day.
        QTest::newRow("hours beyond the day roll over")
            << u"2026-12-15T06:00:00"_s << u"25:00"_s << u"2026-12-16T01:00:00"_s;
    }
    void nextAt() {
        QFETCH(QString, now);
        QFETCH(QString, time);
        QFETCH(QString, expected);
        // Handed over in UTC, so nextAt() has to find the Indian date itself and cannot take it
        // from the value's own zone.
        m_now = ist(now).toUTC();
        const QDateTime next = m_reminders->nextAt(time);
        QCOMPARE(next, ist(expected));
        // QDateTime equality compares instants only. This also checks the wall time in IST, with
        // the offset after the 19th character cut off.
        QCOMPARE(next.toTimeZone(indianTime()).toString(Qt::ISODate).left(19), expected);
    }

    void settingsReadAsStored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("study");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<QString>("studyAt");
        QTest::addColumn<QString>("practiceAt");
        // The null text means that nothing is written at all, which is not the same as storing an
        // empty text.
        QTest::newRow("nothing stored") << QString() << false << false << u"19:00"_s << u"07:00"_s;
        QTest::newRow("both on")
            << uR"({"study":true,"practice":true,"study_at":"06:15","practice_at":"21:40"})"_s << true << true
            << u"06:15"_s << u"21:40"_s;
        QTest::newRow("the text true is off")
            << uR"({"study":"true","practice":1})"_s << false << false << u"19:00"_s << u"07:00"_s;
        QTest::newRow("null times are the defaults")
            << uR"({"study":true,"study_at":null})"_s << true << false << u"19:00"_s << u"07:00"_s;
        // The number 9 comes back as the text "9", a form nextAt() reads as 09:00.
        QTest::newRow("a number is its text")
            << uR"({"practice_at":9})"_s << false << false << u"19:00"_s << u"9"_s;
        QTest::newRow("not JSON") << u"{study"_s << false << false << u"19:00"_s << u"07:00"_s;
        QTest::newRow("not an object") << u"[true]"_s << false << false << u"19:00"_s << u"07:00"_s;
    }
    void settingsReadAsStored() {
        QFETCH(QString, stored);
        if (!stored.isNull()) {
            store(stored);
        }
        const ReminderSettings settings = QCoro::waitFor(m_reminders->load());
        QTEST(settings.study, "study");
        QTEST(settings.practice, "practice");
        QTEST(settings.studyAt, "studyAt");
        QTEST(settings.practiceAt, "practiceAt");
    }

    void loadWithoutAStoreGivesDefaults() {
        StudyReminders unreachable(
            []() -> QCoro::Task<Preferences *> {
                // The `co_return` after the throw is not reached, but it makes the lambda a
                // coroutine, so the exception travels in the task and appears when load() awaits
                // it.
                throw PreferenceError("unreachable");
                co_return nullptr;
            },
            &m_notifications);
        QCOMPARE(QCoro::waitFor(unreachable.load()), ReminderSettings{});
    }

    void saveSchedulesFourteenDaysOfEach() {
        ReminderSettings settings;
        settings.study = true;
        settings.practice = true;
        settings.practiceAt = u"07:05"_s;
        QCoro::waitFor(m_reminders->save(settings, kTexts));

        // Stored in the key's own form, and read back the same.
        QCOMPARE(QCoro::waitFor(m_prefs->getString(u"lr.reminders"_s)).value_or(QString()),
                 uR"({"study":true,"practice":true,"study_at":"19:00","practice_at":"07:05"})"_s);
        QCOMPARE(QCoro::waitFor(m_reminders->load()), settings);

        // The order matters: notifications are initialised first, old reminders are cancelled
        // before new ones are scheduled, and the flush closes the run.
        QCOMPARE(m_notifications.calls.first(), u"init"_s);
        QCOMPARE(m_notifications.calls.at(1), u"cancel"_s);
        QCOMPARE(m_notifications.calls.last(), u"flush"_s);
        // Two reminders for 14 days each, with the whole study series ahead of the practice
        // series.
        QCOMPARE(m_notifications.scheduled.size(), 28);
        for (int day = 0; day < 14; ++day) {
            const ScheduledNotification &study = m_notifications.scheduled.at(day);
            QCOMPARE(study.id, 8000 + day);
            QCOMPARE(study.title, u"Study!"_s);
            QCOMPARE(study.body, u"Study body"_s);
            // 18:59 now: today's 19:00 is the first.
            QCOMPARE(study.at, ist(u"2026-12-15T19:00:00"_s).addDays(day));
            const ScheduledNotification &practice = m_notifications.scheduled.at(14 + day);
            QCOMPARE(practice.id, 8100 + day);
            QCOMPARE(practice.title, u"Practise!"_s);
            QCOMPARE(practice.body, u"Practice body"_s);
            // At 18:59 today's 07:05 has passed, so the practice series starts on the 16th, a day
            // after the study series.
            QCOMPARE(practice.at, ist(u"2026-12-16T07:05:00"_s).addDays(day));
        }
    }

    // The ids follow the place among the reminders that are on, not the kind: practice starts at
    // 8100 beside study, but at 8000 alone.
    void onlyThePracticeReminderTakesTheFirstIds() {
        ReminderSettings settings;
        settings.practice = true;
        QCoro::waitFor(m_reminders->save(settings, kTexts));
        QCOMPARE(m_notifications.scheduled.size(), 14);
        QCOMPARE(m_notifications.scheduled.first().id, 8000);
        QCOMPARE(m_notifications.scheduled.last().id, 8013);
        QCOMPARE(m_notifications.scheduled.last().title, u"Practise!"_s);
    }

    void savingBothOffCancelsEverything() {
        QCoro::waitFor(m_reminders->save(ReminderSettings{}, kTexts));
        QCOMPARE(m_notifications.calls, (QStringList{u"init"_s, u"cancel"_s, u"flush"_s}));
    }

    void renewDoesNothingWhenBothAreOff() {
        QCoro::waitFor(m_reminders->renew(kTexts));
        store(uR"({"study":false,"practice":false})"_s);
        QCoro::waitFor(m_reminders->renew(kTexts));
        // Neither renewal, with nothing stored or with both off, got as far as `init`.
        QVERIFY(m_notifications.calls.isEmpty());

        store(uR"({"study":true,"study_at":"6:00"})"_s);
        QCoro::waitFor(m_reminders->renew(kTexts));
        QCOMPARE(m_notifications.scheduled.size(), 14);
        QCOMPARE(m_notifications.scheduled.first().at, ist(u"2026-12-16T06:00:00"_s));
    }

    void anUnreadyDesktopSchedulesNothing() {
        m_notifications.ready = false;
        QVERIFY(!QCoro::waitFor(m_reminders->requestPermission()));
        ReminderSettings settings;
        settings.study = true;
        QCoro::waitFor(m_reminders->save(settings, kTexts));
        // One `init` comes from the permission request and one from save(). Without a ready
        // desktop there is no cancel either, so earlier reminders are left alone.
        QCOMPARE(m_notifications.calls, (QStringList{u"init"_s, u"init"_s}));
        // Stored all the same: the next start tries again.
        QCOMPARE(QCoro::waitFor(m_reminders->load()), settings);

        // Asked again later, once the desktop can.
        m_notifications.ready = true;
        QVERIFY(QCoro::waitFor(m_reminders->requestPermission()));
    }

    void aRefusedSchedulingKeepsWhatWasScheduled() {
        // Five of the 28 are accepted. They stay in place, and the flush still runs after the
        // refusal.
        m_notifications.failAt = 5;
        ReminderSettings settings;
        settings.study = true;
        settings.practice = true;
        QCoro::waitFor(m_reminders->save(settings, kTexts));
        QCOMPARE(m_notifications.scheduled.size(), 5);
        QCOMPARE(m_notifications.calls.last(), u"flush"_s);
    }

    // A save made while the start's renewal is still scheduling waits for it: the result is
    // the save's reminders alone, not a mix of both.
    void overlappingAppliesRunOneAfterTheOther() {
        store(uR"({"study":true,"practice":true})"_s);
        // A QCoro task starts at once, so the renewal is already under way when save() is called
        // below.
        auto renewal = m_reminders->renew(kTexts);
        ReminderSettings later;
        later.practice = true;
        QCoro::waitFor(m_reminders->save(later, kTexts));
        QCoro::waitFor(std::move(renewal));
        QCOMPARE(m_notifications.calls.count(u"cancel"_s), 2);
        // The save came last: its cancel follows all of the renewal's 28.
        QCOMPARE(m_notifications.calls.lastIndexOf(u"cancel"_s),
                 m_notifications.calls.indexOf(u"schedule 8113"_s) + 2);
        // The second cancel removed the renewal's 28 from the record, leaving the 14 practice
        // reminders of the save.
        QCOMPARE(m_notifications.scheduled.size(), 14);
        QCOMPARE(m_notifications.scheduled.first().title, u"Practise!"_s);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_study_reminders.moc"
