#include "client_io.h"

#include "isrg_roots.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kReasonLength = 160;

TransportError::Kind kindOf(QNetworkReply::NetworkError error, bool sslFailed) {
    if (sslFailed || error == QNetworkReply::SslHandshakeFailedError) {
        return TransportError::Kind::Tls;
    }
    if (error == QNetworkReply::TimeoutError) {
        return TransportError::Kind::Timeout;
    }
    // Qt numbers the connection-level errors of the socket below 100.
    if (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError) {
        return TransportError::Kind::Socket;
    }
    return TransportError::Kind::Other;
}
// Errors of the connection itself, as opposed to the errors Qt derives from an HTTP status.
bool brokeOff(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError) ||
           error == QNetworkReply::ProtocolFailure;
}
} // namespace

HttpClient::HttpClient(std::function<QSslConfiguration()> ssl, std::chrono::milliseconds connectTimeout)
    : m_makeSsl(std::move(ssl)), m_connectTimeout(connectTimeout) {}

const QSslConfiguration &HttpClient::ssl() {
    if (!m_ssl) {
        m_ssl = m_makeSsl();
    }
    return *m_ssl;
}

QCoro::Task<HttpClient::Response> HttpClient::send(Verb verb, QNetworkRequest request, QByteArray body,
                                                   std::chrono::milliseconds limit) {
    if (request.url().scheme() == u"https") {
        request.setSslConfiguration(ssl());
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        verb == Verb::Get ? m_manager.get(request) : m_manager.post(request, body),
        [](QNetworkReply *r) { r->deleteLater(); });

    // Which of our limits ended the exchange, if any; checked after the reply finishes.
    QString timedOut;
    bool sslFailed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, &reply, limit] {
        timedOut = u"the server did not answer within %1 s"_s.arg(limit.count() / 1000.0);
        reply->abort();
    });
    // The connection limit covers connecting only (the socket, then the TLS handshake): it
    // starts when a socket starts connecting, so a request waiting for a free connection or a
    // reused connection never runs it, and it ends once the request is on its way.
    QTimer connecting;
    connecting.setSingleShot(true);
    connecting.setInterval(m_connectTimeout);
    QObject::connect(&connecting, &QTimer::timeout, reply.get(), [this, &timedOut, &reply] {
        timedOut = u"could not connect within %1 s"_s.arg(m_connectTimeout.count() / 1000.0);
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, &connecting,
                     qOverload<>(&QTimer::start));
    QObject::connect(reply.get(), &QNetworkReply::encrypted, &connecting, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connecting, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connecting, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&sslFailed] { sslFailed = true; });
    deadline.start(limit);

    co_await reply.get();

    if (!timedOut.isEmpty()) {
        throw TransportError(TransportError::Kind::Timeout, timedOut);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line followed by a connection that closed or reset before the body was complete
    // is not a reply: its partial body must never be read as the service's answer.
    if (status.isValid() && status.toInt() > 0 && !brokeOff(reply->error())) {
        QByteArray body = reply->readAll();
        // Qt reports a short body as an error only when the status was a success.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool whole = !length.isValid() || reply->hasRawHeader("Content-Encoding") ||
                           body.size() >= length.toLongLong();
        if (!whole) {
            throw TransportError(TransportError::Kind::Socket, u"the connection closed before the reply was complete"_s);
        }
        co_return Response{status.toInt(), std::move(body)};
    }
    throw TransportError(kindOf(reply->error(), sslFailed), reply->errorString());
}

std::unique_ptr<HttpClient> makeClient(std::chrono::milliseconds connectTimeout) {
    return std::make_unique<HttpClient>(
        [] {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            for (const char *pem : {kIsrgRootX1, kIsrgRootX2}) {
                // A root that does not parse is skipped; the next one is still added.
                const QList<QSslCertificate> certs = QSslCertificate::fromData(QByteArray(pem), QSsl::Pem);
                if (!certs.isEmpty()) {
                    ssl.addCaCertificates(certs);
                }
            }
            return ssl;
        },
        connectTimeout);
}

QString networkReason(const std::exception &error) {
    if (const auto *transport = dynamic_cast<const TransportError *>(&error)) {
        switch (transport->kind()) {
        case TransportError::Kind::Tls:
            return u"secure connection (certificate) failed"_s;
        case TransportError::Kind::Socket:
            return transport->message();
        default:
            return transport->message().left(kReasonLength);
        }
    }
    return QString::fromUtf8(error.what()).left(kReasonLength);
}
