#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class CourseBook;
class Session;

// The store's courses as one learner sees them today: which courses they
// bought (the learner's "plans"), which lessons are open, done or locked, and
// the course cards with progress counted from that. Session state read here:
// "done" (lesson ids), "tracks" (course id to track key), "worksheets" (lesson
// id to {"answers", "done"}), "quiz_scores" (quiz id to the last score in
// percent, maybe fractional) and "certificates" (course id to {"serial",
// "issued_at"}).
class LearnerView {
public:
    LearnerView(const CourseBook &book, const Session &session, QDate today);

    bool hasCourse(int courseId) const;
    QList<int> courseIds() const;
    QJsonObject card(int courseId) const;
    // The course's tier of the learner's plan ({"key", "label"}, and
    // "consultant": true for a consultant's plan), or empty.
    QJsonObject tier(int courseId) const;

    // Sections the learner sees: core sections, and track sections of the
    // chosen track (or of every track while none is chosen, all locked).
    QList<QJsonObject> visibleSections(int courseId) const;
    // "" when open, else "track", "plan" or "drip".
    QString lockOf(int courseId, const QJsonObject &section, const QJsonObject &lesson) const;
    QString sectionLock(int courseId, const QJsonObject &section) const;
    QString trackOf(int courseId) const;
    QString trackLabel(int courseId, const QString &key) const;
    // The course has tracks and the learner has not chosen one yet.
    bool needsTrack(int courseId) const;
    bool isDone(int lessonId) const { return m_done.contains(lessonId); }
    // The lessons that make up the course's progress, in outline order: those
    // in the learner's plan and track (drip lessons too: they only open later).
    QList<int> countedLessons(int courseId) const;

    // The quiz's course when the learner has it, else 0.
    int courseOfQuiz(int quizId) const;
    // The learner's last score of the quiz, or nothing before the first try.
    std::optional<double> quizScore(int quizId) const;
    // The last score reaches the quiz's pass mark.
    bool quizPassed(const QJsonObject &quiz) const;
    // {"serial", "issued_at"} once the course's certificate is issued, else empty.
    QJsonObject certificate(int courseId) const;

    // A lesson's full object as the lesson reply carries it; empty for a
    // lesson of a course the learner does not have.
    QJsonObject lesson(int lessonId) const;
    QString lessonLock(int lessonId) const;
    // Ids of the lessons the learner can open, in outline order.
    QList<int> openLessons(int courseId) const;

    const CourseBook &book() const { return m_book; }
    const Session &session() const { return m_session; }
    QDate today() const { return m_today; }

private:
    QString planOf(int courseId) const;
    int tierRank(int courseId, const QString &key) const;
    QJsonObject worksheetEntry(int lessonId) const;

    const CourseBook &m_book;
    const Session &m_session;
    QDate m_today;
    QSet<int> m_done;
};
