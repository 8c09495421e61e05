// Quizzes, worksheets and certificates. Quizzes and certificates seen once can be shown again
// offline; worksheet answers that cannot be sent wait in the queue for the next sync.
#include "attempt.h"
#include "i18n/i18n.h"
#include "learning.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A percent as the service sends it, which may carry a fraction: cut toward zero, and kept
// within an int so that a wild value cannot overflow the conversion.
int truncatedScore(const QJsonValue &score) {
    if (!score.isDouble()) {
        throw ViewError("the score is not a number");
    }
    const double cut = std::trunc(score.toDouble());
    if (cut >= double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (cut <= double(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return int(cut);
}
} // namespace

QCoro::Task<QuizView> Learning::quiz(int quizId) {
    const QString id = QString::number(quizId);
    const QJsonObject reply = co_await _fetch(u"/api/v1/learning/quiz/"_s + id, u"quiz."_s + id);
    const QJsonValue quiz = reply.value(u"quiz");
    if (!quiz.isObject()) {
        throw ViewError("the quiz is not an object");
    }
    co_return viewOf<QuizView>(quiz.toObject());
}

QCoro::Task<Learning::QuizResult> Learning::submitQuiz(int quizId, QList<QPair<int, int>> answers) {
    QJsonObject chosen;
    for (const auto &[question, option] : answers) {
        chosen.insert(QString::number(question), option);
    }
    const QJsonObject body{{u"answers"_s, chosen}};
    const QString path = u"/api/v1/learning/quiz/%1/submit"_s.arg(quizId);
    // Marking needs the service: nothing is queued, and a 401 here signs nobody out.
    const QJsonObject reply = co_await m_api->post(path, body);
    reached();
    co_return QuizResult{truncatedScore(reply.value(u"score")), reply.value(u"passed") == QJsonValue(true)};
}

QCoro::Task<bool> Learning::saveWorksheet(int lessonId, QJsonObject answers, bool done) {
    const quint64 session = m_session;
    // The queued entry this request supersedes; one replaced while it is out is newer and stays.
    const quint64 stampBefore = m_wsStamps.value(lessonId);
    const QJsonObject entry{{u"answers"_s, answers}, {u"done"_s, done}};
    const QString path = u"/api/v1/learning/lesson/%1/worksheet"_s.arg(lessonId);
    QCoro::Task<QJsonObject> request = m_api->post(path, entry);
    const Attempt<QJsonObject> outcome = co_await attempt(std::move(request));
    if (outcome.refusal) {
        co_await signOutOn401(*outcome.refusal, session);
        throw *outcome.refusal;
    }
    if (outcome.unreachable) {
        std::function<void()> enqueue = [this, lessonId, entry] { setWorksheetPending(lessonId, entry); };
        const bool queued = co_await queueOffline(session, std::move(enqueue));
        if (!queued) {
            throw offlineMiss();
        }
        co_return false;
    }
    // After a sign-out the queues are another learner's: nothing of theirs is removed.
    if (session == m_session && m_wsPending.contains(lessonId) && m_wsStamps.value(lessonId) == stampBefore) {
        m_wsPending.remove(lessonId);
        m_wsStamps.remove(lessonId);
        co_await _savePending();
        notify();
    }
    reached();
    co_return true;
}

QCoro::Task<QByteArray> Learning::worksheetPdf(int lessonId, QString lang) {
    if (m_wsPending.contains(lessonId)) {
        // The document is made from what the service holds: send the queued answers first.
        co_await syncPending();
    }
    const QString code = lang == u"hi" ? u"hi"_s : u"en"_s;
    const QString path = u"/api/v1/learning/lesson/%1/worksheet.pdf?lang=%2"_s.arg(lessonId).arg(code);
    co_return co_await m_api->getBytes(path);
}

QCoro::Task<Learning::CertificateAnswer> Learning::certificate(int courseId) {
    const QString id = QString::number(courseId);
    const QJsonObject reply = co_await _fetch(u"/api/v1/learning/certificate/"_s + id, u"cert."_s + id);
    if (reply.value(u"earned") == QJsonValue(true)) {
        const QJsonValue certificate = reply.value(u"certificate");
        if (!certificate.isObject()) {
            throw ViewError("the certificate is not an object");
        }
        co_return CertificateAnswer{viewOf<CertificateView>(certificate.toObject()), std::nullopt};
    }
    co_return CertificateAnswer{std::nullopt, views::_s(reply.value(u"reason"))};
}

Pending *Learning::quizLater(int quizId) {
    return Pending::start([](Learning *self, int id) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await self->quiz(id));
    }(this, quizId));
}

Pending *Learning::submitQuizLater(int quizId, const QVariantMap &answers) {
    return Pending::start([](Learning *self, int id, QVariantMap given) -> QCoro::Task<QVariant> {
        QList<QPair<int, int>> chosen;
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            bool questionOk = false;
            bool optionOk = false;
            const int question = it.key().toInt(&questionOk);
            const int option = it.value().toInt(&optionOk);
            if (!questionOk || !optionOk) {
                // A dropped answer would be marked wrong without the learner knowing why.
                throw ViewError("a quiz answer is not a question id and an option index");
            }
            chosen.append({question, option});
        }
        const QuizResult result = co_await self->submitQuiz(id, std::move(chosen));
        co_return QVariantMap{{u"score"_s, result.score}, {u"passed"_s, result.passed}};
    }(this, quizId, answers));
}

Pending *Learning::saveWorksheetLater(int lessonId, const QVariantMap &answers, bool done) {
    return Pending::start(
        [](Learning *self, int id, QJsonObject given, bool finished) -> QCoro::Task<QVariant> {
            co_return co_await self->saveWorksheet(id, std::move(given), finished);
        }(this, lessonId, QJsonObject::fromVariantMap(answers), done));
}

Pending *Learning::worksheetPdfLater(int lessonId, const QString &lang) {
    return Pending::start([](Learning *self, int id, QString code) -> QCoro::Task<QVariant> {
        co_return co_await self->worksheetPdf(id, std::move(code));
    }(this, lessonId, lang));
}

Pending *Learning::certificateLater(int courseId) {
    return Pending::start([](Learning *self, int id) -> QCoro::Task<QVariant> {
        const CertificateAnswer answer = co_await self->certificate(id);
        const QVariant none = QVariant::fromValue(nullptr);
        QVariantMap result;
        result.insert(u"certificate"_s, answer.view ? QVariant::fromValue(*answer.view) : none);
        result.insert(u"reason"_s, answer.reason ? QVariant(*answer.reason) : none);
        co_return result;
    }(this, courseId));
}
