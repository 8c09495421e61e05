/*
 * Turns notifications into pairs of unit files and has the user's systemd load and start them over
 * the session bus. init() comes first, since it makes the folders the other methods write to.
 * cancelAll() stops timers and deletes their files, and schedule() writes new ones; both leave the
 * rest to flush() by setting m_reload, and schedule() queues its timer in m_toStart. Until flush()
 * has reloaded the manager and started the queue, a new timer does not run in this session.
 * Failures in files and in flush()'s calls surface as NotificationError.
 */
#include "systemd_timer_notifications.h"

#ifndef Q_OS_WIN

#include "dbus_call.h"
#include "freedesktop_notifier.h"
#include "utils/dates.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// cancelAll() finds this app's units by this prefix alone, so units written under another prefix
// would stay behind and keep firing.
const QString kPrefix = u"vu-viduraze-reminder-"_s;
const QString kManager = u"org.freedesktop.systemd1"_s;
const QString kWants = u"timers.target.wants"_s;
// A reload of a busy manager can take a while; a hung one must not hold the app forever.
constexpr int kManagerAnswersWithinMs = 15000;

// Takes its arguments by value because the coroutine can outlive the caller's expressions while it
// is suspended. An error reply is returned, not thrown: cancelAll() ignores it, mustCallManager()
// turns it into an exception.
QCoro::Task<QDBusMessage> callManager(QString method, QVariantList arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kManager, u"/org/freedesktop/systemd1"_s,
                                                       u"org.freedesktop.systemd1.Manager"_s, method);
    call.setArguments(arguments);
    co_return co_await callSessionBus(call, kManagerAnswersWithinMs);
}

QCoro::Task<> mustCallManager(QString method, QVariantList arguments) {
    const QDBusMessage answer = co_await callManager(method, arguments);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        throw NotificationError(
            QString(u"systemd "_s + method + u": "_s + answer.errorMessage()).toStdString());
    }
}

void writeUnit(const QString &path, const QString &text) {
    // Replaced in one step: the manager may read the folder at any moment.
    QSaveFile file(path);
    // The three steps run in order and stop at the first failure. Without a successful commit()
    // the target keeps its earlier content, because QSaveFile writes to a temporary file until
    // then.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        throw NotificationError(
            QString(u"cannot write "_s + path + u": "_s + file.errorString()).toStdString());
    }
}
} // namespace

SystemdTimerNotifications::SystemdTimerNotifications(QString unitFolder, QString program)
    : m_folder(std::move(unitFolder)), m_program(std::move(program)) {}

QString SystemdTimerNotifications::userUnitFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, as it would otherwise depend on the
    // current directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + u"/.config"_s;
    }
    return config + u"/systemd/user"_s;
}

QString SystemdTimerNotifications::unitName(int id) {
    return kPrefix + QString::number(id);
}

QString SystemdTimerNotifications::calendar(const QDateTime &at) {
    // Naming the zone in the text makes the timer independent of the machine's own zone: 13:30 UTC
    // is written as 19:00:00 followed by Asia/Kolkata. Fractions of a second are dropped.
    return at.toTimeZone(indianTime()).toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" Asia/Kolkata"_s;
}

// Works character by character, so an escape it has added is not escaped again. The text 5% "off"
// becomes "5%% \"off\"", outer quotes included. A raw line break would end the ExecStart line
// early, hence its escape.
QString SystemdTimerNotifications::quoted(const QString &argument) {
    QString out = u"\""_s;
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        // Specifiers and variables: the manager would expand them.
        case u'%':
            out += u"%%"_s;
            break;
        case u'$':
            out += u"$$"_s;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                // Padded to two hex digits, the length the \x escape needs: code 7 becomes \x07.
                out += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
            } else {
                out += c;
            }
        }
    }
    return out + u'"';
}

QCoro::Task<bool> SystemdTimerNotifications::init() {
    // The manager is not started by the bus: it runs for the session or not at all.
    const bool manager = co_await sessionServiceReachable(kManager, false);
    // One mkpath() makes both the unit folder and the links folder inside it, and succeeds when
    // they already exist.
    if (!manager || !QDir().mkpath(m_folder + u'/' + kWants)) {
        co_return false;
    }
    co_return co_await FreedesktopNotifier::reachable();
}

QCoro::Task<> SystemdTimerNotifications::cancelAll() {
    // Timers queued but not yet flushed lose their files below, so starting them later would fail.
    m_toStart.clear();
    QDir folder(m_folder);
    const QStringList timers = folder.entryList({kPrefix + u"*.timer"_s}, QDir::Files);
    for (const QString &timer : timers) {
        // Not loaded (never started, or the manager restarted) is as good as stopped.
        const QString stop = u"StopUnit"_s;
        const QVariantList arguments{timer, u"replace"_s};
        // Stopped while the unit file still exists, and before the reload in flush(). The reply is
        // dropped on purpose.
        co_await callManager(stop, arguments);
    }
    const QStringList units =
        folder.entryList({kPrefix + u"*.timer"_s, kPrefix + u"*.service"_s}, QDir::Files);
    for (const QString &unit : units) {
        // The result is not checked: services have no link here, and a timer's link may already be
        // gone. The unit file itself must go, or the old reminder could come back at the next
        // login.
        QFile::remove(folder.filePath(kWants + u'/' + unit));
        if (!QFile::remove(folder.filePath(unit))) {
            throw NotificationError(QString(u"cannot remove "_s + unit).toStdString());
        }
    }
    // Links left by a unit file removed by hand.
    const QStringList links =
        QDir(folder.filePath(kWants)).entryList({kPrefix + u"*"_s}, QDir::System | QDir::Files);
    // QDir::System in the filter is what makes links with a missing target show up in this list.
    for (const QString &link : links) {
        QFile::remove(folder.filePath(kWants + u'/' + link));
    }
    // Set even when no unit was found, so a flush() after this reloads the manager in any case.
    m_reload = true;
}

QCoro::Task<> SystemdTimerNotifications::schedule(ScheduledNotification notification) {
    const QString name = unitName(notification.id);
    const QString description =
        u"Description=Vu Viduraze reminder "_s + QString::number(notification.id) + u'\n';
    // For id 8000 this is vu-viduraze-reminder-8000.service. Its command is the program, the show
    // argument, the title and the body; quoting keeps a title with spaces one argument.
    writeUnit(m_folder + u'/' + name + u".service"_s,
              u"[Unit]\n"_s + description + u"\n[Service]\nType=oneshot\nExecStart="_s + quoted(m_program) +
                  u' ' + QString::fromUtf16(kShowArgument) + u' ' + quoted(notification.title) + u' ' +
                  quoted(notification.body) + u'\n');
    // Persistent=false means a time missed while the machine was off is not made up for later.
    // AccuracySec=1s replaces systemd's default leeway of a minute, and RemainAfterElapse=no lets
    // the timer unload once it has fired.
    writeUnit(m_folder + u'/' + name + u".timer"_s,
              u"[Unit]\n"_s + description + u"\n[Timer]\nOnCalendar="_s + calendar(notification.at) +
                  u"\nPersistent=false\nAccuracySec=1s\nRemainAfterElapse=no\nUnit="_s + name +
                  u".service\n\n[Install]\nWantedBy=timers.target\n"_s);
    // Enabled the way the manager's own tools do it, so a new login starts it again.
    const QString link = m_folder + u'/' + kWants + u'/' + name + u".timer"_s;
    // QFile::link() fails if the name is taken, so a link from an earlier schedule of the same id
    // has to go first.
    QFile::remove(link);
    // The target is relative to the links folder, so ../ leads back to the unit folder.
    if (!QFile::link(u"../"_s + name + u".timer"_s, link)) {
        throw NotificationError(QString(u"cannot enable "_s + name).toStdString());
    }
    m_toStart.append(name + u".timer"_s);
    m_reload = true;
    co_return;
}

QCoro::Task<> SystemdTimerNotifications::flush() {
    if (m_reload) {
        const QString reload = u"Reload"_s;
        const QVariantList none;
        // The reload comes before the starts, as the manager must read the new files first. If it
        // throws, m_reload and m_toStart are untouched and the next flush() tries again.
        co_await mustCallManager(reload, none);
        m_reload = false;
    }
    // The queue is emptied before the first start suspends, so a timer scheduled meanwhile joins a
    // new queue instead of changing the list being walked.
    const QStringList timers = std::exchange(m_toStart, {});
    for (const QString &timer : timers) {
        const QString start = u"StartUnit"_s;
        const QVariantList arguments{timer, u"replace"_s};
        co_await mustCallManager(start, arguments);
    }
}

#endif
