// Sign-in, restore and sign-out of the learning store.
#include "learning.h"

#include "api/models.h"
#include "i18n/i18n.h"
#include "platform/credential_store.h"
#include "preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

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

Learning::Learning(Api *api, CredentialStore *credentials, PrefsSource prefs, QObject *parent)
    : QObject(parent), m_api(api), m_credentials(credentials), m_prefsSource(std::move(prefs)) {
    if (!m_prefsSource) {
        m_prefsSource = &Preferences::shared;
    }
}

bool Learning::hasPending() const { return !m_done.isEmpty() || !m_wsPending.isEmpty() || !m_practice.isEmpty(); }

QString Learning::storeSlug() const {
    if (!m_store || !m_store->contains(u"slug") || m_store->value(u"slug").isNull()) {
        return kDefaultStore;
    }
    return views::_s(m_store->value(u"slug"));
}

QString Learning::storeName() const { return m_store ? views::_s(m_store->value(u"name")) : QString(); }

QString Learning::name() const { return m_customer ? views::_s(m_customer->value(u"name")) : QString(); }

QCoro::Task<Preferences *> Learning::_prefs() {
    if (!m_prefs) {
        m_prefs = co_await m_prefsSource();
    }
    co_return m_prefs;
}

std::optional<QJsonObject> Learning::_map(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

QCoro::Task<> Learning::restore() {
    Preferences *prefs = co_await _prefs();
    m_api->setToken(co_await m_credentials->read(kTokenKey));
    m_customer = _map(co_await prefs->getString(u"lr.customer"_s));
    m_store = _map(co_await prefs->getString(u"lr.store"_s));

    QList<int> done;
    for (const QString &id : (co_await prefs->getStringList(u"lr.pending"_s)).value_or(QStringList())) {
        const int n = id.toInt(); // a text that does not parse counts as 0
        if (n != 0) {
            done.append(n);
        }
    }
    m_done = done;

    QMap<int, QJsonObject> ws;
    if (const auto saved = _map(co_await prefs->getString(u"lr.ws.pending"_s))) {
        for (auto it = saved->begin(); it != saved->end(); ++it) {
            bool ok = false;
            const int id = it.key().toInt(&ok);
            if (ok && it.value().isObject()) {
                ws.insert(id, it.value().toObject());
            }
        }
    }
    m_wsPending = ws;

    const QString practiceText = (co_await prefs->getString(u"lr.practice.pending"_s)).value_or(u"[]"_s);
    QJsonParseError error;
    const QJsonDocument practiceDoc = QJsonDocument::fromJson(practiceText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw PreferenceError("lr.practice.pending is not JSON");
    }
    QList<QJsonObject> practice;
    for (const QJsonValue &item : practiceDoc.array()) {
        if (item.isObject()) {
            practice.append(item.toObject());
        }
    }
    m_practice = practice;
}

QCoro::Task<> Learning::init() {
    try {
        co_await restore();
    } catch (const std::exception &) {
        // What was restored before the fault stays; the rest starts empty.
    }
    m_ready = true;
    notify();
    if (m_api->token()) {
        _confirm();
    }
}

QCoro::Task<std::optional<QString>> Learning::login(QString slug, QString login, QString password) {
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
    m_api->setToken(token);
    m_customer = customer;
    m_store = storeObject;
    m_offline = false;
    m_netReason.reset();
    try {
        if (token) {
            // The token goes to the system's credential store; where there is none it lasts this run.
            co_await m_credentials->write(kTokenKey, *token);
            Preferences *prefs = co_await _prefs();
            co_await prefs->setString(u"lr.customer"_s, views::jsonText(customer));
            co_await prefs->setString(u"lr.store"_s, views::jsonText(storeObject));
        }
    } catch (const std::exception &) {
        // The sign-in holds for this run.
    }
    notify();
    co_return std::nullopt;
}

QCoro::Task<> Learning::_confirm() {
    bool rejected = false;
    try {
        const QJsonObject reply = co_await m_api->get(u"/api/v1/learning/me"_s);
        m_customer = requireObject(reply, u"customer"_s);
        m_store = requireObject(reply, u"store"_s);
        m_offline = false;
        notify();
    } catch (const ApiException &e) {
        // Any other refusal keeps the learner signed in on the restored data.
        rejected = e.status == 401;
        if (!rejected) {
            co_return;
        }
    } catch (const std::exception &) {
        m_offline = true;
        notify();
        co_return;
    }
    if (rejected) {
        co_await _clear();
        co_return;
    }
    co_await syncPending();
}

QCoro::Task<> Learning::logout() { co_await _clear(); }

QCoro::Task<> Learning::_clear() {
    m_api->setToken(std::nullopt);
    m_customer.reset();
    m_done = {};
    m_wsPending = {};
    m_practice = {};
    try {
        co_await m_credentials->remove(kTokenKey);
        Preferences *prefs = co_await _prefs();
        for (const QString &key : co_await prefs->keys()) {
            if (key.startsWith(u"lr.") && key != u"lr.store") {
                co_await prefs->remove(key);
            }
        }
    } catch (const std::exception &) {
        // The in-memory sign-out stands.
    }
    notify();
}

QCoro::Task<> Learning::syncPending() { co_return; }

void Learning::start() { init(); }

Pending *Learning::loginLater(const QString &slug, const QString &login, const QString &password) {
    return Pending::start([](Learning *self, QString s, QString l, QString p) -> QCoro::Task<QVariant> {
        const auto error = co_await self->login(s, l, p);
        co_return error ? QVariant(*error) : QVariant();
    }(this, slug, login, password));
}

Pending *Learning::logoutLater() {
    return Pending::start([](Learning *self) -> QCoro::Task<QVariant> {
        co_await self->logout();
        co_return QVariant();
    }(this));
}
