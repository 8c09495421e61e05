#pragma once

#include <QJsonObject>

class LearnerView;

// One course's outline for one learner, in the shape the client's course
// screen reads: the course card, sections with their lessons and locks,
// quizzes with the learner's last scores, tracks, support and progress.
class OutlineView {
public:
    explicit OutlineView(const LearnerView &learner) : m_learner(learner) {}

    QJsonObject json(int courseId) const;

private:
    QJsonArray sections(int courseId) const;
    QJsonObject section(int courseId, const QJsonObject &section) const;
    QJsonObject lessonRef(int courseId, const QJsonObject &section, int lessonId) const;
    QJsonArray quizzes(int courseId) const;
    QJsonObject quizRef(const QJsonObject &quiz) const;

    const LearnerView &m_learner;
};
