#include "library.h"

#include "attempt.h"
#include "i18n/i18n.h"
#include "online_state.h"
#include "outbox.h"
#include "preferences.h"
#include "read_alone.h"
#include "session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QString packKey(int courseId) {
    return u"lr.pack."_s + QString::number(courseId);
}

bool isOfflineMiss(const ApiException &e) {
    return e.status == 0;
}

// Lessons of an outline that `done` holds and the outline does not show as done yet: the ones
// the service will count once the queue is sent (a locked one it would refuse).
int queuedIn(const QJsonObject &outline, const QList<int> &done) {
    int count = 0;
    for (const QJsonValue &section : outline.value(u"sections").toArray()) {
        for (const QJsonValue &item : section.toObject().value(u"lessons").toArray()) {
            const QJsonObject lesson = item.toObject();
            const bool locked = !field::text(lesson.value(u"locked")).isEmpty();
            if (!locked && !field::flag(lesson.value(u"done")) &&
                done.contains(field::number(lesson.value(u"id")))) {
                ++count;
            }
        }
    }
    return count;
}

// A course card with `extra` more lessons done, its percentage as the service works it out.
QJsonObject withMoreDone(QJsonObject card, int extra) {
    const int total = field::number(card.value(u"total"));
    if (extra <= 0 || total <= 0) {
        return card;
    }
    const int done = std::min(total, field::number(card.value(u"done")) + extra);
    card.insert(u"done"_s, done);
    card.insert(u"pct"_s, done * 100 / total);
    return card;
}

// Every element must be an object here: anything else fails the call.
QJsonObject requireObject(const QJsonValue &value, const char *what) {
    if (!value.isObject()) {
        throw ShapeError(std::string(what) + " is not an object");
    }
    return value.toObject();
}
} // namespace

Library::Library(Api *api, Session *session, Outbox *outbox, OnlineState *online, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_outbox(outbox), m_online(online) {}

QCoro::Task<std::optional<QJsonObject>> Library::saved(QString key) {
    try {
        co_return objectIn(co_await (co_await m_session->prefs())->getString(key));
    } catch (const std::exception &) {
        co_return std::nullopt; // an unreadable store is the same as nothing saved
    }
}

QCoro::Task<QJsonObject> Library::fetch(QString path, QString cacheKey) {
    const QString key = u"lr.c."_s + cacheKey;
    const quint64 session = m_session->id();
    QCoro::Task<Api::Reply> request = m_api->getReply(path);
    const Attempt<Api::Reply> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        co_await m_session->signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        const auto cached = co_await saved(key);
        m_online->setOffline(true);
        if (!cached) {
            throw offlineMiss();
        }
        co_return *cached;
    }
    m_online->reached(); // back online: the queue goes without holding up this read
    const Api::Reply &reply = *outcome.value;
    // Only a real object replaces the copy on the device, and only for the learner who asked.
    if (reply.isObject && session == m_session->id()) {
        try {
            co_await (co_await m_session->prefs())->setString(key, field::compactJson(reply.value));
        } catch (const std::exception &) {
            // The reply is still good; only the device copy is missing.
        }
    }
    co_return reply.value;
}

QCoro::Task<QList<CourseCard>> Library::courses() {
    const QJsonObject reply = co_await fetch(u"/api/v1/learning/courses"_s, u"courses"_s);
    QList<CourseCard> cards;
    // Named: GCC 12 mishandles a temporary that a loop with a co_await in it ranges over.
    const QJsonArray items = reply.value(u"courses").toArray();
    for (const QJsonValue &item : items) {
        QJsonObject card = requireObject(item, "a course");
        if (!m_outbox->done().isEmpty()) {
            // Which course a queued lesson belongs to is known from the course's saved outline.
            const QList<int> done = m_outbox->done();
            const QString key = u"lr.c.course."_s + QString::number(field::number(card.value(u"id")));
            QCoro::Task<std::optional<QJsonObject>> reading = saved(key);
            const auto outline = co_await std::move(reading);
            if (outline) {
                card = withMoreDone(card, queuedIn(*outline, done));
            }
        }
        cards.append(fromJson<CourseCard>(card));
    }
    co_return cards;
}

QCoro::Task<Outline> Library::outline(int courseId) {
    const QString id = QString::number(courseId);
    QJsonObject reply = co_await fetch(u"/api/v1/learning/course/"_s + id, u"course."_s + id);
    // The course's figures count what waits on the device, as they will once it is sent.
    if (reply.value(u"course").isObject()) {
        reply.insert(u"course"_s,
                     withMoreDone(reply.value(u"course").toObject(), queuedIn(reply, m_outbox->done())));
    }
    int queuedMinutes = 0;
    for (const QJsonObject &log : m_outbox->practice()) {
        if (field::number(log.value(u"course_id")) == courseId) {
            queuedMinutes += std::max(0, field::number(log.value(u"minutes")));
        }
    }
    if (queuedMinutes > 0 && reply.value(u"progress").isObject()) {
        QJsonObject progress = reply.value(u"progress").toObject();
        progress.insert(u"practice_minutes"_s,
                        field::number(progress.value(u"practice_minutes")) + queuedMinutes);
        reply.insert(u"progress"_s, progress);
    }
    if (!m_outbox->done().isEmpty()) {
        // Lessons finished on the device show as done although the cached reply says otherwise.
        QJsonArray sections = reply.value(u"sections").toArray();
        for (auto section = sections.begin(); section != sections.end(); ++section) {
            QJsonObject s = requireObject(*section, "a section");
            QJsonArray lessons = s.value(u"lessons").toArray();
            for (auto lesson = lessons.begin(); lesson != lessons.end(); ++lesson) {
                QJsonObject l = requireObject(*lesson, "a lesson");
                if (m_outbox->done().contains(field::number(l.value(u"id")))) {
                    l.insert(u"done"_s, true);
                    *lesson = l;
                }
            }
            if (s.contains(u"lessons")) {
                s.insert(u"lessons"_s, lessons);
            }
            *section = s;
        }
        if (reply.contains(u"sections")) {
            reply.insert(u"sections"_s, sections);
        }
    }
    co_return fromJson<Outline>(reply);
}

void Library::overlayWorksheet(QJsonObject &lesson, int lessonId) const {
    const QMap<int, QJsonObject> &queued = m_outbox->wsPending();
    const auto entry = queued.constFind(lessonId);
    if (entry == queued.cend()) {
        return;
    }
    lesson.insert(u"worksheet_answers"_s, entry->value(u"answers"));
    lesson.insert(u"worksheet_done"_s, field::flag(entry->value(u"done")));
}

QCoro::Task<Lesson> Library::lesson(int lessonId, int courseId) {
    const QString id = QString::number(lessonId);
    try {
        const QJsonObject reply = co_await fetch(u"/api/v1/learning/lesson/"_s + id, u"lesson."_s + id);
        QJsonObject copy = requireObject(reply.value(u"lesson"), "the lesson");
        if (m_outbox->done().contains(lessonId)) {
            copy.insert(u"done"_s, true);
        }
        overlayWorksheet(copy, lessonId);
        co_return fromJson<Lesson>(copy);
    } catch (const ApiException &e) {
        if (!isOfflineMiss(e)) {
            throw;
        }
    }
    // Offline and not cached: the course's offline pack may have it.
    if (const auto pack = co_await saved(packKey(courseId))) {
        for (const QJsonValue &item : pack->value(u"lessons").toArray()) {
            QJsonObject entry = requireObject(item, "a pack lesson");
            if (field::number(entry.value(u"id")) == lessonId) {
                entry.insert(u"done"_s, m_outbox->done().contains(lessonId));
                overlayWorksheet(entry, lessonId);
                co_return fromJson<Lesson>(entry);
            }
        }
    }
    throw offlineMiss();
}

QCoro::Task<> Library::chooseTrack(int courseId, QString track) {
    QJsonObject body;
    body.insert(u"track"_s, track);
    co_await m_api->post(u"/api/v1/learning/course/%1/track"_s.arg(courseId), body);
    m_online->reached();
}

QCoro::Task<int> Library::saveForOffline(int courseId) {
    const quint64 session = m_session->id();
    const Api::Reply pack = co_await m_api->getReply(u"/api/v1/learning/course/%1/offline"_s.arg(courseId));
    if (!pack.isObject) {
        // An earlier good pack stays; the learner hears the save did not work.
        throw ShapeError("the offline pack is not an object");
    }
    m_online->reached();
    if (session == m_session->id()) {
        co_await (co_await m_session->prefs())->setString(packKey(courseId), field::compactJson(pack.value));
        Q_EMIT changed();
    }
    co_return int(pack.value.value(u"lessons").toArray().size());
}

QCoro::Task<> Library::removeOffline(int courseId) {
    co_await (co_await m_session->prefs())->remove(packKey(courseId));
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> Library::savedAt(int courseId) {
    // A pack that cannot be read (damaged, or beyond what a pack may be) is no pack.
    const auto pack = co_await saved(packKey(courseId));
    if (!pack) {
        co_return std::nullopt;
    }
    const QJsonValue at = pack->value(u"saved_at");
    if (at.isNull() || at.isUndefined()) {
        co_return std::nullopt;
    }
    if (!at.isString()) {
        throw ShapeError("saved_at is not a text");
    }
    co_return at.toString();
}
