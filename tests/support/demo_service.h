#pragma once

#include <QProcess>
#include <QString>

// The bundled demo service, run as a child process on a free loopback port.
// stop() and start() again on the same port play the network going away and coming back.
class DemoService {
public:
    DemoService();
    ~DemoService();

    // The service keeps its learners' state in this file, so a stop and start keep it.
    void setStateFile(const QString &path) { m_stateFile = path; }
    bool start();
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString base() const;

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_stateFile;
};
