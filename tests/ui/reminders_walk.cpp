// Walks the demo learner through the practice panel and the reminders, and renders each step
// to PNG: 01 the course with its panel, 02 the practice dialog filled in, 03 the practice
// logged (numbers changed), 04 a practice logged with the service stopped (kept on the
// device), 05 the weekly goal changed with the service back, 06 the reminder sheet, 07 the
// time picker at 07:05, 08 the sheet with the practice reminder at 07:05.
// "Save" then schedules through this desktop's own backend, on a private D-Bus session where
// python3-dbusmock plays the user's service manager and the notification service: the tool
// prints the units written, the manager's reading of their calendars, and the notification
// shown when the first unit's command runs, as its timer would run it.
// Run under xvfb-run.
// Usage: vu_reminders_walk [output folder]   (default: ./reminders-walk)

#include "api/models.h"
#include "demo_service.h"
#include "private_bus.h"
#include "reminders/study_reminders.h"
#include "ui_fixture.h"
#include "views/pictures/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickStyle>
#include <QRegularExpression>

namespace {
const QString kDemoToken = u"tvr_asha_5c1e9b27d4a84f03"_s;
const int kCourse = 102;

bool fail(const char *what) {
    qWarning("%s", what);
    return false;
}

struct Walk {
    QDir out;
    UiApp &app;

    void shot(const QString &step) const {
        QTest::qWait(400);
        app.frame();
        const QString path = out.filePath(u"reminders-%1.png"_s.arg(step));
        app.window->grabWindow().save(path);
        qInfo("%s", qPrintable(path));
    }
    QString tile(const QString &name) const {
        QObject *value = app.find<QObject>(name + u"Value"_s);
        return value ? value->property("text").toString() : QString();
    }
    void numbers(const char *when) const {
        qInfo("%s: streak %s, week %s, minutes %s", when, qPrintable(tile(u"streakTile"_s)),
              qPrintable(tile(u"weekTile"_s)), qPrintable(tile(u"minutesTile"_s)));
    }
    bool logPractice(const QString &minutes) const {
        app.click(u"logPracticeButton"_s);
        QObject *dialog = app.window->findChild<QObject *>(u"practiceDialog"_s);
        if (!QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000)) {
            return fail("the practice dialog did not open");
        }
        app.type(u"minutesField"_s, minutes);
        app.type(u"noteField"_s, u"Scales"_s);
        return true;
    }
    bool answered(const QString &text) const {
        return QTest::qWaitFor([&] { return app.snackText() == text; }, 15000) ||
               fail(qPrintable(u"no snack bar: "_s + text));
    }
};

QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAll());
}

// The service's command as the manager would run it: the quoted words, unescaped.
QStringList commandOf(const QString &service) {
    const QString line = QRegularExpression(u"ExecStart=(.*)\n"_s).match(service).captured(1);
    QStringList words;
    QRegularExpressionMatchIterator quoted =
        QRegularExpression(uR"re("((?:[^"\\]|\\.)*)"|(\S+))re"_s).globalMatch(line);
    while (quoted.hasNext()) {
        const QRegularExpressionMatch m = quoted.next();
        QString word = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        word.replace(u"\\\""_s, u"\""_s)
            .replace(u"\\\\"_s, u"\\"_s)
            .replace(u"%%"_s, u"%"_s)
            .replace(u"$$"_s, u"$"_s);
        words << word;
    }
    return words;
}

bool walk(const QDir &out, DemoService &service, PrivateBus &bus) {
    UiApp app(service.base(), kDemoToken, {}, nullptr, {}, true);
    if (!app.shown()) {
        return fail("the window did not show");
    }
    app.resize(1280, 800);
    const Walk w{out, app};
    if (!QTest::qWaitFor([&] { return app.find(u"coursesScreen"_s) != nullptr; }, 15000)) {
        return fail("no catalogue");
    }
    QTest::qWait(1500);
    QVariant card;
    for (const QVariant &c : app.find(u"coursesScreen"_s)->property("cards").toList()) {
        if (c.value<CourseCard>().id() == kCourse) {
            card = c;
        }
    }
    QMetaObject::invokeMethod(app.find(u"coursesScreen"_s), "_open", Q_ARG(QVariant, card));
    if (!QTest::qWaitFor([&] { return app.find(u"progressPanel"_s) != nullptr; }, 15000)) {
        return fail("the course shows no practice panel");
    }
    // The panel in view.
    QMetaObject::invokeMethod(app.find(u"progressPanel"_s), "forceActiveFocus");
    w.shot(u"01-panel"_s);
    w.numbers("at first");

    if (!w.logPractice(u"25"_s)) {
        return false;
    }
    w.shot(u"02-dialog"_s);
    app.click(u"practiceSaveButton"_s);
    if (!w.answered(u"Practice logged"_s)) {
        return false;
    }
    w.shot(u"03-logged"_s);
    w.numbers("logged online");

    service.stop();
    QTest::qWait(4500);
    if (!w.logPractice(u"10"_s)) {
        return false;
    }
    app.click(u"practiceSaveButton"_s);
    if (!w.answered(u"Saved on this device — it will be sent when you are back online."_s)) {
        return false;
    }
    w.shot(u"04-queued"_s);
    w.numbers("logged offline");

    if (!service.start()) {
        return fail("the service did not come back");
    }
    QTest::qWait(4500);
    QObject *panel = app.find<QObject>(u"progressPanel"_s);
    QMetaObject::invokeMethod(panel, "_goal", Q_ARG(QVariant, 3));
    if (!QTest::qWaitFor([&] { return w.tile(u"weekTile"_s).endsWith(u"/3"_s); }, 15000)) {
        return fail("the goal did not change");
    }
    w.shot(u"05-goal"_s);
    w.numbers("goal 3");

    QTest::qWait(4500);
    app.click(u"remindersButton"_s);
    // The panel deletes its sheet once it has closed.
    QPointer<QObject> sheet;
    if (!QTest::qWaitFor(
            [&] {
                return (sheet = app.window->findChild<QObject *>(u"reminderSheet"_s)) &&
                       sheet->property("opened").toBool();
            },
            5000)) {
        return fail("the reminder sheet did not open");
    }
    w.shot(u"06-sheet"_s);
    app.click(u"practiceReminderSwitch"_s);
    app.click(u"practiceReminderClock"_s);
    if (!QTest::qWaitFor([&] { return app.read(u"hourWheel"_s, "activeFocus").toBool(); }, 5000)) {
        return fail("the picker did not open");
    }
    app.key(Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) {
        app.key(Qt::Key_Down);
    }
    w.shot(u"07-picker"_s);
    app.key(Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return app.read(u"practiceReminderTime"_s, "text").toString() == u"07:05"; },
                         5000)) {
        return fail("the time did not show");
    }
    w.shot(u"08-picked"_s);
    app.click(u"reminderSaveButton"_s);
    if (!QTest::qWaitFor([&] { return !sheet || !sheet->property("visible").toBool(); }, 15000)) {
        return fail("saving did not close the sheet");
    }

    const QDir units(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/systemd/user"_s);
    const QStringList timers = units.entryList({u"*.timer"_s}, QDir::Files);
    qInfo("%lld timers written in %s", qsizetype(timers.size()), qPrintable(units.path()));
    for (const QString &timer : timers) {
        QFile file(units.filePath(timer));
        file.open(QIODevice::ReadOnly);
        const QString calendar =
            QRegularExpression(u"OnCalendar=(.*)\n"_s).match(QString::fromUtf8(file.readAll())).captured(1);
        const QString next = QRegularExpression(u"Next elapse: (.*)\n"_s)
                                 .match(run(u"systemd-analyze"_s, {u"calendar"_s, calendar}))
                                 .captured(1);
        qInfo("  %s  OnCalendar=%s  next elapse: %s", qPrintable(timer), qPrintable(calendar),
              qPrintable(next));
    }
    if (timers.size() != 14) {
        return fail("expected fourteen timers");
    }
    for (const QString &call : bus.calls(u"manager"_s)) {
        qInfo("  manager: %s", qPrintable(call.section(u' ', 1)));
    }
    QFile first(units.filePath(u"vu-viduraze-reminder-8000.service"_s));
    first.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(first.readAll());
    qInfo("vu-viduraze-reminder-8000.service:\n%s", qPrintable(text));
    // The units name the program that wrote them (this tool); the app itself shows reminders.
    const QStringList command = commandOf(text);
    run(QStringLiteral(VU_APP_PATH), command.mid(1));
    if (!QTest::qWaitFor([&] { return !bus.calls(u"notify"_s).filter(u" Notify "_s).isEmpty(); }, 10000)) {
        return fail("no notification reached the notification service");
    }
    qInfo("notification service received: %s",
          qPrintable(bus.calls(u"notify"_s).filter(u" Notify "_s).first()));
    app.drain();
    return true;
}
} // namespace

int main(int argc, char *argv[]) {
    // The private session first: Qt connects to the session bus once, on first use.
    PrivateBus bus;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    if (qEnvironmentVariableIsEmpty("VU_DEMO_SERVICE")) {
        qputenv("VU_DEMO_SERVICE", VU_DEMO_SERVICE_PATH);
    }
    if (!bus.running() ||
        !bus.start(u"notify"_s, u"notification_daemon"_s, u"org.freedesktop.Notifications"_s) ||
        !bus.start(u"manager"_s, QStringLiteral(VU_SOURCE_DIR) + u"/tests/support/systemd_user_manager.py"_s,
                   u"org.freedesktop.systemd1"_s)) {
        return fail("the private bus did not start") ? 0 : 1;
    }
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"reminders-walk"_s);
    out.mkpath(u"."_s);
    QTemporaryDir state;
    DemoService service;
    service.setStateFile(state.filePath(u"demo-state.json"_s));
    if (!service.start()) {
        return 1;
    }
    return walk(out, service, bus) ? 0 : 1;
}
