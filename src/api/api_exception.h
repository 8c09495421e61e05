#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <exception>

// A refusal by the service (status 400 and above), or the store's status 0 when it is
// offline and nothing is saved on the device.
class ApiException : public std::exception {
public:
    ApiException(int status, QString message, QJsonObject body = {})
        : status(status), message(std::move(message)), body(std::move(body)), m_what(this->message.toUtf8()) {
    }

    const char *what() const noexcept override { return m_what.constData(); }

    int status;
    QString message;
    QJsonObject body;

private:
    QByteArray m_what;
};
