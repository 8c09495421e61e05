#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

class CourseBook;
class LearnerView;
class Session;

// The changes a learner makes to their own record: finished lessons, worksheet
// answers, practice logs and weekly goals, written to the session state that
// LearnerView and ProgressView read ("done", "worksheets", "activity", "goals",
// "best"). Lessons follow LearnerView's lock rules, so a lesson the learner
// cannot open cannot be finished or answered either.
class ProgressRecord {
public:
    enum class Outcome { Saved, NotFound, Locked };

    ProgressRecord(const CourseBook &book, Session &session, QDate today);

    // Finishing a lesson again is harmless and saved; only the first time
    // makes the day a study day.
    Outcome finishLesson(int lessonId);
    Outcome saveWorksheet(int lessonId, const QJsonObject &answers, bool done);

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
