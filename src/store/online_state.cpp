/*
 * Holds one offline flag and decides when the outbox is sent. A due watch runs checkService, which
 * on an answer goes through reached and so to the outbox; the system's network signal only prods
 * that watch. keepWatch derives its state from the sign-in and the queue, so it has to run again
 * after either changes.
 */
#include "online_state.h"

#include "api/api.h"
#include "outbox.h"
#include "return_watch.h"

using namespace Qt::StringLiterals;

OnlineState::OnlineState(Api *api, std::function<quint64()> session, Outbox *outbox, QObject *parent)
    : QObject(parent), m_api(api), m_session(std::move(session)), m_outbox(outbox) {
    m_watch = new ReturnWatch(this);
    connect(m_watch, &ReturnWatch::due, this, [this] { checkService(); });
}

bool OnlineState::signedIn() const {
    return m_api->token().has_value();
}

void OnlineState::setOffline(bool offline) {
    if (m_offline != offline) {
        m_offline = offline;
        Q_EMIT changed();
    }
}

void OnlineState::setReachability(Reachability *source) {
    // The pointer is null once the old source is destroyed, so only a living one is disconnected.
    if (m_reachability) {
        disconnect(m_reachability, nullptr, this, nullptr);
    }
    m_reachability = source;
    if (source) {
        connect(source, &Reachability::online, this, [this] {
            if (signedIn() && (m_offline || m_outbox->hasPending())) {
                m_watch->now();
            }
        });
    }
    keepWatch();
}

void OnlineState::setCheckDelays(std::chrono::milliseconds first, std::chrono::milliseconds most) {
    m_watch->setDelays(first, most);
}

void OnlineState::keepWatch() {
    // Being offline with an empty queue does not arm the watch, yet still listens to the system.
    const bool waiting = signedIn() && m_outbox->hasPending();
    m_watch->setNeeded(waiting);
    if (m_reachability && signedIn() && (waiting || m_offline)) {
        m_reachability->watch();
    }
}

QCoro::Task<> OnlineState::reached(bool sendAnyway) {
    // Read before the flag is cleared, or a return would go unnoticed and the queue unsent.
    const bool cameBack = m_offline;
    setOffline(false);
    if (cameBack || sendAnyway) {
        QCoro::Task<> sending = m_outbox->syncPending();
        co_await std::move(sending);
    }
}

QCoro::Task<> OnlineState::checkService() {
    // Compared after the wait: an answer that arrives in another session sends nothing.
    const quint64 session = m_session();
    QCoro::Task<bool> asking = m_api->answers(u"/api/v1/learning/me"_s);
    const bool answered = co_await std::move(asking);
    if (answered && session == m_session() && signedIn()) {
        // Work waits, or the check would not run: it goes now, whether or not a call before
        // this one already set the store online.
        QCoro::Task<> going = reached(true);
        co_await std::move(going);
    }
    m_watch->asked(signedIn() && m_outbox->hasPending());
}
