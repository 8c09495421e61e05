#pragma once

#include <QCoroTask>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Everything that goes wrong before a reply with an HTTP status is read: no network,
// name resolution, refused connection, TLS failure, time-out.
class TransportError : public std::runtime_error {
public:
    enum class Kind { Tls, Socket, Timeout, Other };
    TransportError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The HTTP client shared by every request of the run: TLS roots and a connection time-out.
class HttpClient {
public:
    struct Response {
        int status = 0;
        QByteArray body;
    };
    enum class Verb { Get, Post };

    // `ssl` is built on the first request: loading the TLS backend costs start-up time.
    explicit HttpClient(std::function<QSslConfiguration()> ssl,
                        std::chrono::milliseconds connectTimeout = std::chrono::seconds(20));

    // Sends one request and waits for the whole reply; `limit` bounds the whole exchange, and a
    // body of more than `maxBytes` is dropped as soon as it is announced or passes the mark.
    // Redirects are followed on the same terms as the first request: never from HTTPS to HTTP,
    // and a request that carries credentials only within its own origin.
    // A reply with an HTTP status is returned whatever the status; everything else throws TransportError.
    QCoro::Task<Response> send(Verb verb, QNetworkRequest request, QByteArray body,
                               std::chrono::milliseconds limit, qint64 maxBytes);

    // The limits of a body streamed as it comes: the wait for the first response, the quiet
    // between two chunks, the whole transfer, and the largest body.
    struct StreamLimits {
        std::chrono::milliseconds firstResponse;
        std::chrono::milliseconds idle;
        std::chrono::milliseconds overall;
        qint64 maxBytes;
    };
    // Sends a GET on the same terms as send() and writes the body of a 200 reply to `sink` as it
    // comes, telling `onBytes` how many bytes have come so far. The status is returned whatever
    // it is (only a 200's body is written); everything else, a body that broke off or could
    // not be written included, throws TransportError.
    QCoro::Task<int> stream(QNetworkRequest request, QIODevice *sink, StreamLimits limits,
                            std::function<void(qint64)> onBytes = {});

    QNetworkAccessManager &manager() { return m_manager; }
    const QSslConfiguration &ssl();

private:
    QNetworkReply *start(Verb verb, QNetworkRequest &request, const QByteArray &body);

    QNetworkAccessManager m_manager;
    std::function<QSslConfiguration()> m_makeSsl;
    std::optional<QSslConfiguration> m_ssl;
    std::chrono::milliseconds m_connectTimeout;
};

// The client with the system roots plus the two public roots the service's certificate chains to.
std::unique_ptr<HttpClient> makeClient(std::chrono::milliseconds connectTimeout = std::chrono::seconds(20));

// One short reason for a failure that is not a refusal by the service, for the sign-in screen.
QString networkReason(const std::exception &error);
