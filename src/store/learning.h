#pragma once

#include "api/api.h"
#include "api/models.h"
#include "coursework.h"
#include "library.h"
#include "online_state.h"
#include "outbox.h"
#include "pending.h"
#include "session.h"

#include <QJsonObject>
#include <QObject>
#include <optional>
#include <qqmlintegration.h>

class CredentialStore;

// The learning store as the screens see it: the learner's session, the library of reads, the
// outbox of work queued on the device and the learner's coursework, made together here. Notifies
// `changed` whenever screens should rebuild.
class Learning : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY hasPendingChanged)
    // The offline banner's and the sign-out dialog's words for what waits, in the current language.
    Q_PROPERTY(QString waitingNotice READ waitingNotice NOTIFY wordsChanged)
    Q_PROPERTY(QString unsentWarning READ unsentWarning NOTIFY wordsChanged)
    Q_PROPERTY(QString netReason READ netReasonText NOTIFY netReasonChanged)
    Q_PROPERTY(QString storeSlug READ storeSlug NOTIFY storeSlugChanged)
    Q_PROPERTY(QString storeName READ storeName NOTIFY storeNameChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(Api *api READ api CONSTANT)
    Q_PROPERTY(bool savedDataReset READ savedDataReset NOTIFY savedDataResetChanged)

public:
    using PrefsSource = Session::PrefsSource;

    Learning(Api *api, CredentialStore *credentials, PrefsSource prefs, QObject *parent = nullptr);

    Session &session() { return *m_session; }
    const Session &session() const { return *m_session; }
    Library &library() { return *m_library; }
    Outbox &outbox() { return *m_outbox; }
    const Outbox &outbox() const { return *m_outbox; }
    OnlineState &online() { return *m_online; }
    Coursework &work() { return *m_work; }

    Api *api() const { return m_api; }
    bool ready() const { return m_session->ready(); }
    bool signedIn() const { return m_session->signedIn(); }
    bool offline() const { return m_online->offline(); }
    bool hasPending() const { return m_outbox->hasPending(); }
    QString waitingNotice() const { return ::waitingNotice(m_outbox->counts()); }
    QString unsentWarning() const { return ::unsentWarning(m_outbox->counts()); }
    QString netReasonText() const { return m_session->netReason().value_or(QString()); }
    QString storeSlug() const { return m_session->storeSlug(); }
    QString storeName() const { return m_session->storeName(); }
    QString name() const { return m_session->name(); }
    const std::optional<QJsonObject> &customer() const { return m_session->customer(); }
    bool savedDataReset() const { return m_session->savedDataReset(); }

    // For QML: the store's operations as pending results.
    Q_INVOKABLE Pending *logoutLater();
    Q_INVOKABLE Pending *coursesLater();
    Q_INVOKABLE Pending *outlineLater(int courseId);
    Q_INVOKABLE Pending *lessonLater(int lessonId, int courseId);
    Q_INVOKABLE void syncPendingLater() { m_outbox->syncPending(); }
    // `tool` empty and `lessonId` 0 stand for none.
    Q_INVOKABLE Pending *logPracticeLater(int courseId, int minutes, const QString &note, const QString &kind,
                                          const QString &tool, int lessonId);
    Q_INVOKABLE Pending *setGoalLater(int courseId, int days);
    Q_INVOKABLE Pending *quizLater(int quizId);
    // `answers`: question id in decimal → option index. Value: {"score", "passed"}.
    Q_INVOKABLE Pending *submitQuizLater(int quizId, const QVariantMap &answers);
    Q_INVOKABLE Pending *saveWorksheetLater(int lessonId, const QVariantMap &answers, bool done);
    // Value: {"certificate": the certificate or null, "reason": text or null}.
    Q_INVOKABLE Pending *certificateLater(int courseId);

Q_SIGNALS:
    // Something the screens show changed; each property's own signal follows when its value did.
    void changed();
    void readyChanged();
    void signedInChanged();
    void offlineChanged();
    void hasPendingChanged();
    void netReasonChanged();
    void storeSlugChanged();
    void storeNameChanged();
    void nameChanged();
    void savedDataResetChanged();
    // A sync has been answered and the queues were reconciled: screens read again what they
    // show. `summary` says what went ("2 lessons and 15 minutes of practice sent."), or is empty.
    void synced(const QString &summary);
    void wordsChanged();

private:
    // The properties' values as last told.
    struct Shown {
        bool ready = false;
        bool signedIn = false;
        bool offline = false;
        bool hasPending = false;
        QString netReason;
        QString storeSlug;
        QString storeName;
        QString name;
        bool savedDataReset = false;
    };
    Shown shown() const;
    // Tells each property whose value changed since it was last told.
    void tellChanges();

    Api *m_api;
    Outbox *m_outbox;
    OnlineState *m_online;
    Session *m_session;
    Library *m_library;
    Coursework *m_work;
    Shown m_shown;
};
