#pragma once

#include "api/api.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class CredentialStore;
class OnlineState;
class Outbox;
class Preferences;

// The learner's sign-in: the token, the learner's and the store's records, their restore at
// start-up and the sign-out, which takes the learner's data off the device.
class Session : public QObject {
    Q_OBJECT

public:
    // Where the preference store comes from: the app root's file, or a test's own.
    using PrefsSource = std::function<QCoro::Task<Preferences *>()>;

    // `outbox`: the learner's queued work, restored and forgotten with the sign-in; `online`:
    // what the check of the sign-in finds of the service.
    Session(Api *api, CredentialStore *credentials, PrefsSource prefs, Outbox *outbox, OnlineState *online,
            QObject *parent = nullptr);

    // How long start-up and sign-out wait on the credential store before going on without it.
    void setCredentialLimit(std::chrono::milliseconds limit) { m_credentialLimit = limit; }
    // Where this store keeps its preferences; the reminders keep theirs in the same file.
    const PrefsSource &prefsSource() const { return m_prefsSource; }
    // The preference store, opened on first use.
    QCoro::Task<Preferences *> prefs();

    bool ready() const { return m_ready; }
    bool signedIn() const { return m_api->token().has_value(); }
    // Which learner's session this is: it changes at each sign-out, so that a reply that
    // arrives after one writes nothing to the device.
    quint64 id() const { return m_id; }
    const std::optional<QJsonObject> &customer() const { return m_customer; }
    const std::optional<QJsonObject> &store() const { return m_store; }
    const std::optional<QString> &netReason() const { return m_netReason; }
    // The preference file could not be read at start-up and was replaced by a fresh one.
    bool savedDataReset() const { return m_savedDataReset; }
    QString storeSlug() const;
    QString storeName() const;
    QString name() const;

    QCoro::Task<> init();
    // nullopt on success, else the error to show (translated by the caller).
    [[nodiscard]] QCoro::Task<std::optional<QString>> login(QString slug, QString login, QString password);
    QCoro::Task<> logout();
    // Asks the service who is signed in: its record replaces the restored one, a refusal of the
    // sign-in signs out, and what waits goes.
    QCoro::Task<> confirm();
    // A refusal of the sign-in (401) for the learner of `session` signs out; a learner who has
    // gone already is not signed out again, nor the one after them.
    QCoro::Task<> signOutOn401(ApiException refusal, quint64 session);

Q_SIGNALS:
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    QCoro::Task<> restore();
    QCoro::Task<> restoreToken();
    void tokenAnsweredLate(std::optional<QString> token);
    // Signs out on the device: the token, the learner's record and queues go.
    QCoro::Task<> clear();
    // Forgets the learner's queues and removes their saved data, in one transaction.
    QCoro::Task<> forgetLocalData();
    bool isSavedLearner(const QJsonObject &customer, const QJsonObject &store) const;

    Api *m_api;
    CredentialStore *m_credentials;
    PrefsSource m_prefsSource;
    Preferences *m_prefs = nullptr;
    Outbox *m_outbox;
    OnlineState *m_online;

    std::optional<QJsonObject> m_customer;
    std::optional<QJsonObject> m_store;
    bool m_ready = false;
    std::optional<QString> m_netReason;
    bool m_savedDataReset = false;
    std::chrono::milliseconds m_credentialLimit = std::chrono::seconds(3);
    quint64 m_id = 0;
};
