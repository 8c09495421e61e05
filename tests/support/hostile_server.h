#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>

class QTcpSocket;

// A loopback server that misbehaves on purpose, one way per path: floods, drips, redirects,
// or answers with bytes a test chooses. It can serve TLS with one of the test certificates
// in tests/support/certs, which a test makes trusted through `trustTestAuthority`.
class HostileServer : public QTcpServer {
public:
    enum class Tls { None, Valid, Expired, OtherHost, SelfSigned };
    struct Act {
        enum class Kind { Body, Flood, Drip, Redirect } kind = Kind::Body;
        int status = 200;
        QByteArray body{}; // Body; Drip sends it a byte at a time
        QByteArray contentType = "application/json";
        qint64 floodBytes = -1;     // Flood: how many bytes in all, -1 for no end
        bool announceLength = true; // Flood: say the length up front
        int dripMs = 1000;          // Drip: the pause between two bytes
        QByteArray location{};      // Redirect: where to
    };
    struct Seen {
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hasHeader(const QByteArray &name) const;
    };

    explicit HostileServer(Tls tls = Tls::None);
    QString base() const;
    void act(const QByteArray &path, Act act) { m_acts.insert(path, std::move(act)); }
    const QList<Seen> &seen() const { return m_seen; }
    // Bytes written by floods and drips so far, to show that a client stopped reading.
    qint64 bytesSent() const { return m_sent; }

    // Adds the test authority to the default TLS configuration of this process.
    static void trustTestAuthority();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket, const QByteArray &head);
    void flood(QTcpSocket *socket, qint64 left);
    void drip(QTcpSocket *socket, QByteArray rest, int ms);

    Tls m_tls;
    QHash<QByteArray, Act> m_acts;
    QList<Seen> m_seen;
    qint64 m_sent = 0;
};
