#pragma once

#include <QJsonObject>
#include <QString>

class LearnerView;
class Session;

// A course's certificate for one learner. It is earned when every lesson the
// course counts for the learner (plan and track, LearnerView) is done and every
// quiz of the course is passed by its last score; ProgressRecord then issues it
// once, with a serial and the moment, under the session's "certificates". An
// issued certificate stays, whatever later quiz tries score.
class CertificateView {
public:
    // What stands between the learner and the certificate.
    struct Missing {
        bool track = false; // the course has tracks and none is chosen
        int lessons = 0;    // counted lessons not done
        int quizzes = 0;    // quizzes not passed
        bool nothing() const { return !track && lessons == 0 && quizzes == 0; }
    };

    explicit CertificateView(const LearnerView &learner) : m_learner(learner) {}

    Missing missing(int courseId) const;
    bool complete(int courseId) const { return missing(courseId).nothing(); }

    // The certificate reply: {"earned": true, "certificate": {...}} once issued,
    // else {"earned": false, "reason": text}.
    QJsonObject json(int courseId, const QString &storeName) const;

    // "Finish 3 more lessons and pass 1 quiz to earn this certificate."
    static QString reason(const Missing &missing);
    // A stable number for the learner's certificate of the course, as
    // TAV-103-5F0C21AB: the store, the course and a hash that keeps numbers
    // from being guessed from ids.
    static QString serialFor(const Session &session, int courseId);
    // The public check page of a serial, relative to the service.
    static QString verifyPath(const QString &serial);

private:
    const LearnerView &m_learner;
};
