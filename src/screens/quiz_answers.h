#pragma once

#include "api/models.h"
#include "store/learning.h"
#include "store/pending.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <qqmlintegration.h>

// The quiz screen's state and rules: the quiz loaded once, one chosen option per question,
// the submission and its result, and the texts each state shows. The QML lays them out.
class QuizAnswers : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY quizChanged)
    Q_PROPERTY(int quizId READ quizId WRITE setQuizId NOTIFY quizChanged)

    Q_PROPERTY(Pending *pending READ pending NOTIFY quizChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY phaseChanged)
    Q_PROPERTY(QVariantList questions READ questions NOTIFY phaseChanged)
    Q_PROPERTY(QString passMarkText READ passMarkText NOTIFY phaseChanged)
    Q_PROPERTY(bool alreadyPassed READ alreadyPassed NOTIFY phaseChanged)
    Q_PROPERTY(int passPct READ passPct NOTIFY phaseChanged)

    // Question id (decimal text) → chosen option.
    Q_PROPERTY(QVariantMap answers READ answers NOTIFY answersChanged)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY answersChanged)
    Q_PROPERTY(int unanswered READ unanswered NOTIFY answersChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY answersChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY answersChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY answersChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY answersChanged)

    Q_PROPERTY(int score READ score NOTIFY phaseChanged)
    Q_PROPERTY(bool passed READ passed NOTIFY phaseChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY phaseChanged)

public:
    enum class Phase { Loading, Error, Questions, Result };
    Q_ENUM(Phase)

    // "Submit (3 / 10)", translated.
    static QString submitLabelFor(int answered, int total);
    // "2 questions are not answered yet.", translated.
    static QString confirmTextFor(int unanswered);
    // The result view's verdict, translated.
    static QString resultTextFor(bool passed, int passPct);

    explicit QuizAnswers(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int quizId() const { return m_quizId; }
    void setQuizId(int id);

    Pending *pending() const { return m_pending; }
    Phase phase() const;
    QString errorText() const;
    QVariantList questions() const;
    QString passMarkText() const;
    bool alreadyPassed() const { return m_quiz && m_quiz->passed(); }
    int passPct() const { return m_quiz ? m_quiz->passPct() : 0; }

    QVariantMap answers() const;
    int answeredCount() const;
    int questionCount() const { return int(m_questions.size()); }
    int unanswered() const { return questionCount() - answeredCount(); }
    QString submitLabel() const { return submitLabelFor(answeredCount(), questionCount()); }
    bool canSubmit() const { return !m_busy && !m_questions.isEmpty(); }
    bool busy() const { return m_busy; }

    int score() const { return m_result ? m_result->score : 0; }
    bool passed() const { return m_result && m_result->passed; }
    QString resultText() const { return m_result ? resultTextFor(m_result->passed, passPct()) : QString(); }

    // Loads the quiz, once.
    Q_INVOKABLE void start();
    // Stores `option` as the answer of question `questionId`; a choice changes, never clears.
    Q_INVOKABLE void choose(int questionId, int option);
    // The chosen option of the question, or -1.
    Q_INVOKABLE int answerOf(int questionId) const { return m_answers.value(questionId, -1); }
    QString confirmText() const { return confirmTextFor(unanswered()); }
    // Sends the answered questions; the caller has confirmed any unanswered ones.
    Q_INVOKABLE void submit();
    // Back to the same questions, all unanswered; the quiz is not asked for again.
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void quizChanged();
    void phaseChanged();
    void answersChanged();
    // A snack bar to show, already translated.
    void snack(const QString &text);

private:
    static QCoro::Task<> send(QPointer<QuizAnswers> self, QPointer<Learning> learning, int quizId,
                              QList<QPair<int, int>> answers);
    void take();

    QPointer<Learning> m_learning;
    int m_quizId = 0;
    bool m_started = false;
    Pending *m_pending = nullptr;
    std::optional<Quiz> m_quiz;
    QList<QuizQuestion> m_questions;
    // Question id → chosen option.
    QMap<int, int> m_answers;
    bool m_busy = false;
    std::optional<Coursework::QuizResult> m_result;
};
