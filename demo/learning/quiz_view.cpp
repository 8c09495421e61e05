/*
 * Builds the quiz reply from the course book's quiz and the learner's state, and marks submitted
 * answers. json() needs the learner view, while score() is static and works only from the quiz and
 * answers passed in.
 */
#include "quiz_view.h"

#include "course_book.h"
#include "json_number.h"
#include "learner_view.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QJsonObject QuizView::json(int quizId) const {
    if (m_learner.courseOfQuiz(quizId) == 0)
        return {};
    const QJsonObject quiz = m_learner.book().quiz(quizId);
    QJsonArray questions;
    for (const QJsonValue question : quiz.value(u"questions").toArray()) {
        // The fields are picked one by one instead of passing the question on whole, because the
        // whole object would carry the right answer to the client.
        questions.append(QJsonObject{{u"id"_s, question[u"id"]},
                                     {u"text"_s, question[u"text"]},
                                     {u"options"_s, question[u"options"]}});
    }
    return {{u"id"_s, quizId},
            {u"title"_s, quiz.value(u"title")},
            {u"pass_pct"_s, quiz.value(u"pass_pct").toInt()},
            {u"passed"_s, m_learner.quizPassed(quiz)},
            {u"questions"_s, questions}};
}

double QuizView::score(const QJsonObject &quiz, const QJsonObject &answers) {
    const QJsonArray questions = quiz.value(u"questions").toArray();
    // Without questions the division at the end would be 0 by 0.
    if (questions.isEmpty())
        return 0;
    int right = 0;
    for (const QJsonValue question : questions) {
        const QString key = QString::number(question[u"id"].toInt());
        const std::optional<int> chosen = wholeNumber(answers.value(key));
        if (chosen && *chosen == question[u"answer"].toInt(-1))
            ++right;
    }
    // Multiplying by 100.0 first keeps the sum in floating point; an integer division would lose
    // the fraction.
    return right * 100.0 / static_cast<double>(questions.size());
}
