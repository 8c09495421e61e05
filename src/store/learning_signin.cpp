// Sign-in, restore and sign-out of the learning store.
#include "api/models.h"
#include "i18n/i18n.h"
#include "learning.h"
#include "platform/credential_store.h"
#include "preferences.h"
#include "return_watch.h"
#include "within_limit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <algorithm>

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
    m_watch = new ReturnWatch(this);
    connect(m_watch, &ReturnWatch::due, this, [this] { checkService(); });
    connect(this, &Learning::changed, this, &Learning::keepWatch);
    connect(this, &Learning::changed, this, &Learning::wordsChanged);
    connect(&appLang(), &AppLang::changed, this, &Learning::wordsChanged);
}

void Learning::setReachability(Reachability *source) {
    if (m_reachability) {
        disconnect(m_reachability, nullptr, this, nullptr);
    }
    m_reachability = source;
    if (source) {
        connect(source, &Reachability::online, this, [this] {
            if (signedIn() && (m_offline || hasPending())) {
                m_watch->now();
            }
        });
    }
    keepWatch();
}

void Learning::setCheckDelays(std::chrono::milliseconds first, std::chrono::milliseconds most) {
    m_watch->setDelays(first, most);
}

void Learning::keepWatch() {
    const bool waiting = signedIn() && hasPending();
    m_watch->setNeeded(waiting);
    if (m_reachability && signedIn() && (waiting || m_offline)) {
        m_reachability->watch();
    }
}

bool Learning::hasPending() const {
    return !m_done.isEmpty() || !m_wsPending.isEmpty() || !m_practice.isEmpty();
}

QueueCounts Learning::queueCounts() const {
    QueueCounts counts{m_done.size(), m_wsPending.size(), 0, m_practice.size()};
    for (const QJsonObject &log : m_practice) {
        counts.minutes += std::max(0, views::_i(log.value(u"minutes")));
    }
    return counts;
}

QString Learning::storeSlug() const {
    // A record without a usable slug (missing, null, blank) means the default store: the next
    // sign-in must never send an empty one.
    const QJsonValue value = m_store ? m_store->value(u"slug") : QJsonValue();
    const QString slug = value.isNull() || value.isUndefined() ? QString() : views::_s(value).trimmed();
    return slug.isEmpty() ? kDefaultStore : slug;
}

QString Learning::storeName() const {
    return m_store ? views::_s(m_store->value(u"name")) : QString();
}

QString Learning::name() const {
    return m_customer ? views::_s(m_customer->value(u"name")) : QString();
}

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

namespace {
// Reads one saved value; a value that cannot be read loses only itself.
template <typename T> QCoro::Task<std::optional<T>> readAlone(QCoro::Task<std::optional<T>> read) {
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Lesson ids as saved: in order, without duplicates, and never below 1.
QList<int> doneFrom(const QStringList &saved) {
    QList<int> done;
    QSet<int> seen; // a search of the list for each id is quadratic in a long queue
    for (const QString &text : saved) {
        const int id = text.toInt(); // a text that does not parse counts as 0
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            done.append(id);
        }
    }
    return done;
}

QMap<int, QJsonObject> wsPendingFrom(const std::optional<QJsonObject> &saved) {
    QMap<int, QJsonObject> ws;
    if (!saved) {
        return ws;
    }
    for (auto it = saved->begin(); it != saved->end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (ok && it.value().isObject()) {
            ws.insert(id, it.value().toObject());
        }
    }
    return ws;
}

QList<QJsonObject> practiceFrom(const QString &saved) {
    QList<QJsonObject> practice;
    for (const QJsonValue &item : QJsonDocument::fromJson(saved.toUtf8()).array()) {
        if (item.isObject()) {
            practice.append(item.toObject());
        }
    }
    return practice;
}
} // namespace

QCoro::Task<> Learning::restore() {
    Preferences *prefs = co_await _prefs();
    m_savedDataReset = prefs->recovered();
    // Each key on its own: one bad value must not cost the queues saved after it, which the
    // next queued action would otherwise overwrite on disk.
    m_customer = _map(co_await readAlone(prefs->getString(u"lr.customer"_s)));
    m_store = _map(co_await readAlone(prefs->getString(u"lr.store"_s)));
    m_done = doneFrom((co_await readAlone(prefs->getStringList(u"lr.pending"_s))).value_or(QStringList()));
    m_wsPending = {};
    m_wsStamps = {};
    const auto ws = wsPendingFrom(_map(co_await readAlone(prefs->getString(u"lr.ws.pending"_s))));
    for (auto it = ws.cbegin(); it != ws.cend(); ++it) {
        setWorksheetPending(it.key(), it.value());
    }
    m_practice =
        practiceFrom((co_await readAlone(prefs->getString(u"lr.practice.pending"_s))).value_or(u"[]"_s));
    co_await restoreToken();
}

QCoro::Task<> Learning::restoreToken() {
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

void Learning::tokenAnsweredLate(std::optional<QString> token) {
    if (!token || !m_customer || m_api->token() || !m_ready) {
        return;
    }
    m_api->setToken(*token);
    notify();
    _confirm();
}

QCoro::Task<> Learning::init() {
    try {
        co_await restore();
    } catch (const std::exception &) {
        // No preference store at all: the app starts signed out, with nothing restored.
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
    // A different learner than the one whose data is on the device: their queued work must not
    // go out under this sign-in, nor their copies show, so they go as a sign-out would remove them.
    const bool sameLearner = isSavedLearner(customer, storeObject);
    if (!sameLearner) {
        co_await forgetLocalData();
    }
    m_api->setToken(token);
    m_customer = customer;
    m_store = storeObject;
    m_offline = false;
    m_netReason.reset();
    try {
        if (token) {
            // The record first: a token is only restored next to its learner's record.
            Preferences *prefs = co_await _prefs();
            Preferences::Batch record;
            record.setString(u"lr.customer"_s, views::jsonText(customer));
            record.setString(u"lr.store"_s, views::jsonText(storeObject));
            co_await prefs->commit(std::move(record));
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
    if (sameLearner && hasPending()) {
        syncPending(); // the same learner's work queued before this sign-in
    }
    co_return std::nullopt;
}

bool Learning::isSavedLearner(const QJsonObject &customer, const QJsonObject &store) const {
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

QCoro::Task<> Learning::_confirm() {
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
        m_offline = true;
        notify();
        co_return;
    }
    if (rejected) {
        co_await _clear();
        co_return;
    }
    QCoro::Task<> going = reached(true);
    co_await std::move(going);
}

QCoro::Task<> Learning::logout() {
    co_await _clear();
}

QCoro::Task<> Learning::_clear() {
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

QCoro::Task<> Learning::forgetLocalData() {
    ++m_session;
    m_customer.reset();
    m_done = {};
    m_wsPending = {};
    m_wsStamps = {};
    m_practice = {};
    try {
        Preferences *prefs = co_await _prefs();
        Preferences::Batch removal;
        for (const QString &key : co_await prefs->keys()) {
            if (key.startsWith(u"lr.") && key != u"lr.store") {
                removal.remove(key);
            }
        }
        if (!removal.isEmpty()) {
            co_await prefs->commit(std::move(removal));
        }
    } catch (const std::exception &) {
        // The in-memory sign-out stands.
    }
}

void Learning::start() {
    init();
}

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
