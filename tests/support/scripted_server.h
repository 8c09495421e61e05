#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslCertificate>
#include <QTcpServer>
#include <functional>

// A loopback HTTP server whose replies a test sets per path, and which records every request.
class ScriptedServer : public QAbstractHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    struct Request {
        QByteArray method;
        QByteArray path; // with its query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    // With `tls`, serves HTTPS with a self-signed certificate made for the test.
    explicit ScriptedServer(bool tls = false);
    QString base() const;
    void reply(const QByteArray &path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    void reply(const QByteArray &path, int status, const QByteArray &body) {
        reply(path, Reply{status, body, "application/json"});
    }
    void handler(const QByteArray &path, std::function<Reply(const Request &)> handler) {
        m_handlers.insert(path, std::move(handler));
    }
    // The answer to every path nothing else answers (404 unless set).
    void fallback(Reply reply) { m_fallback = std::move(reply); }
    // Answers `path` with a status line and half a body, then closes: a network failure.
    void breakOff(const QByteArray &path) { m_brokenOff.insert(path); }
    // Holds the replies of `path` for `ms` before sending them.
    void delay(const QByteArray &path, int ms) { m_delays.insert(path, ms); }
    const QList<Request> &requests() const { return m_requests; }
    bool listening() const { return m_port != 0; }
    // The self-signed certificate of a TLS server, for a client that is to trust it.
    const QSslCertificate &certificate() const { return m_certificate; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHash<QByteArray, Reply> m_replies;
    QHash<QByteArray, std::function<Reply(const Request &)>> m_handlers;
    QHash<QByteArray, int> m_delays;
    Reply m_fallback{404, R"({"error":"no such path"})"};
    QSet<QByteArray> m_brokenOff;
    QSslCertificate m_certificate;
    QList<Request> m_requests;
    quint16 m_port = 0;
    bool m_tls = false;

    bool setUpTls();
};

// Accepts connections and never answers.
class SilentServer : public QTcpServer {
public:
    SilentServer();
    QString base() const;

private:
    QList<QTcpSocket *> m_sockets;
};

// Answers every request with the same raw bytes, then closes the connection (or resets it):
// for replies that break off before their body is complete.
class RawServer : public QTcpServer {
public:
    enum class End { Close, Reset };
    explicit RawServer(QByteArray response, End end = End::Close);
    QString base() const;

private:
    QByteArray m_response;
    End m_end;
};

// A loopback port on which nothing listens.
quint16 closedPort();
