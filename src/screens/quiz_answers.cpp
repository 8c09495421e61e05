/*
 * Runs one quiz from loading to result. start() asks for it once, take() stores the quiz and its
 * questions, choose() collects one option per question id, and submit() hands the answers to the
 * coroutine send(), which stores the result or emits a snack. phase() is worked out from the
 * pending request, the quiz and the result rather than stored, so code that changes one of them
 * must emit phaseChanged.
 */
#include "quiz_answers.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

QString QuizAnswers::submitLabelFor(int answered, int total) {
    return t(u"Submit"_s) + u" ("_s + QString::number(answered) + u" / "_s + QString::number(total) + u')';
}

QString QuizAnswers::confirmTextFor(int unanswered) {
    // The number goes in after the translation, because t() is given the text with its
    // placeholder; for 3 the English reads "3 questions are not answered yet."
    return t(u"{n} questions are not answered yet."_s).replace(u"{n}"_s, QString::number(unanswered));
}

QString QuizAnswers::resultTextFor(bool passed, int passPct) {
    return passed
               ? t(u"Passed — well done!"_s)
               : t(u"Not passed yet. The pass mark is {p}%."_s).replace(u"{p}"_s, QString::number(passPct));
}

QuizAnswers::QuizAnswers(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, [this] {
        Q_EMIT phaseChanged();
        Q_EMIT answersChanged();
    });
}

void QuizAnswers::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT quizChanged();
    }
}

void QuizAnswers::setQuizId(int id) {
    if (id != m_quizId) {
        m_quizId = id;
        Q_EMIT quizChanged();
    }
}

QuizAnswers::Phase QuizAnswers::phase() const {
    if (!m_pending || m_pending->loading()) {
        return Phase::Loading;
    }
    // Loading is over by here, so an absent quiz means the request failed.
    if (!m_quiz) {
        return Phase::Error;
    }
    return m_result ? Phase::Result : Phase::Questions;
}

QString QuizAnswers::errorText() const {
    return m_pending ? m_pending->errorText() : QString();
}

QVariantList QuizAnswers::questions() const {
    QVariantList list;
    for (const QuizQuestion &question : m_questions) {
        list.append(QVariant::fromValue(question));
    }
    return list;
}

QString QuizAnswers::passMarkText() const {
    return t(u"Pass mark: {p}%"_s).replace(u"{p}"_s, QString::number(passPct()));
}

QVariantMap QuizAnswers::answers() const {
    QVariantMap map;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        // QVariantMap keys are strings: the option chosen for question 42 is found under "42".
        map.insert(QString::number(it.key()), it.value());
    }
    return map;
}

int QuizAnswers::answeredCount() const {
    int count = 0;
    // Goes by the questions, not by the size of m_answers, so an answer to an id outside the quiz
    // is not counted.
    for (const QuizQuestion &question : m_questions) {
        count += m_answers.contains(question.id) ? 1 : 0;
    }
    return count;
}

void QuizAnswers::start() {
    // Without a learning object nothing is marked as started, so a later call can still load the
    // quiz.
    if (m_started || !m_learning) {
        return;
    }
    m_started = true;
    m_pending = m_learning->quizLater(m_quizId);
    m_pending->setParent(this);
    connect(m_pending, &Pending::finished, this, &QuizAnswers::take);
    Q_EMIT quizChanged();
    Q_EMIT phaseChanged();
}

void QuizAnswers::take() {
    if (!m_pending->failed()) {
        m_quiz = m_pending->value().value<Quiz>();
        m_questions = m_quiz->questions();
    }
    Q_EMIT phaseChanged();
    Q_EMIT answersChanged();
}

void QuizAnswers::choose(int questionId, int option) {
    // Once there is a result the answers are frozen until retry(). Before that, a new choice for
    // the same question replaces the earlier one.
    if (m_result || option < 0) {
        return;
    }
    m_answers.insert(questionId, option);
    Q_EMIT answersChanged();
}

void QuizAnswers::submit() {
    if (!canSubmit() || !m_learning) {
        return;
    }
    // Only the questions answered, in their order on screen.
    QList<QPair<int, int>> answers;
    for (const QuizQuestion &question : m_questions) {
        if (m_answers.contains(question.id)) {
            answers.append({question.id, m_answers.value(question.id)});
        }
    }
    m_busy = true;
    Q_EMIT answersChanged();
    send(this, m_learning, m_quizId, std::move(answers));
}

QCoro::Task<> QuizAnswers::send(QPointer<QuizAnswers> self, QPointer<Learning> learning, int quizId,
                                QList<QPair<int, int>> answers) {
    std::optional<Coursework::QuizResult> result;
    // An ApiException leaves its message here; any other std::exception leaves both this and
    // result empty, which selects the text about needing the internet below.
    std::optional<QString> refusal;
    try {
        QCoro::Task<Coursework::QuizResult> task = learning->work().submitQuiz(quizId, std::move(answers));
        result = co_await std::move(task);
    } catch (const ApiException &e) {
        refusal = e.message;
    } catch (const std::exception &) {
    }
    if (!self) {
        co_return; // the screen is gone
    }
    self->m_busy = false;
    if (result) {
        self->m_result = result;
        Q_EMIT self->phaseChanged();
    } else {
        // The answers stay as they were, for another try.
        const QString text =
            !refusal ? u"You need the internet to submit a quiz. Your answers are kept here — try again."_s
                     : failureText(refusal);
        Q_EMIT self->snack(t(text));
    }
    Q_EMIT self->answersChanged();
}

void QuizAnswers::retry() {
    // The quiz and its questions are kept, so phase() goes back to Questions without a new
    // request.
    m_answers.clear();
    m_result.reset();
    Q_EMIT phaseChanged();
    Q_EMIT answersChanged();
}
