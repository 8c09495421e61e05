#pragma once

#include <QJsonObject>

class LearnerView;

// A quiz as the learner may see it, and the marking of their answers. The
// sample quiz carries each question's right "answer" (an option index); the
// quiz reply never does.
class QuizView {
public:
    explicit QuizView(const LearnerView &learner) : m_learner(learner) {}

    // The "quiz" object of the quiz reply: id, title, pass_pct, passed (the
    // learner's last score reaches the pass mark) and the questions with their
    // id, text and options. Empty for an unknown quiz or one of a course the
    // learner does not have.
    QJsonObject json(int quizId) const;

    // Percent of all the quiz's questions answered right, unrounded (2 of 3
    // gives 66.666...). Answers map question ids in decimal to option indexes;
    // a missing answer, or one that is not a whole number, is wrong.
    static double score(const QJsonObject &quiz, const QJsonObject &answers);

private:
    const LearnerView &m_learner;
};
