/*
 * Applies a learner's changes to the session and keeps what depends on them in step. Lesson and
 * worksheet changes first pass the lock check; finishing a lesson and logging practice both go
 * through one activity writer, which also refreshes the best streak. A finished lesson or a new
 * quiz score then leads to a certificate check. That check reads the session through a new
 * LearnerView, so the change has to be stored before it runs.
 */
#include "progress_record.h"

#include "certificate_view.h"
#include "core/session.h"
#include "course_book.h"
#include "json_number.h"
#include "json_text.h"
#include "learner_view.h"
#include "progress_view.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// A day has no more minutes than this; the client sends what the learner typed.
constexpr int maxMinutes = 24 * 60;
// The client's note field stops here too.
constexpr int maxNote = 300;

// A key that is absent reads as undefined, so leaving a field out is as good as sending null.
// Numbers and objects are refused because toString() would silently turn them into empty text.
bool isTextOrNothing(const QJsonValue &value) {
    return value.isString() || value.isNull() || value.isUndefined();
}
} // namespace

ProgressRecord::ProgressRecord(const CourseBook &book, Session &session, QDate today)
    : m_book(book), m_session(session), m_today(today) {}

// Made anew for each use, since a LearnerView copies the done lessons when it is built and would
// miss a lesson finished after that.
LearnerView ProgressRecord::learner() const {
    return LearnerView(m_book, m_session, m_today);
}

ProgressRecord::Outcome ProgressRecord::openLesson(int lessonId) const {
    const LearnerView view = learner();
    // Must come before the lock test: an unknown lesson has no section and so no lock, and would
    // pass as open.
    if (view.lesson(lessonId).isEmpty())
        return Outcome::NotFound;
    if (!view.lessonLock(lessonId).isEmpty())
        return Outcome::Locked;
    // Means only that the lesson may be changed; nothing has been written yet.
    return Outcome::Saved;
}

ProgressRecord::Outcome ProgressRecord::finishLesson(int lessonId) {
    const Outcome open = openLesson(lessonId);
    if (open != Outcome::Saved)
        return open;
    QJsonArray done = m_session.state(u"done"_s).toArray();
    // Returning here keeps a repeated finish from adding a second activity entry for the lesson.
    if (done.contains(lessonId))
        return Outcome::Saved;
    done.append(lessonId);
    m_session.setState(u"done"_s, done);
    addActivity(m_book.courseOfLesson(lessonId), {{u"day"_s, m_today.toString(Qt::ISODate)}});
    issueCertificate(m_book.courseOfLesson(lessonId));
    return Outcome::Saved;
}

ProgressRecord::Outcome ProgressRecord::saveWorksheet(int lessonId, const QJsonObject &answers, bool done) {
    const Outcome open = openLesson(lessonId);
    if (open != Outcome::Saved)
        return open;
    if (!m_book.lesson(lessonId).value(u"worksheet").isObject())
        return Outcome::NotFound;
    // Replaces the whole entry, so answers left out of this call are gone, and done = false takes
    // back an earlier done mark.
    m_session.setEntry(u"worksheets"_s, lessonId, QJsonObject{{u"answers"_s, answers}, {u"done"_s, done}});
    return Outcome::Saved;
}

void ProgressRecord::keepQuizScore(int quizId, double score) {
    // The latest score replaces the earlier one even when it is lower.
    m_session.setEntry(u"quiz_scores"_s, quizId, score);
    issueCertificate(m_book.courseOfQuiz(quizId));
}

bool ProgressRecord::issueCertificate(int courseId) {
    const LearnerView view = learner();
    // Tested before completeness, so a certificate already issued keeps its serial and moment,
    // even if a later quiz score falls below the pass mark.
    if (!view.certificate(courseId).isEmpty())
        return true;
    if (!view.hasCourse(courseId) || !CertificateView(view).complete(courseId))
        return false;
    const QString issuedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    m_session.setEntry(u"certificates"_s, courseId,
                       QJsonObject{{u"serial"_s, CertificateView::serialFor(m_session, courseId)},
                                   {u"issued_at"_s, issuedAt}});
    return true;
}

QString ProgressRecord::practiceProblem(int courseId, const QJsonObject &log) const {
    const std::optional<int> minutes = wholeNumber(log.value(u"minutes"));
    // Both ends are allowed, 0 and 1440. A missing value, 12.5 or the text "30" is not a whole
    // number and is refused too.
    if (!minutes || *minutes < 0 || *minutes > maxMinutes)
        return u"Please give the minutes as a whole number from 0 to %1."_s.arg(maxMinutes);
    if (!isTextOrNothing(log.value(u"note")) || !isTextOrNothing(log.value(u"kind")) ||
        !isTextOrNothing(log.value(u"tool")))
        return u"The note, kind and tool of a practice log must be texts."_s;
    // The size counts UTF-16 units, so an emoji outside the basic plane takes two of the 300.
    if (log.value(u"note").toString().size() > maxNote)
        return u"Please keep the note to %1 characters."_s.arg(maxNote);
    const QJsonValue lessonId = log.value(u"lesson_id");
    // The lesson is optional, but one that is given must be indexed under this course. Its lock is
    // not looked at, so practice can be logged for a lesson that is not open yet.
    if (!lessonId.isNull() && !lessonId.isUndefined()) {
        const std::optional<int> id = wholeNumber(lessonId);
        if (!id || m_book.courseOfLesson(*id) != courseId)
            return u"That lesson is not part of this course."_s;
    }
    return {};
}

void ProgressRecord::logPractice(int courseId, QDate day, const QJsonObject &log) {
    const QString kind = log.value(u"kind").toString();
    // An absent or null lesson id gives no number here and is stored as null.
    const std::optional<int> lessonId = wholeNumber(log.value(u"lesson_id"));
    // The "practice" flag sets these entries apart from those of finished lessons, which carry
    // only a day. An absent or empty kind is stored as "manual".
    addActivity(courseId, {{u"day"_s, day.toString(Qt::ISODate)},
                           {u"minutes"_s, log.value(u"minutes").toInt()},
                           {u"practice"_s, true},
                           {u"note"_s, log.value(u"note").toString()},
                           {u"kind"_s, kind.isEmpty() ? u"manual"_s : kind},
                           {u"tool"_s, textOrNull(log.value(u"tool").toString())},
                           {u"lesson_id"_s, lessonId ? QJsonValue(*lessonId) : QJsonValue()}});
}

void ProgressRecord::setGoal(int courseId, int days) {
    m_session.setEntry(u"goals"_s, courseId, days);
}

QJsonObject ProgressRecord::progress(int courseId) const {
    return ProgressView(m_session, courseId, m_today).json();
}

void ProgressRecord::addActivity(int courseId, const QJsonObject &entry) {
    // Sample entries count back from whatever day the demo runs ("ago"). Once
    // the learner adds a dated entry they are pinned to dates as well, so the
    // record no longer shifts when the service restarts on a later day.
    QJsonArray activity;
    for (const QJsonValue value : m_session.entry(u"activity"_s, courseId).toArray()) {
        QJsonObject old = value.toObject();
        // With today at 2030-05-10, an "ago" of 2 becomes the day 2030-05-08. take() removes "ago"
        // in the same step, and entries that already have a day pass through unchanged.
        if (!old.contains(u"day"))
            old.insert(u"day"_s, m_today.addDays(-old.take(u"ago").toInt()).toString(Qt::ISODate));
        activity.append(old);
    }
    activity.append(entry);
    // Stored before progress() runs below, because that reads the session; the other way round,
    // the best streak would be worked out without the new entry.
    m_session.setEntry(u"activity"_s, courseId, activity);
    // The best streak is what the streak once was, so it is kept when the
    // streak later breaks.
    m_session.setEntry(u"best"_s, courseId, progress(courseId).value(u"best"));
}
