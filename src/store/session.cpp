#include "session.h"

#include "api/models.h"
#include "i18n/i18n.h"
#include "online_state.h"
#include "outbox.h"
#include "platform/credential_store.h"
#include "preferences.h"
#include "read_alone.h"
#include "within_limit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
const QString kTokenKey = u"lr.token"_s;
const QString kDefaultStore = u"tavrino"_s;

// A reply without the two objects counts like a network failure, not a refusal.
struct MissingObject : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QJsonObject requireObject(const QJsonObject &reply, const QString &key) {
    const QJsonValue value = reply.value(key);
    if (!value.isObject()) {
        throw MissingObject("the reply has no " + key.toStdString());
    }
    return value.toObject();
}
} // namespace

Session::Session(Api *api, CredentialStore *credentials, PrefsSource prefs, Outbox *outbox,
                 OnlineState *online, QObject *parent)
    : QObject(parent), m_api(api), m_credentials(credentials), m_prefsSource(std::move(prefs)),
      m_outbox(outbox), m_online(online) {}

QString Session::storeSlug() const {
    // A record without a usable slug (missing, null, blank) means the default store: the next
    // sign-in must never send an empty one.
    const QJsonValue value = m_store ? m_store->value(u"slug") : QJsonValue();
    const QString slug = value.isNull() || value.isUndefined() ? QString() : field::text(value).trimmed();
    return slug.isEmpty() ? kDefaultStore : slug;
}

QString Session::storeName() const {
    return m_store ? field::text(m_store->value(u"name")) : QString();
}

QString Session::name() const {
    return m_customer ? field::text(m_customer->value(u"name")) : QString();
}

QCoro::Task<Preferences *> Session::prefs() {
    if (!m_prefs) {
        m_prefs = co_await m_prefsSource();
    }
    co_return m_prefs;
}

QCoro::Task<> Session::restore() {
    QCoro::Task<Preferences *> opening = prefs();
    Preferences *file = co_await std::move(opening);
    m_savedDataReset = file->recovered();
    // Each key on its own: one bad value must not cost what is saved after it, which the next
    // queued action would otherwise overwrite on disk.
    m_customer = objectIn(co_await readAlone(file->getString(u"lr.customer"_s)));
    m_store = objectIn(co_await readAlone(file->getString(u"lr.store"_s)));
    QCoro::Task<> queues = m_outbox->restore(file);
    co_await std::move(queues);
    co_await restoreToken();
}

QCoro::Task<> Session::restoreToken() {
    // Without the learner's record a token could not be used: nothing to wait for. One left
    // over from a sign-out whose delete failed goes, behind the start.
    if (!m_customer) {
        m_credentials->remove(kTokenKey);
        co_return;
    }
    // A credential store that keeps the app waiting (a locked keyring asking for its password)
    // must not hold up the start: past the limit the app starts signed out, and a late answer
    // still signs the learner in if nobody has signed in meanwhile.
    QPointer self(this);
    std::function<void(std::optional<QString>)> late = [self](std::optional<QString> token) {
        if (self) {
            self->tokenAnsweredLate(std::move(token));
        }
    };
    QCoro::Task<std::optional<QString>> read = m_credentials->read(kTokenKey);
    const auto answer = co_await withinLimit(std::move(read), m_credentialLimit, std::move(late));
    if (!answer || !*answer || !m_customer) {
        co_return;
    }
    m_api->setToken(**answer);
}

void Session::tokenAnsweredLate(std::optional<QString> token) {
    if (!token || !m_customer || m_api->token() || !m_ready) {
        return;
    }
    m_api->setToken(*token);
    notify();
    confirm();
}

QCoro::Task<> Session::init() {
    try {
        co_await restore();
    } catch (const std::exception &) {
        // No preference store at all: the app starts signed out, with nothing restored.
    }
    m_ready = true;
    notify();
    if (m_api->token()) {
        confirm();
    }
}

QCoro::Task<std::optional<QString>> Session::login(QString slug, QString login, QString password) {
    QString store = slug.trimmed();
    if (store.isEmpty()) {
        store = kDefaultStore;
    }
    const QJsonObject body{{u"store"_s, store}, {u"login"_s, login.trimmed()}, {u"password"_s, password}};
    QJsonObject customer;
    QJsonObject storeObject;
    std::optional<QString> token;
    try {
        const QJsonObject reply = co_await m_api->post(u"/api/v1/learning/login"_s, body);
        const QJsonValue tokenValue = reply.value(u"token");
        token = tokenValue.isString() ? std::optional(tokenValue.toString()) : std::nullopt;
        customer = requireObject(reply, u"customer"_s);
        storeObject = requireObject(reply, u"store"_s);
    } catch (const ApiException &e) {
        co_return e.message;
    } catch (const std::exception &e) {
        m_netReason = networkReason(e);
        co_return tLater(u"Could not reach the server. Check your internet connection."_s);
    }
    // A different learner than the one whose data is on the device: their queued work must not
    // go out under this sign-in, nor their copies show, so they go as a sign-out would remove them.
    const bool sameLearner = isSavedLearner(customer, storeObject);
    if (!sameLearner) {
        co_await forgetLocalData();
    }
    m_api->setToken(token);
    m_customer = customer;
    m_store = storeObject;
    m_online->setOfflineQuietly(false);
    m_netReason.reset();
    try {
        if (token) {
            // The record first: a token is only restored next to its learner's record.
            Preferences *file = co_await prefs();
            Preferences::Batch record;
            record.setString(u"lr.customer"_s, field::compactJson(customer));
            record.setString(u"lr.store"_s, field::compactJson(storeObject));
            co_await file->commit(std::move(record));
        }
    } catch (const std::exception &) {
        // The sign-in holds for this run.
    }
    if (token) {
        // In the background: a credential store may keep its caller waiting on a prompt of its
        // own, and the learner must not wait with it. Where it refuses, the token lasts this run.
        [](CredentialStore *credentials, QString key, QString value) -> QCoro::Task<> {
            try {
                co_await credentials->write(key, value);
            } catch (const std::exception &) {
            }
        }(m_credentials, kTokenKey, *token);
    }
    notify();
    if (sameLearner && m_outbox->hasPending()) {
        m_outbox->syncPending(); // the same learner's work queued before this sign-in
    }
    co_return std::nullopt;
}

bool Session::isSavedLearner(const QJsonObject &customer, const QJsonObject &store) const {
    if (!m_customer) {
        return false;
    }
    const QJsonValue savedId = m_customer->value(u"id");
    const QJsonValue id = customer.value(u"id");
    const bool sameStore = !m_store || m_store->value(u"slug") == store.value(u"slug");
    if (!savedId.isUndefined() && !savedId.isNull() && !id.isUndefined() && !id.isNull()) {
        return sameStore && savedId == id;
    }
    return sameStore && *m_customer == customer;
}

QCoro::Task<> Session::confirm() {
    bool rejected = false;
    try {
        const QJsonObject reply = co_await m_api->get(u"/api/v1/learning/me"_s);
        m_customer = requireObject(reply, u"customer"_s);
        m_store = requireObject(reply, u"store"_s);
        notify();
    } catch (const ApiException &e) {
        // Any other refusal keeps the learner signed in on the restored data.
        rejected = e.status == 401;
        if (!rejected) {
            co_return;
        }
    } catch (const std::exception &) {
        m_online->setOfflineQuietly(true);
        notify();
        co_return;
    }
    if (rejected) {
        co_await clear();
        co_return;
    }
    QCoro::Task<> going = m_online->reached(true);
    co_await std::move(going);
}

QCoro::Task<> Session::logout() {
    co_await clear();
}

QCoro::Task<> Session::clear() {
    m_api->setToken(std::nullopt);
    co_await forgetLocalData();
    // After the record is gone: a token the store fails to delete is never restored without it.
    auto remove = [](CredentialStore *credentials, QString key) -> QCoro::Task<bool> {
        co_await credentials->remove(key);
        co_return true;
    };
    QCoro::Task<bool> removal = remove(m_credentials, kTokenKey);
    co_await withinLimit(std::move(removal), m_credentialLimit);
    notify();
}

QCoro::Task<> Session::forgetLocalData() {
    ++m_id;
    m_customer.reset();
    m_outbox->forget();
    try {
        Preferences *file = co_await prefs();
        Preferences::Batch removal;
        // Named: GCC 12 mishandles a temporary inside a co_await expression.
        const QStringList keys = co_await file->keys();
        for (const QString &key : keys) {
            if (key.startsWith(u"lr.") && key != u"lr.store") {
                removal.remove(key);
            }
        }
        if (!removal.isEmpty()) {
            co_await file->commit(std::move(removal));
        }
    } catch (const std::exception &) {
        // The in-memory sign-out stands.
    }
}

QCoro::Task<> Session::signOutOn401(ApiException refusal, quint64 session) {
    if (refusal.status == 401 && session == m_id) {
        co_await clear();
    }
}
