/*
 * Sends requests to the learning service through HttpClient and turns the replies into JSON
 * objects, raw bytes or exceptions. Each call builds its request from the base URL and the current
 * token, waits for the client under the limits given at construction, and passes the status and
 * body on for decoding. Statuses from 400 up become an ApiException, except in answers(), which
 * never looks at the status.
 */
#include "api.h"

#include "api/json_text.h"
#include "models.h"

#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

Api::Api(HttpClient *client, QString base, Limits limits, QObject *parent)
    : QObject(parent), m_client(client), m_base(std::move(base)), m_limits(limits) {}

// An empty path stays empty instead of becoming the base URL, and a full http or https URL is
// returned unchanged. Otherwise "a/b" and "/a/b" give the same result, as the slash is added only
// when missing.
QString Api::abs(const QString &path) const {
    if (path.isEmpty()) {
        return {};
    }
    if (path.startsWith(u"http://") || path.startsWith(u"https://")) {
        return path;
    }
    if (path.startsWith(u'/')) {
        return m_base + path;
    }
    return m_base + u'/' + path;
}

// Built anew for each request, so a token set or cleared between calls takes effect on the next
// one.
QHash<QByteArray, QByteArray> Api::_headers() const {
    QHash<QByteArray, QByteArray> headers{{"Accept", "application/json"}};
    if (m_token) {
        headers.insert("Authorization", "Bearer " + m_token->toUtf8());
    }
    return headers;
}

QNetworkRequest Api::request(const QString &path) const {
    QNetworkRequest request(QUrl(abs(path)));
    const auto headers = _headers();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        request.setRawHeader(it.key(), it.value());
    }
    return request;
}

Api::Reply Api::decodeReply(int status, const QByteArray &body) {
    // fromJson only accepts UTF-8, so invalid text fails like invalid JSON does.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject value = doc.isObject() ? doc.object() : QJsonObject{};
    // A success whose body is not an object does not raise; it gives an empty value with isObject
    // false.
    if (status < 400) {
        return Reply{value, doc.isObject()};
    }
    // A JSON null counts as absent, so {"error": null, "detail": "Closed"} gives the message
    // "Closed".
    auto present = [&](const char *key) {
        return value.contains(QLatin1StringView(key)) && !value.value(QLatin1StringView(key)).isNull();
    };
    QString message;
    if (present("error")) {
        message = jsonTextForm(value.value(u"error"));
    } else if (present("detail")) {
        message = jsonTextForm(value.value(u"detail"));
    } else {
        message = u"Something went wrong ("_s + QString::number(status) + u")."_s;
    }
    // Carries the decoded body along, so a caller can read more fields than the message; it is
    // empty when the body was not an object.
    throw ApiException(status, message, value);
}

// Drops the isObject flag, so a caller that must tell an empty object from an unreadable body
// needs getReply.
QCoro::Task<QJsonObject> Api::get(QString path) {
    co_return (co_await getReply(std::move(path))).value;
}

// The path is taken by value because the coroutine may outlive the caller's string while it waits.
QCoro::Task<Api::Reply> Api::getReply(QString path) {
    const auto reply = co_await m_client->send(HttpClient::Verb::Get, request(path), {}, m_limits.request,
                                               m_limits.requestMaxBytes);
    co_return decodeReply(reply.status, reply.body);
}

QCoro::Task<QJsonObject> Api::post(QString path, QJsonObject body) {
    QNetworkRequest req = request(path);
    req.setRawHeader("Content-Type", "application/json; charset=utf-8");
    // With the default body this sends "{}", not an empty request.
    const auto reply = co_await m_client->send(HttpClient::Verb::Post, req,
                                               QJsonDocument(body).toJson(QJsonDocument::Compact),
                                               m_limits.request, m_limits.requestMaxBytes);
    co_return _decode(reply.status, reply.body);
}

QCoro::Task<QByteArray> Api::getBytes(QString path) {
    const auto reply = co_await m_client->send(HttpClient::Verb::Get, request(path), {}, m_limits.bytes,
                                               m_limits.bytesMaxBytes);
    if (reply.status >= 400) {
        // A refusal is decoded as JSON even though a success is raw bytes. For these statuses
        // _decode throws, so the error body is never returned as the file.
        _decode(reply.status, reply.body);
    }
    co_return reply.body;
}

// The reply is not decoded, so a 404 or 500 raises nothing and counts as an answer; only an
// exception while sending gives false.
QCoro::Task<bool> Api::answers(QString path) {
    try {
        // Any status will do: something answered, within the usual limits.
        co_await m_client->send(HttpClient::Verb::Get, request(path), {}, m_limits.request,
                                m_limits.requestMaxBytes);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}
