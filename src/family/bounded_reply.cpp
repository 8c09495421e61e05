#include "bounded_reply.h"

#include <QNetworkReply>
#include <QStringDecoder>

BoundedReply::BoundedReply(QNetworkReply *reply, std::chrono::milliseconds limit, qint64 maxBytes) {
    // The flag is shared: the reply may signal after the caller's frame is gone.
    const std::shared_ptr<bool> refused = m_refused;
    const auto refuse = [reply, refused] {
        *refused = true;
        reply->abort();
    };
    // The network thread stops reading once this much waits unread, so a flood cannot outrun the
    // check below while this thread is busy.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            refuse();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [maxBytes, refuse](qint64 received, qint64) {
                         if (received > maxBytes) {
                             refuse();
                         }
                     });
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, reply, refuse);
    m_deadline.start(limit);
}

bool BoundedReply::cutShort(const QNetworkReply *reply, const QByteArray &body) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && !reply->hasRawHeader("Content-Encoding") && body.size() < length.toLongLong();
}

std::optional<QString> strictUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
