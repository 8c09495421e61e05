#pragma once

#include "platform/reachability.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class Api;
class Outbox;
class ReturnWatch;

// Whether the service answers the store: every call tells it what it found, and while work
// waits in the outbox it asks the service itself (and listens to the system) until the work
// can go.
class OnlineState : public QObject {
    Q_OBJECT

public:
    // `session` says which learner's session is current, as the outbox's does.
    OnlineState(Api *api, std::function<quint64()> session, Outbox *outbox, QObject *parent = nullptr);

    // The last call found the service out of reach.
    bool offline() const { return m_offline; }
    // A call could not reach the service: notifies when that is news.
    void setOffline(bool offline);
    // The same for a caller that notifies once it is done.
    void setOfflineQuietly(bool offline) { m_offline = offline; }
    // The one rule for coming back: called by every call that the service answered. A store
    // that was offline is online again and sends what waits (also with `sendAnyway`).
    QCoro::Task<> reached(bool sendAnyway = false);
    // Where the system's word that the network is back comes from; none by default. The store
    // also asks the service itself while work waits, so it never depends on this alone.
    void setReachability(Reachability *source);
    // The check's first and longest wait (5 s and 5 min by default).
    void setCheckDelays(std::chrono::milliseconds first, std::chrono::milliseconds most);
    // Asks again while work waits for a signed-in learner; called whenever the store changes.
    void keepWatch();

Q_SIGNALS:
    void changed();

private:
    bool signedIn() const;
    // The light check: asks whether the service answers, and if so goes on as `reached`.
    QCoro::Task<> checkService();

    Api *m_api;
    std::function<quint64()> m_session;
    Outbox *m_outbox;
    bool m_offline = false;
    ReturnWatch *m_watch = nullptr;
    QPointer<Reachability> m_reachability;
};
