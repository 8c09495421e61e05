#pragma once

#include "kill_child.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

// A D-Bus session of the test's own: a bus daemon that starts no services by itself, and
// services played by python3-dbusmock (real servers on the bus, logging every call).
// Made before anything in the process touches the session bus, which Qt connects once.
class PrivateBus {
public:
    PrivateBus() {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        endsWithTest(m_daemon);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        m_daemon.waitForReadyRead(10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    ~PrivateBus() {
        m_services.clear();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    bool running() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }

    // A service from a dbusmock template (a name such as "notification_daemon", or a file);
    // its calls go to `log`, one line each. Waits until it owns `name`.
    bool start(const QString &tag, const QString &templ, const QString &name) {
        std::unique_ptr<QProcess, Stop> process(new QProcess);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(*process);
        process->start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                        QStringLiteral("-l"), log(tag), QStringLiteral("--template"), templ});
        m_services[tag] = std::move(process);
        return waitForOwner(name, true);
    }
    void stop(const QString &tag, const QString &name) {
        m_services.erase(tag);
        waitForOwner(name, false);
    }
    QString log(const QString &tag) const { return m_dir.filePath(tag + QStringLiteral(".log")); }
    QStringList calls(const QString &tag) const {
        QFile file(log(tag));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static bool waitForOwner(const QString &name, bool owned) {
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value() == owned) {
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

private:
    struct Stop {
        void operator()(QProcess *p) const {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
            delete p;
        }
    };

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    std::map<QString, std::unique_ptr<QProcess, Stop>> m_services;
};
