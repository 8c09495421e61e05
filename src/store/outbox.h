#pragma once

#include "queue_words.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

class Api;
class Preferences;

// Work done on the device while the network is away: finished lessons, worksheet answers and
// practice logs wait in three queues, kept on disk, and go out together in one sync.
class Outbox : public QObject {
    Q_OBJECT

public:
    using PrefsSource = std::function<QCoro::Task<Preferences *>()>;
    // `session` says which learner's session is current. It changes at each sign-out, so that
    // work answered for one learner is never queued or reconciled for the next.
    Outbox(Api *api, PrefsSource prefs, std::function<quint64()> session, QObject *parent = nullptr);

    const QList<int> &done() const { return m_done; }
    int doneCount() const { return int(m_done.size()); }
    const QMap<int, QJsonObject> &wsPending() const { return m_wsPending; }
    const QList<QJsonObject> &practice() const { return m_practice; }
    bool hasPending() const;
    QueueCounts counts() const;

    // Takes the queues saved in `prefs`; a value that cannot be read loses only itself.
    QCoro::Task<> restore(Preferences *prefs);
    // Empties the queues in memory; removing them from the device is the sign-out's.
    void forget();

    // Each queues work whose request could not reach the service, for the learner of `session`
    // only. False when it is not queued on the device: that learner has signed out meanwhile, or
    // the queues could not be written (the work then waits in memory for the next write or sync).
    [[nodiscard]] QCoro::Task<bool> queueDone(quint64 session, int lessonId);
    // A log the device could not keep is taken back out: told it was not saved, the learner
    // logs it again, and this copy must not count too.
    [[nodiscard]] QCoro::Task<bool> queuePractice(quint64 session, QJsonObject log);
    [[nodiscard]] QCoro::Task<bool> queueWorksheet(quint64 session, int lessonId, QJsonObject entry);
    // Queues a lesson's worksheet answers ({"answers", "done"}) in memory, replacing earlier ones.
    void setWorksheetPending(int lessonId, QJsonObject entry);
    // The mark of a lesson's queued entry, new each time it is replaced (0: none queued).
    quint64 worksheetStamp(int lessonId) const { return m_wsStamps.value(lessonId); }
    // The service has a lesson's answers: the entry queued when they left goes, unless it was
    // replaced meanwhile or `session` has ended.
    QCoro::Task<> worksheetSent(quint64 session, int lessonId, quint64 stampBefore);
    // Writes the three queues in one transaction. Never fails; true once they are on the device.
    [[nodiscard]] QCoro::Task<bool> save();
    // Sends what was queued while offline. Never fails.
    QCoro::Task<> syncPending();

    // The learner's day (India time), as a queued practice log carries it.
    QString today() const;
    // For tests: the clock `today` reads.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // The queues changed.
    void changed();
    // Work was just queued for want of the service: the store is offline.
    void queued();
    // A sync has been answered and the queues were reconciled; `summary` says what went.
    void synced(const QString &summary);

private:
    QCoro::Task<bool> queueOffline(quint64 session, std::function<void()> enqueue);

    Api *m_api;
    PrefsSource m_prefsSource;
    std::function<quint64()> m_session;
    QList<int> m_done;
    QMap<int, QJsonObject> m_wsPending;
    // A new stamp each time a lesson's entry is replaced: how a sync tells an entry it sent from
    // one that changed while its request was out.
    QMap<int, quint64> m_wsStamps;
    quint64 m_lastWsStamp = 0;
    QList<QJsonObject> m_practice;
    std::function<QDateTime()> m_clock;
    bool m_syncing = false;
};
