/*
 * Plays a badly behaved HTTP or HTTPS server on the loopback address. incomingConnection() sets up
 * a plain or TLS socket and gathers bytes up to the blank line after the headers. serve() then
 * records the request in m_seen, looks its path up in m_acts and answers once. flood() and drip()
 * carry on from socket and timer signals, so they need a running event loop, and both add what
 * they write to m_sent.
 */
#include "hostile_server.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// The folder is joined to the name as a string literal at compile time. A file that cannot be
// opened gives empty bytes, not an error.
QByteArray certFile(const QString &name) {
    QFile file(QStringLiteral(VU_SOURCE_DIR "/tests/support/certs/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString certName(HostileServer::Tls tls) {
    switch (tls) {
    case HostileServer::Tls::Valid:
        return u"valid.pem"_s;
    case HostileServer::Tls::Expired:
        return u"expired.pem"_s;
    case HostileServer::Tls::OtherHost:
        return u"otherhost.pem"_s;
    case HostileServer::Tls::SelfSigned:
        return u"selfsigned.pem"_s;
    case HostileServer::Tls::None:
        break;
    }
    return {};
}

// Ends with the blank line, so a body can follow directly. The caller must pass any length header
// itself.
QByteArray head(int status, const QList<QByteArray> &headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Hostile\r\nConnection: close\r\n";
    for (const QByteArray &h : headers) {
        out += h + "\r\n";
    }
    return out + "\r\n";
}
} // namespace

bool HostileServer::Seen::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

HostileServer::HostileServer(Tls tls) : m_tls(tls) {
    listen(QHostAddress::LocalHost, 0);
}

QString HostileServer::base() const {
    return (m_tls == Tls::None ? u"http://127.0.0.1:"_s : u"https://127.0.0.1:"_s) +
           QString::number(serverPort());
}

void HostileServer::trustTestAuthority() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // This changes the default for the whole process, so it has to run before the connections that
    // should accept the test certificates.
    config.addCaCertificates(QSslCertificate::fromData(certFile(u"ca.pem"_s)));
    QSslConfiguration::setDefaultConfiguration(config);
}

void HostileServer::incomingConnection(qintptr descriptor) {
    QTcpSocket *socket = nullptr;
    if (m_tls == Tls::None) {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    } else {
        auto *ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(descriptor);
        ssl->setLocalCertificate(QSslCertificate(certFile(certName(m_tls))));
        // The same key file goes with whichever certificate m_tls picks, and it is read as an
        // elliptic-curve key.
        ssl->setPrivateKey(QSslKey(certFile(u"server.key"_s), QSsl::Ec));
        // The client's refusal ends the handshake; that is the point of these servers.
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->abort(); });
        ssl->startServerEncryption();
        socket = ssl;
    }
    // Each connection has its own buffer, owned by the lambda below and so freed with the socket's
    // connections.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        if (buffer->contains("\r\n\r\n")) {
            socket->readAll(); // a request body, or a second request: never answered
            return;
        }
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end >= 0) {
            serve(socket, buffer->left(end));
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void HostileServer::serve(QTcpSocket *socket, const QByteArray &request) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // From "GET /a?b=1 HTTP/1.1" the second word gives the path /a?b=1; a line too short for that
    // gives an empty path.
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    Seen seen{words.value(1), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            seen.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    m_seen.append(seen);
    // The recorded path keeps its query, but the lookup goes without it: /a?b=1 is answered by the
    // act for /a.
    QByteArray route = seen.path;
    if (const qsizetype q = route.indexOf('?'); q >= 0) {
        route.truncate(q);
    }
    const auto found = m_acts.constFind(route);
    if (found == m_acts.cend()) {
        socket->write(head(404, {"Content-Length: 0"}));
        socket->disconnectFromHost();
        return;
    }
    const Act &act = *found;
    const QByteArray type = "Content-Type: " + act.contentType;
    switch (act.kind) {
    case Act::Kind::Body:
        socket->write(head(act.status, {type, "Content-Length: " + QByteArray::number(act.body.size())}) +
                      act.body);
        socket->disconnectFromHost();
        break;
    case Act::Kind::Redirect:
        socket->write(head(act.status, {"Location: " + act.location, "Content-Length: 0"}));
        socket->disconnectFromHost();
        break;
    case Act::Kind::Flood:
        // A negative floodBytes means no end, so no length can be announced even when asked for.
        // The client then gets a header without meaning in its place and learns the size only by
        // reading on.
        socket->write(head(act.status, {type, act.announceLength && act.floodBytes >= 0
                                                  ? "Content-Length: " + QByteArray::number(act.floodBytes)
                                                  : QByteArray("X-Length: unknown")}));
        flood(socket, act.floodBytes);
        break;
    case Act::Kind::Drip:
        socket->write(head(act.status, {type, "Content-Length: " + QByteArray::number(act.body.size())}));
        drip(socket, act.body, act.dripMs);
        break;
    }
}

void HostileServer::flood(QTcpSocket *socket, qint64 left) {
    // Written as fast as the client reads, a chunk whenever the last one has gone out.
    static const QByteArray chunk(64 * 1024, ' ');
    auto remaining = std::make_shared<qint64>(left);
    const auto more = [this, socket, remaining] {
        // Waiting until the last chunk has gone out keeps a slow client from making the socket's
        // buffer grow without limit.
        if (socket->bytesToWrite() > 0) {
            return;
        }
        if (*remaining == 0) {
            socket->disconnectFromHost();
            return;
        }
        // A count of 150000 goes out as 65536, 65536 and 18928 bytes and then closes the
        // connection. A negative count sends full chunks and is never reduced, so it goes on until
        // the client leaves.
        const qint64 n = *remaining < 0 ? chunk.size() : qMin<qint64>(*remaining, chunk.size());
        socket->write(chunk.constData(), n);
        m_sent += n;
        if (*remaining > 0) {
            *remaining -= n;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // The head written just before may still be waiting in the socket. This call then returns at
    // once, and the bytesWritten signal starts the first chunk.
    more();
}

void HostileServer::drip(QTcpSocket *socket, QByteArray rest, int ms) {
    // The timer is a child of the socket, so it ends with it when the client leaves early. Three
    // bytes at 100 ms go out at about 100, 200 and 300 ms, and the next tick finds nothing left
    // and closes.
    auto *timer = new QTimer(socket);
    auto left = std::make_shared<QByteArray>(std::move(rest));
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, left] {
        if (left->isEmpty()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(left->left(1));
        left->remove(0, 1);
        ++m_sent;
    });
    timer->start(ms);
}
