/*
 * Exercises the reminder backends against a private bus, on which test services are started as
 * needed and their logged calls are read back. The tests cover which backend is chosen, the
 * systemd unit files and the manager calls that go with them, the quoting of command lines, and
 * the notifications that reach the service. Both services are stopped between tests, so a test has
 * to start what it relies on. Unit files go to temporary folders, where systemd-analyze judges
 * them.
 */
#include "platform/freedesktop_notifier.h"
#include "platform/session_notifications.h"
#include "platform/systemd_timer_notifications.h"
#include "private_bus.h"
#include "reminders/study_reminders.h"
#include "utils/dates.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kManager = u"org.freedesktop.systemd1"_s;
const QString kNotifications = u"org.freedesktop.Notifications"_s;

QString managerTemplate() {
    return QStringLiteral(VU_SOURCE_DIR) + u"/tests/support/systemd_user_manager.py"_s;
}

// Output and errors come back as one text that can serve as the failure message; the exit code is
// stored only when the caller passes a pointer for it.
QString run(const QString &program, const QStringList &arguments, int *code = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (code) {
        *code = process.exitCode();
    }
    return QString::fromUtf8(process.readAll());
}

QString fileText(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void touch(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Unit]\nDescription=someone else's\n");
}

// Waits until the notification service has logged `count` notifications.
QStringList notified(PrivateBus &bus, qsizetype count) {
    // Polls, because the service logs in its own time. qWait keeps the event loop running, so
    // reminders scheduled in this process can come due meanwhile. After ten seconds whatever was
    // logged is returned, even if it is fewer than count.
    const QDeadlineTimer deadline(10000);
    QStringList shown = bus.calls(u"notify"_s).filter(u" Notify "_s);
    while (shown.size() < count && !deadline.hasExpired()) {
        QTest::qWait(50);
        shown = bus.calls(u"notify"_s).filter(u" Notify "_s);
    }
    return shown;
}
} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_bus.running());
        // The desktop's backend writes into the user's unit folder: this run's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    // Runs after every test, even a failed one or one that started neither service, so that none
    // inherits a running service.
    void cleanup() {
        m_bus.stop(u"manager"_s, kManager);
        m_bus.stop(u"notify"_s, kNotifications);
    }

    void theChoiceFollowsWhatTheDesktopOffers() {
        // Nothing on the bus: no backend, and the reminders say so.
        QVERIFY(!QCoro::waitFor(LocalNotifications::forThisDesktop()));
        // The same object is asked again once a notification service is up and must then say yes,
        // so its first refusal may not be final.
        StudyReminders reminders([]() -> QCoro::Task<Preferences *> { co_return nullptr; });
        QVERIFY(!QCoro::waitFor(reminders.requestPermission()));

        // A notification service but no service manager: the app shows them while it runs.
        QVERIFY(m_bus.start(u"notify"_s, u"notification_daemon"_s, kNotifications));
        std::unique_ptr<LocalNotifications> chosen = QCoro::waitFor(LocalNotifications::forThisDesktop());
        QVERIFY(dynamic_cast<SessionNotifications *>(chosen.get()));
        QVERIFY(QCoro::waitFor(reminders.requestPermission()));

        // Both: the manager's timers.
        QVERIFY(m_bus.start(u"manager"_s, managerTemplate(), kManager));
        chosen = QCoro::waitFor(LocalNotifications::forThisDesktop());
        QVERIFY(dynamic_cast<SystemdTimerNotifications *>(chosen.get()));
    }

    void timersAreWrittenStartedAndCancelled() {
        QVERIFY(m_bus.start(u"notify"_s, u"notification_daemon"_s, kNotifications));
        QVERIFY(m_bus.start(u"manager"_s, managerTemplate(), kManager));
        QTemporaryDir home;
        const QString folder = home.filePath(u"systemd/user"_s);
        // The verify step below also checks that the service's command exists, so the program has
        // to be a real one.
        SystemdTimerNotifications timers(folder, u"/usr/bin/true"_s);
        // Has to come first: the home folder is new, and touch and the link below need the unit
        // folder and its timers.target.wants to exist.
        QVERIFY(QCoro::waitFor(timers.init()));

        // Someone else's units stay; an old one of ours goes, and its timer is stopped.
        touch(folder + u"/backup.timer"_s);
        touch(folder + u"/vu-viduraze-other.service"_s);
        touch(folder + u"/vu-viduraze-reminder-8050.timer"_s);
        touch(folder + u"/vu-viduraze-reminder-8050.service"_s);
        // A link in timers.target.wants is what enables a timer. A relative target is read from
        // the link's own folder, hence the leading .. part.
        QVERIFY(QFile::link(u"../vu-viduraze-reminder-8050.timer"_s,
                            folder + u"/timers.target.wants/vu-viduraze-reminder-8050.timer"_s));
        QCoro::waitFor(timers.cancelAll());
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{u"backup.timer"_s, u"vu-viduraze-other.service"_s}));
        QVERIFY(QDir(folder + u"/timers.target.wants"_s).isEmpty());

        // The date must lie ahead, or the calendar check finds no next elapse. 07:05 in India is
        // 01:35 UTC. Id 8001 comes one day after 8000, which is why the loop below adds id - 8000
        // days.
        const QDateTime first = QDateTime(QDate(2030, 1, 2), QTime(7, 5), indianTime());
        QCoro::waitFor(
            timers.schedule({8000, u"Time to study"_s, u"Open \"Vu\" $HOME 100% \\ done"_s, first}));
        QCoro::waitFor(timers.schedule({8001, u"पढ़ाई का समय"_s, u"Body"_s, first.addDays(1)}));
        QCoro::waitFor(timers.flush());

        // The order matters: the old timer is stopped, one Reload makes the manager read the
        // changed unit files, and only then are the new timers started. Both schedules share that
        // single Reload.
        const QStringList calls = m_bus.calls(u"manager"_s);
        QCOMPARE(calls.size(), 4);
        QVERIFY(calls[0].contains(uR"(StopUnit "vu-viduraze-reminder-8050.timer" "replace")"_s));
        QVERIFY(calls[1].endsWith(u" Reload"_s));
        QVERIFY(calls[2].contains(uR"(StartUnit "vu-viduraze-reminder-8000.timer" "replace")"_s));
        QVERIFY(calls[3].contains(uR"(StartUnit "vu-viduraze-reminder-8001.timer" "replace")"_s));

        for (const int id : {8000, 8001}) {
            const QString base = folder + u"/vu-viduraze-reminder-"_s + QString::number(id);
            const QString timer = fileText(base + u".timer"_s);
            QVERIFY(timer.contains(u"Persistent=false\n"_s));
            QVERIFY(timer.contains(u"WantedBy=timers.target\n"_s));
            // Both paths are resolved through links, so equality means the entry in
            // timers.target.wants leads to this very timer file.
            QCOMPARE(QFileInfo(folder + u"/timers.target.wants/vu-viduraze-reminder-"_s +
                               QString::number(id) + u".timer"_s)
                         .canonicalFilePath(),
                     QFileInfo(base + u".timer"_s).canonicalFilePath());

            // The manager's own reading of the calendar: the instant, whatever this machine's zone.
            const QString calendar = QRegularExpression(u"OnCalendar=(.*)\n"_s).match(timer).captured(1);
            // For id 8000 this is 2030-01-02 07:05:00 Asia/Kolkata. Naming the zone keeps the
            // reminder at that instant on a machine set to another one.
            QCOMPARE(calendar,
                     first.addDays(id - 8000).toTimeZone(indianTime()).toString(u"yyyy-MM-dd HH:mm:ss"_s) +
                         u" Asia/Kolkata"_s);
            int code = -1;
            // With TZ=UTC the tool prints the next elapse in UTC, for id 8000 as 2030-01-02
            // 01:35:00 UTC, whatever zone the test runs in.
            const QString analysed =
                run(u"env"_s,
                    {u"TZ=UTC"_s, u"systemd-analyze"_s, u"calendar"_s, u"--iterations=1"_s, calendar}, &code);
            QCOMPARE(code, 0);
            const QString utc = first.addDays(id - 8000).toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s);
            QVERIFY2(analysed.contains(u"Next elapse: "_s) && analysed.contains(utc + u" UTC"_s),
                     qPrintable(analysed));
            const QString verified =
                run(u"systemd-analyze"_s, {u"verify"_s, base + u".timer"_s, base + u".service"_s}, &code);
            QVERIFY2(code == 0, qPrintable(verified));
        }
        // In ExecStart systemd expands $ and %, so they are doubled to stay literal; quotes and
        // backslashes get a backslash within the quoted argument.
        QVERIFY(
            fileText(folder + u"/vu-viduraze-reminder-8000.service"_s)
                .contains(
                    u"ExecStart=\"/usr/bin/true\" --show-reminder \"Time to study\" \"Open \\\"Vu\\\" $$HOME 100%% \\\\ done\""_s));

        // Cancelling takes exactly ours away again.
        QCoro::waitFor(timers.cancelAll());
        QCoro::waitFor(timers.flush());
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{u"backup.timer"_s, u"vu-viduraze-other.service"_s}));
        // The log covers the whole test: one stop for 8050 from the first cancelAll, and one each
        // for 8000 and 8001.
        QCOMPARE(m_bus.calls(u"manager"_s).filter(u"StopUnit"_s).size(), 3);
        QVERIFY(m_bus.calls(u"manager"_s).last().endsWith(u" Reload"_s));
    }

    void quoting_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"Time to study"_s << u"\"Time to study\""_s;
        QTest::newRow("quote and backslash") << u"a \"b\" \\c"_s << u"\"a \\\"b\\\" \\\\c\""_s;
        QTest::newRow("specifier") << u"100%n"_s << u"\"100%%n\""_s;
        QTest::newRow("variable") << u"$HOME ${X}"_s << u"\"$$HOME $${X}\""_s;
        QTest::newRow("line break and control") << u"a\nb\x01"_s << u"\"a\\nb\\x01\""_s;
        QTest::newRow("other scripts pass") << u"अभ्यास का समय"_s << u"\"अभ्यास का समय\""_s;
    }
    void quoting() {
        QFETCH(QString, argument);
        QTEST(SystemdTimerNotifications::quoted(argument), "written");
    }

    void notificationsCarryTheAppsIdentity() {
        QVERIFY(m_bus.start(u"notify"_s, u"notification_daemon"_s, kNotifications));

        // Run by a reminder's timer: the program shows it and ends, with no window.
        int code = -1;
        const QString output =
            run(QString::fromLocal8Bit(qgetenv("VU_APP")),
                {u"--show-reminder"_s, u"Time to study"_s, u"Open Vu Viduraze and continue your course."_s},
                &code);
        QVERIFY2(code == 0, qPrintable(output));
        QStringList shown = notified(m_bus, 1);
        QVERIFY2(
            shown[0].contains(
                uR"(Notify "Vu Viduraze" 0 "vu-viduraze" "Time to study" "Open Vu Viduraze and continue your course.")"_s),
            qPrintable(shown[0]));
        QVERIFY(shown[0].contains(uR"("desktop-entry": "vu-viduraze")"_s));

        // While the app runs without a service manager: those due are shown, one long past is not.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        SessionNotifications session;
        QVERIFY(QCoro::waitFor(session.init()));
        QCoro::waitFor(session.schedule({8001, u"Time to practise"_s, u"Soon"_s, now.addMSecs(200)}));
        QCoro::waitFor(session.schedule({8000, u"Missed"_s, u"Long ago"_s, now.addSecs(-3600)}));
        QCoro::waitFor(session.schedule({8002, u"Tomorrow"_s, u"Later"_s, now.addDays(1)}));
        // The log still holds the notification from the --show-reminder run, so two are awaited in
        // all and the new one is at index 1.
        shown = notified(m_bus, 2);
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].contains(uR"("Time to practise" "Soon")"_s));
        // 8001 has been shown and the missed 8000 is not kept, which leaves tomorrow's 8002.
        QCOMPARE(session.pending(), 1);
        QCoro::waitFor(session.cancelAll());
        QCOMPARE(session.pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
