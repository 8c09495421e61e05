#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// At most `count` requests per client in any `windowSeconds`; the demo's
// stand-in for the service's protection of its help desk.
class RateLimit {
public:
    RateLimit(int count, int windowSeconds) : m_count(count), m_window(windowSeconds) {}

    // Records the request; false when the client is over its limit.
    bool allow(const QString &client, const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    int m_count;
    int m_window;
    QHash<QString, QList<QDateTime>> m_seen;
};
