#pragma once

// The limits every family-link download keeps: one time limit for the whole exchange (not reset
// by each byte that drips in), and a size past which a reply is dropped unread.

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkReply;

class BoundedReply {
public:
    // Guards `reply` from now on; it must outlive this object.
    BoundedReply(QNetworkReply *reply, std::chrono::milliseconds limit, qint64 maxBytes);
    // The reply was cut at the time limit, or announced or sent more than allowed.
    bool refused() const { return *m_refused; }
    // The body is shorter than the length the reply announced: the transfer broke off.
    static bool cutShort(const QNetworkReply *reply, const QByteArray &body);

private:
    QTimer m_deadline;
    std::shared_ptr<bool> m_refused = std::make_shared<bool>(false);
};

// The bytes as UTF-8 text; none when they are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray &bytes);
