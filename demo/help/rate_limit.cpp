/*
 * Keeps the times of each client's accepted requests and drops those outside the window before
 * counting.
 */
#include "rate_limit.h"

bool RateLimit::allow(const QString &client, const QDateTime &now) {
    QList<QDateTime> &seen = m_seen[client];
    const QDateTime since = now.addSecs(-m_window);
    seen.removeIf([&since](const QDateTime &at) { return at <= since; });
    // A refused request is not recorded, so retrying does not prolong the wait.
    if (seen.size() >= m_count)
        return false;
    seen.append(now);
    return true;
}
