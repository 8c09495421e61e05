/*
 * Feeds the help page in two halves: a client that fetches, stores and decodes topics and posts to
 * the help service, and a page model that turns the results into cards, chat entries and snack
 * texts. Loading shows the stored or built-in topics first, then swaps in the service's when
 * `refresh` brings some. Questions and support messages both go through `post`, whose `_status`
 * field lets the model tell a lost connection from a refusal. The model's coroutines can outlast
 * the model, so they hold a `QPointer` to it and test that after a wait, before touching a member.
 */
#include "vesk_help.h"

#include "api/client_io.h"
#include "api/json_text.h"
#include "family/vesk_link_text.h"
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "utils/strict_utf8.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTopicsKey = u"vesk.help.topics"_s;

// A JSON scalar as the learner reads it: 1042 rather than 1042.0; a list or an object is no text.
QString scalarText(const QJsonValue &value) {
    return value.isArray() || value.isObject() ? QString() : jsonTextForm(value);
}

// A value that is no list gives no texts; empty, list and object items are dropped, so a card gets
// no empty step.
QStringList textsOf(const QJsonValue &list) {
    QStringList out;
    for (const QJsonValue &item : list.toArray()) {
        const QString text = scalarText(item);
        if (!text.isEmpty()) {
            out << text;
        }
    }
    return out;
}

// What a topic's card shows: texts only, the book when it names no icon.
QVariantMap cardOf(const QJsonObject &topic) {
    const QString icon = scalarText(topic.value(u"icon"));
    // `focused` starts false here; `VeskHelp::shown` overwrites it for the topic in focus, and the
    // sources of a chat answer keep it false.
    return {
        {u"id"_s, scalarText(topic.value(u"id"))},
        {u"icon"_s, icon.isEmpty() ? u"📘"_s : icon},
        {u"title"_s, scalarText(topic.value(u"title"))},
        {u"summary"_s, scalarText(topic.value(u"summary"))},
        {u"purpose"_s, scalarText(topic.value(u"purpose"))},
        {u"steps"_s, textsOf(topic.value(u"steps"))},
        {u"flow"_s, textsOf(topic.value(u"flow"))},
        {u"tips"_s, textsOf(topic.value(u"tips"))},
        {u"focused"_s, false},
    };
}

QVariantList toVariants(const QList<QJsonObject> &objects) {
    QVariantList out;
    out.reserve(objects.size());
    for (const QJsonObject &object : objects) {
        out.append(object.toVariantMap());
    }
    return out;
}

} // namespace

// Read once, on the first call, and kept for the life of the process. An unreadable resource gives
// an empty text, which `decode` turns into no topics.
const QString &VeskHelpClient::builtIn() {
    // Shipped as a resource beside the app's catalogue.
    static const QString text = [] {
        QFile file(u":/assets/help_topics.json"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

// Elements that are no objects are skipped rather than failing the whole text: `{"topics": [{"id":
// "a"}, 3]}` gives one topic. An empty result stands for unusable text as well as for an empty
// list, and the callers treat both alike. The bare list is the shape `refresh` stores.
VeskHelpTopics VeskHelpClient::decode(const QString &text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return {};
    }
    QJsonArray list;
    if (doc.isObject()) {
        const QJsonValue topics = doc.object().value(u"topics");
        if (!topics.isArray()) {
            return {};
        }
        list = topics.toArray();
    } else if (doc.isArray()) {
        list = doc.array();
    } else {
        return {};
    }
    VeskHelpTopics out;
    for (const QJsonValue &element : list) {
        if (element.isObject()) {
            out.append(element.toObject());
        }
    }
    return out;
}

// Only JSON strings are searched. Tags count although cards do not show them, while `flow` and
// `tips` are shown but not searched.
QString VeskHelpClient::searchText(const QJsonObject &topic) {
    QStringList parts;
    for (const char *key : {"title", "summary", "purpose"}) {
        const QJsonValue value = topic.value(QLatin1String(key));
        if (value.isString()) {
            parts << value.toString();
        }
    }
    for (const char *key : {"tags", "steps"}) {
        for (const QJsonValue &item : topic.value(QLatin1String(key)).toArray()) {
            if (item.isString()) {
                parts << item.toString();
            }
        }
    }
    return parts.join(u' ').toLower();
}

// Words match as substrings and in any order: `Pay  fee` becomes `pay` and `fee`, and finds a
// topic with "Fees" in its title and "payment" in its tags. A blank query has no words and returns
// the topics unfiltered.
VeskHelpTopics VeskHelpClient::shown(const VeskHelpTopics &topics, const QString &query) {
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = query.toLower().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return topics;
    }
    VeskHelpTopics out;
    for (const QJsonObject &topic : topics) {
        const QString text = searchText(topic);
        const bool all =
            std::all_of(words.cbegin(), words.cend(), [&text](const QString &w) { return text.contains(w); });
        if (all) {
            out.append(topic);
        }
    }
    return out;
}

// The header only declares this type, so its definition must stay above the coroutines that hold
// it by value.
struct VeskHelpClient::Exchange {
    int status = 0;
    QByteArray body;
};

// Only the origin of `serviceUrl` is kept, because the paths added later start at the root: a base
// path such as `/learn/v2` is dropped, while a port such as 8443 stays.
VeskHelpClient::VeskHelpClient(HttpClient *http, const QString &serviceUrl, PrefsSource prefs, Limits limits,
                               QObject *parent)
    : QObject(parent), m_http(http),
      m_origin(
          QUrl(serviceUrl).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()),
      m_prefs(std::move(prefs)), m_limits(limits) {}

QString VeskHelpClient::webUrl() const {
    return m_origin + u"/help/"_s;
}

// One request with a limit on the whole exchange; none for anything but a complete reply. An
// error status (400, 404, 500…) is still the service's reply; a transfer that broke off, or a
// refusal on the way, is none.
QCoro::Task<std::optional<VeskHelpClient::Exchange>>
VeskHelpClient::exchange(QNetworkRequest request, std::optional<QByteArray> post,
                         std::chrono::milliseconds limit) {
    // The verb depends on whether `post` is set, not on its size, so an empty body still goes out
    // as a POST. Only `TransportError` becomes none here; anything else thrown passes on to
    // `refresh` or `post`, which catch everything.
    try {
        // Help replies are small: a larger one is dropped before it fills memory.
        QCoro::Task<HttpClient::Response> sending =
            m_http->send(post ? HttpClient::Verb::Post : HttpClient::Verb::Get, request,
                         post.value_or(QByteArray()), limit, kMaxBytes);
        HttpClient::Response reply = co_await std::move(sending);
        co_return Exchange{reply.status, std::move(reply.body)};
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
}

// Static and given its own copy of the source, so the read does not touch the client after a wait.
// A throw, unusable text or a stored empty list all end in the built-in topics.
QCoro::Task<VeskHelpTopics> VeskHelpClient::saved(PrefsSource source) {
    VeskHelpTopics topics;
    try {
        QCoro::Task<Preferences *> opening = source();
        Preferences *prefs = co_await std::move(opening);
        const std::optional<QString> stored = co_await prefs->getString(kTopicsKey);
        if (stored) {
            topics = decode(*stored);
        }
    } catch (...) {
        topics.clear();
    }
    if (topics.isEmpty()) {
        topics = decode(builtIn());
    }
    co_return topics;
}

// Each step can end in none: no reply, a status other than 200, bad UTF-8, no topics, a failed
// write. The store is written only after the topics have proved usable, so a bad reply cannot
// replace good saved ones.
QCoro::Task<std::optional<VeskHelpTopics>> VeskHelpClient::refresh(bool *reached) {
    try {
        QNetworkRequest request(QUrl(m_origin + u"/api/v1/help/app/learning"_s));
        // The limit and the source are copied before the wait because the client may be destroyed
        // during it; no member is used afterwards.
        const std::chrono::milliseconds limit = m_limits.topics;
        const PrefsSource source = m_prefs;
        const std::optional<Exchange> reply = co_await exchange(request, std::nullopt, limit);
        // Set before the status is looked at, so a 500 still counts as reached. The flag must
        // outlive this task; `loadTask` keeps it in the frame that awaits the call.
        if (reached) {
            *reached = reply.has_value();
        }
        if (!reply || reply->status != 200) {
            co_return std::nullopt;
        }
        const std::optional<QString> text = strictUtf8(reply->body);
        if (!text) {
            co_return std::nullopt;
        }
        VeskHelpTopics topics = decode(*text);
        if (topics.isEmpty()) {
            co_return std::nullopt;
        }
        QJsonArray list;
        for (const QJsonObject &topic : topics) {
            list.append(topic);
        }
        const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
        QCoro::Task<Preferences *> opening = source();
        Preferences *prefs = co_await std::move(opening);
        // If this throws, the result is none although the topics arrived, and the page stays on
        // the saved ones.
        co_await prefs->setString(kTopicsKey, json);
        co_return topics;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QJsonObject>> VeskHelpClient::post(QString path, QJsonObject body) {
    try {
        QNetworkRequest request(QUrl(m_origin + u"/api/v1/help/"_s + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        const std::chrono::milliseconds limit = m_limits.post;
        const std::optional<Exchange> reply = co_await exchange(request, bytes, limit);
        if (!reply) {
            co_return std::nullopt;
        }
        const std::optional<QString> text = strictUtf8(reply->body);
        QJsonParseError error{};
        const QJsonDocument doc = text ? QJsonDocument::fromJson(text->toUtf8(), &error) : QJsonDocument();
        // A body that is no JSON object (a proxy's page, say) still says the service answered.
        QJsonObject out;
        if (text && error.error == QJsonParseError::NoError && doc.isObject()) {
            out = doc.object();
        }
        // Inserted last so that it replaces any `_status` in the body, and callers read the real
        // HTTP status. A 502 with an HTML page becomes `{"_status": 502}`.
        out.insert(u"_status"_s, reply->status);
        co_return out;
    } catch (...) {
        co_return std::nullopt;
    }
}

// A language change raises `changed`, so bindings read the properties again. The other constructor
// delegates here, which makes the connection once either way.
VeskHelp::VeskHelp(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &VeskHelp::changed);
}

VeskHelp::VeskHelp(VeskHelpClient *client, QObject *parent) : VeskHelp(parent) {
    setClient(client);
}

void VeskHelp::setClient(VeskHelpClient *client) {
    if (client != m_client) {
        m_client = client;
        Q_EMIT changed();
    }
}

QVariantList VeskHelp::topics() const {
    return toVariants(m_topics);
}

// Filters first, then moves the focused topic to the front and keeps the order otherwise: topics
// a, b, c with focus c give c, a, b. A focused topic that the query filters out is not shown.
QVariantList VeskHelp::shown() const {
    VeskHelpTopics first;
    VeskHelpTopics rest;
    for (const QJsonObject &topic : VeskHelpClient::shown(m_topics, m_query)) {
        // Without the empty check, a topic whose id gives no text would count as focused when
        // nothing is.
        const bool focused = !m_focus.isEmpty() && scalarText(topic.value(u"id")) == m_focus;
        (focused ? first : rest).append(topic);
    }
    QVariantList out;
    for (const QJsonObject &topic : first) {
        QVariantMap card = cardOf(topic);
        card.insert(u"focused"_s, true);
        out.append(card);
    }
    for (const QJsonObject &topic : rest) {
        out.append(cardOf(topic));
    }
    return out;
}

void VeskHelp::setQuery(const QString &query) {
    m_query = query;
    Q_EMIT changed();
}

QVariantList VeskHelp::chat() const {
    QVariantList out;
    for (const Chat &entry : m_chat) {
        QVariantMap map;
        map.insert(u"question"_s, entry.question);
        if (entry.answer) {
            map.insert(u"answer"_s, *entry.answer);
        }
        QVariantList sources;
        for (const QJsonObject &source : entry.sources) {
            sources.append(cardOf(source));
        }
        map.insert(u"sources"_s, sources);
        out.append(map);
    }
    return out;
}

// The task need not be kept: a QCoro coroutine starts at once and runs to its end even after its
// `Task` is dropped.
void VeskHelp::load() {
    loadTask();
}

QCoro::Task<> VeskHelp::loadTask() {
    QPointer<VeskHelp> self(this);
    m_refreshing = true;
    Q_EMIT changed();
    QCoro::Task<VeskHelpTopics> reading = VeskHelpClient::saved(m_client ? m_client->prefs() : PrefsSource());
    VeskHelpTopics saved = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    m_topics = std::move(saved);
    Q_EMIT changed();
    bool reached = false;
    std::optional<VeskHelpTopics> fresh;
    if (m_client) {
        fresh = co_await m_client->refresh(&reached);
    }
    if (!self) {
        co_return;
    }
    // On failure the saved topics stay. Without a client `reached` is still false, so the page
    // ends up offline.
    if (fresh) {
        m_topics = *fresh;
    }
    // Only a service out of reach is "no internet"; one that answered badly keeps the saved help.
    m_offline = !reached;
    m_refreshing = false;
    Q_EMIT changed();
}

// Repeats the checks of `askTask`, which has no result to report a refusal with. The task runs up
// to its first wait before control comes back, so `m_asking` is already set while a request is out
// and a second tap is refused.
bool VeskHelp::sendQuestion(const QString &text) {
    const QString question = text.trimmed();
    if (question.isEmpty() || m_asking) {
        return false;
    }
    askTask(question);
    return true;
}

QCoro::Task<> VeskHelp::askTask(QString question) {
    if (question.trimmed().isEmpty() || m_asking) {
        co_return;
    }
    QPointer<VeskHelp> self(this);
    // Added before the request so that the question shows at once. It is looked up again by its
    // text afterwards, since a position in the list may change during the wait.
    m_chat.prepend(Chat{question, std::nullopt, {}});
    m_asking = true;
    Q_EMIT changed();
    const QJsonObject body{
        {u"app"_s, u"learning"_s}, {u"question"_s, question}, {u"lang"_s, appLang().value()}};
    std::optional<QJsonObject> reply;
    if (m_client) {
        reply = co_await m_client->post(u"ask"_s, body);
    }
    if (!self) {
        co_return;
    }
    m_asking = false;
    // The entry may have moved down if the page was reopened meanwhile; it is the oldest unanswered.
    Chat *entry = nullptr;
    for (Chat &c : m_chat) {
        if (!c.answer && c.question == question) {
            entry = &c;
        }
    }
    // The order matters: 429 has its own text and must be tested before the branch for everything
    // but 200. A 200 whose `answer` is missing or no string counts as a failure too. The text is
    // stored as chosen, so a later language change leaves it as it is.
    if (entry) {
        if (!reply) {
            entry->answer = rt(u"No internet — showing the help saved on this device."_s);
        } else if (reply->value(u"_status").toInt() == 429) {
            entry->answer = rt(u"Too many requests — please try again later."_s);
        } else if (reply->value(u"_status").toInt() != 200 || !reply->value(u"answer").isString()) {
            // The service answered, but with no answer (400, 500, a page): not a lost connection.
            entry->answer = rt(u"The help service could not answer — please try again."_s);
        } else {
            // Drops Markdown bold marks: `Open **Fees** first` becomes `Open Fees first`.
            entry->answer = reply->value(u"answer").toString().remove(u"**"_s);
            for (const QJsonValue &source : reply->value(u"sources").toArray()) {
                if (source.isObject()) {
                    entry->sources.append(source.toObject());
                }
            }
        }
    }
    Q_EMIT changed();
}

// The query is cleared because a filter left on could hide the very topic being focused. An empty
// id removes the focus.
void VeskHelp::focusTopic(const QString &id) {
    m_focus = id;
    m_query.clear();
    Q_EMIT changed();
}

QString VeskHelp::tileKey(const QString &id) const {
    return u"help-%1-%2"_s.arg(id, (!m_focus.isEmpty() && id == m_focus) ? u"true"_s : u"false"_s);
}

// The result says only that the form was complete, not that the message was sent; that outcome
// comes later as `snack`. For an incomplete form the snack has already gone out when this returns.
bool VeskHelp::contact(const QString &name, const QString &contact, const QString &message) {
    contactTask(name, contact, message);
    return !contact.trimmed().isEmpty() && !message.trimmed().isEmpty();
}

QCoro::Task<> VeskHelp::contactTask(QString name, QString contact, QString message) {
    name = name.trimmed();
    contact = contact.trimmed();
    message = message.trimmed();
    if (contact.isEmpty() || message.isEmpty()) {
        Q_EMIT snack(rt(u"Please write your message and a phone number or email."_s));
        co_return;
    }
    QPointer<VeskHelp> self(this);
    const QJsonObject body{
        {u"app"_s, u"learning"_s}, {u"name"_s, name}, {u"contact"_s, contact}, {u"message"_s, message}};
    std::optional<QJsonObject> reply;
    if (m_client) {
        reply = co_await m_client->post(u"ticket"_s, body);
    }
    if (!self) {
        co_return;
    }
    // Only a JSON `true` counts as sent; `1` or `"true"` does not. It is tested before the status,
    // so 429 matters only when `ok` is not true.
    if (reply && reply->value(u"ok").toBool(false) == true && reply->value(u"ok").isBool()) {
        Q_EMIT snack(rt(u"Thank you — we will reply on your phone or email. Ticket no."_s) + u' ' +
                     scalarText(reply->value(u"ticket_id")));
    } else if (reply && reply->value(u"_status").toInt() == 429) {
        Q_EMIT snack(rt(u"Too many requests — please try again later."_s));
    } else {
        Q_EMIT snack(rt(u"Could not send — please try again."_s));
    }
}
