#pragma once

#include "api_exception.h"
#include "client_io.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <optional>
#include <qqmlintegration.h>

// The one way to the learning service: absolute URLs, bearer token, JSON in and out.
class Api : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
    Q_PROPERTY(QString base READ base CONSTANT)

public:
    struct Limits {
        std::chrono::milliseconds request = std::chrono::seconds(25);
        std::chrono::milliseconds bytes = std::chrono::seconds(40);
        // Far beyond any real reply (a whole course's offline pack, a worksheet's PDF), and
        // small enough that a hostile server cannot fill the memory.
        qint64 requestMaxBytes = 32 * 1024 * 1024;
        qint64 bytesMaxBytes = 64 * 1024 * 1024;
    };

    Api(HttpClient *client, QString base, QObject *parent = nullptr)
        : Api(client, std::move(base), Limits{}, parent) {}
    Api(HttpClient *client, QString base, Limits limits, QObject *parent = nullptr);

    const QString &base() const { return m_base; }
    HttpClient *client() const { return m_client; }

    const std::optional<QString> &token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    Q_INVOKABLE QString abs(const QString &path) const;
    QHash<QByteArray, QByteArray> _headers() const;

    // A decoded reply, and whether its body really was a JSON object (a body that is not reads as
    // the empty object, which must not replace a good copy on the device).
    struct Reply {
        QJsonObject value;
        bool isObject = false;
    };

    QCoro::Task<QJsonObject> get(QString path);
    QCoro::Task<Reply> getReply(QString path);
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body = {});
    QCoro::Task<QByteArray> getBytes(QString path);
    // Whether the service answers at all: true for any reply with an HTTP status, refusals
    // included; false when it cannot be reached. Never raises.
    QCoro::Task<bool> answers(QString path);

    // Reply body → JSON object; status 400 and above raises ApiException.
    static QJsonObject _decode(int status, const QByteArray &body) { return decodeReply(status, body).value; }
    static Reply decodeReply(int status, const QByteArray &body);

private:
    QNetworkRequest request(const QString &path) const;

    HttpClient *m_client;
    QString m_base;
    Limits m_limits;
    std::optional<QString> m_token;
};
