#pragma once

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

// Reads one saved value; a value that cannot be read loses only itself.
template <typename T> QCoro::Task<std::optional<T>> readAlone(QCoro::Task<std::optional<T>> read) {
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// A JSON object from its saved text, or nullopt when absent or malformed.
inline std::optional<QJsonObject> objectIn(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}
