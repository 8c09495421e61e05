#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

class CourseBook;
class LearnerView;
class Session;

// The changes a learner makes to their own record: finished lessons, worksheet
// answers, quiz scores, practice logs and weekly goals, written to the session
// state that LearnerView and ProgressView read ("done", "worksheets",
// "quiz_scores", "activity", "goals", "best"), and the certificate of a course
// that this completes ("certificates"). Lessons follow LearnerView's lock
// rules, so a lesson the learner cannot open cannot be finished or answered
// either.
class ProgressRecord {
public:
    enum class Outcome { Saved, NotFound, Locked };

    ProgressRecord(const CourseBook &book, Session &session, QDate today);

    // Finishing a lesson again is harmless and saved; only the first time
    // makes the day a study day.
    Outcome finishLesson(int lessonId);
    Outcome saveWorksheet(int lessonId, const QJsonObject &answers, bool done);
    // Keeps the score of the learner's latest try of a quiz of their course.
    void keepQuizScore(int quizId, double score);
    // Issues the course's certificate, stamped now, when the course is
    // complete and it has none yet; false when there is none to show.
    bool issueCertificate(int courseId);

    // Why a practice log for the course cannot be kept, in words for the
    // learner, or empty. The course must be one the learner has.
    QString practiceProblem(int courseId, const QJsonObject &log) const;
    // Keeps a log that practiceProblem() accepted, made on the given day.
    void logPractice(int courseId, QDate day, const QJsonObject &log);
    void setGoal(int courseId, int days);

    // The course's "progress" object after the changes.
    QJsonObject progress(int courseId) const;

private:
    LearnerView learner() const;
    Outcome openLesson(int lessonId) const;
    void addActivity(int courseId, const QJsonObject &entry);

    const CourseBook &m_book;
    Session &m_session;
    QDate m_today;
};
