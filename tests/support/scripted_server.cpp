/*
 * Loopback servers for testing network clients, each listening on a port the system picks.
 * ScriptedServer records a request, chooses its reply from tables keyed by path without the query,
 * then sends it at once, late or broken off. The other two work on bare sockets: one holds
 * connections open in silence, the other writes fixed bytes and then closes or resets.
 */
#include "scripted_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

// The first match wins, ignoring case. An absent header and an empty one both give an empty
// result; hasHeader tells them apart.
QByteArray ScriptedServer::Request::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

bool ScriptedServer::Request::hasHeader(const QByteArray &name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

ScriptedServer::ScriptedServer(bool tls) {
    // The TLS set-up must come before listen().
    if (tls && !setUpTls()) {
        // m_port stays 0 here, which is how listening() reports the failure.
        return;
    }
    m_port = listen(QHostAddress::LocalHost, 0);
}

QString ScriptedServer::base() const {
    return (m_tls ? u"https://127.0.0.1:"_s : u"http://127.0.0.1:"_s) + QString::number(m_port);
}

// Has openssl write a key and certificate into a temporary folder, which goes when this returns,
// so both are read into memory here. The key has no passphrase (-nodes), so QSslKey can load it
// unaided. m_tls is set only on success, and it switches base() to https.
bool ScriptedServer::setUpTls() {
    QTemporaryDir dir;
    const QString key = dir.filePath(u"key.pem"_s);
    const QString cert = dir.filePath(u"cert.pem"_s);
    const int rc = QProcess::execute(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s,
                                                    u"-nodes"_s, u"-keyout"_s, key, u"-out"_s, cert,
                                                    u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s});
    QFile keyFile(key);
    QFile certFile(cert);
    if (rc != 0 || !keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_certificate = QSslCertificate(certFile.readAll());
    sslSetup(m_certificate, QSslKey(keyFile.readAll(), QSsl::Rsa));
    m_tls = true;
    return true;
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    static const QHash<QHttpServerRequest::Method, QByteArray> verbs{
        {QHttpServerRequest::Method::Get, "GET"}, {QHttpServerRequest::Method::Post, "POST"}};
    // The recorded path stays encoded and keeps its query, while the route used for lookups is
    // decoded and has none: "/a%20b?x=1" is recorded as such but looked up as "/a b".
    QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    if (request.url().hasQuery()) {
        path += '?' + request.url().query(QUrl::FullyEncoded).toUtf8();
    }
    const Request seen{verbs.value(request.method(), "OTHER"), path, request.headers(), request.body()};
    m_requests.append(seen);
    const QByteArray route = request.url().path().toUtf8();
    Reply reply = m_fallback;
    // A handler takes precedence over a fixed reply for the same route. It runs even when the
    // route is broken off or delayed, and before any wait.
    if (const auto h = m_handlers.constFind(route); h != m_handlers.cend()) {
        reply = (*h)(seen);
    } else if (const auto r = m_replies.constFind(route); r != m_replies.cend()) {
        reply = *r;
    }
    if (m_brokenOff.contains(route)) {
        // The head promises 100 bytes and only 8 follow, so the client sees the body cut short.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"half\":");
        socket->disconnectFromHost();
        return true;
    }
    const int delay = m_delays.value(route);
    if (delay > 0) {
        // A responder can be moved but not copied, so a shared pointer carries it into the timer's
        // lambda. With the socket as context, the timer does nothing if the socket is destroyed
        // first.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        QTimer::singleShot(delay, socket, [responder, reply] {
            responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
        });
        return true;
    }
    auto responder = makeResponder(request, socket);
    responder.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    return true;
}

// Stays empty because handleRequest returns true on every path, leaving no request unhandled.
void ScriptedServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

SilentServer::SilentServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            m_sockets.append(socket); // kept open, never answered
        }
    });
}

QString SilentServer::base() const {
    return u"http://127.0.0.1:"_s + QString::number(serverPort());
}

RawServer::RawServer(QByteArray response, End end) : m_response(std::move(response)), m_end(end) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) {
                    return; // the request's head is not complete yet
                }
                socket->write(m_response);
                // write() only queues the bytes, and abort() discards what is still queued, so
                // they are pushed out before a reset.
                socket->flush();
                if (m_end == End::Reset) {
                    // A zero linger makes the close a reset instead of an orderly end.
                    const linger reset{1, 0};
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                                 sizeof reset);
                    socket->abort();
                } else {
                    socket->disconnectFromHost();
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString RawServer::base() const {
    return u"http://127.0.0.1:"_s + QString::number(serverPort());
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() would give 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
