#include "client_io.h"

#include "isrg_roots.h"
#include "logging.h"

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

bool sameOrigin(const QUrl &a, const QUrl &b) {
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == u"https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b);
}

// Why a redirect from `from` to `to` is not followed; empty when it may be.
QString refusedRedirect(const QUrl &from, const QUrl &to, const QUrl &origin, bool credentials) {
    if (to.scheme() != u"https" && to.scheme() != u"http") {
        return u"the server redirected to an address that is not a web address"_s;
    }
    if (from.scheme() == u"https" && to.scheme() != u"https") {
        return u"the server redirected from a secure to an insecure address"_s;
    }
    // Qt would carry the request's headers, the bearer token among them, to the new address.
    if (credentials && !sameOrigin(origin, to)) {
        return u"the server redirected to another site"_s;
    }
    return {};
}

constexpr int kMaxRedirects = 5;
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
                                                   std::chrono::milliseconds limit, qint64 maxBytes) {
    // Addresses come from the service's replies: one naming a local file is not fetched.
    if (request.url().scheme() != u"https" && request.url().scheme() != u"http") {
        throw TransportError(TransportError::Kind::Other, u"not a web address"_s);
    }
    if (request.url().scheme() == u"https") {
        request.setSslConfiguration(ssl());
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Counted here too: Qt 6.4 ends a chain past its own maximum as a reply without error.
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
    const QUrl origin = request.url();
    const bool credentials = request.hasRawHeader("Authorization") || request.hasRawHeader("Cookie");
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        verb == Verb::Get ? m_manager.get(request) : m_manager.post(request, body),
        [](QNetworkReply *r) { r->deleteLater(); });

    // Which of our limits or rules ended the exchange, if any; checked after the reply finishes.
    QString timedOut;
    QString refused;
    QUrl at = origin;
    int redirects = 0;
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(),
                     [&refused, &reply, &at, &redirects, origin, credentials](const QUrl &to) {
                         refused = ++redirects > kMaxRedirects ? u"the server redirected too many times"_s
                                                               : refusedRedirect(at, to, origin, credentials);
                         if (!refused.isEmpty()) {
                             reply->abort();
                             return;
                         }
                         at = to;
                         Q_EMIT reply->redirectAllowed();
                     });
    // A body past the limit is dropped before it is read: by its announced length, or as soon
    // as the bytes received pass the limit.
    // The network thread stops reading once this much waits unread, so a flood cannot outrun
    // the check while this thread is busy.
    reply->setReadBufferSize(maxBytes + 1);
    const auto tooLarge = [&refused, &reply, maxBytes] {
        refused = u"the reply is larger than %1 bytes"_s.arg(maxBytes);
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&reply, maxBytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            tooLarge();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [maxBytes, tooLarge](qint64 received, qint64) {
                         if (received > maxBytes) {
                             tooLarge();
                         }
                     });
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

    // The host and path only: a query may carry what is not for a log.
    const auto failed = [&request](TransportError::Kind kind, const QString &why) {
        qCDebug(vuApi) << "request to" << request.url().host() << request.url().path() << "failed:" << why;
        return TransportError(kind, why);
    };
    if (!timedOut.isEmpty()) {
        throw failed(TransportError::Kind::Timeout, timedOut);
    }
    if (!refused.isEmpty()) {
        throw failed(TransportError::Kind::Other, refused);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line followed by a connection that closed or reset before the body was complete
    // is not a reply: its partial body must never be read as the service's answer.
    // A final status below 200 is no reply at all.
    if (status.isValid() && status.toInt() >= 200 && !brokeOff(reply->error())) {
        QByteArray body = reply->readAll();
        // Qt reports a short body as an error only when the status was a success.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool whole = !length.isValid() || reply->hasRawHeader("Content-Encoding") ||
                           body.size() >= length.toLongLong();
        if (!whole) {
            throw failed(TransportError::Kind::Socket,
                         u"the connection closed before the reply was complete"_s);
        }
        co_return Response{status.toInt(), std::move(body)};
    }
    throw failed(kindOf(reply->error(), sslFailed), reply->errorString());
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
