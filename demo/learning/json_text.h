#pragma once

#include <QJsonValue>
#include <QString>

// The client reads optional texts as absent when null or empty; the demo sends
// null for "nothing" so replies show every key the client reads.
inline QJsonValue textOrNull(const QString &text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

inline QJsonValue objectOrNull(const QJsonValue &value) {
    return value.isObject() ? value : QJsonValue(QJsonValue::Null);
}
