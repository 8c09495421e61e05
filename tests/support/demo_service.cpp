/*
 * Runs the demo service as a child process and finds out which loopback port it took. start()
 * passes the last known port, 0 the first time, and reads the output until the listening line
 * gives the real one. base() builds the address from it, so it needs an earlier start() that
 * succeeded. stop() leaves the port alone, so a later start() asks for the same one.
 */
#include "demo_service.h"

#include "kill_child.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

DemoService::DemoService() {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endsWithTest(m_process);
}

DemoService::~DemoService() {
    stop();
}

QString DemoService::base() const {
    return u"http://127.0.0.1:"_s + QString::number(m_port);
}

bool DemoService::start() {
    const QString program = qEnvironmentVariable("VU_DEMO_SERVICE");
    if (program.isEmpty()) {
        qWarning("VU_DEMO_SERVICE is not set");
        return false;
    }
    // A pinned date keeps drip locks and streaks the same whatever day the tests run.
    QStringList arguments{u"--port"_s, QString::number(m_port), u"--today"_s, u"2026-12-15"_s};
    if (!m_stateFile.isEmpty()) {
        arguments << u"--state"_s << m_stateFile;
    }
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    // The service prints its port once it listens.
    static const QRegularExpression listening(u"listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QByteArray out;
    // One budget of 10 seconds covers the whole loop: each wait gets only the time still left.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
        out += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

void DemoService::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Ask first, then force: the child gets 3 seconds to end by itself.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}
