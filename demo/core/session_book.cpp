/*
 * Builds one session per entry of the "learners" list and searches them in order by token. Loading
 * again destroys the old sessions, so pointers from byToken() end there.
 */
#include "session_book.h"

#include "sample_data.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

void SessionBook::load(const SampleData &data) {
    m_sessions.clear();
    for (const QJsonValue learner : data.list(u"learners"_s))
        m_sessions.push_back(std::make_unique<Session>(learner.toObject()));
}

Session *SessionBook::byToken(const QString &token) const {
    // Otherwise an empty token would match a learner who has none.
    if (token.isEmpty())
        return nullptr;
    for (const auto &session : m_sessions) {
        if (session->token() == token)
            return session.get();
    }
    return nullptr;
}
