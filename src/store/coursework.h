#pragma once

#include "api/api.h"
#include "api/models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <optional>

class Library;
class OnlineState;
class Outbox;
class Session;

// What the learner does in a course: finished lessons, practice logs and goals, quizzes,
// worksheets and certificates. Lessons, logs and worksheet answers that cannot reach the
// service wait in the outbox; quizzes and certificates seen once can be shown again offline.
class Coursework : public QObject {
    Q_OBJECT

public:
    Coursework(Api *api, Session *session, Outbox *outbox, OnlineState *online, Library *library,
               QObject *parent = nullptr);

    struct PracticeLog {
        int minutes = 0;
        QString note{};
        QString kind = QStringLiteral("manual");
        std::optional<QString> tool{};
        std::optional<int> lessonId{};
    };
    struct QuizResult {
        int score = 0; // percent, truncated toward zero
        bool passed = false;
    };
    // Exactly one of the two is set: the certificate, or why it is not earned yet.
    struct CertificateAnswer {
        std::optional<Certificate> view;
        std::optional<QString> reason;
    };

    [[nodiscard]] QCoro::Task<Completion> complete(int lessonId);
    // nullopt when the log was queued on the device.
    [[nodiscard]] QCoro::Task<std::optional<Progress>> logPractice(int courseId, PracticeLog log);
    QCoro::Task<Progress> setGoal(int courseId, int days);
    QCoro::Task<Quiz> quiz(int quizId);
    // `answers`: question id → chosen option index, sent in the order given.
    [[nodiscard]] QCoro::Task<QuizResult> submitQuiz(int quizId, QList<QPair<int, int>> answers);
    // false when the answers were queued on the device.
    [[nodiscard]] QCoro::Task<bool> saveWorksheet(int lessonId, QJsonObject answers, bool done);
    // The Hindi document for "hi", the English one for every other code.
    QCoro::Task<QByteArray> worksheetPdf(int lessonId, QString lang);
    [[nodiscard]] QCoro::Task<CertificateAnswer> certificate(int courseId);

private:
    Api *m_api;
    Session *m_session;
    Outbox *m_outbox;
    OnlineState *m_online;
    Library *m_library;
};
