#pragma once

#include "api/api.h"
#include "api/models.h"
#include "pending.h"
#include "platform/reachability.h"
#include "queue_words.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <qqmlintegration.h>

class CredentialStore;
class Preferences;
class ReturnWatch;

// The learning store: the learner's sign-in, the work queued on the device, and every
// operation the learning screens call. Notifies `changed` whenever screens should rebuild.
class Learning : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    // The offline banner's and the sign-out dialog's words for what waits, in the current language.
    Q_PROPERTY(QString waitingNotice READ waitingNotice NOTIFY wordsChanged)
    Q_PROPERTY(QString unsentWarning READ unsentWarning NOTIFY wordsChanged)
    Q_PROPERTY(QString netReason READ netReasonText NOTIFY changed)
    Q_PROPERTY(QString storeSlug READ storeSlug NOTIFY changed)
    Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(Api *api READ api CONSTANT)
    Q_PROPERTY(bool savedDataReset READ savedDataReset NOTIFY changed)

public:
    // Where the preference store comes from; the default is the shared store of the run.
    using PrefsSource = std::function<QCoro::Task<Preferences *>()>;

    Learning(Api *api, CredentialStore *credentials, PrefsSource prefs = {}, QObject *parent = nullptr);

    // How long start-up and sign-out wait on the credential store before going on without it.
    void setCredentialLimit(std::chrono::milliseconds limit) { m_credentialLimit = limit; }
    // Where this store keeps its preferences; the reminders keep theirs in the same file.
    const PrefsSource &prefsSource() const { return m_prefsSource; }

    Api *api() const { return m_api; }
    bool ready() const { return m_ready; }
    bool signedIn() const { return m_api->token().has_value(); }
    bool offline() const { return m_offline; }
    const std::optional<QJsonObject> &customer() const { return m_customer; }
    const std::optional<QJsonObject> &store() const { return m_store; }
    const QList<int> &done() const { return m_done; }
    int doneCount() const { return int(m_done.size()); }
    const QMap<int, QJsonObject> &wsPending() const { return m_wsPending; }
    const QList<QJsonObject> &practice() const { return m_practice; }
    const std::optional<QString> &netReason() const { return m_netReason; }
    QString netReasonText() const { return m_netReason.value_or(QString()); }
    // The preference file could not be read at start-up and was replaced by a fresh one.
    bool savedDataReset() const { return m_savedDataReset; }

    bool hasPending() const;
    QueueCounts queueCounts() const;
    QString waitingNotice() const { return ::waitingNotice(queueCounts()); }
    QString unsentWarning() const { return ::unsentWarning(queueCounts()); }

    // Where the system's word that the network is back comes from; none by default. The store
    // also asks the service itself while work waits, so it never depends on this alone.
    void setReachability(Reachability *source);
    // The check's first and longest wait (5 s and 5 min by default).
    void setCheckDelays(std::chrono::milliseconds first, std::chrono::milliseconds most);
    QString storeSlug() const;
    QString storeName() const;
    QString name() const;

    // Sign-in and local state.
    QCoro::Task<> init();
    // nullopt on success, else the error to show (translated by the caller).
    QCoro::Task<std::optional<QString>> login(QString slug, QString login, QString password);
    QCoro::Task<> logout();
    QCoro::Task<> _confirm();
    QCoro::Task<> _clear();
    QCoro::Task<Preferences *> _prefs();
    static std::optional<QJsonObject> _map(const std::optional<QString> &text);

    // Reads: the service first, the device's copies when the network is away.
    QCoro::Task<QJsonObject> _fetch(QString path, QString cacheKey);
    // A stored JSON object, or nullopt when absent, malformed or unreadable.
    QCoro::Task<std::optional<QJsonObject>> _saved(QString key);
    QCoro::Task<QList<CourseCard>> courses();
    QCoro::Task<Outline> outline(int courseId);
    QCoro::Task<Lesson> lesson(int lessonId, int courseId);
    QCoro::Task<> chooseTrack(int courseId, QString track);
    QCoro::Task<int> saveForOffline(int courseId);
    QCoro::Task<> removeOffline(int courseId);
    QCoro::Task<std::optional<QString>> savedAt(int courseId);
    void _overlayWorksheet(QJsonObject &lesson, int lessonId) const;

    // Queue and sync.
    struct PracticeLog {
        int minutes = 0;
        QString note;
        QString kind = QStringLiteral("manual");
        std::optional<QString> tool;
        std::optional<int> lessonId;
    };
    QCoro::Task<Completion> complete(int lessonId);
    // nullopt when the log was queued on the device.
    QCoro::Task<std::optional<Progress>> logPractice(int courseId, PracticeLog log);
    QCoro::Task<Progress> setGoal(int courseId, int days);
    // Sends what was queued while offline. Never fails.
    QCoro::Task<> syncPending();
    // Never fails; true once the queues are on the device.
    QCoro::Task<bool> _savePending();
    QString _today() const;
    // Queues a lesson's worksheet answers ({"answers", "done"}), replacing earlier ones.
    void setWorksheetPending(int lessonId, QJsonObject entry);
    // For tests: the clock `_today` reads.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Quizzes, worksheets and certificates.
    struct QuizResult {
        int score = 0; // percent, truncated toward zero
        bool passed = false;
    };
    // Exactly one of the two is set: the certificate, or why it is not earned yet.
    struct CertificateAnswer {
        std::optional<CertificateView> view;
        std::optional<QString> reason;
    };
    QCoro::Task<QuizView> quiz(int quizId);
    // `answers`: question id → chosen option index, sent in the order given.
    QCoro::Task<QuizResult> submitQuiz(int quizId, QList<QPair<int, int>> answers);
    // false when the answers were queued on the device.
    QCoro::Task<bool> saveWorksheet(int lessonId, QJsonObject answers, bool done);
    // The Hindi document for "hi", the English one for every other code.
    QCoro::Task<QByteArray> worksheetPdf(int lessonId, QString lang);
    QCoro::Task<CertificateAnswer> certificate(int courseId);

    // For QML: the same operations as pending results.
    Q_INVOKABLE void start();
    Q_INVOKABLE Pending *loginLater(const QString &slug, const QString &login, const QString &password);
    Q_INVOKABLE Pending *logoutLater();
    Q_INVOKABLE Pending *coursesLater();
    Q_INVOKABLE Pending *outlineLater(int courseId);
    Q_INVOKABLE Pending *lessonLater(int lessonId, int courseId);
    Q_INVOKABLE Pending *chooseTrackLater(int courseId, const QString &track);
    Q_INVOKABLE Pending *saveForOfflineLater(int courseId);
    Q_INVOKABLE Pending *removeOfflineLater(int courseId);
    Q_INVOKABLE Pending *savedAtLater(int courseId);
    Q_INVOKABLE void syncPendingLater() { syncPending(); }
    Q_INVOKABLE Pending *completeLater(int lessonId);
    // `tool` empty and `lessonId` 0 stand for none.
    Q_INVOKABLE Pending *logPracticeLater(int courseId, int minutes, const QString &note, const QString &kind,
                                          const QString &tool, int lessonId);
    Q_INVOKABLE Pending *setGoalLater(int courseId, int days);
    Q_INVOKABLE Pending *quizLater(int quizId);
    // `answers`: question id in decimal → option index. Value: {"score", "passed"}.
    Q_INVOKABLE Pending *submitQuizLater(int quizId, const QVariantMap &answers);
    Q_INVOKABLE Pending *saveWorksheetLater(int lessonId, const QVariantMap &answers, bool done);
    Q_INVOKABLE Pending *worksheetPdfLater(int lessonId, const QString &lang);
    // Value: {"certificate": the certificate or null, "reason": text or null}.
    Q_INVOKABLE Pending *certificateLater(int courseId);

Q_SIGNALS:
    void changed();
    // A sync has been answered and the queues were reconciled: screens read again what they
    // show. `summary` says what went ("2 lessons and 15 minutes of practice sent."), or is empty.
    void synced(const QString &summary);
    void wordsChanged();

private:
    void notify() { Q_EMIT changed(); }
    void setOffline(bool offline);
    // The one rule for coming back: called by every call that the service answered. A store
    // that was offline is online again and sends what waits (also with `sendAnyway`).
    QCoro::Task<> reached(bool sendAnyway = false);
    // The light check: asks whether the service answers, and if so goes on as `reached`.
    QCoro::Task<> checkService();
    void keepWatch();
    QCoro::Task<> restore();
    QCoro::Task<> restoreToken();
    void tokenAnsweredLate(std::optional<QString> token);
    // Forgets the learner's queues and removes their saved data, in one transaction.
    QCoro::Task<> forgetLocalData();
    QCoro::Task<> signOutOn401(ApiException refusal, quint64 session);
    // Queues work whose request could not reach the service, for the learner who asked only;
    // false when it is not queued on the device: that learner has signed out meanwhile, or the
    // queues could not be written (the work then waits in memory for the next write or sync).
    QCoro::Task<bool> queueOffline(quint64 session, std::function<void()> enqueue);
    bool isSavedLearner(const QJsonObject &customer, const QJsonObject &store) const;

    Api *m_api;
    CredentialStore *m_credentials;
    PrefsSource m_prefsSource;
    Preferences *m_prefs = nullptr;

    std::optional<QJsonObject> m_customer;
    std::optional<QJsonObject> m_store;
    bool m_ready = false;
    bool m_offline = false;
    QList<int> m_done;
    QMap<int, QJsonObject> m_wsPending;
    // A new stamp each time a lesson's entry is replaced: how a sync tells an entry it sent from
    // one that changed while its request was out.
    QMap<int, quint64> m_wsStamps;
    quint64 m_lastWsStamp = 0;
    std::function<QDateTime()> m_clock;
    QList<QJsonObject> m_practice;
    std::optional<QString> m_netReason;
    bool m_syncing = false;
    ReturnWatch *m_watch = nullptr;
    QPointer<Reachability> m_reachability;
    bool m_savedDataReset = false;
    std::chrono::milliseconds m_credentialLimit = std::chrono::seconds(3);
    // Counts sign-outs, so that a reply that arrives after one writes nothing to the device.
    quint64 m_session = 0;
};
