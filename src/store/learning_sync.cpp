// Work done on the device while the network is away: finished lessons, worksheet answers and
// practice logs wait in three queues, kept on disk, and go out together in one sync.
#include "attempt.h"
#include "i18n/i18n.h"
#include "learning.h"
#include "preferences.h"
#include "return_watch.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kIstOffsetSeconds = 19800;

QStringList doneTexts(const QList<int> &done) {
    QStringList texts;
    texts.reserve(done.size());
    for (const int id : done) {
        texts.append(QString::number(id));
    }
    return texts;
}

QJsonObject progressOf(const QJsonObject &reply) {
    const QJsonValue progress = reply.value(u"progress");
    if (!progress.isObject()) {
        throw ViewError("the reply has no progress");
    }
    return progress.toObject();
}
} // namespace

QString Learning::_today() const {
    const QDateTime utc = m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
    return utc.addSecs(kIstOffsetSeconds).date().toString(u"yyyy-MM-dd"_s);
}

QCoro::Task<bool> Learning::_savePending() {
    Preferences::Batch queues;
    queues.setStringList(u"lr.pending"_s, doneTexts(m_done));
    QJsonObject ws;
    for (auto it = m_wsPending.cbegin(); it != m_wsPending.cend(); ++it) {
        ws.insert(QString::number(it.key()), it.value());
    }
    queues.setString(u"lr.ws.pending"_s, views::jsonText(ws));
    QJsonArray practice;
    for (const QJsonObject &log : m_practice) {
        practice.append(log);
    }
    queues.setString(u"lr.practice.pending"_s,
                     QString::fromUtf8(QJsonDocument(practice).toJson(QJsonDocument::Compact)));
    try {
        // One transaction: a crash never leaves one queue new and another old.
        Preferences *prefs = co_await _prefs();
        co_await prefs->commit(std::move(queues));
    } catch (const std::exception &) {
        // A full disk, or a queue beyond what the store keeps: the queues in memory are still
        // current, and the next change writes them again.
        co_return false;
    }
    co_return true;
}

QCoro::Task<Completion> Learning::complete(int lessonId) {
    const quint64 session = m_session;
    const QString path = u"/api/v1/learning/lesson/%1/complete"_s.arg(lessonId);
    QCoro::Task<QJsonObject> request = m_api->post(path);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        if (outcome.refusal->status == 403) {
            co_return Completion::locked;
        }
        co_await signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        std::function<void()> enqueue = [this, lessonId] {
            if (!m_done.contains(lessonId)) {
                QList<int> done = m_done;
                done.append(lessonId);
                m_done = done;
            }
        };
        const bool queued = co_await queueOffline(session, std::move(enqueue));
        if (!queued) {
            throw offlineMiss();
        }
        co_return Completion::queued;
    }
    reached();
    co_return Completion::saved;
}

QCoro::Task<std::optional<Progress>> Learning::logPractice(int courseId, PracticeLog log) {
    const quint64 session = m_session;
    const QJsonValue none(QJsonValue::Null);
    QJsonObject body{{u"minutes"_s, log.minutes},
                     {u"note"_s, log.note},
                     {u"kind"_s, log.kind},
                     {u"tool"_s, log.tool ? QJsonValue(*log.tool) : none},
                     {u"lesson_id"_s, log.lessonId ? QJsonValue(*log.lessonId) : none}};
    const QString path = u"/api/v1/learning/course/%1/practice"_s.arg(courseId);
    QCoro::Task<QJsonObject> request = m_api->post(path, body);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        co_await signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        body.insert(u"course_id"_s, courseId);
        body.insert(u"day"_s, _today());
        std::function<void()> enqueue = [this, body] {
            QList<QJsonObject> practice = m_practice;
            practice.append(body);
            m_practice = practice;
        };
        const bool queued = co_await queueOffline(session, std::move(enqueue));
        if (!queued) {
            // Told it was not saved, the learner logs it again: this copy must not count too.
            if (session == m_session) {
                const qsizetype at = m_practice.lastIndexOf(body);
                if (at >= 0) {
                    m_practice.removeAt(at);
                }
            }
            throw offlineMiss();
        }
        co_return std::nullopt;
    }
    reached();
    co_return viewOf<Progress>(progressOf(*outcome.value));
}

QCoro::Task<bool> Learning::queueOffline(quint64 session, std::function<void()> enqueue) {
    if (session != m_session) {
        co_return false; // signed out meanwhile: this learner's work is not queued for the next one
    }
    enqueue();
    m_offline = true;
    // "Queued" is answered only once the queue is on disk; otherwise the learner hears it is
    // not saved on this device.
    const bool stored = co_await _savePending();
    notify();
    co_return stored;
}

QCoro::Task<Progress> Learning::setGoal(int courseId, int days) {
    const QJsonObject body{{u"days"_s, days}};
    const QString path = u"/api/v1/learning/course/%1/goal"_s.arg(courseId);
    const QJsonObject reply = co_await m_api->post(path, body);
    reached();
    co_return viewOf<Progress>(progressOf(reply));
}

QCoro::Task<> Learning::reached(bool sendAnyway) {
    const bool cameBack = m_offline;
    setOffline(false);
    if (cameBack || sendAnyway) {
        QCoro::Task<> sending = syncPending();
        co_await std::move(sending);
    }
}

QCoro::Task<> Learning::checkService() {
    const quint64 session = m_session;
    QCoro::Task<bool> asking = m_api->answers(u"/api/v1/learning/me"_s);
    const bool answered = co_await std::move(asking);
    if (answered && session == m_session && signedIn()) {
        // Work waits, or the check would not run: it goes now, whether or not a call before
        // this one already set the store online.
        QCoro::Task<> going = reached(true);
        co_await std::move(going);
    }
    m_watch->asked(signedIn() && hasPending());
}

QCoro::Task<> Learning::syncPending() {
    if (!hasPending() || m_syncing || !m_api->token()) {
        co_return;
    }
    m_syncing = true;
    const quint64 session = m_session;
    // What this request carries: the worksheet entries by their stamps, so that an entry
    // replaced while the request is out stays queued, and how many practice logs there were.
    const QMap<int, quint64> sentStamps = m_wsStamps;
    const qsizetype sentPractice = m_practice.size();
    const QList<int> sentDone = m_done;
    // What the learner hears went: the lessons the service saved, every worksheet and log sent.
    QueueCounts sent{0, m_wsPending.size(), 0, sentPractice};
    for (const QJsonObject &log : m_practice) {
        sent.minutes += std::max(0, views::_i(log.value(u"minutes")));
    }

    QJsonArray worksheets;
    for (auto it = m_wsPending.cbegin(); it != m_wsPending.cend(); ++it) {
        QJsonObject entry{{u"lesson_id"_s, it.key()}};
        for (auto field = it->begin(); field != it->end(); ++field) {
            entry.insert(field.key(), field.value());
        }
        worksheets.append(entry);
    }
    QJsonArray done;
    for (const int id : m_done) {
        done.append(id);
    }
    QJsonArray practice;
    for (const QJsonObject &log : m_practice) {
        practice.append(log);
    }
    const QJsonObject body{{u"done"_s, done}, {u"worksheets"_s, worksheets}, {u"practice"_s, practice}};

    try {
        const QString path = u"/api/v1/learning/sync"_s;
        const QJsonObject reply = co_await m_api->post(path, body);
        if (session == m_session) {
            // A sign-out meanwhile emptied the queues; there is nothing to reconcile then.
            QSet<int> handled;
            for (const char *list : {"saved", "refused"}) {
                for (const QJsonValue &id : reply.value(QLatin1StringView(list)).toArray()) {
                    handled.insert(views::_i(id));
                }
            }
            QSet<int> saved;
            for (const QJsonValue &id : reply.value(u"saved").toArray()) {
                saved.insert(views::_i(id));
            }
            for (const int id : sentDone) {
                sent.lessons += saved.contains(id) ? 1 : 0;
            }
            QList<int> stillDone;
            for (const int id : m_done) {
                if (!handled.contains(id)) {
                    stillDone.append(id);
                }
            }
            m_done = stillDone;

            QMap<int, QJsonObject> stillWs;
            QMap<int, quint64> stillStamps;
            for (auto it = m_wsPending.cbegin(); it != m_wsPending.cend(); ++it) {
                const quint64 stamp = m_wsStamps.value(it.key());
                if (sentStamps.value(it.key()) != stamp) {
                    stillWs.insert(it.key(), it.value());
                    stillStamps.insert(it.key(), stamp);
                }
            }
            m_wsPending = stillWs;
            m_wsStamps = stillStamps;

            m_practice = m_practice.mid(std::min(sentPractice, m_practice.size()));
            co_await _savePending();
            notify();
            Q_EMIT synced(sentNotice(sent));
        }
    } catch (const std::exception &) {
        // Everything stays queued for the next sync; a refusal here signs nobody out.
    }
    m_syncing = false;
}

void Learning::setWorksheetPending(int lessonId, QJsonObject entry) {
    QMap<int, QJsonObject> ws = m_wsPending;
    ws.insert(lessonId, std::move(entry));
    m_wsPending = ws;
    m_wsStamps.insert(lessonId, ++m_lastWsStamp);
}

Pending *Learning::completeLater(int lessonId) {
    return Pending::start([](Learning *self, int id) -> QCoro::Task<QVariant> {
        const Completion result = co_await self->complete(id);
        co_return result == Completion::saved ? u"saved"_s
        : result == Completion::queued        ? u"queued"_s
                                              : u"locked"_s;
    }(this, lessonId));
}

Pending *Learning::logPracticeLater(int courseId, int minutes, const QString &note, const QString &kind,
                                    const QString &tool, int lessonId) {
    PracticeLog log{minutes, note, kind.isEmpty() ? u"manual"_s : kind, std::nullopt, std::nullopt};
    if (!tool.isEmpty()) {
        log.tool = tool;
    }
    if (lessonId > 0) {
        log.lessonId = lessonId;
    }
    return Pending::start([](Learning *self, int id, PracticeLog entry) -> QCoro::Task<QVariant> {
        const auto progress = co_await self->logPractice(id, std::move(entry));
        co_return progress ? QVariant::fromValue(*progress) : QVariant();
    }(this, courseId, std::move(log)));
}

Pending *Learning::setGoalLater(int courseId, int days) {
    return Pending::start([](Learning *self, int id, int goal) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await self->setGoal(id, goal));
    }(this, courseId, days));
}
