#include "client_io.h"

#include "isrg_roots.h"
#include "logging.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>
#include <limits>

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

// The host and path only: a query may carry what is not for a log.
TransportError failed(const QUrl &url, TransportError::Kind kind, const QString &why) {
    qCDebug(vuApi) << "request to" << url.host() << url.path() << "failed:" << why;
    return TransportError(kind, why);
}

// What every exchange keeps to, watched on its reply: redirects only on the first request's
// terms and at most five, the connection limit (the socket, then the TLS handshake: it starts
// when a socket starts connecting, so a request waiting for a free connection or a reused
// connection never runs it, and it ends once the request is on its way), and a body no larger
// than allowed. Lives as long as the exchange, where it was made.
class ExchangeRules {
public:
    ExchangeRules(QNetworkReply *reply, const QUrl &origin, bool credentials,
                  std::chrono::milliseconds connectTimeout)
        : m_reply(reply), m_origin(origin), m_at(origin) {
        // An exchange that ends resumes its coroutine inside the reply's signal, and the frame
        // that holds these rules can be gone before the signal's other slots run: every slot that
        // reaches into the frame is tied to an object of the frame, so Qt skips it once that is gone.
        QObject::connect(reply, &QNetworkReply::redirected, &m_connecting,
                         [this, origin, credentials](const QUrl &to) {
                             const QString why = ++m_redirects > kMaxRedirects
                                                     ? u"the server redirected too many times"_s
                                                     : refusedRedirect(m_at, to, origin, credentials);
                             if (!why.isEmpty()) {
                                 refuse(why);
                                 return;
                             }
                             m_at = to;
                             Q_EMIT m_reply->redirectAllowed();
                         });
        m_connecting.setSingleShot(true);
        m_connecting.setInterval(connectTimeout);
        QObject::connect(&m_connecting, &QTimer::timeout, reply, [this, connectTimeout] {
            timeOut(u"could not connect within %1 s"_s.arg(connectTimeout.count() / 1000.0));
        });
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &m_connecting,
                         qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::encrypted, &m_connecting, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::requestSent, &m_connecting, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_connecting, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::sslErrors, &m_connecting, [this] { m_sslFailed = true; });
    }

    // A body past `maxBytes` is dropped before it is read: by its announced length, or as soon
    // as the bytes received pass it.
    void limitSize(qint64 maxBytes) {
        const auto tooLarge = [this, maxBytes] {
            refuse(u"the reply is larger than %1 bytes"_s.arg(maxBytes));
        };
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_connecting, [this, maxBytes, tooLarge] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBytes) {
                tooLarge();
            }
        });
        QObject::connect(m_reply, &QNetworkReply::downloadProgress, &m_connecting,
                         [maxBytes, tooLarge](qint64 received, qint64) {
                             if (received > maxBytes) {
                                 tooLarge();
                             }
                         });
    }

    // Ends the exchange: one of our rules refused it, or one of our limits passed.
    void refuse(const QString &why) {
        m_refused = why;
        m_reply->abort();
    }
    void timeOut(const QString &why) {
        m_timedOut = why;
        m_reply->abort();
    }

    // Once the reply has finished: the error when one of ours ended it.
    void throwIfEnded() const {
        if (!m_timedOut.isEmpty()) {
            throw failed(m_origin, TransportError::Kind::Timeout, m_timedOut);
        }
        if (!m_refused.isEmpty()) {
            throw failed(m_origin, TransportError::Kind::Other, m_refused);
        }
    }
    // The error of a reply that ended without an HTTP status.
    TransportError failure() const {
        return failed(m_origin, kindOf(m_reply->error(), m_sslFailed), m_reply->errorString());
    }

private:
    QNetworkReply *m_reply;
    QUrl m_origin;
    QUrl m_at;
    int m_redirects = 0;
    QTimer m_connecting;
    QString m_timedOut;
    QString m_refused;
    bool m_sslFailed = false;
};

// A status line followed by a connection that closed or reset before the body was complete
// is not a reply: its partial body must never be read as the service's answer. A final status
// below 200 is no reply at all.
bool answered(const QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && !brokeOff(reply->error());
}

// Qt reports a short body as an error only when the status was a success.
void checkWhole(const QNetworkReply *reply, qint64 received) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && received < length.toLongLong()) {
        throw failed(reply->request().url(), TransportError::Kind::Socket,
                     u"the connection closed before the reply was complete"_s);
    }
}

using ReplyPtr = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)>;

ReplyPtr owned(QNetworkReply *reply) {
    return ReplyPtr(reply, [](QNetworkReply *r) { r->deleteLater(); });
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

QNetworkReply *HttpClient::start(Verb verb, QNetworkRequest &request, const QByteArray &body) {
    // Addresses come from the service's replies: one naming a local file is not fetched.
    if (request.url().scheme() != u"https" && request.url().scheme() != u"http") {
        throw TransportError(TransportError::Kind::Other, u"not a web address"_s);
    }
    if (request.url().scheme() == u"https") {
        request.setSslConfiguration(ssl());
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Counted by the rules too: Qt 6.4 ends a chain past its own maximum as a reply without error.
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
    return verb == Verb::Get ? m_manager.get(request) : m_manager.post(request, body);
}

QCoro::Task<HttpClient::Response> HttpClient::send(Verb verb, QNetworkRequest request, QByteArray body,
                                                   std::chrono::milliseconds limit, qint64 maxBytes) {
    const ReplyPtr reply = owned(start(verb, request, body));
    const bool credentials = request.hasRawHeader("Authorization") || request.hasRawHeader("Cookie");
    ExchangeRules rules(reply.get(), request.url(), credentials, m_connectTimeout);
    // The network thread stops reading once this much waits unread, so a flood cannot outrun
    // the size check while this thread is busy.
    reply->setReadBufferSize(maxBytes + 1);
    rules.limitSize(maxBytes);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&rules, limit] {
        rules.timeOut(u"the server did not answer within %1 s"_s.arg(limit.count() / 1000.0));
    });
    deadline.start(limit);

    co_await reply.get();

    rules.throwIfEnded();
    if (!answered(reply.get())) {
        throw rules.failure();
    }
    QByteArray bytes = reply->readAll();
    checkWhole(reply.get(), bytes.size());
    co_return Response{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), std::move(bytes)};
}

QCoro::Task<int> HttpClient::stream(QNetworkRequest request, QIODevice *sink, StreamLimits limits,
                                    std::function<void(qint64)> onBytes) {
    const ReplyPtr reply = owned(start(Verb::Get, request, {}));
    const bool credentials = request.hasRawHeader("Authorization") || request.hasRawHeader("Cookie");
    ExchangeRules rules(reply.get(), request.url(), credentials, m_connectTimeout);
    // Read as it comes: a little waiting unread is enough, and a flood waits on the network.
    reply->setReadBufferSize(std::min<qint64>(limits.maxBytes + 1, 1024 * 1024));
    rules.limitSize(limits.maxBytes);
    qint64 received = 0;
    const auto isOk = [&reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    };
    // Takes what has come: only a 200's body is kept, and the rest read and dropped.
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !isOk()) {
            return;
        }
        received += chunk.size();
        if (received > limits.maxBytes) {
            rules.refuse(u"the reply is larger than %1 bytes"_s.arg(limits.maxBytes));
        } else if (sink->write(chunk) != chunk.size()) {
            rules.refuse(u"the download could not be stored"_s);
        } else if (onBytes) {
            onBytes(received);
        }
    };
    // Until the first response, then between two chunks of the body.
    QTimer waiting;
    waiting.setSingleShot(true);
    QObject::connect(&waiting, &QTimer::timeout, reply.get(),
                     [&rules] { rules.timeOut(u"the server stopped sending"_s); });
    waiting.start(limits.firstResponse);
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, reply.get(),
                     [&rules] { rules.timeOut(u"the download was too slow"_s); });
    // Qt 6.4 keeps a timer's interval in an int of milliseconds: some 24 days at most.
    overall.start(int(std::min<qint64>(limits.overall.count(), std::numeric_limits<int>::max())));
    // Tied to the frame's timer, as the rules' slots are.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &waiting, [&] {
        waiting.start(limits.idle);
        take();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &waiting,
                     [&waiting, &limits] { waiting.start(limits.idle); });

    co_await reply.get();
    waiting.stop();
    overall.stop();

    rules.throwIfEnded();
    if (!answered(reply.get())) {
        throw rules.failure();
    }
    if (!isOk()) {
        co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    take();
    rules.throwIfEnded();
    checkWhole(reply.get(), received);
    co_return 200;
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
