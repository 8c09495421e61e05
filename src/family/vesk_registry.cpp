/*
 * Holds the app list in memory and moves it through three sources: the built-in rows, the text
 * kept in preferences, and the service's file. Both texts go through `apply`, which swaps the list
 * whole or not at all. `ensure` loads the stored text first and then starts a refresh, so an older
 * copy does not overwrite a newer one on that path. Concurrent callers wait on a `Shared` result,
 * and coroutines that use members after a wait first check that the registry still exists.
 */
#include "vesk_registry.h"

#include "api/client_io.h"
#include "api/json_text.h"
#include "store/preferences.h"
#include "utils/strict_utf8.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kRegistryKey = u"vesk.registry"_s;

// Leaves `aboutT` and the platform entries empty, so the description of a built-in row is
// translated through the family table.
VeskApp row(const char *id, const char *name, const char *emoji, const char *scheme, const char *package,
            const char *web, const char *about) {
    VeskApp app;
    app.id = QString::fromUtf8(id);
    app.name = QString::fromUtf8(name);
    app.emoji = QString::fromUtf8(emoji);
    app.scheme = QString::fromUtf8(scheme);
    app.package = QString::fromUtf8(package);
    app.web = QString::fromUtf8(web);
    app.about = QString::fromUtf8(about);
    return app;
}

// Thrown by `objectOrNone` and caught in `apply`, so one malformed entry rejects the whole
// registry text.
struct BadRegistry {};

// Absent and null differ here: a missing "android" gives no value, while "android": null is
// present without being an object and throws.
std::optional<QJsonObject> objectOrNone(const QJsonObject &json, const QString &key) {
    if (!json.contains(key)) {
        return std::nullopt;
    }
    const QJsonValue value = json.value(key);
    if (!value.isObject()) {
        throw BadRegistry{};
    }
    return value.toObject();
}

} // namespace

// Callers that arrive while an operation runs wait for its one result.
struct VeskRegistry::Shared {
    // `finish` is meant to run once for each operation; the future is taken up front so that any
    // number of waiters can copy it.
    QPromise<bool> promise;
    QFuture<bool> future;
    Shared() : future(promise.future()) { promise.start(); }
    void finish(bool result) {
        promise.addResult(result);
        promise.finish();
    }
};

// The family's scripts print null, and a missing value, as "null".
QString veskJsonText(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ? u"null"_s : jsonTextForm(value);
}

// QML reads a QVariantMap as a plain object, which it cannot do with the QHash the class keeps.
QVariantMap VeskApp::aboutTMap() const {
    QVariantMap map;
    for (auto it = aboutT.cbegin(); it != aboutT.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

// Missing fields are not treated alike: `id`, `name`, `scheme` and `package` turn into the text
// "null", `web` falls back to the id, and `about` stays empty.
VeskApp VeskApp::fromJson(const QJsonObject &json) {
    VeskApp app;
    app.id = veskJsonText(json.value(u"id"));
    app.name = veskJsonText(json.value(u"name"));
    // A picture, not a value: only a text is one; null, a number or a list is none.
    const QJsonValue emoji = json.value(u"emoji");
    app.emoji = emoji.isString() ? emoji.toString() : QString();
    app.scheme = veskJsonText(json.value(u"scheme"));
    app.package = veskJsonText(json.value(u"package"));
    // Needs `app.id` to be set already. An entry with id "khata" and no "web" gets the page folder
    // "khata".
    app.web = json.contains(u"web") ? veskJsonText(json.value(u"web")) : app.id;
    app.about = json.contains(u"about") ? veskJsonText(json.value(u"about")) : QString();
    if (const std::optional<QJsonObject> about = objectOrNone(json, u"about_t"_s)) {
        for (auto it = about->constBegin(); it != about->constEnd(); ++it) {
            app.aboutT.insert(it.key(), veskJsonText(it.value()));
        }
    }
    app.android = objectOrNone(json, u"android"_s);
    app.windows = objectOrNone(json, u"windows"_s);
    app.linuxDesktop = objectOrNone(json, u"linux"_s);
    return app;
}

VeskRegistry::VeskRegistry(HttpClient *http, const QString &serviceUrl, PrefsSource prefs, Limits limits,
                           QObject *parent)
    : QObject(parent), m_http(http), m_serviceUrl(serviceUrl), m_prefs(std::move(prefs)), m_limits(limits),
      m_apps(builtIn()) {
    // Paths are joined with a leading slash, so a base ending in "//" is cut back to give one
    // slash before "static".
    while (m_serviceUrl.endsWith(u'/')) {
        m_serviceUrl.chop(1);
    }
}

// Whoever still waits on an operation is answered: the list it would have changed is gone.
VeskRegistry::~VeskRegistry() {
    for (const std::shared_ptr<Shared> &op : {m_loading, m_inFlight}) {
        // `m_loading` stays set after its load has finished, so a finished operation must be
        // skipped here rather than answered twice.
        if (op && !op->future.isFinished()) {
            op->finish(false);
        }
    }
}

// For the built-in learning row this ends in "/static/learning-app/": the folder comes from `web`,
// which may differ from the id.
QString VeskRegistry::webUrl(const VeskApp &app) const {
    return m_serviceUrl + u"/static/"_s + app.web + u"/"_s;
}

// The learning row must stay first: `apply` takes `builtIn().first()` as this app's entry when a
// registry lacks one.
const QList<VeskApp> &VeskRegistry::builtIn() {
    static const QList<VeskApp> apps{
        row("learning", "Vu Viduraze", "🎓", "vuviduraze", "in.vesk.learning", "learning-app",
            "Study your courses — lessons, quizzes and certificates, with lessons saved for reading "
            "offline."),
        row("khata", "Vu Khata", "📒", "vukhata", "in.vesk.khata", "khata",
            "A simple shop ledger — record credit and payments, and send polite reminders."),
        row("bill", "Vu Bill", "🧾", "vubill", "in.vesk.bill", "bill",
            "Make GST bills and estimates in a minute and share them as PDF."),
        row("stock", "Vu Stock", "📦", "vustock", "in.vesk.stock", "stock",
            "Keep count of your shop's stock and know what to reorder."),
        row("vastu", "Vu Vastu", "🏠", "vuvastu", "in.vesk.vastu", "vastu",
            "Check your plot's facing and room placement the Vastu way."),
        row("plot", "Vu Plot", "📐", "vuplot", "in.vesk.plot", "plot",
            "Measure plot area in feet, metres, gaj and bigha."),
        row("compass", "Vu Compass", "🧭", "vucompass", "in.vesk.compass", "compass",
            "A clear compass that shows the bearing in degrees."),
        row("vahan", "Vu Vahan", "🚗", "vuvahan", "in.vesk.vahan", "vahan",
            "Keep your vehicle's papers, service dates and fuel costs in one place."),
        row("panchang", "Vu Panchang", "🪔", "vupanchang", "in.vesk.panchang", "panchang",
            "Daily tithi, festivals and auspicious times for your city."),
        row("typing", "Vu Typing", "⌨️", "vutyping", "in.vesk.typing", "typing",
            "Learn typing in English and Indian languages, with speed tests."),
        row("tables", "Vu Tables", "🔢", "vutables", "in.vesk.tables", "tables",
            "Multiplication tables and quick mental maths games for children."),
        row("english", "Vu English", "🗣️", "vuenglish", "in.vesk.english", "english",
            "Speak everyday English with short lessons in your own language."),
        row("exam", "Vu Exam", "📝", "vuexam", "in.vesk.exam", "exam",
            "Practise for government job exams with daily mock tests."),
        row("emi", "Vu EMI", "🧮", "vuemi", "in.vesk.emi", "emi",
            "Work out loan EMIs, interest and savings before you borrow."),
        row("attendance", "Vu Attendance", "🗓️", "vuattendance", "in.vesk.attendance", "attendance",
            "Mark staff attendance and work out monthly wages."),
        row("resume", "Vu Resume", "📄", "vuresume", "in.vesk.resume", "resume",
            "Make a neat resume on your phone and share it as PDF."),
    };
    return apps;
}

// Returns a copy, so the result stays valid when a later `apply` replaces the list.
std::optional<VeskApp> VeskRegistry::appById(const QString &id) const {
    for (const VeskApp &app : m_apps) {
        if (app.id == id) {
            return app;
        }
    }
    return std::nullopt;
}

// The first caller starts the load and later ones join it. After the wait no member is touched,
// because the destructor may be what released the waiters.
QCoro::Task<> VeskRegistry::ensure() {
    if (m_loaded) {
        co_return;
    }
    if (!m_loading) {
        m_loading = std::make_shared<Shared>();
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        loadCached(m_loading);
    }
    // Kept alive here: the registry may go during the wait, and what is awaited with it.
    const std::shared_ptr<Shared> loading = m_loading;
    const QFuture<bool> future = loading->future;
    co_await future;
}

QCoro::Task<> VeskRegistry::loadCached(std::shared_ptr<Shared> loading) {
    const QPointer<VeskRegistry> self(this);
    std::optional<QString> stored;
    try {
        QCoro::Task<Preferences *> opening = m_prefs();
        Preferences *prefs = co_await std::move(opening);
        stored = co_await prefs->getString(kRegistryKey);
    } catch (...) {
        // A store that cannot be read leaves the built-in list.
    }
    if (!self) {
        co_return;
    }
    if (stored) {
        // The result is ignored: an unusable stored text leaves the built-in list in place, and
        // the load still counts as done.
        apply(*stored);
    }
    // Set before the waiters are released, so an `ensure` called by one of them returns at once.
    m_loaded = true;
    loading->finish(true);
    // Neither is waited for: the family list is usable already.
    refresh(false);
    Q_EMIT storedApplied();
}

// A failed result is remembered as well: after a false, unforced calls keep returning false
// without a new request until a forced refresh succeeds. A forced call starts its own fetch even
// while another is running.
QCoro::Task<bool> VeskRegistry::refresh(bool force) {
    if (!force && m_lastResult) {
        co_return *m_lastResult;
    }
    std::shared_ptr<Shared> op;
    if (!force && m_inFlight) {
        op = m_inFlight;
    } else {
        op = std::make_shared<Shared>();
        // Must be set before `runRefresh` starts: if the fetch ended without suspending, the reset
        // there would otherwise come first and leave a finished operation registered.
        m_inFlight = op;
        runRefresh(op);
    }
    const QFuture<bool> future = op->future;
    const bool result = co_await future;
    co_return result;
}

QCoro::Task<> VeskRegistry::runRefresh(std::shared_ptr<Shared> op) {
    const QPointer<VeskRegistry> self(this);
    const bool result = co_await fetch();
    if (!self) {
        co_return;
    }
    m_lastResult = result;
    // A forced refresh may have taken the slot meanwhile. If A is running and B is forced, A's end
    // must leave B registered for later callers.
    if (m_inFlight == op) {
        m_inFlight.reset();
    }
    op->finish(result);
}

QCoro::Task<bool> VeskRegistry::fetch() {
    const QPointer<VeskRegistry> self(this);
    try {
        QUrl url(m_serviceUrl + u"/static/vesk-apps.json"_s);
        QUrlQuery query;
        // Changes once a minute, so caches on the way hand out at most a minute-old copy.
        query.addQueryItem(u"t"_s, QString::number(QDateTime::currentMSecsSinceEpoch() / 60000));
        url.setQuery(query);
        // A registry is a few kilobytes: a larger reply is refused before it is read in.
        QCoro::Task<HttpClient::Response> sending = m_http->send(HttpClient::Verb::Get, QNetworkRequest(url),
                                                                 QByteArray(), m_limits.fetch, kMaxBytes);
        const HttpClient::Response reply = co_await std::move(sending);
        if (reply.status != 200) {
            co_return false;
        }
        const QByteArray body = reply.body;
        const std::optional<QString> decoded = strictUtf8(body);
        // The order counts: `self` is checked after the network wait and before `apply` touches
        // any member. Only a text that was applied goes on to be stored.
        if (!decoded || !self || !apply(*decoded)) {
            co_return false;
        }
        const QString text = *decoded;
        QCoro::Task<Preferences *> opening = m_prefs();
        Preferences *prefs = co_await std::move(opening);
        // Stores the text as decoded, not a rewritten form, so the next run puts the same content
        // through `apply` again.
        co_await prefs->setString(kRegistryKey, text);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Builds the new list in a local and moves it in at the end, so any early return or throw leaves
// the current apps and version as they were.
bool VeskRegistry::apply(const QString &text) {
    try {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            return false;
        }
        const QJsonValue appsValue = doc.object().value(u"apps");
        if (!appsValue.isArray()) {
            return false;
        }
        QList<VeskApp> apps;
        for (const QJsonValue &element : appsValue.toArray()) {
            if (!element.isObject()) {
                return false;
            }
            apps.append(VeskApp::fromJson(element.toObject()));
        }
        // Counted before this app's own entry is added: a registry with a single sibling is
        // refused, even though the addition would make two.
        if (apps.size() < 2) {
            return false;
        }
        // Keeps this app in the list, which `appById` lookups of it and the page's "size minus
        // one" sibling count rely on.
        const bool hasSelf =
            std::any_of(apps.cbegin(), apps.cend(), [](const VeskApp &app) { return app.id == u"learning"; });
        if (!hasSelf) {
            apps.append(builtIn().first());
        }
        m_apps = std::move(apps);
        // Emitted after the swap so that listeners read the new list; the first registry applied
        // sends version 1.
        Q_EMIT changed(++m_version);
        return true;
    } catch (...) {
        return false;
    }
}
