/*
 * Carries a learner's coursework between the screens and the service, with the device as the
 * fallback. Completing a lesson, logging practice and saving a worksheet share one path: the
 * session id is taken first, `attempt` sorts the outcome, a refusal is thrown on to the caller,
 * and an unreachable service sends the work to the outbox under that session id. When the outbox
 * does not take it, the caller gets `offlineMiss`. Quizzes and certificates are read through the
 * library, while goals, quiz marking and the PDF call the service directly and queue nothing of
 * their own.
 */
#include "coursework.h"

#include "attempt.h"
#include "i18n/i18n.h"
#include "library.h"
#include "online_state.h"
#include "outbox.h"
#include "session.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A missing key reads as undefined, so it is rejected just like null or a list. Callers run this
// after the request has succeeded, so the ShapeError goes straight to them and nothing is queued.
QJsonObject progressOf(const QJsonObject &reply) {
    const QJsonValue progress = reply.value(u"progress");
    if (!progress.isObject()) {
        throw ShapeError("the reply has no progress");
    }
    return progress.toObject();
}

// A percent as the service sends it, which may carry a fraction: cut toward zero, and kept
// within an int so that a wild value cannot overflow the conversion.
int truncatedScore(const QJsonValue &score) {
    if (!score.isDouble()) {
        throw ShapeError("the score is not a number");
    }
    const double cut = std::trunc(score.toDouble());
    // The limits are checked before the cast, because converting a double outside int's range is
    // undefined behaviour. 87.9 is cut to 87 and -0.5 to 0, while 1e12 ends as the largest int.
    if (cut >= double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (cut <= double(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return int(cut);
}
} // namespace

Coursework::Coursework(Api *api, Session *session, Outbox *outbox, OnlineState *online, Library *library,
                       QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_outbox(outbox), m_online(online),
      m_library(library) {}

QCoro::Task<Completion> Coursework::complete(int lessonId) {
    // Taken before the first wait: the learner may sign out while the request is out, and the
    // later steps must act for the one who asked.
    const quint64 session = m_session->id();
    const QString path = u"/api/v1/learning/lesson/%1/complete"_s.arg(lessonId);
    QCoro::Task<QJsonObject> request = m_api->post(path);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        // A locked lesson is an ordinary answer for the caller, so it is returned as a value; any
        // other refusal is thrown.
        if (outcome.refusal->status == 403) {
            co_return Completion::locked;
        }
        // Awaited before the throw, so that its work is done by the time the caller sees the
        // refusal.
        co_await m_session->signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        QCoro::Task<bool> queueing = m_outbox->queueDone(session, lessonId);
        const bool queued = co_await std::move(queueing);
        if (!queued) {
            throw offlineMiss();
        }
        co_return Completion::queued;
    }
    m_online->reached();
    co_return Completion::saved;
}

QCoro::Task<std::optional<Progress>> Coursework::logPractice(int courseId, PracticeLog log) {
    const quint64 session = m_session->id();
    const QJsonValue none(QJsonValue::Null);
    // Not const, because the offline branch below adds to it. An absent tool or lesson is sent as
    // an explicit null, so both keys are present either way.
    QJsonObject body{{u"minutes"_s, log.minutes},
                     {u"note"_s, log.note},
                     {u"kind"_s, log.kind},
                     {u"tool"_s, log.tool ? QJsonValue(*log.tool) : none},
                     {u"lesson_id"_s, log.lessonId ? QJsonValue(*log.lessonId) : none}};
    const QString path = u"/api/v1/learning/course/%1/practice"_s.arg(courseId);
    QCoro::Task<QJsonObject> request = m_api->post(path, body);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        co_await m_session->signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        // The request had the course in its path, but the outbox is given only the body, so the
        // course id has to go in there.
        body.insert(u"course_id"_s, courseId);
        body.insert(u"day"_s, m_outbox->today());
        QCoro::Task<bool> queueing = m_outbox->queuePractice(session, body);
        const bool queued = co_await std::move(queueing);
        if (!queued) {
            throw offlineMiss();
        }
        // No value means the practice is queued and there is no new progress from the service to
        // show.
        co_return std::nullopt;
    }
    m_online->reached();
    co_return fromJson<Progress>(progressOf(*outcome.value));
}

// There is no `attempt` here: a refusal and an unreachable service both reach the caller as
// exceptions, and the goal is not queued.
QCoro::Task<Progress> Coursework::setGoal(int courseId, int days) {
    const QJsonObject body{{u"days"_s, days}};
    const QString path = u"/api/v1/learning/course/%1/goal"_s.arg(courseId);
    const QJsonObject reply = co_await m_api->post(path, body);
    m_online->reached();
    co_return fromJson<Progress>(progressOf(reply));
}

QCoro::Task<Quiz> Coursework::quiz(int quizId) {
    const QString id = QString::number(quizId);
    const QJsonObject reply = co_await m_library->fetch(u"/api/v1/learning/quiz/"_s + id, u"quiz."_s + id);
    const QJsonValue quiz = reply.value(u"quiz");
    if (!quiz.isObject()) {
        throw ShapeError("the quiz is not an object");
    }
    co_return fromJson<Quiz>(quiz.toObject());
}

QCoro::Task<Coursework::QuizResult> Coursework::submitQuiz(int quizId, QList<QPair<int, int>> answers) {
    QJsonObject chosen;
    for (const auto &[question, option] : answers) {
        // JSON keys are texts, so the pairs (4, 2) and (7, 0) become {"4": 2, "7": 0}. If a
        // question comes twice, its last option wins.
        chosen.insert(QString::number(question), option);
    }
    const QJsonObject body{{u"answers"_s, chosen}};
    const QString path = u"/api/v1/learning/quiz/%1/submit"_s.arg(quizId);
    // Marking needs the service: nothing is queued, and a 401 here signs nobody out.
    const QJsonObject reply = co_await m_api->post(path, body);
    m_online->reached();
    // Only a literal true passes; a missing field, 1 or "true" counts as not passed.
    co_return QuizResult{truncatedScore(reply.value(u"score")), reply.value(u"passed") == QJsonValue(true)};
}

QCoro::Task<bool> Coursework::saveWorksheet(int lessonId, QJsonObject answers, bool done) {
    const quint64 session = m_session->id();
    // The queued entry this request supersedes; one replaced while it is out is newer and stays.
    const quint64 stampBefore = m_outbox->worksheetStamp(lessonId);
    // The same object is the request's body and the queued entry, so what is kept offline matches
    // what was tried.
    const QJsonObject entry{{u"answers"_s, answers}, {u"done"_s, done}};
    const QString path = u"/api/v1/learning/lesson/%1/worksheet"_s.arg(lessonId);
    QCoro::Task<QJsonObject> request = m_api->post(path, entry);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        co_await m_session->signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        QCoro::Task<bool> queueing = m_outbox->queueWorksheet(session, lessonId, entry);
        const bool queued = co_await std::move(queueing);
        if (!queued) {
            throw offlineMiss();
        }
        // False tells the caller that the answers are queued on the device rather than sent.
        co_return false;
    }
    QCoro::Task<> settling = m_outbox->worksheetSent(session, lessonId, stampBefore);
    co_await std::move(settling);
    m_online->reached();
    co_return true;
}

QCoro::Task<QByteArray> Coursework::worksheetPdf(int lessonId, QString lang) {
    if (m_outbox->wsPending().contains(lessonId)) {
        // The document is made from what the service holds: send the queued answers first.
        QCoro::Task<> sending = m_outbox->syncPending();
        co_await std::move(sending);
    }
    // Any language but "hi" falls back to English, so the query only ever carries one of two fixed
    // codes.
    const QString code = lang == u"hi" ? u"hi"_s : u"en"_s;
    const QString path = u"/api/v1/learning/lesson/%1/worksheet.pdf?lang=%2"_s.arg(lessonId).arg(code);
    co_return co_await m_api->getBytes(path);
}

QCoro::Task<Coursework::CertificateAnswer> Coursework::certificate(int courseId) {
    const QString id = QString::number(courseId);
    const QJsonObject reply =
        co_await m_library->fetch(u"/api/v1/learning/certificate/"_s + id, u"cert."_s + id);
    // Exactly one half of the result is filled: the certificate when `earned` is literally true,
    // otherwise the reason.
    if (reply.value(u"earned") == QJsonValue(true)) {
        const QJsonValue certificate = reply.value(u"certificate");
        if (!certificate.isObject()) {
            throw ShapeError("the certificate is not an object");
        }
        co_return CertificateAnswer{fromJson<Certificate>(certificate.toObject()), std::nullopt};
    }
    co_return CertificateAnswer{std::nullopt, field::text(reply.value(u"reason"))};
}
