#include "outbox.h"

#include "api/api.h"
#include "api/models.h"
#include "preferences.h"
#include "read_alone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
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

// Lesson ids as saved: in order, without duplicates, and never below 1.
QList<int> doneFrom(const QStringList &saved) {
    QList<int> done;
    QSet<int> seen; // a search of the list for each id is quadratic in a long queue
    for (const QString &text : saved) {
        const int id = text.toInt(); // a text that does not parse counts as 0
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            done.append(id);
        }
    }
    return done;
}

QMap<int, QJsonObject> wsPendingFrom(const std::optional<QJsonObject> &saved) {
    QMap<int, QJsonObject> ws;
    if (!saved) {
        return ws;
    }
    for (auto it = saved->begin(); it != saved->end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (ok && it.value().isObject()) {
            ws.insert(id, it.value().toObject());
        }
    }
    return ws;
}

QList<QJsonObject> practiceFrom(const QString &saved) {
    QList<QJsonObject> practice;
    for (const QJsonValue &item : QJsonDocument::fromJson(saved.toUtf8()).array()) {
        if (item.isObject()) {
            practice.append(item.toObject());
        }
    }
    return practice;
}

qint64 minutesIn(const QList<QJsonObject> &practice) {
    qint64 minutes = 0;
    for (const QJsonObject &log : practice) {
        minutes += std::max(0, field::number(log.value(u"minutes")));
    }
    return minutes;
}
} // namespace

Outbox::Outbox(Api *api, PrefsSource prefs, std::function<quint64()> session, QObject *parent)
    : QObject(parent), m_api(api), m_prefsSource(std::move(prefs)), m_session(std::move(session)) {}

bool Outbox::hasPending() const {
    return !m_done.isEmpty() || !m_wsPending.isEmpty() || !m_practice.isEmpty();
}

QueueCounts Outbox::counts() const {
    return QueueCounts{m_done.size(), m_wsPending.size(), minutesIn(m_practice), m_practice.size()};
}

QCoro::Task<> Outbox::restore(Preferences *prefs) {
    // Each key on its own: one bad value must not cost the queues saved after it, which the
    // next queued action would otherwise overwrite on disk.
    m_done = doneFrom((co_await readAlone(prefs->getStringList(u"lr.pending"_s))).value_or(QStringList()));
    m_wsPending = {};
    m_wsStamps = {};
    const auto ws = wsPendingFrom(objectIn(co_await readAlone(prefs->getString(u"lr.ws.pending"_s))));
    for (auto it = ws.cbegin(); it != ws.cend(); ++it) {
        setWorksheetPending(it.key(), it.value());
    }
    m_practice =
        practiceFrom((co_await readAlone(prefs->getString(u"lr.practice.pending"_s))).value_or(u"[]"_s));
}

void Outbox::forget() {
    m_done = {};
    m_wsPending = {};
    m_wsStamps = {};
    m_practice = {};
}

QString Outbox::today() const {
    const QDateTime utc = m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
    return utc.addSecs(kIstOffsetSeconds).date().toString(u"yyyy-MM-dd"_s);
}

QCoro::Task<bool> Outbox::save() {
    Preferences::Batch queues;
    queues.setStringList(u"lr.pending"_s, doneTexts(m_done));
    QJsonObject ws;
    for (auto it = m_wsPending.cbegin(); it != m_wsPending.cend(); ++it) {
        ws.insert(QString::number(it.key()), it.value());
    }
    queues.setString(u"lr.ws.pending"_s, field::compactJson(ws));
    QJsonArray practice;
    for (const QJsonObject &log : m_practice) {
        practice.append(log);
    }
    queues.setString(u"lr.practice.pending"_s,
                     QString::fromUtf8(QJsonDocument(practice).toJson(QJsonDocument::Compact)));
    try {
        // One transaction: a crash never leaves one queue new and another old.
        QCoro::Task<Preferences *> opening = m_prefsSource();
        Preferences *prefs = co_await std::move(opening);
        co_await prefs->commit(std::move(queues));
    } catch (const std::exception &) {
        // A full disk, or a queue beyond what the store keeps: the queues in memory are still
        // current, and the next change writes them again.
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Outbox::queueOffline(quint64 session, std::function<void()> enqueue) {
    if (session != m_session()) {
        co_return false; // signed out meanwhile: this learner's work is not queued for the next one
    }
    enqueue();
    Q_EMIT queued();
    // "Queued" is answered only once the queue is on disk; otherwise the learner hears it is
    // not saved on this device.
    const bool stored = co_await save();
    Q_EMIT changed();
    co_return stored;
}

QCoro::Task<bool> Outbox::queueDone(quint64 session, int lessonId) {
    std::function<void()> enqueue = [this, lessonId] {
        if (!m_done.contains(lessonId)) {
            QList<int> done = m_done;
            done.append(lessonId);
            m_done = done;
        }
    };
    QCoro::Task<bool> queueing = queueOffline(session, std::move(enqueue));
    co_return co_await std::move(queueing);
}

QCoro::Task<bool> Outbox::queuePractice(quint64 session, QJsonObject log) {
    std::function<void()> enqueue = [this, log] {
        QList<QJsonObject> practice = m_practice;
        practice.append(log);
        m_practice = practice;
    };
    QCoro::Task<bool> queueing = queueOffline(session, std::move(enqueue));
    const bool queued = co_await std::move(queueing);
    if (!queued && session == m_session()) {
        const qsizetype at = m_practice.lastIndexOf(log);
        if (at >= 0) {
            m_practice.removeAt(at);
        }
    }
    co_return queued;
}

QCoro::Task<bool> Outbox::queueWorksheet(quint64 session, int lessonId, QJsonObject entry) {
    std::function<void()> enqueue = [this, lessonId, entry] { setWorksheetPending(lessonId, entry); };
    QCoro::Task<bool> queueing = queueOffline(session, std::move(enqueue));
    co_return co_await std::move(queueing);
}

void Outbox::setWorksheetPending(int lessonId, QJsonObject entry) {
    QMap<int, QJsonObject> ws = m_wsPending;
    ws.insert(lessonId, std::move(entry));
    m_wsPending = ws;
    m_wsStamps.insert(lessonId, ++m_lastWsStamp);
}

QCoro::Task<> Outbox::worksheetSent(quint64 session, int lessonId, quint64 stampBefore) {
    // After a sign-out the queues are another learner's: nothing of theirs is removed.
    if (session == m_session() && m_wsPending.contains(lessonId) &&
        m_wsStamps.value(lessonId) == stampBefore) {
        m_wsPending.remove(lessonId);
        m_wsStamps.remove(lessonId);
        co_await save();
        Q_EMIT changed();
    }
}

QCoro::Task<> Outbox::syncPending() {
    if (!hasPending() || m_syncing || !m_api->token()) {
        co_return;
    }
    m_syncing = true;
    const quint64 session = m_session();
    // What this request carries: the worksheet entries by their stamps, so that an entry
    // replaced while the request is out stays queued, and how many practice logs there were.
    const QMap<int, quint64> sentStamps = m_wsStamps;
    const qsizetype sentPractice = m_practice.size();
    const QList<int> sentDone = m_done;
    // What the learner hears went: the lessons the service saved, every worksheet and log sent.
    QueueCounts sent{0, m_wsPending.size(), minutesIn(m_practice), sentPractice};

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
        if (session == m_session()) {
            // A sign-out meanwhile emptied the queues; there is nothing to reconcile then.
            QSet<int> handled;
            for (const char *list : {"saved", "refused"}) {
                for (const QJsonValue &id : reply.value(QLatin1StringView(list)).toArray()) {
                    handled.insert(field::number(id));
                }
            }
            QSet<int> saved;
            for (const QJsonValue &id : reply.value(u"saved").toArray()) {
                saved.insert(field::number(id));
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
            co_await save();
            Q_EMIT changed();
            Q_EMIT synced(sentNotice(sent));
        }
    } catch (const std::exception &) {
        // Everything stays queued for the next sync; a refusal here signs nobody out.
    }
    m_syncing = false;
}
