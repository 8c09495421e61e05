#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
constexpr QByteArrayView kRaise = "raise\n";
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder) {
    // The server's name follows the folder, so each account (and each test's folder) has its own.
    const QByteArray digest =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    m_name = u"vu-viduraze-"_s + QString::fromLatin1(digest.toHex().left(16));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(kRaise.toByteArray())) {
                    Q_EMIT raiseRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::lead(int waitMs) {
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(u"running.lock"_s));
    // A lock left by a copy that crashed is taken over: its process is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // Holding the lock, any server of this name is left over from a crash.
        QLocalServer::removeServer(m_name);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(m_name);
        return true;
    }
    m_lock.reset();
    // The running copy may still be starting: try until it listens.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(500)) {
            socket.write(kRaise.data(), kRaise.size());
            socket.waitForBytesWritten(500);
            socket.waitForDisconnected(500);
            return false;
        }
        QThread::msleep(100);
    }
    return false;
}
